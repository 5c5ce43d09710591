#include "media/frmNewHDTV.h"

#include <QEvent>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>
#include <exception>

#include "devices/ZnConfig.h"
#include "media/ZnMediaFrameWorkMapper.h"
#include "platform/MessageBox.h"

#if defined(ZN_HDTV_WITH_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace {

QPointer<TNewHDTVForm> g_form;

// The receiver library reads the window's size over a connection of its
// own: what this program asked of the X server must have happened by then.
void SyncWindowSystem() {
#if defined(ZN_HDTV_WITH_XCB)
  if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
    xcb_connection_t* connection = x11->connection();
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  }
#endif
}

// Puts a shown panel on top of the other windows of its parent. QWidget's
// raise alone does not do it: it changes nothing when the panel is already
// last of Qt's children, although a sibling whose native window was created
// after that (which the window system puts on top) covers it. The panel's
// own native window is raised as well.
void RaisePanel(QWidget* panel) {
  if (!panel || panel->isHidden()) return;
  panel->raise();
  if (QWindow* window = panel->windowHandle()) window->raise();
}

// Runs an event handler's body; nothing thrown leaves it.
template <typename F>
void Guarded(const char* what, F body) {
  try {
    body();
  } catch (const std::exception& error) {
    qWarning("HDTV receiver: %s: %s", what, error.what());
  } catch (...) {
    qWarning("HDTV receiver: %s failed", what);
  }
}

}  // namespace

TNewHDTVForm* NewHDTVForm() { return g_form.data(); }

TZnLiveVideoPanel::TZnLiveVideoPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("LiveVideoPanel"));
  // The receiver library draws into this window by its X id.
  setAttribute(Qt::WA_NativeWindow);
  setAttribute(Qt::WA_DontCreateNativeAncestors);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
}

TZnLiveVideoPanel::~TZnLiveVideoPanel() {
  // The receiver must not draw into a window that no longer exists.
  if (receiving_)
    if (TZnMediaFrameWorkMapper* mapper = MediaFrameWorkMapper()) mapper->Stop();
}

bool TZnLiveVideoPanel::event(QEvent* event) {
  if (event->type() == QEvent::WinIdChange && receiving_)
    Guarded("window change", [&] {
      if (TZnMediaFrameWorkMapper* mapper = MediaFrameWorkMapper()) mapper->ResizeToWindow(winId());
    });
  return QWidget::event(event);
}

void TZnLiveVideoPanel::SetReceiving(bool receiving) {
  receiving_ = receiving;
  update();
}

void TZnLiveVideoPanel::paintEvent(QPaintEvent*) {
  if (receiving_) return;  // the receiver's picture is not painted over
  QPainter(this).fillRect(rect(), Qt::black);
}

void TZnLiveVideoPanel::mouseDoubleClickEvent(QMouseEvent* event) {
  Guarded("double click", [&] {
    if (OnDblClick) OnDblClick(event);
  });
}

void TZnLiveVideoPanel::mousePressEvent(QMouseEvent* event) {
  Guarded("mouse down", [&] {
    if (OnMouseDown) OnMouseDown(event);
  });
}

void TZnLiveVideoPanel::mouseMoveEvent(QMouseEvent* event) {
  Guarded("mouse move", [&] {
    if (OnMouseMove) OnMouseMove(event);
  });
}

void TZnLiveVideoPanel::contextMenuEvent(QContextMenuEvent* event) {
  if (PopupMenu) PopupMenu->popup(event->globalPos());
}

TNewHDTVForm::TNewHDTVForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  g_form = this;
  setObjectName(QStringLiteral("NewHDTVForm"));
  setWindowTitle(QStringLiteral("NewHDTVForm"));
  resize(842, 573);
  LiveVideoPanel = new TZnLiveVideoPanel(this);
  LiveVideoPanel->setGeometry(17, 8, 800, 450);
  LiveVideoPanel->OnDblClick = [this](QMouseEvent* e) { LiveVideoPanelDblClick(e); };
  LiveVideoPanel->OnMouseDown = [this](QMouseEvent* e) { LiveVideoPanelMouseDown(e); };
  LiveVideoPanel->OnMouseMove = [this](QMouseEvent* e) { LiveVideoPanelMouseMove(e); };
  StatusBar = new QStatusBar(this);
  StatusBar->setGeometry(0, 554, 842, 19);
  Button3 = new QPushButton(QStringLiteral("채널스캔"), this);
  Button3->setGeometry(488, 502, 75, 25);
  connect(Button3, &QPushButton::clicked, this, [this] { StartChannelScan(); });
  ChannelListBox = new QListWidget(this);
  ChannelListBox->setGeometry(574, 468, 189, 83);
  // The library again when an earlier receiver window unloaded it.
  EnsureMediaFrameWorkMapper().Reload();
}

