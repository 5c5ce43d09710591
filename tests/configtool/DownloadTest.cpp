// Package video downloads against kovaweb as a program on a loopback port:
// the file written whole or not at all, every failure reported once, the
// part file never left behind, an existing video never replaced.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QProcess>
#include <QUrlQuery>
#include <QtEndian>
#include <vector>

#include "RawHttpServer.h"
#include "TestMedia.h"
#include "TestProgram.h"
#include "TestWait.h"
#include "configtool/service/ContentDownload.h"

namespace {

const QString kPackage = QStringLiteral("1010010130");
const QString kStored = QStringLiteral("KOVA\\1010010130");

// Bytes that do not repeat in any short period, so a shifted or doubled
// chunk shows as a difference.
QByteArray Generated(qsizetype size, quint32 seed = 12345) {
  QByteArray bytes(size, Qt::Uninitialized);
  quint32 x = seed;
  for (qsizetype i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    bytes[i] = static_cast<char>(x);
  }
  return bytes;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// kovaweb serving content; args beyond the port and the folder.
class TWeb {
 public:
  TWeb(const QString& content, const QStringList& args, bool quiet = true)
      : program_(
            ZN_KOVAWEB_BINARY,
            QStringList{"--port", "0", "--content", content} + args + (quiet ? QStringList{"--quiet"} : QStringList{}),
            QProcessEnvironment::systemEnvironment()) {
    // The whole line: the port may arrive after "listening on".
    if (!program_.WaitFor("listening on") || !program_.WaitForAfter("\n", program_.Output().indexOf("listening on")))
      return;
    const QString out = program_.Output();
    base_ = QStringLiteral("http://") + out.mid(out.indexOf("127.0.0.1")).section('\n', 0, 0).trimmed();
  }
  QString Base() const { return base_; }
  QString Output() { return program_.Output(); }

 private:
  Program program_;
  QString base_;
};

// What one download reported.
struct TResult {
  int Done = 0;  // OnDone calls
  bool Ok = false;
  QString Error;
  std::vector<std::pair<qint64, qint64>> Progress;

  void Attach(TContentDownload& d) {
    d.OnProgress = [this](qint64 received, qint64 total) { Progress.emplace_back(received, total); };
    d.OnDone = [this](bool ok, const QString& error) {
      ++Done;
      Ok = ok;
      Error = error;
    };
  }
};

// Runs the event loop a little longer: a second report would show now.
void Settle() {
  WaitUntil([] { return false; }, 150);
}

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(content_.isValid() && share_.isValid());
    folder_ = share_.path() + "/KOVA/" + kPackage;
    QDir().mkpath(folder_);
  }
  // After every case: no part file anywhere under the share.
  void TearDown() override {
    QDirIterator it(share_.path(), {"*.part"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList parts;
    while (it.hasNext()) parts << it.next();
    EXPECT_TRUE(parts.isEmpty()) << parts.join(' ').toStdString();
  }
  // The package on the service's side.
  QByteArray Serve(qsizetype size) {
    QByteArray bytes = Generated(size);
    // The service's error answer inside a video is video data.
    for (qsizetype at : {qsizetype(100), size / 2})
      if (at + 4 <= size) bytes.replace(at, 4, "@ERR");
    WriteFile(content_.path() + "/" + kPackage + "/start.avi", bytes);
    return bytes;
  }
  // Starts a download of the package into folder_ and waits for its report.
  TResult Download(const QString& base, int stallMs = TContentDownload::DefaultStallTimeoutMs,
                   const QString& stored = kStored) {
    TContentDownload d;
    d.SetStallTimeout(stallMs);
    TResult r;
    r.Attach(d);
    EXPECT_TRUE(d.Start(KovaWeb::DownloadUrl(base, stored), folder_));
    EXPECT_EQ(r.Done, 0) << "reported from inside Start";
    EXPECT_TRUE(d.Busy());
    EXPECT_TRUE(WaitUntil([&] { return r.Done > 0; }, 20000));
    EXPECT_FALSE(d.Busy());
    Settle();
    EXPECT_EQ(r.Done, 1);
    return r;
  }
  QString Video() const { return folder_ + "/start.avi"; }

  QTemporaryDir content_;  // kovaweb's package folders
  QTemporaryDir share_;    // the share the tool downloads into
  QString folder_;
};

TEST_F(DownloadTest, VideoArrivesWholeWithProgress) {
  const QByteArray bytes = Serve(3 * 1024 * 1024 + 17);
  // A part file left by a crash is longer than the video: it must not survive.
  WriteFile(Video() + ".part", Generated(4 * 1024 * 1024, 99));
  TWeb web(content_.path(), {});
  ASSERT_FALSE(web.Base().isEmpty());
  const TResult r = Download(web.Base());
  EXPECT_TRUE(r.Ok) << r.Error.toStdString();
  EXPECT_TRUE(ReadFile(Video()) == bytes) << "the video differs from the served file";
  ASSERT_FALSE(r.Progress.empty());
  for (size_t i = 0; i < r.Progress.size(); ++i) {
    EXPECT_EQ(r.Progress[i].second, bytes.size());
    if (i > 0) {
      EXPECT_GT(r.Progress[i].first, r.Progress[i - 1].first);
    }
  }
  EXPECT_EQ(r.Progress.back().first, bytes.size());
}

// Each way the service can fail: nothing is kept and the reason is named.
TEST_F(DownloadTest, FailedRepliesKeepNothing) {
  struct Case {
    const char* what;
    QStringList args;
    QString stored;
    int stallMs;
    QString error;  // part of the report
  };
  const int normal = TContentDownload::DefaultStallTimeoutMs;
  const std::vector<Case> cases = {
      {"unknown package", {}, "KOVA\\2020020202", normal, "HTTP 404"},
      {"@ERR answer", {"--mode", "err"}, kStored, normal, "@ERR"},
      {"server error", {"--mode", "http500"}, kStored, normal, "HTTP 500"},
      {"cut transfer", {"--mode", "truncated"}, kStored, normal, "끊겼"},
      {"stalled", {"--mode", "slow", "--delay-ms", "4000"}, kStored, 300, "응답이 없어"},
  };
  Serve(2 * 1024 * 1024);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TWeb web(content_.path(), c.args);
    ASSERT_FALSE(web.Base().isEmpty());
    const TResult r = Download(web.Base(), c.stallMs, c.stored);
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Error.contains(c.error)) << r.Error.toStdString();
    EXPECT_FALSE(QFile::exists(Video()));
    EXPECT_FALSE(QFile::exists(Video() + ".part"));
  }
}

