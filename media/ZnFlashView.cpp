#include "media/ZnFlashView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QUrl>
#include <QWidget>
#include <QWindow>

namespace {

// A movie whose header has not arrived by then is given up.
constexpr qint64 kLoadTimeoutMs = 10000;
// A movie whose page never says it has drawn is shown this long after its
// header arrived.
constexpr int kRevealFallbackMs = 400;
// From the page's word that it has drawn to the view's window holding that
// frame (shown earlier, the window still holds the last movie).
constexpr int kRevealAfterDrawnMs = 80;

// Only on X can the panel take the view's window in; elsewhere (offscreen
// tests) the view draws in a window of its own, out of the panel's sight.
bool CanEmbed() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

}  // namespace

QString TZnFlashView::RuffleFolder() {
  const QString own = qEnvironmentVariable("ZN_RUFFLE_DIR");
  return own.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/ruffle") : own;
}

QString TZnFlashView::HostProgram() { return QCoreApplication::applicationDirPath() + QStringLiteral("/ZnFlashHost"); }

bool TZnFlashView::Available(QString* reason) {
  if (!QFileInfo(HostProgram()).isExecutable()) {
    if (reason) *reason = QStringLiteral("Flash 재생기가 없습니다: ") + HostProgram();
    return false;
  }
  if (QFileInfo(RuffleFolder() + QStringLiteral("/ruffle.js")).isFile()) return true;
  if (reason) *reason = QStringLiteral("Flash 재생기(Ruffle)가 없습니다: ") + RuffleFolder();
  return false;
}

TZnFlashView::TZnFlashView(QObject* parent) : QObject(parent) {
  revealTimer_.setSingleShot(true);
  connect(&revealTimer_, &QTimer::timeout, this, &TZnFlashView::Reveal);
}

TZnFlashView::~TZnFlashView() {
  if (process_) {
    process_->disconnect(this);
    // Its input closed, the process ends by itself; one that does not is killed.
    process_->closeWriteChannel();
    if (!process_->waitForFinished(1500)) {
      process_->kill();
      process_->waitForFinished(500);
    }
  }
  delete frame_;
}

void TZnFlashView::EnsureProcess() {
  if (process_) return;
  process_ = new QProcess(this);
  process_->setProgram(HostProgram());
  process_->setArguments({QStringLiteral("--ruffle"), RuffleFolder()});
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
  process_->setProcessEnvironment(env);
  // Its log lines join the panel's.
  process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  connect(process_, &QProcess::readyReadStandardOutput, this, &TZnFlashView::HostOutput);
  connect(process_, &QProcess::finished, this, &TZnFlashView::HostEnded);
  connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) HostEnded();
  });
  pending_.clear();
  renderPid_ = 0;
  windowId_ = 0;
  process_->start();
}

void TZnFlashView::Embed() {
  if (!parent_ || !windowId_ || !CanEmbed()) return;
  if (frame_ && frame_->parentWidget() == parent_ && embeddedId_ == windowId_) return;
  delete frame_;
  embeddedId_ = windowId_;
  // The view's window, taken into a native window of the panel's.
  frame_ = QWidget::createWindowContainer(QWindow::fromWinId(WId(windowId_)), parent_);
  frame_->setPalette(QPalette(Qt::black));  // wherever the movie has not drawn yet
  frame_->setAutoFillBackground(true);
  frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
  frame_->setFocusPolicy(Qt::NoFocus);
  frame_->winId();
  // Clicks and keys belong to the panel, never to the movie: they pass
  // through to the window below.
  frame_->windowHandle()->setFlag(Qt::WindowTransparentForInput);
  Fit();
  if (loaded_) frame_->show();
}

void TZnFlashView::Send(const QString& line) {
  if (process_) process_->write(line.toUtf8() + '\n');
}

void TZnFlashView::Reveal() {
  revealTimer_.stop();
  if (revealed_ || !loaded_) return;
  revealed_ = true;
  lingering_ = false;
  Fit();
  emit Shown();
}

void TZnFlashView::SetHost(QWidget* host) {
  if (host_ != host) {
    if (host_) host_->removeEventFilter(this);
    host_ = host;
    if (host_) host_->installEventFilter(this);
  }
  // Beside the host, not in it: the host may hold a native video window, and
  // the movie's window must lie above it. Clicks fall through to the host.
  parent_ = host && host->parentWidget() ? host->parentWidget() : host;
}