TNewHDTVForm::~TNewHDTVForm() {
  FormDestroy();
  // A panel lent to the video window goes with this window.
  delete LiveVideoPanel.data();
  if (g_form == this) g_form = nullptr;
}

void TNewHDTVForm::Setinitial() {}

void TNewHDTVForm::FormDestroy() {
  if (TZnMediaFrameWorkMapper* mapper = MediaFrameWorkMapper()) mapper->Unload();
}

void TNewHDTVForm::LendPanelTo(QWidget* parent) {
  if (!LiveVideoPanel || !parent) return;
  if (QWidget* old = LiveVideoPanel->parentWidget()) old->removeEventFilter(this);
  const bool hidden = LiveVideoPanel->isHidden();
  LiveVideoPanel->setParent(parent);
  parent->installEventFilter(this);
  LiveVideoPanel->setVisible(!hidden);
}

bool TNewHDTVForm::eventFilter(QObject* watched, QEvent* event) {
  if (LiveVideoPanel && watched == LiveVideoPanel->parentWidget()) {
    // The panel fills the video window whenever that changes size.
    if (event->type() == QEvent::Resize) Guarded("resize", [&] { SetPanelSize(); });
    // Another window in the video window (the TV player's own video output,
    // made when the player opens and given its native window when first
    // shown, after the receiver started) is stacked above the panel: once
    // that has happened, a shown panel goes back on top.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
      QTimer::singleShot(0, LiveVideoPanel.data(), [panel = LiveVideoPanel] { RaisePanel(panel); });
  }
  return QWidget::eventFilter(watched, event);
}

void TNewHDTVForm::ChangeChannel(int channel, int) { EnsureMediaFrameWorkMapper().ChangeChannel(channel); }

void TNewHDTVForm::ChangeVolume(int volume) { EnsureMediaFrameWorkMapper().SetVolume(volume); }

int TNewHDTVForm::CurrentChannel() const {
  TZnMediaFrameWorkMapper* mapper = MediaFrameWorkMapper();
  return mapper ? mapper->CurrentChannel() : -1;
}

void TNewHDTVForm::SetPanelSize() {
  if (!LiveVideoPanel || !LiveVideoPanel->parentWidget() || LiveVideoPanel->isHidden()) return;
  const QWidget* parent = LiveVideoPanel->parentWidget();
  LiveVideoPanel->setGeometry(0, 0, parent->width(), parent->height());
  SyncWindowSystem();
  EnsureMediaFrameWorkMapper().ResizeToWindow(LiveVideoPanel->winId());
}

void TNewHDTVForm::LiveVideoPanelDblClick(QMouseEvent* event) {
  if (OnFrameDblClick) OnFrameDblClick(event);
}

void TNewHDTVForm::LiveVideoPanelMouseDown(QMouseEvent* event) {
  if (OnFrameMouseDown) OnFrameMouseDown(event);
}

void TNewHDTVForm::LiveVideoPanelMouseMove(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) && !isMaximized()) {
    if (OnFrameDrag) OnFrameDrag(event);
    return;
  }
  // The controller's rectangle and the pointer in the same coordinates.
  const QWidget* controller = Controller ? Controller() : nullptr;
  bool over = false;
  if (controller && controller->parentWidget()) {
    const QPoint p = controller->parentWidget()->mapFromGlobal(event->globalPosition().toPoint());
    const QRect r = controller->geometry();
    over = p.x() > r.left() && p.x() < r.left() + r.width() && p.y() < r.top() + r.height() / 2;
  }
  if (over) {
    if (OnShowControler) OnShowControler(false);
  } else if (OnTryHide) {
    OnTryHide();
  }
}

