// The message server's frames in both layouts and the call notice, checked
// against frames written out byte by byte (CP949: a Hangul syllable is two bytes).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "msgclient/MsgFrame.h"
#include "platform/Cp949.h"

namespace {

// CP949 bytes of the Hangul used below.
const QByteArray kHwanja = "\xC8\xAF\xC0\xDA";  // 환자
const QByteArray kHochul = "\xC8\xA3\xC3\xE2";  // 호출
const QByteArray kAnnyeong = "\xBE\xC8\xB3\xE7";  // 안녕
const QByteArray kHongGildong = "\xC8\xAB\xB1\xE6\xB5\xBF";  // 홍길동

// A fixed-layout frame with "환자 호출" as data, written out by hand.
QByteArray HandWrittenFixed() {
  // Fields in order: the mark, the command right-aligned in 4 bytes, sender and target each
  // right-aligned in 20 with 4 spaces after, the type right-aligned in 8, the data length
  // right-aligned in 4, the data, and the mark again. The data is 4 + 1 + 4 = 9 bytes, hence the
  // length "   9".
  return QByteArray("0042") + " SND" + "        192.168.0.10" + "    " + "        192.168.0.20" + "    " +
         "    DB**" + "   9" + kHwanja + " " + kHochul + "0042";
}

}  // namespace

// Values over 9999 keep their first four digits, so 12345 becomes "1234" rather than "2345";
// smaller values are zero-padded on the left.
TEST(MsgFrameTest, FourDigitsPadsAndCuts) {
  const struct {
    int value;
    const char* text;
  } cases[] = {{0, "0000"}, {7, "0007"}, {42, "0042"}, {999, "0999"}, {9999, "9999"}, {12345, "1234"}};
  for (const auto& c : cases) EXPECT_EQ(MsgFrame::FourDigits(c.value), QByteArray(c.text)) << c.value;
}

// Five hundred draws check only the format and the range 0 to 9998, not how the marks are spread.
TEST(MsgFrameTest, RandomMarkIsFourDigitsUpTo9998) {
  for (int i = 0; i < 500; ++i) {
    const QByteArray mark = MsgFrame::RandomMark();
    ASSERT_EQ(mark.size(), 4) << mark.constData();
    bool ok = false;
    const int value = mark.toInt(&ok);
    ASSERT_TRUE(ok) << mark.constData();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 9998);
  }
}

TEST(MsgFrameTest, BuildFixedWritesEveryFieldInPlace) {
  // The data goes in as a QString and is written as CP949, so its length field counts bytes: two
  // Hangul words and a space give 9.
  const QByteArray frame = MsgFrame::BuildFixed("0042", "SND", "192.168.0.10", "192.168.0.20", "DB**", "환자 호출");
  EXPECT_EQ(frame, HandWrittenFixed());
  // 72 is the header, 4+4+20+4+20+4+8+4 = 68 bytes, plus the 4-byte closing mark.
  EXPECT_EQ(frame.size(), 72 + 9);

  // Without data the frame is the 72-byte header and marks alone.
  const QByteArray empty = MsgFrame::BuildFixed("0007", "INF", "10.1.2.3", "", "INF", "");
  // An empty target becomes 20 spaces followed by its 4-space gap, and empty data writes a length
  // of "   0".
  EXPECT_EQ(empty, QByteArray("0007") + " INF" + "            10.1.2.3" + QByteArray(4 + 20 + 4, ' ') + "     INF" +
                       "   0" + "0007");
  EXPECT_EQ(empty.size(), MsgFrame::kFixedOverhead);

  // An 8-character type word fills its field; the length counts bytes.
  const QByteArray update = MsgFrame::BuildFixed("9998", "SND", "1.1.1.1", "2.2.2.2", "LUPDSTAT", "안녕");
  // Offset 56 is where the type field starts (4+4+20+4+20+4); an 8-letter type fills it with no
  // padding, and the 4-byte length follows at 64.
  EXPECT_EQ(update.mid(56, 12), QByteArray("LUPDSTAT   4"));
  // The data starts at 68: two syllables are 4 bytes, then the closing mark.
  EXPECT_EQ(update.mid(68), kAnnyeong + "9998");
}

