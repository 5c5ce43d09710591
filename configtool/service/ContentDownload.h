#pragma once
// Downloads of a package's missing video ("start.avi") from the content web
// service into the package's own folder under the share. The file is written
// as "start.avi.part" and renamed only when the reply was HTTP 200, carried
// the whole announced length (without one: a chunked body that ended, or a
// file whose structure shows it whole) and was not an "@ERR" answer; an existing
// "start.avi" is never overwritten, and the part file is removed on every
// failure and on cancel. A transfer that moves no byte for the stall timeout
// fails. Everything runs on the GUI thread's event loop without blocking it.
#include <QObject>
#include <QString>
#include <QUrl>
#include <deque>
#include <functional>
#include <vector>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace KovaWeb {
// "/kova/download/KOVA/<folder>/start.avi" on base, each part a path segment
// of its own; an invalid address when storedPath is not "KOVA\" + ten digits.
QUrl DownloadUrl(const QString& base, const QString& storedPath);
// "/kova/Mail_Send.aspx?yoyangNum=" + number (percent-encoded) on base.
QUrl MailSendUrl(const QString& base, const QString& institutionNumber);
// Whether the file is a whole AVI or MP4/MOV video by its structure (a cut
// file fails); for a download whose length the server did not announce.
bool IsWholeVideoFile(const QString& path);
}  // namespace KovaWeb

extern const char* const kVideoFileName;  // "start.avi"

// One download.
class TContentDownload : public QObject {
 public:
  static constexpr int DefaultStallTimeoutMs = 30000;

  explicit TContentDownload(QObject* owner = nullptr);
  ~TContentDownload() override;  // cancels a running download

  // Starts downloading address into folder/start.avi. False, and OnDone not
  // called, while another download runs. When the folder already holds the
  // video, or the address is invalid, OnDone reports later (never from
  // inside Start): ok for an existing video, failure otherwise.
  bool Start(const QUrl& address, const QString& folder);
  // Stops the running download; OnDone reports the failure "취소되었습니다".
  void Cancel();
  bool Busy() const;
  void SetStallTimeout(int ms) { stallMs_ = ms; }

  // Bytes received and the announced length (-1 when unknown).
  std::function<void(qint64 received, qint64 total)> OnProgress;
  // ok: the folder holds the video now. error: why not, in Korean, for the
  // window's status line.
  std::function<void(bool ok, const QString& error)> OnDone;

 private:
  void ReadBody();
  void Finish();
  void Fail(const QString& error);
  void Report(bool ok, const QString& error);
  void Release();

  QNetworkAccessManager* manager_;
  QNetworkReply* reply_ = nullptr;
  QFile* part_ = nullptr;
  QString folder_;
  int stallMs_ = DefaultStallTimeoutMs;
  qint64 received_ = 0;
  bool headChecked_ = false;
  bool busy_ = false;  // from an accepted Start until OnDone
  quint64 run_ = 0;    // counts Starts: a late report of an earlier one is dropped
};

// The downloads of several packages, one after another.
class TContentDownloadQueue : public QObject {
 public:
  struct TItem {
    QString StoredPath;  // "KOVA\" + folder name
    QString Folder;      // the package folder on disk
  };

  explicit TContentDownloadQueue(QObject* owner = nullptr);

  // Queues the items behind those still waiting and starts when idle.
  void Add(const QString& base, const std::vector<TItem>& items);
  // Stops the running download and drops the waiting ones.
  void Cancel();
  bool Busy() const;
  int Waiting() const { return static_cast<int>(waiting_.size()); }
  TContentDownload& Current() { return *download_; }
  void SetStallTimeout(int ms);

  // Progress of the running item: its number among those of this run
  // (1-based), the run's item count, bytes received and announced.
  std::function<void(int number, int count, qint64 received, qint64 total)> OnProgress;
  // Each item when it ends.
  std::function<void(const TItem& item, bool ok, const QString& error)> OnItemDone;
  // The run ended (all items done or cancelled): how many succeeded.
  std::function<void(int succeeded, int failed)> OnFinished;

 private:
  void Next();

  TContentDownload* download_;
  std::deque<std::pair<QString, TItem>> waiting_;  // base address, item
  TItem current_;
  int number_ = 0, count_ = 0, succeeded_ = 0, failed_ = 0;
  bool running_ = false;  // from the first Add until OnFinished
};
