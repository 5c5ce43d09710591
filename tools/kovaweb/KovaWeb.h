#pragma once
// A stand-in for the clinic's content web service and the maker's portal: a
// small HTTP/1.1 server on the loopback address that answers GET requests for
// the start page, the content check list, package videos, the inquiry page,
// the portal login page and the manual. A mode makes it fail the ways the
// real service fails ("@ERR" answers, slow replies, cut downloads, HTTP 500).
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

class QFile;
class QTcpServer;
class QTcpSocket;
class QTimer;

class TKovaWeb : public QObject {
  Q_OBJECT
 public:
  enum class TMode { Ok, Err, Slow, Truncated, Http500 };

  struct TOptions {
    TMode Mode = TMode::Ok;
    QString ContentDir;          // package folders <10 digits>/start.avi; empty: none
    QStringList Cuids;           // institution numbers the service knows
    QString CheckList;           // the check list reply; empty: from ContentDir
    bool CheckListGiven = false;
    int DelayMs = 6000;          // the delay of the slow mode
    int ReadTimeoutMs = 10000;   // time a client has to send its request head
    int MaxConnections = 256;    // more are answered 503 and closed
  };

  static bool ParseMode(const QString& text, TMode& mode);
  static QString ModeName(TMode mode);
  // The built-in institution numbers, used when none are given.
  static QStringList DefaultCuids();
  // A small, valid one-page PDF.
  static QByteArray ManualPdf();

  explicit TKovaWeb(TOptions options, QObject* parent = nullptr);
  ~TKovaWeb() override;

  bool Listen(quint16 port);
  quint16 Port() const;
  QString ErrorString() const;

 signals:
  void Logged(const QString& line);

 private:
  struct TReply {
    int Status = 200;
    QByteArray ContentType = "text/html; charset=utf-8";
    QByteArray Body;       // the body, unless a file is sent
    QString FilePath;      // a file to send as the body
    QList<QPair<QByteArray, QByteArray>> Headers;
  };
  struct TConnection {
    QByteArray Buffer;
    QTimer* Timer = nullptr;   // request head deadline, then write idle timeout
    QFile* File = nullptr;     // the file being sent
    qint64 Remaining = 0;      // body bytes still to send
    bool Replying = false;
  };

  void OnNewConnection();
  void OnReadyRead(QTcpSocket* socket);
  void OnBytesWritten(QTcpSocket* socket);
  void Drop(QTcpSocket* socket);
  void Answer(QTcpSocket* socket, const QByteArray& method, const QByteArray& target);
  void Send(QTcpSocket* socket, TReply reply);
  void Pump(QTcpSocket* socket);
  TReply Route(const QByteArray& target);
  TReply Download(const QString& package);
  QByteArray ContentCheckList() const;
  static TReply Plain(int status, const QByteArray& text);

  TOptions options_;
  QTcpServer* server_;
  QHash<QTcpSocket*, TConnection> connections_;
};