TEST(MsgFrameTest, BuildPrefixedWritesEveryFieldInPlace) {
  // Prefixed layout: mark, 4-byte command, type, 4-digit target length, target, 4-digit data
  // length, data, closing mark; the target here is 8 bytes.
  EXPECT_EQ(MsgFrame::BuildPrefixed("0815", "0012", "MSG*", "10.0.0.5", "안녕"),
            QByteArray("0815") + "0012" + "MSG*" + "0008" + "10.0.0.5" + "0004" + kAnnyeong + "0815");
  // Type words other than four characters are written as they are.
  EXPECT_EQ(MsgFrame::BuildPrefixed("0001", "0000", "TOOLCOML", "", "x"), QByteArray("00010000TOOLCOML00000001x0001"));
  // A three-letter type is written unpadded, so every later field starts a byte earlier than it
  // would after a four-letter type.
  EXPECT_EQ(MsgFrame::BuildPrefixed("0001", "0000", "INF", "", "x"), QByteArray("00010000INF00000001x0001"));

  // A target of 1234 bytes (617 syllables) has a four-digit length.
  const QString target = QString(617, QChar(0xAC00));  // 가
  // 617 syllables of two bytes each give a 1234-byte target.
  const QByteArray frame = MsgFrame::BuildPrefixed("4321", "SEND", "CHG*", target, "SCREEN REFRESH");
  // The target length sits after mark, command and type at 12; the target starts at 16, so the
  // data length follows at 16 + 1234 and reads 14.
  EXPECT_EQ(frame.mid(12, 4), QByteArray("1234"));
  EXPECT_EQ(frame.mid(16 + 1234, 4), QByteArray("0014"));
  const auto parsed = MsgFrame::ParsePrefixed(frame);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->Target, target);
  EXPECT_EQ(parsed->Data, "SCREEN REFRESH");
}

TEST(MsgFrameTest, ParseFixedWalksFramesAndTrimsFields) {
  const QByteArray second = MsgFrame::BuildFixed("0100", "DSND", "10.0.0.1", "", "CHG*", "  SCREEN REFRESH ");
  const QByteArray third = MsgFrame::BuildFixed("0200", "INF", "10.0.0.2", "10.0.0.3", "INF", "");
  const QByteArray bytes = HandWrittenFixed() + second + third;

  // ParseFixed reads one frame starting at the given offset; the size of Raw tells the caller
  // where the next frame begins.
  auto f = MsgFrame::ParseFixed(bytes, 0);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Mark, "0042");
  EXPECT_EQ(f->Command, "SND");
  EXPECT_EQ(f->Sender, "192.168.0.10");
  EXPECT_EQ(f->Target, "192.168.0.20");
  EXPECT_EQ(f->Type, "DB**");
  EXPECT_EQ(f->Data, "환자 호출");
  EXPECT_EQ(f->Raw, HandWrittenFixed());

  qsizetype offset = f->Raw.size();
  f = MsgFrame::ParseFixed(bytes, offset);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Command, "DSND");
  EXPECT_EQ(f->Target, "");
  // Only header fields are trimmed; leading and trailing spaces in the data survive.
  EXPECT_EQ(f->Data, "  SCREEN REFRESH ");  // the data keeps its spaces
  offset += f->Raw.size();
  f = MsgFrame::ParseFixed(bytes, offset);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Command, "INF");
  EXPECT_EQ(f->Raw, third);
  // The three frames together fill the buffer exactly, and parsing at its end yields nothing.
  EXPECT_EQ(offset + f->Raw.size(), bytes.size());
  EXPECT_FALSE(MsgFrame::ParseFixed(bytes, bytes.size()));

  // An empty length field means no data.
  QByteArray blankLength = third;
  // Bytes 64 to 67 are the length field; blanked, it reads as no data, which still matches this
  // frame because it carries none.
  blankLength.replace(64, 4, "    ");
  f = MsgFrame::ParseFixed(blankLength);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Data, "");
}

