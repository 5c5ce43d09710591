#pragma once
// The maker's content web service and portal as the tool reaches them. Their
// addresses are registry values under SOFTWARE\Norvel\KOVA: "ContentServiceUrl"
// (e.g. "http://127.0.0.1:8080") and "PortalUrl"; an empty value means
// offline. Requests are plain GETs with a 5 s timeout that run without
// blocking the window; a reply is a failure when the request fails, when it
// contains "@ERR", or when the machine counts as offline.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "configtool/data/KovaRegistry.h"

class QNetworkAccessManager;
class QNetworkReply;


namespace KovaWeb {

// The configured addresses without a trailing "/"; empty when not set.
QString ServiceUrl();
QString PortalUrl();
// "/kova/kova_main.aspx?cuid=" + number, "/kova/kova_contents_check.aspx?cuid=" + number
// (the number percent-encoded).
QString StartPagePath(const QString& institutionNumber);
QString ContentCheckPath(const QString& institutionNumber);
// The portal's login page with the institution's query.
QString PortalLoginUrl(const QString& institutionNumber);
// The user manual on the portal host.
QString ManualUrl();
// Reachability: online when MRO2000.ini [ISINTERNET] "DO NOT CHECK INTERNET"
// is 1; otherwise offline only when the system reports it.
bool IsOnline();
// Codes of a check reply: each text before a "|"; text after the last "|"
// is not taken.
QStringList ParseCheckList(const QString& reply);
bool IsFailureReply(const QString& reply);

}  // namespace KovaWeb

class TContentService : public QObject {
 public:
  using TDone = std::function<void(bool ok, const QString& reply)>;
  static constexpr int TimeoutMs = 5000;
  // A reply is read into memory: one that announces or brings more than this
  // fails (the pages and lists are a few kB), and so does one that has not
  // ended within TotalTimeoutMs (a trickle keeps the read timeout from firing).
  static constexpr qint64 DefaultMaxReplyBytes = 4 << 20;
  static constexpr int DefaultTotalTimeoutMs = 30000;

  explicit TContentService(QObject* owner = nullptr);
  ~TContentService() override;

  // Starts a GET of the service's path; done runs later on the GUI thread
  // (never from inside Get). An earlier request still running is dropped
  // (the client is disconnected before each request). Without a service
  // address, or offline, done reports failure.
  void Get(const QString& path, TDone done);
  bool Busy() const { return reply_ != nullptr; }
  // Base address used instead of the registry value (tests); empty: registry.
  void SetBaseUrl(const QString& url) { baseUrl_ = url; }
  QString BaseUrl() const;
  void SetLimits(qint64 maxReplyBytes, int totalTimeoutMs) {
    maxBytes_ = maxReplyBytes;
    totalMs_ = totalTimeoutMs;
  }

 private:
  void Drop();

  QNetworkAccessManager* manager_;
  QNetworkReply* reply_ = nullptr;
  QString baseUrl_;
  qint64 maxBytes_ = DefaultMaxReplyBytes;
  int totalMs_ = DefaultTotalTimeoutMs;
};