// Failures found before or without a reply: no folder, no address, no server.
TEST_F(DownloadTest, LocalAndConnectionFailures) {
  const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(FreePort());
  WriteFile(share_.path() + "/plainfile", "x");
  struct Case {
    const char* what;
    QUrl address;
    QString folder;
    QString error;
  };
  const std::vector<Case> cases = {
      {"missing folder", KovaWeb::DownloadUrl(closed, kStored), share_.path() + "/KOVA/2020020202", "폴더가 없습니다"},
      {"folder is a file", KovaWeb::DownloadUrl(closed, kStored), share_.path() + "/plainfile", "폴더가 없습니다"},
      {"invalid address", KovaWeb::DownloadUrl(closed, "KOVA\\123"), folder_, "주소"},
      {"nobody listening", KovaWeb::DownloadUrl(closed, kStored), folder_, "네트워크 오류"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TContentDownload d;
    TResult r;
    r.Attach(d);
    ASSERT_TRUE(d.Start(c.address, c.folder));
    EXPECT_EQ(r.Done, 0);
    ASSERT_TRUE(WaitUntil([&] { return r.Done > 0; }));
    Settle();
    EXPECT_EQ(r.Done, 1);
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Error.contains(c.error)) << r.Error.toStdString();
    EXPECT_FALSE(QFile::exists(c.folder + "/start.avi"));
  }
}

