#include "configtool/service/ContentDownload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QStorageInfo>
#include <QUrlQuery>
#include <QtEndian>
#include <cerrno>
#include <cstring>

#include "configtool/data/ContsList.h"
#include "platform/ErrorBoundary.h"

const char* const kVideoFileName = "start.avi";

namespace KovaWeb {

namespace {
// base with its path extended by each segment, percent-encoded; an invalid
// address when base has no scheme or host.
QUrl WithSegments(const QString& base, const QStringList& segments) {
  QUrl url(base.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return QUrl();
  QString path = url.path(QUrl::FullyEncoded);
  while (path.endsWith(QLatin1Char('/'))) path.chop(1);
  for (const QString& segment : segments)
    path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(segment));
  url.setPath(path, QUrl::StrictMode);
  url.setQuery(QString());
  url.setFragment(QString());
  return url;
}
}  // namespace

QUrl DownloadUrl(const QString& base, const QString& storedPath) {
  QString folder;
  if (!IsValidStoredPath(storedPath, &folder)) return QUrl();
  return WithSegments(base, {QStringLiteral("kova"), QStringLiteral("download"), QStringLiteral("KOVA"), folder,
                             QString::fromLatin1(kVideoFileName)});
}

QUrl MailSendUrl(const QString& base, const QString& institutionNumber) {
  QUrl url = WithSegments(base, {QStringLiteral("kova"), QStringLiteral("Mail_Send.aspx")});
  if (!url.isValid()) return url;
  // Encoded here so that "&", "#", "=" or spaces in the number stay inside the value.
  url.setQuery(QStringLiteral("yoyangNum=") + QString::fromLatin1(QUrl::toPercentEncoding(institutionNumber)),
               QUrl::StrictMode);
  return url;
}

}  // namespace KovaWeb

namespace {
const QString kOperation = QStringLiteral("content download");
constexpr qint64 kReadBufferBytes = 1 << 20;
QString VideoPath(const QString& folder) { return folder + QLatin1Char('/') + QString::fromLatin1(kVideoFileName); }
QString PartPath(const QString& folder) { return VideoPath(folder) + QStringLiteral(".part"); }

// Why a write to the part file failed. A full disk shows as a short write
// that Qt reports without an error text, or as ENOSPC.
QString WriteFailure(const QFile& file, int error, qint64 wanted, const QString& folder) {
  const QStorageInfo storage(folder);
  if (error == ENOSPC || error == EDQUOT || (storage.isValid() && storage.bytesAvailable() < wanted))
    return QStringLiteral("디스크 공간이 부족하여 영상 파일을 저장하지 못했습니다: %1")
        .arg(QDir::toNativeSeparators(folder));
  const QString why = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : file.errorString();
  return QStringLiteral("영상 파일을 쓰지 못했습니다: %1").arg(why);
}

quint32 LittleEndian32(const QByteArray& bytes, qsizetype at) {
  return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData() + at));
}
quint32 BigEndian32(const QByteArray& bytes, qsizetype at) {
  return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData() + at));
}
quint64 BigEndian64(const QByteArray& bytes, qsizetype at) {
  return qFromBigEndian<quint64>(reinterpret_cast<const uchar*>(bytes.constData() + at));
}

}  // namespace

namespace KovaWeb {

// AVI: the RIFF chunk's length covers the file (padded to an even size).
// MP4/MOV: the top-level boxes follow each other to the file's end exactly,
// and the movie box is among them.
bool IsWholeVideoFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const qint64 size = file.size();
  const QByteArray head = file.read(12);
  if (head.size() < 12) return false;
  if (head.startsWith("RIFF") && head.mid(8, 4) == "AVI ") {
    const qint64 riff = qint64(LittleEndian32(head, 4)) + 8;
    return size == riff || size == riff + (riff & 1);
  }
  if (head.mid(4, 4) != "ftyp") return false;
  bool movie = false;
  qint64 at = 0;
  while (at < size) {
    if (!file.seek(at)) return false;
    const QByteArray box = file.read(16);
    if (box.size() < 8) return false;
    qint64 length = BigEndian32(box, 0);
    if (length == 1) {
      if (box.size() < 16) return false;
      const quint64 large = BigEndian64(box, 8);
      if (large > quint64(size)) return false;
      length = qint64(large);
    } else if (length == 0) {
      length = size - at;  // the last box runs to the end
    }
    if (length < 8 || length > size - at) return false;
    if (box.mid(4, 4) == "moov") movie = true;
    at += length;
  }
  return movie && at == size;
}

}  // namespace KovaWeb

