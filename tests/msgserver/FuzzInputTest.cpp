// The fuzz targets' functions (fuzz/) on generated inputs, in the normal test
// suite: streams of frames of both layouts written by the builders, then
// mutated (bytes changed, inserted, removed, repeated, cut off), and plain
// random bytes. The same seed every run; a broken invariant fails the test
// and shows its input.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QString>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "msgclient/MsgFrame.h"

namespace {

// The first broken invariant and the input that broke it.
std::string failure;
QByteArray currentInput;
void RecordFailure(const char* what) {
  if (failure.empty()) failure = std::string(what) + "\ninput: " + currentInput.toHex().toStdString();
}

QString Pick(QRandomGenerator& random, std::initializer_list<const char*> choices) {
  return QString::fromUtf8(*(choices.begin() + random.bounded(static_cast<int>(choices.size()))));
}

QString Address(QRandomGenerator& random) {
  return Pick(random, {"127.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.9", "", " 10.0.0.2 "});
}

QString Text(QRandomGenerator& random) {
  QString text;
  const int words = random.bounded(6);
  for (int i = 0; i < words; ++i)
    text += Pick(random, {"홍길동", "진료실", "SCREEN REFRESH", "DB CHANGED", "0042", "$$", " ", "x", "대기"});
  return text;
}

// One frame as the clinic's programs (or the server) would write it.
QByteArray Frame(bool prefixed, QRandomGenerator& random) {
  const QByteArray mark = MsgFrame::FourDigits(random.bounded(9999));
  const QString type = Pick(random, {"DB**", "CHG*", "MSG*", "INF", "TOOLCOML", "ID**", "SHO*"});
  QString data = Text(random);
  if (random.bounded(5) == 0) data = MsgFrame::BuildCallNotice("L", "R01", Text(random));
  if (type == QLatin1String("INF")) data = Address(random) + "$$" + Text(random);
  if (!prefixed) {
    const QString command = Pick(random, {"SND", "SND", "INF", "XYZ"});
    return MsgFrame::BuildFixed(mark, command, Address(random), Address(random), type, data);
  }
  const QByteArray command = random.bounded(4) == 0 ? QByteArray("SEND") : MsgFrame::FourDigits(random.bounded(10));
  return MsgFrame::BuildPrefixed(mark, command, type, type == QLatin1String("INF") ? QString() : Address(random),
                                 data);
}

void Mutate(QByteArray& bytes, QRandomGenerator& random) {
  const int mutations = 1 + random.bounded(4);
  for (int i = 0; i < mutations && !bytes.isEmpty(); ++i) {
    const qsizetype at = random.bounded(static_cast<int>(bytes.size()));
    switch (random.bounded(6)) {
      case 0:
        bytes[at] = static_cast<char>(random.bounded(256));
        break;
      case 1:
        bytes[at] = static_cast<char>('0' + random.bounded(10));
        break;
      case 2:
        bytes.insert(at, Pick(random, {"SEND", "INF", "0000", "9999", "    ", "\r\n", "$$"}).toLatin1());
        break;
      case 3:
        bytes.remove(at, 1 + random.bounded(8));
        break;
      case 4:
        bytes.insert(at, bytes.mid(at, 1 + random.bounded(80)));
        break;
      default:
        bytes.truncate(at);
        break;
    }
  }
}

// Flags, a seed, and a stream: frames, some mutated, or random bytes.
QByteArray Input(QRandomGenerator& random, int& frames) {
  QByteArray input(Fuzz::kInputHeader, '\0');
  for (char& ch : input) ch = static_cast<char>(random.bounded(256));
  const bool prefixed = (input[0] & 1) != 0;
  if (random.bounded(10) == 0) {
    QByteArray noise(random.bounded(2000), Qt::Uninitialized);
    for (char& ch : noise) ch = static_cast<char>(random.bounded(256));
    return input + noise;
  }
  const int n = 1 + random.bounded(12);
  for (int i = 0; i < n; ++i) {
    QByteArray frame = Frame(prefixed, random);
    if (random.bounded(3) == 0) Mutate(frame, random);
    input += frame;
    ++frames;
  }
  return input;
}

void RunInputs(int (*target)(const uint8_t*, size_t), int inputs, int& frames) {
  failure.clear();
  Fuzz::SetFailureHandler(RecordFailure);
  QRandomGenerator random(20261213);
  for (int i = 0; i < inputs && failure.empty(); ++i) {
    currentInput = Input(random, frames);
    target(reinterpret_cast<const uint8_t*>(currentInput.constData()), static_cast<size_t>(currentInput.size()));
  }
  Fuzz::SetFailureHandler(nullptr);
}

TEST(FuzzInputTest, MsgStreamKeepsItsInvariants) {
  int frames = 0;
  RunInputs(FuzzMsgStream, 20000, frames);
  EXPECT_EQ(failure, "");
  EXPECT_GE(frames, 100000);
}

TEST(FuzzInputTest, MsgServerKeepsItsInvariants) {
  int frames = 0;
  RunInputs(FuzzMsgServer, 10000, frames);
  EXPECT_EQ(failure, "");
  EXPECT_GE(frames, 50000);
}

// The seeds, and the inputs fuzzing once found to break an invariant (kept
// among the seeds), as the fuzz programs start from them.
TEST(FuzzInputTest, SeedsKeepTheInvariants) {
  const struct {
    const char* folder;
    int (*target)(const uint8_t*, size_t);
  } targets[] = {{"msgstream", FuzzMsgStream}, {"msgserver", FuzzMsgServer}};
  failure.clear();
  Fuzz::SetFailureHandler(RecordFailure);
  int files = 0;
  for (const auto& t : targets) {
    const QDir folder(QStringLiteral(ZN_FUZZ_SEEDS "/") + t.folder);
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files)) {
      QFile in(file.filePath());
      ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << file.filePath().toStdString();
      currentInput = in.readAll();
      t.target(reinterpret_cast<const uint8_t*>(currentInput.constData()), static_cast<size_t>(currentInput.size()));
      EXPECT_EQ(failure, "") << file.filePath().toStdString();
      failure.clear();
      ++files;
    }
  }
  Fuzz::SetFailureHandler(nullptr);
  EXPECT_GE(files, 10);
}

}  // namespace