// Cancelled while waiting for the head (the part file is there already) and
// after the first chunk: the report comes from inside Cancel, once.
TEST_F(DownloadTest, CancelRemovesThePartFile) {
  Serve(16 * 1024 * 1024);
  struct Case {
    const char* what;
    QStringList args;
    bool inProgress;  // cancel from the first OnProgress
  };
  const std::vector<Case> cases = {
      {"waiting for the head", {"--mode", "slow", "--delay-ms", "3000"}, false},
      {"mid-transfer", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TWeb web(content_.path(), c.args);
    ASSERT_FALSE(web.Base().isEmpty());
    TContentDownload d;
    TResult r;
    r.Attach(d);
    if (c.inProgress) {
      d.OnProgress = [&](qint64 received, qint64 total) {
        r.Progress.emplace_back(received, total);
        // The first chunk: 16 MB take many more on loopback.
        if (r.Progress.size() == 1) {
          d.Cancel();
          EXPECT_EQ(r.Done, 1);
        }
      };
    }
    ASSERT_TRUE(d.Start(KovaWeb::DownloadUrl(web.Base(), kStored), folder_));
    EXPECT_FALSE(d.Start(KovaWeb::DownloadUrl(web.Base(), kStored), folder_)) << "a second start while busy";
    if (c.inProgress) {
      ASSERT_TRUE(WaitUntil([&] { return r.Done > 0; }));
    } else {
      EXPECT_TRUE(QFile::exists(Video() + ".part"));
      WaitUntil([] { return false; }, 200);
      d.Cancel();
      EXPECT_EQ(r.Done, 1);
    }
    EXPECT_FALSE(d.Busy());
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, QStringLiteral("취소되었습니다"));
    EXPECT_FALSE(QFile::exists(Video() + ".part"));
    EXPECT_FALSE(QFile::exists(Video()));
    Settle();
    EXPECT_EQ(r.Done, 1);
    EXPECT_LE(r.Progress.size(), 1u) << "progress after the cancel";
  }
}

// Destroyed while running: the part file goes, nothing is reported.
TEST_F(DownloadTest, DestructorDropsTheDownload) {
  Serve(1024 * 1024);
  TWeb web(content_.path(), {"--mode", "slow", "--delay-ms", "3000"});
  ASSERT_FALSE(web.Base().isEmpty());
  TResult r;
  {
    TContentDownload d;
    r.Attach(d);
    ASSERT_TRUE(d.Start(KovaWeb::DownloadUrl(web.Base(), kStored), folder_));
    ASSERT_TRUE(QFile::exists(Video() + ".part"));
  }
  EXPECT_FALSE(QFile::exists(Video() + ".part"));
  Settle();
  EXPECT_EQ(r.Done, 0);
}

// A video in the folder is never replaced: one there at the start is
// reported without a request, one that appears during the transfer stays.
TEST_F(DownloadTest, ExistingVideoIsKept) {
  Serve(1024 * 1024);
  const QByteArray local = "RIFF local video";
  {
    WriteFile(Video(), local);
    TWeb web(content_.path(), {}, false);
    ASSERT_FALSE(web.Base().isEmpty());
    const TResult r = Download(web.Base());
    EXPECT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(ReadFile(Video()), local);
    EXPECT_FALSE(web.Output().contains("GET ")) << web.Output().toStdString();
    ASSERT_TRUE(QFile::remove(Video()));
  }
  {
    TWeb web(content_.path(), {"--mode", "slow", "--delay-ms", "500"});
    ASSERT_FALSE(web.Base().isEmpty());
    TContentDownload d;
    TResult r;
    r.Attach(d);
    ASSERT_TRUE(d.Start(KovaWeb::DownloadUrl(web.Base(), kStored), folder_));
    WriteFile(Video(), local);
    ASSERT_TRUE(WaitUntil([&] { return r.Done > 0; }, 20000));
    EXPECT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_FALSE(r.Progress.empty()) << "the transfer should have run";
    EXPECT_EQ(ReadFile(Video()), local);
  }
}