TContentDownload::TContentDownload(QObject* owner) : QObject(owner), manager_(new QNetworkAccessManager(this)) {}

// Dropped without a report: the owner may be half destroyed by now.
TContentDownload::~TContentDownload() { Release(); }

bool TContentDownload::Busy() const { return busy_; }

bool TContentDownload::Start(const QUrl& address, const QString& folder) {
  if (busy_) return false;
  busy_ = true;
  ++run_;
  folder_ = folder;
  received_ = 0;
  headChecked_ = false;
  // Results known now are reported from the event loop, as a transfer's are.
  const auto later = [this, run = run_](bool ok, const QString& error) {
    QTimer::singleShot(0, this, [this, run, ok, error] {
      RunGuarded(kOperation, [&] {
        if (busy_ && run_ == run) Report(ok, error);
      });
    });
  };
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    later(false, QStringLiteral("패키지 폴더가 없습니다: %1").arg(QDir::toNativeSeparators(folder)));
    return true;
  }
  if (QFileInfo::exists(VideoPath(folder))) {
    later(true, QString());
    return true;
  }
  if (!address.isValid() || address.isRelative()) {
    later(false, QStringLiteral("다운로드 주소가 잘못되었습니다."));
    return true;
  }
  // Truncate: a part file left by an earlier crash is not continued.
  part_ = new QFile(PartPath(folder), this);
  if (!part_->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
    const QString why = part_->errorString();
    delete part_;
    part_ = nullptr;
    later(false, QStringLiteral("패키지 폴더에 쓸 수 없습니다: %1 (%2)").arg(QDir::toNativeSeparators(folder), why));
    return true;
  }
  QNetworkRequest request(address);
  // Qt restarts this timer on every byte that arrives, so it limits a stall.
  request.setTransferTimeout(stallMs_);
  // The file as stored: a compressed body would not match Content-Length.
  request.setRawHeader("Accept-Encoding", "identity");
  QNetworkReply* reply = manager_->get(request);
  // Qt's network thread would otherwise keep reading ahead of the disk and
  // hold up to the whole video in memory.
  reply->setReadBufferSize(kReadBufferBytes);
  reply_ = reply;
  connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
    RunGuarded(kOperation, [&] {
      if (reply_ == reply) ReadBody();
    });
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    RunGuarded(kOperation, [&] {
      if (reply_ == reply) Finish();
    });
  });
  return true;
}

// Reported from inside Cancel: the download is idle, and can start again,
// once Cancel returns.
void TContentDownload::Cancel() {
  if (busy_) Report(false, QStringLiteral("취소되었습니다"));
}

// Writes what has arrived to the part file. The head is checked once, on the
// first bytes: only the start of the body can be the service's "@ERR" answer
// (a video may hold those bytes further on).
void TContentDownload::ReadBody() {
  if (!headChecked_) {
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) return Fail(QStringLiteral("HTTP %1").arg(status));
    // Until four bytes are there unless the reply has ended.
    if (reply_->bytesAvailable() < 4 && reply_->isRunning()) return;
    if (reply_->peek(4) == "@ERR") return Fail(QStringLiteral("콘텐츠 서비스가 영상을 주지 않았습니다 (@ERR)."));
    headChecked_ = true;
  }
  if (reply_->bytesAvailable() <= 0) return;
  const QByteArray chunk = reply_->readAll();
  errno = 0;
  if (part_->write(chunk) != chunk.size()) {
    const int error = errno;
    return Fail(WriteFailure(*part_, error, chunk.size(), folder_));
  }
  received_ += chunk.size();
  const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
  if (OnProgress) OnProgress(received_, length.isValid() ? length.toLongLong() : -1);
}