void TZnFlashView::Prepare(QWidget* host) {
  if (!Available()) return;
  SetHost(host);
  EnsureProcess();
  Embed();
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
  SetHost(host);
  EnsureProcess();
  Embed();
  file_ = QFileInfo(file).absoluteFilePath();
  loaded_ = true;
  clock_.start();
  Fit();
  if (frame_) frame_->show();
  Send(QStringLiteral("play %1 %2").arg(++movie_).arg(QString::fromLatin1(QUrl::toPercentEncoding(file_))));
  return true;
}

void TZnFlashView::Stop(bool keepPicture) {
  // Only a frame on screen can stay there.
  lingering_ = keepPicture && (revealed_ || lingering_) && frame_ && frame_->isVisible();
  loaded_ = false;
  playing_ = false;
  revealed_ = false;
  revealTimer_.stop();
  Send(QStringLiteral("stop"));
  if (frame_ && !lingering_) frame_->hide();
}

void TZnFlashView::Resume() {
  if (playing_) Send(QStringLiteral("resume"));
}

void TZnFlashView::Refresh() {
  if (!loaded_) return;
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

qint64 TZnFlashView::HostProcessId() const { return process_ ? process_->processId() : 0; }

void TZnFlashView::RunScript(const QString& script) {
  QString line = script;
  Send(QStringLiteral("eval ") + line.replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

void TZnFlashView::Fit() {
  if (!frame_ || !host_) return;
  QRect place = frame_->parentWidget() == host_ ? host_->rect() : host_->geometry();
  // Until the movie has drawn, the view stands beside its parent, out of
  // sight but drawing: the area keeps what it showed instead of the last
  // movie's frame or Ruffle's error page. A stopped movie kept on screen
  // stays in place; the page draws the next one over it.
  if (!revealed_ && !lingering_) place.moveLeft(-place.width() - 64);
  frame_->setGeometry(place);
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

void TZnFlashView::HostOutput() {
  pending_ += process_->readAllStandardOutput();
  for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
    const QString line = QString::fromUtf8(pending_.left(end));
    pending_.remove(0, end + 1);
    HostMessage(line);
  }
}

void TZnFlashView::HostMessage(const QString& message) {
  const QString verb = message.section(QLatin1Char(' '), 0, 0);
  if (verb == QLatin1String("window")) {
    windowId_ = message.section(QLatin1Char(' '), 1, 1).toULongLong();
    Embed();
    return;
  }
  if (verb == QLatin1String("ready")) {
    renderPid_ = message.section(QLatin1Char(' '), 1, 1).toLongLong();
    return;
  }
  if (!loaded_) return;
  if (verb == QLatin1String("failed")) {
    Fail(message.section(QLatin1Char(' '), 1));
    return;
  }
  // The rest speak of a movie by its number: only the one due counts.
  if (message.section(QLatin1Char(' '), 1, 1).toInt() != movie_) return;
  const QString rest = message.section(QLatin1Char(' '), 2);
  if (verb == QLatin1String("meta")) {
    const double frames = rest.section(QLatin1Char(' '), 0, 0).toDouble();
    double rate = rest.section(QLatin1Char(' '), 1, 1).toDouble();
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
  } else if (verb == QLatin1String("drawn")) {
    // The page has drawn; its window shows it a moment later.
    revealTimer_.start(kRevealAfterDrawnMs);
  } else if (verb == QLatin1String("error")) {
    Fail(QStringLiteral("플래시 파일을 재생하지 못했습니다: ") + file_ + QStringLiteral(" (") + rest + QLatin1Char(')'));
  }
}

void TZnFlashView::HostEnded() {
  if (!process_) return;
  const bool started = process_->error() != QProcess::FailedToStart;
  const int code = process_->exitCode();
  process_->disconnect(this);
  process_->deleteLater();
  process_ = nullptr;
  renderPid_ = 0;
  windowId_ = 0;
  lingering_ = false;
  // Its window is gone with it.
  delete frame_;
  // The movie ends; the next one starts a new process.
  if (loaded_ && !ended_)
    Fail(started ? QStringLiteral("Flash 화면의 프로세스가 끝났습니다 (%1)").arg(code)
                 : QStringLiteral("Flash 재생기를 시작하지 못했습니다: ") + HostProgram());
}

void TZnFlashView::Fail(const QString& text) {
  error_ = text;
  ended_ = true;
  qWarning("flash: %s", qPrintable(text));
  emit Failed(text);
}

bool TZnFlashView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) Fit();
  return QObject::eventFilter(watched, event);
}