TEST_F(DownloadTest, QueueRunsItemsInTurn) {
  const QByteArray bytes = Serve(512 * 1024);
  TWeb web(content_.path(), {});
  ASSERT_FALSE(web.Base().isEmpty());
  const QString missing = share_.path() + "/KOVA/2020020202";
  QDir().mkpath(missing);

  TContentDownloadQueue queue;
  std::vector<std::pair<QString, bool>> items;
  std::vector<std::pair<int, int>> numbers;  // number, count of each progress
  int finished = 0, succeeded = -1, failed = -1;
  queue.OnProgress = [&](int number, int count, qint64, qint64) { numbers.emplace_back(number, count); };
  queue.OnItemDone = [&](const TContentDownloadQueue::TItem& item, bool ok, const QString&) {
    items.emplace_back(item.Folder, ok);
  };
  queue.OnFinished = [&](int s, int f) {
    ++finished;
    succeeded = s;
    failed = f;
  };
  // The second Add joins the run the first started.
  queue.Add(web.Base(), {{kStored, folder_}});
  EXPECT_TRUE(queue.Busy());
  queue.Add(web.Base(), {{"KOVA\\2020020202", missing}});
  EXPECT_EQ(queue.Waiting(), 1);
  ASSERT_TRUE(WaitUntil([&] { return finished > 0; }, 20000));
  Settle();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(succeeded, 1);
  EXPECT_EQ(failed, 1);
  EXPECT_FALSE(queue.Busy());
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], std::make_pair(folder_, true));
  EXPECT_EQ(items[1], std::make_pair(missing, false));
  EXPECT_TRUE(ReadFile(Video()) == bytes);
  ASSERT_FALSE(numbers.empty());
  for (const auto& n : numbers) EXPECT_EQ(n, std::make_pair(1, 2));  // only the first item sends bytes

  // A new run counts afresh; a cancel drops the waiting items and ends it.
  ASSERT_TRUE(QFile::remove(Video()));
  TWeb slow(content_.path(), {"--mode", "slow", "--delay-ms", "3000"});
  ASSERT_FALSE(slow.Base().isEmpty());
  items.clear();
  queue.Add(slow.Base(), {{kStored, folder_}, {kStored, folder_}, {kStored, folder_}});
  WaitUntil([] { return false; }, 100);
  queue.Cancel();
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(succeeded, 0);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(items.size(), 1u);
  EXPECT_FALSE(queue.Busy());
  EXPECT_EQ(queue.Waiting(), 0);
}

TEST(DownloadUrlTest, AddressesAreBuiltFromSegments) {
  struct Case {
    QString base, stored, url;  // empty url: invalid
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:8080", "KOVA\\1010010130", "http://127.0.0.1:8080/kova/download/KOVA/1010010130/start.avi"},
      {"http://127.0.0.1:8080", "kova\\1010010130", "http://127.0.0.1:8080/kova/download/KOVA/1010010130/start.avi"},
      {"http://host/svc/", "KOVA\\1010010130", "http://host/svc/kova/download/KOVA/1010010130/start.avi"},
      {"http://host/a%20b", "KOVA\\1010010130", "http://host/a%20b/kova/download/KOVA/1010010130/start.avi"},
      {"http://host", "..\\..\\x\\1010010130", ""},
      {"http://host", "KOVA\\101001013", ""},
      {"http://host", "KOVA\\1010010130/../x", ""},
      {"http://host", "KOVA/1010010130", ""},
      {"http://host", "", ""},
      {"", "KOVA\\1010010130", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.base + " " + c.stored).toStdString());
    const QUrl url = KovaWeb::DownloadUrl(c.base, c.stored);
    if (c.url.isEmpty()) {
      EXPECT_FALSE(url.isValid()) << url.toString().toStdString();
    } else {
      EXPECT_EQ(url.toString(QUrl::FullyEncoded), c.url);
    }
  }

  struct MailCase {
    QString number, encoded;
  };
  const std::vector<MailCase> mails = {
      {"12345678", "yoyangNum=12345678"},
      {"1&x=1 #", "yoyangNum=1%26x%3D1%20%23"},
      {"요양+1", "yoyangNum=%EC%9A%94%EC%96%91%2B1"},
  };
  for (const MailCase& m : mails) {
    SCOPED_TRACE(m.number.toStdString());
    const QUrl url = KovaWeb::MailSendUrl("http://host:81/p", m.number);
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), "http://host:81/p/kova/Mail_Send.aspx?" + m.encoded);
    // Read back as a server reads it: one parameter, the number unchanged.
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItems().size(), 1);
    EXPECT_EQ(query.queryItemValue("yoyangNum", QUrl::FullyDecoded), m.number);
  }
}

