/*
 * Builds the content service's and portal's addresses from registry values and runs one GET at a
 * time against the service. Get drops any running request, then reads the reply into a shared
 * buffer capped at maxBytes_. The announced length, each read, a total timer and the finished
 * signal can all end a request. reply_ is the token that lets only the first of them report, since
 * Drop clears it before aborting.
 */
#include "configtool/service/ContentService.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>

#include "platform/Cp949.h"
#include "platform/ErrorBoundary.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/InternetState.h"
#include "platform/Registry.h"

namespace KovaWeb {

namespace {
QString RegistryUrl(const char* value) {
  QString url = Registry::ReadString(QString::fromLatin1(kKovaRegistryKey), QString::fromLatin1(value)).trimmed();
  while (url.endsWith(QLatin1Char('/'))) url.chop(1);
  return url;
}
}  // namespace

QString ServiceUrl() { return RegistryUrl("ContentServiceUrl"); }
QString PortalUrl() { return RegistryUrl("PortalUrl"); }

// The number is percent-encoded: a stored value with "&" or "#" cannot add
// parameters or cut the address.
QString StartPagePath(const QString& institutionNumber) {
  return QStringLiteral("/kova/kova_main.aspx?cuid=") + QString::fromLatin1(QUrl::toPercentEncoding(institutionNumber));
}

QString ContentCheckPath(const QString& institutionNumber) {
  return QStringLiteral("/kova/kova_contents_check.aspx?cuid=") +
         QString::fromLatin1(QUrl::toPercentEncoding(institutionNumber));
}

// The portal's query key is written as "yoyangNum=" so that the portal can
// read it as a named parameter.
QString PortalLoginUrl(const QString& institutionNumber) {
  const QString portal = PortalUrl();
  if (portal.isEmpty()) return QString();
  QUrl url(portal + QStringLiteral("/Login/login_ok.aspx"));
  url.setQuery(QStringLiteral("yoyangNum=") + QString::fromLatin1(QUrl::toPercentEncoding(institutionNumber)) +
               QStringLiteral("&type=crm"));
  return url.toString();
}

QString ManualUrl() {
  const QString portal = PortalUrl();
  return portal.isEmpty() ? QString() : portal + QStringLiteral("/download/ZnPanel.pdf");
}

bool IsOnline() {
  const TIniFile ini(Folders::System() + QStringLiteral("/MRO2000.ini"));
  // A value of 1 skips the system check entirely; any other value, or a missing key (default 0),
  // falls through to it.
  if (ini.ReadInteger(QStringLiteral("ISINTERNET"), QStringLiteral("DO NOT CHECK INTERNET"), 0) == 1) return true;
  return InternetState::IsOnline();
}

QStringList ParseCheckList(const QString& reply) {
  QStringList codes;
  QString rest = reply;
  // Each pass cuts the text up to and including the next bar. For example, "A|B|C" gives "A" and
  // "B", and "C" is left out. A reply without "|" gives an empty list.
  for (qsizetype bar = rest.indexOf(QLatin1Char('|')); bar >= 0; bar = rest.indexOf(QLatin1Char('|'))) {
    codes << rest.left(bar);
    rest = rest.mid(bar + 1);
  }
  return codes;
}

bool IsFailureReply(const QString& reply) { return reply.contains(QLatin1String("@ERR")); }

}  // namespace KovaWeb

TContentService::TContentService(QObject* owner) : QObject(owner), manager_(new QNetworkAccessManager(this)) {}

TContentService::~TContentService() { Drop(); }

// Stops the running request without a report.
void TContentService::Drop() {
  if (reply_ == nullptr) return;
  // reply_ is cleared and the reply disconnected before abort, so the dropped reply's handlers
  // find reply_ changed and do not report.
  QNetworkReply* old = reply_;
  reply_ = nullptr;
  old->disconnect(this);
  old->abort();
  old->deleteLater();
}

QString TContentService::BaseUrl() const { return baseUrl_.isEmpty() ? KovaWeb::ServiceUrl() : baseUrl_; }

void TContentService::Get(const QString& path, TDone done) {
  Drop();
  const QString base = BaseUrl();
  if (base.isEmpty() || !KovaWeb::IsOnline()) {
    // A zero timer defers the failure, so done never runs inside Get.
    QTimer::singleShot(0, this, [done] { RunGuarded(QStringLiteral("content service"), [&] { done(false, QString()); }); });
    return;
  }
  QNetworkRequest request(QUrl(base + path));
  request.setTransferTimeout(TimeoutMs);
  // The text as sent: a compressed body could unpack to far more than it took.
  request.setRawHeader("Accept-Encoding", "identity");
  QNetworkReply* reply = manager_->get(request);
  reply_ = reply;
  // Qt's network thread reads no further ahead than this.
  reply->setReadBufferSize(64 * 1024);
  auto body = std::make_shared<QByteArray>();
  // Ends the request as a failure, once, from the reply's or the timer's signal.
  const auto fail = [this, reply, done](const QString& why) {
    if (reply_ != reply) return;
    qWarning("content service: %s", qPrintable(why));
    Drop();
    RunGuarded(QStringLiteral("content service"), [&] { done(false, QString()); });
  };
  connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, fail] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > maxBytes_)
      fail(QStringLiteral("the reply announces %1 bytes, more than %2").arg(length.toLongLong()).arg(maxBytes_));
  });
  connect(reply, &QNetworkReply::readyRead, this, [this, reply, body, fail] {
    if (reply_ != reply) return;
    // At most one byte past the limit is read. With maxBytes_ at 4 MiB and 4 MiB held, it reads 1
    // byte, enough to see the reply is too long without buffering more. The max with 0 keeps the
    // count from going negative.
    body->append(reply->read(std::max<qint64>(0, maxBytes_ + 1 - body->size())));
    if (body->size() > maxBytes_) fail(QStringLiteral("the reply is longer than %1 bytes").arg(maxBytes_));
  });
  // The timer's context is the reply, so it goes away when the reply is deleted.
  QTimer::singleShot(totalMs_, reply, [fail, ms = totalMs_] {
    fail(QStringLiteral("the reply has not ended within %1 ms").arg(ms));
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, body, done] {
    if (reply_ != reply) return;
    reply_ = nullptr;
    reply->deleteLater();
    body->append(reply->read(std::max<qint64>(0, maxBytes_ + 1 - body->size())));
    const bool tooLong = body->size() > maxBytes_;
    // A valid UTF-8 body is taken as UTF-8, and any other body is decoded as CP949. An overlong
    // body gives empty text.
    const QString text = tooLong ? QString() : Cp949::IsValidUtf8(*body) ? QString::fromUtf8(*body) : Cp949::Decode(*body);
    // A reply containing "@ERR" fails, yet its text still reaches done.
    const bool ok = !tooLong && reply->error() == QNetworkReply::NoError && !KovaWeb::IsFailureReply(text);
    RunGuarded(QStringLiteral("content service"), [&] { done(ok, text); });
  });
}