void TContentDownload::Finish() {
  QNetworkReply* const reply = reply_;
  const QNetworkReply::NetworkError error = reply->error();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // The transfer timeout aborts the reply; a cancel of ours never gets here.
  if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
    return Fail(QStringLiteral("응답이 없어 다운로드를 중단했습니다."));
  if (status == 0) return Fail(QStringLiteral("네트워크 오류: %1").arg(reply->errorString()));
  // What arrived with the end, or the head check of a short body; it may
  // fail, or OnProgress may cancel.
  ReadBody();
  if (reply_ != reply) return;
  // A cut transfer ends as a closed connection, or without an error at all.
  const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
  if (length.isValid() && received_ != length.toLongLong())
    return Fail(QStringLiteral("전송이 중간에 끊겼습니다 (%1 / %2 바이트).").arg(received_).arg(length.toLongLong()));
  if (error != QNetworkReply::NoError) return Fail(QStringLiteral("네트워크 오류: %1").arg(reply->errorString()));
  if (received_ == 0) return Fail(QStringLiteral("콘텐츠 서비스가 빈 응답을 보냈습니다."));
  errno = 0;
  part_->close();
  if (part_->error() != QFileDevice::NoError) return Fail(WriteFailure(*part_, errno, 1, folder_));
  // Without an announced length a close of the connection also ends the
  // body, whether the server finished or not: the end is sure only for a
  // chunked body, otherwise the file must prove itself whole.
  const bool chunked = reply->rawHeader("Transfer-Encoding").toLower().contains("chunked");
  if (!length.isValid() && !chunked && !KovaWeb::IsWholeVideoFile(PartPath(folder_)))
    return Fail(QStringLiteral("콘텐츠 서비스가 영상의 길이를 알리지 않았고, 받은 %1 바이트는 온전한 영상이 아닙니다.")
                    .arg(received_));
  // QFile::rename never replaces an existing file: a video that appeared
  // meanwhile stays, and the part is dropped by Release.
  if (!QFile::rename(PartPath(folder_), VideoPath(folder_)) && !QFileInfo::exists(VideoPath(folder_)))
    return Fail(
        QStringLiteral("영상 파일의 이름을 바꾸지 못했습니다: %1").arg(QDir::toNativeSeparators(VideoPath(folder_))));
  Report(true, QString());
}

void TContentDownload::Fail(const QString& error) { Report(false, error); }

void TContentDownload::Report(bool ok, const QString& error) {
  Release();
  busy_ = false;
  // A copy: the handler may replace OnDone or start the next download.
  const auto done = OnDone;
  if (done) done(ok, error);
}

// Stops the reply and removes the part file (gone already after a rename).
void TContentDownload::Release() {
  if (reply_ != nullptr) {
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->disconnect(this);
    // Deleting the reply aborts its request; abort() here would meet the
    // error Qt's network thread may have posted for it already.
    reply->deleteLater();
  }
  if (part_ != nullptr) {
    part_->close();
    delete part_;
    part_ = nullptr;
    QFile::remove(PartPath(folder_));
  }
}

TContentDownloadQueue::TContentDownloadQueue(QObject* owner) : QObject(owner), download_(new TContentDownload(this)) {
  download_->OnProgress = [this](qint64 received, qint64 total) {
    if (OnProgress) OnProgress(number_, count_, received, total);
  };
  download_->OnDone = [this](bool ok, const QString& error) {
    ++(ok ? succeeded_ : failed_);
    const TItem item = current_;
    if (OnItemDone) OnItemDone(item, ok, error);
    Next();
  };
}

void TContentDownloadQueue::Add(const QString& base, const std::vector<TItem>& items) {
  if (items.empty()) return;
  const bool idle = !running_;
  if (idle) number_ = count_ = succeeded_ = failed_ = 0;
  for (const TItem& item : items) waiting_.emplace_back(base, item);
  count_ += static_cast<int>(items.size());
  running_ = true;
  if (idle) Next();
}

// The waiting items are dropped without a count of their own; the running
// one ends as a failure "취소되었습니다", and then the run ends.
void TContentDownloadQueue::Cancel() {
  waiting_.clear();
  download_->Cancel();
}

bool TContentDownloadQueue::Busy() const { return running_; }

void TContentDownloadQueue::SetStallTimeout(int ms) { download_->SetStallTimeout(ms); }

void TContentDownloadQueue::Next() {
  if (download_->Busy()) return;
  if (waiting_.empty()) {
    if (!running_) return;
    running_ = false;
    if (OnFinished) OnFinished(succeeded_, failed_);
    return;
  }
  const auto [base, item] = waiting_.front();
  waiting_.pop_front();
  current_ = item;
  ++number_;
  download_->Start(KovaWeb::DownloadUrl(base, item.StoredPath), item.Folder);
}
