#include "media/ZnFlashView.h"

#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QTimer>
#include <QWindow>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <QWidget>

#include "media/FlashSite.h"

namespace {

// A movie whose header has not arrived by then is given up.
constexpr qint64 kLoadTimeoutMs = 10000;
constexpr int kMoviesPerPage = 50;
// A movie whose page never says it has drawn is shown this long after its
// header arrived.
constexpr int kRevealFallbackMs = 400;
// From the page's word that it has drawn to the view's window holding that
// frame (shown earlier, the window still holds white or the last movie).
constexpr int kRevealAfterDrawnMs = 80;
const QString kMessagePrefix = QStringLiteral("znflash:");

QString PageUrl() { return QStringLiteral("%1://%2/index.html").arg(TZnFlashSite::Scheme, TZnFlashSite::Host); }

// The page that hosts one Ruffle player at a time. It reports through the
// console: "znflash:meta <frames> <frames a second>" or "znflash:error <text>".
QByteArray PageHtml() {
  return QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8">
<style>html,body{margin:0;width:100%;height:100%;overflow:hidden;background:#000}
ruffle-player{display:block;width:100%;height:100%}</style>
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
function znWatch(current) {
  const root = current.shadowRoot;
  if (!root) return;
  const observer = new MutationObserver(() => {
    const panic = root.getElementById("panic");
    if (current !== player) { observer.disconnect(); return; }
    if (!panic) return;
    observer.disconnect();
    current.style.visibility = "hidden";
    const body = root.getElementById("panic-body");
    report("error " + ((body && body.textContent) || "Ruffle stopped").replace(/\s+/g, " ").trim().slice(0, 200));
  });
  observer.observe(root, { childList: true, subtree: true });
}
function znStop() { if (player) { player.remove(); player = null; } }
function znPlay(url) {
  znStop();
  const current = window.RufflePlayer.newest().createPlayer();
  player = current;
  current.addEventListener("loadedmetadata", () => {
    if (current !== player) return;
    const m = current.ruffle().metadata;
    report("meta " + m.numFrames + " " + m.frameRate);
    // Ruffle draws on the next animation frame; the one after it is on screen.
    requestAnimationFrame(() => requestAnimationFrame(() => { if (current === player) report("drawn"); }));
  });
  document.body.appendChild(current);
  znWatch(current);
  current.ruffle().load({ url: url }).catch((e) => { if (current === player) report("error " + e); });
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

class TZnFlashView::TPage : public QWebEnginePage {
 public:
  TPage(QWebEngineProfile* profile, TZnFlashView* owner) : QWebEnginePage(profile, owner), owner_(owner) {}

 protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString& source) override {
    // Only the page's own script speaks for the player; a movie's traces come from Ruffle's files.
    if (source == PageUrl() && message.startsWith(kMessagePrefix)) owner_->PageMessage(message.mid(kMessagePrefix.size()));
  }

 private:
  TZnFlashView* owner_;
};

void TZnFlashView::RegisterScheme() {
  if (QWebEngineUrlScheme::schemeByName(TZnFlashSite::Scheme).name() == TZnFlashSite::Scheme) return;
  QWebEngineUrlScheme scheme(TZnFlashSite::Scheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

QString TZnFlashView::RuffleFolder() {
  const QString own = qEnvironmentVariable("ZN_RUFFLE_DIR");
  return own.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/ruffle") : own;
}

bool TZnFlashView::Available(QString* reason) {
  if (QFileInfo(RuffleFolder() + QStringLiteral("/ruffle.js")).isFile()) return true;
  if (reason) *reason = QStringLiteral("Flash 재생기(Ruffle)가 없습니다: ") + RuffleFolder();
  return false;
}

TZnFlashView::TZnFlashView(QObject* parent) : QObject(parent) {
  revealTimer_.setSingleShot(true);
  connect(&revealTimer_, &QTimer::timeout, this, &TZnFlashView::Reveal);
}

TZnFlashView::~TZnFlashView() {
  DropView();
  delete profile_;
}

void TZnFlashView::DropView() {
  // The frame owns the view's window: the view goes first.
  delete view_;
  delete frame_;
  parent_ = nullptr;
  embedded_ = nullptr;
}

void TZnFlashView::EnsureView(QWidget* parent) {
  if (!profile_) {
    // Read by the web engine when it starts, which is now: movies have sound
    // without a click, and the sandbox, which cannot run as root, is left out there.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--autoplay-policy")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + " --autoplay-policy=no-user-gesture-required");
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    site_ = std::make_unique<TZnFlashSite>(RuffleFolder(), QString());
    profile_ = new QWebEngineProfile(this);  // off the record: nothing on disk
    profile_->installUrlSchemeHandler(TZnFlashSite::Scheme, new TSchemeHandler(site_.get(), profile_));
    profile_->setUrlRequestInterceptor(new TOnlyOwnScheme(profile_));
  }
  if (view_ && parent_ == parent) return;
  // Made in its place: moving a web view between windows makes its
  // surface again, which Qt does not do reliably.
  DropView();
  pageReady_ = false;
  moviesOnPage_ = 0;
  // The view is a window of its own, embedded where the movie shows. The web
  // view draws through OpenGL; inside the panel's window it would switch the
  // whole window to OpenGL, and the panel's native child windows (the video)
  // then stop being drawn. Its own window keeps that to the movie.
  view_ = new QWebEngineView;
  view_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                        Qt::WindowTransparentForInput);
  view_->setAttribute(Qt::WA_ShowWithoutActivating);
  view_->installEventFilter(this);
  parent_ = parent;
  auto* page = new TPage(profile_, this);
  page->setBackgroundColor(Qt::black);
  view_->setPalette(QPalette(Qt::black));
  view_->setAutoFillBackground(true);
  view_->setPage(page);
  page->setParent(view_);
  view_->setAttribute(Qt::WA_TransparentForMouseEvents);
  view_->setFocusPolicy(Qt::NoFocus);
  view_->setContextMenuPolicy(Qt::NoContextMenu);
  connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
    pageReady_ = ok;
    if (!ok) {
      Fail(QStringLiteral("Flash 화면을 열지 못했습니다"));
      return;
    }
    if (loaded_ && !ended_) Start();
  });
  connect(page, &QWebEnginePage::renderProcessTerminated, this,
          [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) { ProcessGone(int(status), code); });
  page->load(QUrl(PageUrl()));
}

void TZnFlashView::Embed() {
  // Qt makes the view's window anew when the web engine's drawing surface
  // joins it; the new window is put in a new frame.
  QWindow* window = view_->windowHandle();
  if (frame_ && window && embedded_ == window) return;
  if (!window) {
    view_->winId();
    window = view_->windowHandle();
  }
  if (embedded_ != window) delete frame_;  // its window, if any, was the old one
  embedded_ = window;
  frame_ = QWidget::createWindowContainer(window, parent_);
  // Black, not the default white, wherever the movie has not drawn yet.
  frame_->setPalette(QPalette(Qt::black));
  frame_->setAutoFillBackground(true);
  frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
  frame_->setFocusPolicy(Qt::NoFocus);
  frame_->winId();
  // Clicks and keys belong to the panel, never to the movie: they pass
  // through to the window below.
  frame_->windowHandle()->setFlag(Qt::WindowTransparentForInput);
  Fit();
  if (loaded_) {
    frame_->show();  // takes the view's window in
    view_->show();
  }
}

void TZnFlashView::Reveal() {
  revealTimer_.stop();
  if (revealed_ || !loaded_) return;
  revealed_ = true;
  Fit();
}

bool TZnFlashView::Play(QWidget* host, const QString& file) {
  error_.clear();
  ended_ = false;
  playing_ = false;
  loaded_ = false;
  timedOut_ = false;
  revealed_ = false;
  revealTimer_.stop();
  if (!QFileInfo(file).isFile()) {
    error_ = QStringLiteral("파일이 없습니다: ") + file;
    return false;
  }
  if (!Available(&error_)) return false;
  if (host_ != host) {
    if (host_) host_->removeEventFilter(this);
    host_ = host;
    if (host_) host_->installEventFilter(this);
  }
  // Beside the host, not in it: the host may hold a native video window, and
  // Qt makes the siblings above a native window native too, which a web view
  // must not be. Clicks fall through the view to the host below it.
  EnsureView(host && host->parentWidget() ? host->parentWidget() : host);
  file_ = QFileInfo(file).absoluteFilePath();
  site_->SetMovieFolder(QFileInfo(file_).absolutePath());
  loaded_ = true;
  clock_.start();
  Embed();
  Fit();
  frame_->show();
  view_->show();
  // Each movie leaves some of Ruffle's memory behind in the page; a fresh
  // page now and then returns it (measured: about 0.25 MB a movie).
  if (pageReady_ && ++moviesOnPage_ > kMoviesPerPage) {
    pageReady_ = false;
    moviesOnPage_ = 1;
    view_->page()->load(QUrl(PageUrl()));
    return true;
  }
  if (pageReady_) Start();
  return true;
}

void TZnFlashView::Start() {
  QUrl url;
  url.setScheme(TZnFlashSite::Scheme);
  url.setHost(TZnFlashSite::Host);
  url.setPath(site_->MoviePath(QFileInfo(file_).fileName()));
  const QString encoded = QString::fromLatin1(url.toEncoded());
  view_->page()->runJavaScript(QStringLiteral("znPlay(\"%1\");").arg(encoded));
}

void TZnFlashView::Stop() {
  loaded_ = false;
  playing_ = false;
  revealed_ = false;
  revealTimer_.stop();
  if (!view_) return;
  if (pageReady_) view_->page()->runJavaScript(QStringLiteral("znStop();"));
  if (frame_) frame_->hide();
}

void TZnFlashView::Resume() {
  if (view_ && pageReady_ && playing_) view_->page()->runJavaScript(QStringLiteral("znResume();"));
}

void TZnFlashView::Refresh() {
  if (!view_ || !loaded_) return;
  Fit();
  if (frame_) frame_->update();
}

bool TZnFlashView::Ended() const {
  if (!loaded_) return false;
  if (ended_) return true;
  if (playing_) return clock_.elapsed() >= durationMs_;
  if (clock_.elapsed() < kLoadTimeoutMs) return false;
  // Said once; the bar moves on at its next tick.
  if (!timedOut_) {
    timedOut_ = true;
    qWarning("flash: %s did not start within %lld s", qPrintable(file_), kLoadTimeoutMs / 1000);
  }
  return true;
}

void TZnFlashView::SetMaxPlaySeconds(int seconds) { maxPlayMs_ = qint64(std::max(1, seconds)) * 1000; }

qint64 TZnFlashView::RenderProcessId() const { return view_ ? view_->page()->renderProcessPid() : 0; }

QWebEnginePage* TZnFlashView::Page() const { return view_ ? view_->page() : nullptr; }

QWidget* TZnFlashView::Surface() const { return view_; }

void TZnFlashView::Fit() {
  if (!frame_ || !host_) return;
  QRect place = frame_->parentWidget() == host_ ? host_->rect() : host_->geometry();
  // Until the movie has drawn, the view stands beside its parent, out of
  // sight but drawing: the area keeps what it showed instead of the view's
  // white, the last movie's frame or Ruffle's error page.
  if (!revealed_) place.moveLeft(-place.width() - 64);
  frame_->setGeometry(place);
  // The container passes its size on only when it changes; a view window
  // made anew in an unchanged container would stay at its default 640 x 480.
  if (view_ && view_->size() != frame_->size()) view_->resize(frame_->size());
  if (frame_->parentWidget() == host_) return;
  // Right above the host: what was above it stays above the movie.
  const QObjectList& siblings = host_->parentWidget()->children();
  QWidget* above = nullptr;
  for (qsizetype i = siblings.indexOf(host_) + 1; i < siblings.size() && !above; ++i) {
    auto* w = qobject_cast<QWidget*>(siblings[i]);
    if (w && w != frame_ && !w->isWindow()) above = w;
  }
  if (above)
    frame_->stackUnder(above);
  else {
    frame_->raise();
    // Qt leaves a widget that is already its parent's last child where it
    // is, also when its native window lies under a sibling's on the X server.
    if (QWindow* window = frame_->windowHandle()) window->raise();
  }
}

void TZnFlashView::PageMessage(const QString& message) {
  if (!loaded_) return;
  if (message.startsWith(QLatin1String("meta "))) {
    const QStringList parts = message.mid(5).split(QLatin1Char(' '));
    const double frames = parts.value(0).toDouble();
    double rate = parts.value(1).toDouble();
    // A rate of 0 (or nonsense) plays as Flash's default of 12 a second.
    if (!(rate > 0)) rate = 12;
    durationMs_ = qint64(std::max(1.0, frames) * 1000 / rate);
    if (durationMs_ > maxPlayMs_) {
      qWarning("flash: %s claims %lld s; it plays for %lld s", qPrintable(file_), durationMs_ / 1000, maxPlayMs_ / 1000);
      durationMs_ = maxPlayMs_;
    }
    playing_ = true;
    clock_.start();
    // Shown when the page says the first frame is drawn, or soon anyway.
    revealTimer_.start(kRevealFallbackMs);
    emit Started();
  } else if (message == QLatin1String("drawn")) {
    // The page has drawn; its window shows it a moment later.
    revealTimer_.start(kRevealAfterDrawnMs);
  } else if (message.startsWith(QLatin1String("error "))) {
    Fail(QStringLiteral("플래시 파일을 재생하지 못했습니다: ") + file_ + QStringLiteral(" (") + message.mid(6) + QLatin1Char(')'));
  }
}

void TZnFlashView::Fail(const QString& text) {
  error_ = text;
  ended_ = true;
  qWarning("flash: %s", qPrintable(text));
  emit Failed(text);
}

void TZnFlashView::ProcessGone(int status, int exitCode) {
  if (status == QWebEnginePage::NormalTerminationStatus) return;
  // The page is dead: the movie ends, and the next one gets a new view.
  QPointer<QWebEngineView> dead = view_;
  QPointer<QWidget> deadFrame = frame_;
  view_ = nullptr;
  frame_ = nullptr;
  parent_ = nullptr;
  embedded_ = nullptr;
  pageReady_ = false;
  QTimer::singleShot(0, this, [dead, deadFrame] {
    delete dead;
    delete deadFrame;
  });
  Fail(QStringLiteral("Flash 화면의 프로세스가 끝났습니다 (%1)").arg(exitCode));
}

bool TZnFlashView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::WinIdChange && frame_) {
    QTimer::singleShot(0, this, [this] {
      if (view_) Embed();
    });
  }
  if (watched == host_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) Fit();
  return QObject::eventFilter(watched, event);
}
