#include "flashhost/ZnFlashHost.h"

#include <unistd.h>

#include <QBuffer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <QWindow>

#include "flashhost/FlashSite.h"

#ifdef ZN_FLASH_WITH_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

namespace {

// Each movie leaves some of Ruffle's memory behind in the page; a fresh page
// now and then returns it (measured: about 0.25 MB a movie).
constexpr int kMoviesPerPage = 50;
const QString kMessagePrefix = QStringLiteral("znflash:");

QString PageUrl() { return QStringLiteral("%1://%2/index.html").arg(TZnFlashSite::Scheme, TZnFlashSite::Host); }

// The page that hosts one Ruffle player at a time. It reports through the
// console: "znflash:meta <n> <frames> <frames a second>", "znflash:drawn <n>"
// or "znflash:error <n> <text>", n being the movie's number.
QByteArray PageHtml() {
  return QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8">
<style>html,body{margin:0;width:100%;height:100%;overflow:hidden;background:#000}
ruffle-player{display:block;position:absolute;left:0;top:0;width:100%;height:100%}</style>
<script>
// This web engine lets fetch() reach only http(s); Ruffle fetches its
// WebAssembly and the movie, so requests of the page's own scheme go
// through XMLHttpRequest, which reaches it.
const plainFetch = window.fetch.bind(window);
window.fetch = function (resource, options) {
  const url = new URL(resource instanceof Request ? resource.url : String(resource), document.baseURI);
  if (url.protocol !== location.protocol) return plainFetch(resource, options);
  return new Promise((resolve, reject) => {
    const xhr = new XMLHttpRequest();
    xhr.open("GET", url.href);
    xhr.responseType = "arraybuffer";
    xhr.onload = () => resolve(new Response(xhr.response, {
      status: xhr.status || 200,
      headers: { "Content-Type": xhr.getResponseHeader("Content-Type") || "application/octet-stream" }
    }));
    xhr.onerror = () => reject(new TypeError("cannot load " + url.href));
    xhr.send();
  });
};
window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = {
  publicPath: "ruffle/", autoplay: "on", unmuteOverlay: "hidden", splashScreen: false,
  preloader: false, contextMenu: "off", warnOnUnsupportedContent: false,
  showSwfDownload: false, openUrlMode: "deny", allowNetworking: "internal",
  allowScriptAccess: false, letterbox: "on", logLevel: "error"
};
let player = null;
function report(text) { console.info("znflash:" + text); }
// Ruffle shows an error page of its own for a movie it cannot run; the
// movie ends instead, before that page is ever drawn.
function znWatch(current, n) {
  const root = current.shadowRoot;
  if (!root) return;
  const observer = new MutationObserver(() => {
    const panic = root.getElementById("panic");
    if (current !== player) { observer.disconnect(); return; }
    if (!panic) return;
    observer.disconnect();
    current.style.visibility = "hidden";
    const body = root.getElementById("panic-body");
    report("error " + n + " " + ((body && body.textContent) || "Ruffle stopped").replace(/\s+/g, " ").trim().slice(0, 200));
  });
  observer.observe(root, { childList: true, subtree: true });
}
// A stopped movie, silent and still, stays on screen under the next one
// until that one has drawn: a change between movies shows no gap.
let shown = null;
function znStop() {
  if (!player) return;
  try { player.ruffle().volume = 0; player.ruffle().pause(); } catch (e) {}
  if (shown && shown !== player) shown.remove();
  shown = player;
  player = null;
}
function znPlay(url, n) {
  znStop();
  const current = window.RufflePlayer.newest().createPlayer();
  player = current;
  current.style.opacity = "0";
  current.addEventListener("loadedmetadata", () => {
    if (current !== player) return;
    const m = current.ruffle().metadata;
    report("meta " + n + " " + m.numFrames + " " + m.frameRate);
    // Ruffle draws on the next animation frames (the first may still be its
    // own white): then it takes the stopped movie's place, and the frame
    // after that is on screen.
    requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() => {
      if (current !== player) return;
      current.style.opacity = "1";
      if (shown) { shown.remove(); shown = null; }
      requestAnimationFrame(() => { if (current === player) report("drawn " + n); });
    })));
  });
  document.body.appendChild(current);
  znWatch(current, n);
  current.ruffle().load({ url: url }).catch((e) => { if (current === player) report("error " + n + " " + e); });
}
function znResume() { if (player) player.ruffle().resume(); }
</script>
<script src="ruffle/ruffle.js"></script>
</head><body></body></html>
)");
}

class TSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  TSchemeHandler(const TZnFlashSite* site, QObject* parent) : QWebEngineUrlSchemeHandler(parent), site_(site) {}

  void requestStarted(QWebEngineUrlRequestJob* job) override {
    const QUrl url = job->requestUrl();
    if (job->requestMethod() != "GET" || url.host() != QLatin1String(TZnFlashSite::Host)) {
      job->fail(QWebEngineUrlRequestJob::RequestDenied);
      return;
    }
    const QString path = url.path(QUrl::FullyDecoded);
    if (path == QLatin1String("/index.html")) {
      auto* page = new QBuffer(job);
      page->setData(PageHtml());
      page->open(QIODevice::ReadOnly);
      job->reply("text/html", page);
      return;
    }
    const TFlashResource resource = site_->Resolve(path);
    if (resource.File.isEmpty()) {
      qWarning("flash: refused %s", qPrintable(url.toString()));
      job->fail(QWebEngineUrlRequestJob::UrlNotFound);
      return;
    }
    auto* file = new QFile(resource.File, job);
    if (!file->open(QIODevice::ReadOnly)) {
      job->fail(QWebEngineUrlRequestJob::UrlNotFound);
      return;
    }
    job->reply(resource.MimeType, file);
  }

 private:
  const TZnFlashSite* site_;
};


// Only the scheme's own addresses load: a movie reaches no network.
class TOnlyOwnScheme : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QString scheme = info.requestUrl().scheme();
    if (scheme == QLatin1String(TZnFlashSite::Scheme) || scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
      return;
    qWarning("flash: blocked %s", qPrintable(info.requestUrl().toString()));
    info.block(true);
  }
};

}  // namespace

class TZnFlashHost::TPage : public QWebEnginePage {
 public:
  TPage(QWebEngineProfile* profile, TZnFlashHost* owner) : QWebEnginePage(profile, owner), owner_(owner) {}

 protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString& source) override {
    // Only the page's own script speaks for the player; a movie's traces come from Ruffle's files.
    if (source == PageUrl() && message.startsWith(kMessagePrefix)) owner_->PageMessage(message.mid(kMessagePrefix.size()));
  }

 private:
  TZnFlashHost* owner_;
};

void TZnFlashHost::RegisterScheme() {
  if (QWebEngineUrlScheme::schemeByName(TZnFlashSite::Scheme).name() == TZnFlashSite::Scheme) return;
  QWebEngineUrlScheme scheme(TZnFlashSite::Scheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

TZnFlashHost::TZnFlashHost(const QString& ruffleFolder, QObject* parent) : QObject(parent) {
  // Read by the web engine when it starts, which is now: movies have sound
  // without a click, and the sandbox, which cannot run as root, is left out there.
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.contains("--autoplay-policy")) flags += " --autoplay-policy=no-user-gesture-required";
  // The browser's own notes (software GL refusing WebGL, for every movie)
  // would fill the panel's log; what matters is said by this program.
  if (!flags.contains("--log-level")) flags += " --log-level=3";
  // Ruffle draws on a 2D canvas (WebGL is refused on software GL): the
  // browser's software path draws it without a GL context of its own, and
  // the view's process is some 50 MB smaller.
  if (!flags.contains("gpu")) flags += " --disable-gpu";
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  site_ = std::make_unique<TZnFlashSite>(ruffleFolder, QString());
  profile_ = new QWebEngineProfile(this);  // off the record: nothing on disk
  profile_->installUrlSchemeHandler(TZnFlashSite::Scheme, new TSchemeHandler(site_.get(), profile_));
  profile_->setUrlRequestInterceptor(new TOnlyOwnScheme(profile_));
  // Once the event loop runs: what the view says goes to whoever listens by then.
  QTimer::singleShot(0, this, &TZnFlashHost::MakeView);
}

TZnFlashHost::~TZnFlashHost() {
  delete view_;
  delete profile_;
}

void TZnFlashHost::MakeView() {
  view_ = new QWebEngineView;
  view_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                        Qt::WindowTransparentForInput);
  view_->setAttribute(Qt::WA_ShowWithoutActivating);
  view_->setAttribute(Qt::WA_TransparentForMouseEvents);
  view_->setFocusPolicy(Qt::NoFocus);
  view_->setContextMenuPolicy(Qt::NoContextMenu);
  view_->setPalette(QPalette(Qt::black));
  view_->setAutoFillBackground(true);
  view_->installEventFilter(this);
  auto* page = new TPage(profile_, this);
  page->setBackgroundColor(Qt::black);
  view_->setPage(page);
  page->setParent(view_);
  connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool ok) {
    pageReady_ = ok;
    if (!ok) {
      emit Say(QStringLiteral("failed Flash 화면을 열지 못했습니다"));
      return;
    }
    emit Say(QStringLiteral("ready %1").arg(page->renderProcessPid()));
    if (!file_.isEmpty()) Start();
  });
  connect(page, &QWebEnginePage::renderProcessTerminated, this,
          [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
            if (status != QWebEnginePage::NormalTerminationStatus) emit Gone(code ? code : 3);
          });
  // Out of sight until the panel takes the window in.
  view_->setGeometry(-4000, -4000, 640, 480);
  page->load(QUrl(PageUrl()));
  view_->show();
  SayWindow();
}