TZnReceiverSource TNewHDTVForm::ChooseStartSource(TZnConfig& config, const std::function<QString(const QString&)>& bestMatch) {
  if (config.TunerDigitalMode) return {config.AntennaInput ? 0 : 5, config.HDTVDevice};
  const int last = config.LastAnalogSource;
  if (last == 1 || last == 2 || last == 3) return {last, config.VideoDevice};
  // The receiver's analog tuner takes cable only.
  config.AntennaInput = false;
  if (!config.VideoDevice.isEmpty() && config.AnalogTVDevice.isEmpty() && bestMatch)
    config.AnalogTVDevice = bestMatch(config.VideoDevice);
  return {6, config.AnalogTVDevice};
}

TZnReceiverSource TNewHDTVForm::ChooseInputSource(TZnConfig& config, const QString& input, int antenna,
                                                  const std::function<QString(const QString&)>& bestMatch) {
  if (!input.isEmpty()) {
    const int code = input.toInt();
    config.LastAnalogSource = code;
    return {code, config.VideoDevice};
  }
  if (config.TunerDigitalMode) return {config.AntennaInput ? 0 : 5, config.HDTVDevice};
  // The analog tuner: asking for the antenna switches to cable, the only
  // input it takes.
  if (antenna == 1) config.AntennaInput = false;
  if (config.AntennaInput || config.VideoDevice.isEmpty()) return {6, QString()};
  if (config.AnalogTVDevice.isEmpty() && bestMatch) config.AnalogTVDevice = bestMatch(config.VideoDevice);
  config.LastAnalogSource = 6;
  return {6, config.AnalogTVDevice};
}

bool TNewHDTVForm::Start(QWidget* videoOwner) {
  if (!LiveVideoPanel) return false;
  TZnMediaFrameWorkMapper& mapper = EnsureMediaFrameWorkMapper();
  // Stopped before the panel may move: nothing draws into it meanwhile.
  mapper.Stop();
  LiveVideoPanel->SetReceiving(false);
  if (videoOwner && LiveVideoPanel->parentWidget() != videoOwner) LendPanelTo(videoOwner);
  LiveVideoPanel->show();
  // The pipeline is built for the window's size: the panel fills the video
  // window before the receiver starts, so the picture is not sized again
  // while it plays.
  if (const QWidget* parent = LiveVideoPanel->parentWidget()) LiveVideoPanel->setGeometry(parent->rect());
  // The video window may hold other windows (the TV player's own video
  // output, made when it opens): the receiver's picture is the one on top.
  RaisePanel(LiveVideoPanel);
  SyncWindowSystem();
  mapper.Initialize(LiveVideoPanel->winId());
  if (Config) {
    const TZnReceiverSource source =
        ChooseStartSource(*Config, [&mapper](const QString& name) { return mapper.FindBestDeviceMatch(name); });
    Config->LastFrameworkSource = source.Code;
    mapper.SetSource(source.Code, source.Device);
    if (IsTunerCode(source.Code)) mapper.ChangeChannel(Config->LastChannel);
  }
  LiveVideoPanel->SetReceiving(mapper.Start() == 0);
  SetPanelSize();
  return true;
}

void TNewHDTVForm::Stop() {
  if (TZnMediaFrameWorkMapper* mapper = MediaFrameWorkMapper()) mapper->Stop();
  if (LiveVideoPanel) {
    LiveVideoPanel->SetReceiving(false);
    LiveVideoPanel->hide();
  }
}

bool TNewHDTVForm::ChangeInput(const QString& input, int antenna, int channel,
                               const std::function<void(int)>& setChannelGuarded) {
  TZnMediaFrameWorkMapper& mapper = EnsureMediaFrameWorkMapper();
  mapper.Stop();
  mapper.Uninitialize();
  if (LiveVideoPanel) LiveVideoPanel->SetReceiving(false);
  if (!Config || !LiveVideoPanel) return false;
  const TZnReceiverSource source = ChooseInputSource(
      *Config, input, antenna, [&mapper](const QString& name) { return mapper.FindBestDeviceMatch(name); });
  if (source.Device.isEmpty()) {
    ShowMessageBox(QStringLiteral("Device 설정이 올바르지 않습니다."));
    return false;
  }
  RaisePanel(LiveVideoPanel);
  SyncWindowSystem();
  mapper.Initialize(LiveVideoPanel->winId());
  mapper.SetSource(source.Code, source.Device);
  LiveVideoPanel->SetReceiving(mapper.Start() == 0);
  if (IsTunerCode(source.Code)) {
    if (setChannelGuarded) setChannelGuarded(channel);
    else mapper.ChangeChannel(channel);
  }
  Config->LastFrameworkSource = source.Code;
  SetPanelSize();
  return true;
}