TEST(MsgFrameTest, ParseFixedRefusesMalformedFrames) {
  const QByteArray good = HandWrittenFixed();
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"wrong closing mark", good.left(good.size() - 4) + "0043"},
      {"length not a number", QByteArray(good).replace(64, 4, "  9x")},
      {"negative length", QByteArray(good).replace(64, 4, "  -1")},
      {"data shorter than announced", good.left(good.size() - 5)},
      {"length beyond the data", QByteArray(good).replace(64, 4, "  20")},
      {"header cut short", good.left(60)},
  };
  // "data shorter than announced" drops five bytes, the mark and one data byte; "length beyond the
  // data" announces 20, so the closing mark would be looked for past the end; 60 bytes stop short
  // of the 72-byte overhead.
  for (const auto& c : cases) EXPECT_FALSE(MsgFrame::ParseFixed(c.bytes)) << c.name;
  // The frame before a malformed one is still read.
  EXPECT_TRUE(MsgFrame::ParseFixed(good + good.left(50), 0));
}

TEST(MsgFrameTest, ParsePrefixedReadsOneFrame) {
  // The target length is 9 bytes and the data length 6, three Hangul syllables of two bytes each.
  const QByteArray frame = QByteArray("1234") + "SEND" + "DB**" + "0009" + "127.0.0.1" + "0006" + kHongGildong + "1234";
  // Bytes after the closing mark are left alone: Raw holds only the frame itself.
  const auto f = MsgFrame::ParsePrefixed(frame + "trailing");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Mark, "1234");
  EXPECT_EQ(f->Command, "SEND");
  EXPECT_EQ(f->Type, "DB**");
  EXPECT_EQ(f->Target, "127.0.0.1");
  EXPECT_EQ(f->Data, "홍길동");
  EXPECT_EQ(f->Raw, frame);

  // Built and parsed again, every field comes back.
  const QByteArray built = MsgFrame::BuildPrefixed("0815", "0012", "MSG*", "10.0.0.5", "안녕 하세요");
  // The space inside the data comes back unchanged.
  const auto back = MsgFrame::ParsePrefixed(built);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Command, "0012");
  EXPECT_EQ(back->Type, "MSG*");
  EXPECT_EQ(back->Target, "10.0.0.5");
  EXPECT_EQ(back->Data, "안녕 하세요");
  EXPECT_EQ(back->Raw, built);
}

TEST(MsgFrameTest, ParsePrefixedRefusesMalformedFrames) {
  // A 3-byte target and 5 bytes of data between the marks; each case below breaks one part of this
  // frame.
  const QByteArray good = QByteArray("1234SENDMSG*0003abc0005hello1234");
  ASSERT_TRUE(MsgFrame::ParsePrefixed(good));
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"wrong closing mark", QByteArray("1234SENDMSG*0003abc0005hello1235")},
      {"target length not a number", QByteArray("1234SENDMSG*00x3abc0005hello1234")},
      {"data length not a number", QByteArray("1234SENDMSG*0003abc00#5hello1234")},
      {"data shorter than announced", QByteArray("1234SENDMSG*0003abc0009hello1234")},
      {"cut inside the data", good.left(25)},
      {"shorter than the header", good.left(10)},
  };
  // An announced data length of 9 swallows "hello1234" whole and leaves no closing mark; 25 bytes
  // cut two bytes into the data, since header and target take 23.
  for (const auto& c : cases) EXPECT_FALSE(MsgFrame::ParsePrefixed(c.bytes)) << c.name;
}