void TZnFlashHost::SayWindow() {
  // Qt makes the view's window anew when the web engine's drawing surface
  // joins it: the panel is told each window, and takes the last one in.
  if (!view_) return;
  const WId id = view_->winId();
  if (id == said_) return;
  said_ = id;
  if (QWindow* window = view_->windowHandle()) window->setFlag(Qt::WindowTransparentForInput);
#ifdef ZN_FLASH_WITH_XCB
  // Where the page has not drawn yet (as the panel moves the window into
  // sight) the X server leaves what was on screen, instead of filling the
  // window with its background (white) until the page draws again.
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  // The offscreen platform answers for X too, without a connection.
  if (x11 && x11->connection() && QGuiApplication::platformName() == QLatin1String("xcb")) {
    const uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(x11->connection(), xcb_window_t(id), XCB_CW_BACK_PIXMAP, &none);
    xcb_flush(x11->connection());
  }
#endif
  emit Say(QStringLiteral("window %1").arg(id));
}

void TZnFlashHost::Command(const QString& line) {
  const QString verb = line.section(QLatin1Char(' '), 0, 0);
  const QString rest = line.section(QLatin1Char(' '), 1);
  if (verb == QLatin1String("play")) {
    movie_ = rest.section(QLatin1Char(' '), 0, 0).toInt();
    file_ = QUrl::fromPercentEncoding(rest.section(QLatin1Char(' '), 1).toUtf8());
    site_->SetMovieFolder(QFileInfo(file_).absolutePath());
    if (pageReady_ && ++moviesOnPage_ > kMoviesPerPage) {
      pageReady_ = false;
      moviesOnPage_ = 1;
      view_->page()->load(QUrl(PageUrl()));
    } else if (pageReady_) {
      Start();
    }
  } else if (verb == QLatin1String("stop")) {
    file_.clear();
    if (pageReady_) view_->page()->runJavaScript(QStringLiteral("znStop();"));
  } else if (verb == QLatin1String("resume")) {
    if (pageReady_ && !file_.isEmpty()) view_->page()->runJavaScript(QStringLiteral("znResume();"));
  } else if (verb == QLatin1String("eval")) {
    if (pageReady_) view_->page()->runJavaScript(rest);
  } else if (!line.isEmpty()) {
    qWarning("flash host: unknown command %s", qPrintable(verb.left(40)));
  }
}

void TZnFlashHost::Start() {
  QUrl url;
  url.setScheme(TZnFlashSite::Scheme);
  url.setHost(TZnFlashSite::Host);
  url.setPath(site_->MoviePath(QFileInfo(file_).fileName()));
  const QString encoded = QString::fromLatin1(url.toEncoded());
  view_->page()->runJavaScript(QStringLiteral("znPlay(\"%1\", %2);").arg(encoded).arg(movie_));
}

void TZnFlashHost::PageMessage(const QString& message) {
  // Words about a movie that is no longer due are dropped by the panel,
  // which knows the movie's number.
  if (message.startsWith(QLatin1String("drawn ")))
    SayWhenShown(message.simplified());
  else if (message.startsWith(QLatin1String("meta ")) || message.startsWith(QLatin1String("error ")))
    emit Say(message.simplified());
}

void TZnFlashHost::SayWhenShown(const QString& line) {
  // The page has drawn into the view's surface; the window holds that frame
  // once the surface has been swapped twice more (a busy PC takes longer
  // than any fixed wait). Said anyway after half a second.
  QQuickWindow* surface = nullptr;
  for (QQuickWidget* widget : view_->findChildren<QQuickWidget*>())
    if ((surface = widget->quickWindow())) break;
  if (!surface) {
    emit Say(line);
    return;
  }
  auto* pending = new QObject(this);
  auto swaps = std::make_shared<int>(0);
  const auto say = [this, line, pending] {
    emit Say(line);
    pending->deleteLater();
  };
  connect(surface, &QQuickWindow::frameSwapped, pending, [swaps, say] { if (++*swaps == 2) say(); }, Qt::QueuedConnection);
  QTimer::singleShot(500, pending, say);
}

bool TZnFlashHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::WinIdChange) QTimer::singleShot(0, this, [this] { SayWindow(); });
  return QObject::eventFilter(watched, event);
}