// An AVI of the given size: the RIFF head names the whole file.
QByteArray Avi(qsizetype size) {
  QByteArray bytes = Generated(size, 7);
  bytes.replace(0, 12, QByteArray("RIFF") + QByteArray(4, '\0') + "AVI ");
  qToLittleEndian<quint32>(quint32(size - 8), bytes.data() + 4);
  return bytes;
}

// An MP4 of the given size: ftyp, moov and an mdat that runs to the end.
QByteArray Mp4(qsizetype size) {
  QByteArray bytes = Generated(size, 11);
  const auto box = [&](qsizetype at, quint32 length, const char* type) {
    qToBigEndian<quint32>(length, bytes.data() + at);
    bytes.replace(at + 4, 4, type);
  };
  box(0, 16, "ftyp");
  bytes.replace(8, 4, "isom");
  box(16, 1000, "moov");
  box(1016, quint32(size - 1016), "mdat");
  return bytes;
}

// The body in HTTP chunks of 64 kB, with the closing chunk when whole.
QByteArray Chunked(const QByteArray& body, bool whole) {
  QByteArray out;
  for (qsizetype at = 0; at < body.size(); at += 65536) {
    const QByteArray part = body.mid(at, 65536);
    out += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
  }
  if (whole) out += "0\r\n\r\n";
  return out;
}