// Notice layout in CP949 bytes: 3 for kind and code, five 16-byte fields, the 16-byte room at 83
// and the 16-byte patient at 99.
TEST(MsgFrameTest, CallNoticeFieldsAtBytePositions) {
  // Field 1 holds Hangul: the later fields stay at their byte positions.
  const QByteArray bytes = QByteArray("L07") + Cp949::Encode("가나다라마바사아") + QByteArray(16, 'B') +
                           QByteArray(16, 'C') + QByteArray(16, 'D') + QByteArray(16, 'E') + "  ROOM-3        " +
                           kHongGildong + QByteArray(10, ' ');
  // 3 + 16 for the eight syllables + 4 × 16 + room 16 + patient 6 + 10 spaces = 115.
  ASSERT_EQ(bytes.size(), 115);
  // The parser gets decoded text, where field 1 is only 8 characters, so it has to count positions
  // in encoded bytes for the room and the patient to land right.
  const auto notice = MsgFrame::ParseCallNotice(Cp949::Decode(bytes));
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->Kind, "L");
  EXPECT_EQ(notice->Room, "ROOM-3");
  EXPECT_EQ(notice->Patient, "홍길동");

  // 100 bytes are a notice whose patient field holds one byte; 99 are none.
  const QByteArray hundred = QByteArray("L01") + QByteArray(80, ' ') + "R1" + QByteArray(14, ' ') + "P";
  // 3 + 80 + 16 = 99 bytes end just before the patient field; the hundredth byte is the patient.
  ASSERT_EQ(hundred.size(), 100);
  const auto shortNotice = MsgFrame::ParseCallNotice(QString::fromLatin1(hundred));
  ASSERT_TRUE(shortNotice);
  EXPECT_EQ(shortNotice->Room, "R1");
  EXPECT_EQ(shortNotice->Patient, "P");
  EXPECT_FALSE(MsgFrame::ParseCallNotice(QString::fromLatin1(hundred.left(99))));
  // 50 Hangul syllables are 50 characters but 100 bytes.
  EXPECT_TRUE(MsgFrame::ParseCallNotice(QString(50, QChar(0xAC00))));
  EXPECT_FALSE(MsgFrame::ParseCallNotice(QString(49, QChar(0xAC00)) + "a"));
}

TEST(MsgFrameTest, BuildCallNoticeRoundTrip) {
  const struct {
    const char* room;
    const char* patient;
    const char* expectedPatient;
  } cases[] = {
      {"ROOM1", "김철수", "김철수"},
      {"진료실2", "홍길동", "홍길동"},
      // 9 syllables are 18 bytes: cut to 8 whole syllables.
      {"R", "가나다라마바사아자", "가나다라마바사아"},
  };
  for (const auto& c : cases) {
    // Each built notice is 115 bytes: "L01", 80 blank bytes for the five empty fields, the room
    // padded to 16 bytes, and the patient after it.
    const QString notice = MsgFrame::BuildCallNotice("L", c.room, c.patient);
    const QByteArray bytes = Cp949::Encode(notice);
    EXPECT_EQ(bytes.size(), 115) << c.patient;
    EXPECT_EQ(bytes.left(3), QByteArray("L01"));
    EXPECT_EQ(bytes.mid(3, 80), QByteArray(80, ' '));
    EXPECT_EQ(bytes.mid(83, 16), Cp949::Encode(c.room).leftJustified(16, ' '));
    const auto parsed = MsgFrame::ParseCallNotice(notice);
    ASSERT_TRUE(parsed) << c.patient;
    EXPECT_EQ(parsed->Kind, "L");
    EXPECT_EQ(parsed->Room, QString(c.room));
    // The patient field holds 16 bytes, so 18 bytes of syllables are cut to 8 whole syllables
    // rather than half of a ninth.
    EXPECT_EQ(parsed->Patient, QString(c.expectedPatient));
  }
}