// A reply without Content-Length ends when the connection closes, cut or
// not: it is kept only when its end is sure (a chunked body's last chunk) or
// the file proves whole; a cut one is not taken for the video.
TEST_F(DownloadTest, ReplyWithoutLengthIsKeptOnlyWhenWhole) {
  const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: video/x-msvideo\r\nConnection: close";
  const QByteArray chunkedHead = "HTTP/1.1 200 OK\r\nContent-Type: video/x-msvideo\r\nTransfer-Encoding: chunked";
  const qsizetype mib = 1024 * 1024;
  const QByteArray avi = Avi(3 * mib + 1), mp4 = Mp4(3 * mib), other = Generated(2 * mib, 3);
  struct Case {
    const char* what;
    QByteArray head, body;
    QByteArray kept;  // empty: nothing may be kept
  };
  const std::vector<Case> cases = {
      {"AVI cut after 1 MiB", head, avi.left(mib), {}},
      {"AVI whole", head, avi, avi},
      {"MP4 cut after 1 MiB", head, mp4.left(mib), {}},
      {"MP4 whole", head, mp4, mp4},
      {"unknown format, closed", head, other, {}},
      {"chunked, last chunk sent", chunkedHead, Chunked(other, true), other},
      {"chunked, cut after 1 MiB", chunkedHead, Chunked(other, false).left(mib), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawHttpServer server({c.head, c.body, RawHttpServer::Body::Fixed, true});
    const TResult r = Download(server.Base());
    EXPECT_EQ(server.Requests(), 1);
    EXPECT_EQ(r.Ok, !c.kept.isEmpty()) << r.Error.toStdString();
    if (c.kept.isEmpty()) {
      EXPECT_FALSE(QFile::exists(Video()));
      EXPECT_FALSE(r.Error.isEmpty());
    } else {
      EXPECT_TRUE(ReadFile(Video()) == c.kept) << "the video differs from the served file";
    }
    QFile::remove(Video());
  }
}

TEST(WholeVideoFileTest, StructureOfAviAndMp4) {
  QTemporaryDir dir;
  const QString path = dir.filePath("v");
  const QByteArray avi = Avi(4096), mp4 = Mp4(4096);
  QByteArray oddAvi = Avi(4095);  // a RIFF chunk of odd length is padded
  oddAvi += '\0';
  QByteArray largeBox = Mp4(4096);
  // mdat with a 64-bit length that names the file's end.
  largeBox.replace(1016, 16, QByteArray::fromHex("00000001") + "mdat" + QByteArray::fromHex("0000000000000c08"));
  struct Case {
    const char* what;
    QByteArray bytes;
    bool whole;
  };
  const std::vector<Case> cases = {
      {"AVI", avi, true},
      {"AVI padded", oddAvi, true},
      {"AVI cut", avi.left(4000), false},
      {"AVI with more after it", avi + "junk", false},
      {"MP4", mp4, true},
      {"MP4 with a 64-bit box length", largeBox, true},
      {"MP4 cut", mp4.left(4000), false},
      {"MP4 cut in a box head", mp4.left(1020), false},
      {"MP4 without a movie box", QByteArray(mp4).replace(20, 4, "free"), false},
      {"empty", {}, false},
      {"other bytes", Generated(4096), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path, c.bytes);
    EXPECT_EQ(KovaWeb::IsWholeVideoFile(path), c.whole);
    QFile::remove(path);
  }

  // Videos as an encoder writes them: whole, and cut in half.
  if (!TestMedia::Available()) GTEST_SKIP() << "no ffmpeg to make videos";
  TestMedia media;
  ASSERT_TRUE(media.Clip("clip.avi", "red", 1, {"-c:v", "mpeg4", "-c:a", "pcm_s16le"}));
  ASSERT_TRUE(media.Mp4("clip.mp4", "blue", 1));
  ASSERT_TRUE(media.Clip("clip.mov", "green", 1, {"-c:v", "mpeg4", "-c:a", "aac", "-movflags", "+faststart"}));
  for (const char* name : {"clip.avi", "clip.mp4", "clip.mov"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(KovaWeb::IsWholeVideoFile(media.Path(name)));
    const QByteArray bytes = ReadFile(media.Path(name));
    WriteFile(path, bytes.left(bytes.size() / 2));
    EXPECT_FALSE(KovaWeb::IsWholeVideoFile(path));
    QFile::remove(path);
  }
}

// The package folder on a small file system that fills up: the report says
// the disk is full, and no part file is left.
TEST_F(DownloadTest, FullDiskIsNamed) {
  const QString small = share_.path() + "/small";
  QDir().mkpath(small);
  if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", small}) != 0)
    GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  struct Unmount {
    QString path;
    ~Unmount() { QProcess::execute("umount", {path}); }
  } unmount{small};
  folder_ = small + "/" + kPackage;
  QDir().mkpath(folder_);
  Serve(2 * 1024 * 1024);
  TWeb web(content_.path(), {});
  ASSERT_FALSE(web.Base().isEmpty());
  const TResult r = Download(web.Base());
  EXPECT_FALSE(r.Ok);
  EXPECT_TRUE(r.Error.contains("디스크 공간이 부족")) << r.Error.toStdString();
  EXPECT_FALSE(r.Error.contains("Unknown error")) << r.Error.toStdString();
  EXPECT_FALSE(QFile::exists(Video()));
  EXPECT_FALSE(QFile::exists(Video() + ".part"));
}

}  // namespace
