/*
 * Builds the floating control panel of the media area. It holds mode, schedule, volume, DVD
 * navigation and setup buttons, a display panel with title, volume and marks, and four control
 * bars of which at most one is active. ActivateMode deactivates and hides every bar, then opens
 * the chosen one on the video window and carries its volume to the display. The schedule runner's
 * SlotDue reaches PlaySlot, which switches mode and starts the slot's item. An application-wide
 * event filter feeds key presses to KeyDown, and the video window's signals drive layout, the
 * popup, DVD mouse input and showing or hiding this panel.
 */
#include "mediacontrol/ZnMultiControler.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QProcess>
#include <QRegion>
#include <QWindow>
#include <algorithm>

#include "clinicdb/ZnData.h"
#include "devicesetup/SetDevice.h"
#include "devices/ZnConfig.h"
#include "media/ZnMediaPlayer.h"
#include "media/ZnDVDPlayer.h"
#include "mediacontrol/ZnConfigPopup.h"
#include "mediacontrol/ZnDVDControl.h"
#include "mediacontrol/ZnTVControl.h"
#include "media/ZnHDTVManager.h"
#include "media/ZnMediaFrameWorkMapper.h"
#include "media/ZnTVPlayer.h"
#include "media/ZnVideoOutput.h"
#include "media/frmNewHDTV.h"
#include "mediacontrol/ZnFileControl.h"
#include "mediacontrol/ZnImageButton.h"
#include "mediacontrol/ZnKOVAControl.h"
#include "mediacontrol/ZnScheduleRunner.h"
#include "mediacontrol/ZnMediaControl.h"
#include "mediacontrol/ZnVideoWindow.h"
#include "platform/ErrorBox.h"
#include "platform/ErrorBoundary.h"
#include "platform/Folders.h"
#include "platform/Paths.h"

namespace {

// The controller's fixed size; resizeEvent forces it back to this.
constexpr int kWidth = 524;
constexpr int kHeight = 224;
// How long the panel stays up after a key press; TryHide refuses to hide it while the timer runs.
constexpr int kHideMs = 2000;

// Bold white text with no background, so the display panel's picture shows behind it.
QLabel* Label(QWidget* parent, const QRect& bounds, const QString& family, int points, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(bounds);
  QFont font(family, points);
  font.setBold(true);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

// A child panel whose background is the skin picture of that number, drawn at its own size.
TZnImagePanel* Panel(QWidget* parent, const QRect& bounds, int image) {
  auto* panel = new TZnImagePanel(parent);
  panel->setGeometry(bounds);
  panel->SetJPEGImage(image);
  return panel;
}

}  // namespace

TZnMultiControler::TZnMultiControler(TDmZnData& data, QWidget* parent)
    : TZnImagePanel(parent), data_(data), config_(std::make_unique<TZnConfig>(data)) {
  setObjectName(QStringLiteral("MediaControler"));
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    // The video draws into a native window of its own; a controller drawn
    // by Qt into the main window would stay under it. A native window of
    // its own shows above the video when raised.
    setAttribute(Qt::WA_NativeWindow);
    // Making this widget native would otherwise make its ancestors native too; this keeps them
    // drawn by Qt.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
  }
  setFont(QFont(QStringLiteral("굴림"), 9));
  // A first place only: LayoutVideo moves the panel over the video once a window is set.
  setGeometry(52, 4, kWidth, kHeight);
  SetJPEGImage(1000);
  hideTimer_.setSingleShot(true);
  // When the timer ends, TryHide finds it inactive and hides the panel.
  connect(&hideTimer_, &QTimer::timeout, this, &TZnMultiControler::TryHide);

  // SwitchMode later swaps this display picture, and the schedule mark's picture, by mode.
  displayPanel_ = Panel(this, {103, 41, 209, 104}, 4002);
  scheduleMark_ = Panel(displayPanel_, {160, 10, 36, 15}, 2005);
  scheduleMark_->hide();
  titleLabel_ = Label(displayPanel_, {13, 79, 180, 20}, QStringLiteral("돋움"), 8, QString());
  repeatMark_ = Panel(displayPanel_, {10, 27, 16, 15}, 3002);
  repeatMark_->hide();
  volumeLabel_ = Label(displayPanel_, {26, 9, 20, 20}, QStringLiteral("돋움"), 10, QStringLiteral("0"));
  volumeLabel_->setToolTip(QStringLiteral("볼륨 표시창"));

  const QString tab = QStringLiteral("\nTAB키를 이용해 다음 모드로 변경합니다");
  // AddButton takes height before width, so each mode button is 43 wide and 44 tall. A mode button
  // also stops any running schedule through ModeButtonClick.
  AddButton(156, 155, QStringLiteral("TV, VIDEO, SVIDEO 영상") + tab, QString(), [this] { ModeButtonClick(ummTVMode); }, false, 2021, 2012, 44, 43);
  AddButton(108, 155, QStringLiteral("DVD플레이어") + tab, QString(), [this] { ModeButtonClick(ummDVDMode); }, false, 2013, 2001, 44, 43);
  AddButton(204, 155, QStringLiteral("동영상 파일 보기") + tab, QString(), [this] { ModeButtonClick(ummFileMode); }, false, 2014, 2002, 44, 43);
  const QString schedule = QStringLiteral("미리 설정해 둔 스케줄에 따라 컨텐츠를 디스플레이 합니다.");
  // The wide button turns the schedule on or off; the narrow one beside it opens the list of
  // stored schedules.
  scheduleButton_ = AddButton(329, 47, schedule, QString(), [this] { ToggleSchedule(); }, false, 2015, 2006, 36, 65);
  scheduleMenuButton_ = AddButton(394, 47, schedule, QString(), [this] { ShowScheduleMenu(); }, false, 4017, 4016, 36, 17);
  scheduleMenu_ = new QMenu(this);
  // Looked up beside the executable; StartConfigTool checks at each click that it can be run.
  ConfigTool = Folders::Executable() + QStringLiteral("/KOVAConfig");
  configPopup_ = new TZnConfigPopup(this);
  configPopup_->SetConfig(config_.get());
  connect(configPopup_, &TZnConfigPopup::ViewChanged, this, &TZnMultiControler::ViewChanged);
  connect(configPopup_, &TZnConfigPopup::TVInput, this, &TZnMultiControler::ChangeTVInput);
  connect(configPopup_, &TZnConfigPopup::DeviceSetup, this, &TZnMultiControler::ShowDeviceSetup);
  // The runner works on the config's schedule list and reports each due slot by index to PlaySlot.
  runner_ = new TZnScheduleRunner(config_->Schedules, this);
  connect(runner_, &TZnScheduleRunner::SlotDue, this, &TZnMultiControler::PlaySlot);
  AddButton(265, 160, QStringLiteral("ZnPanel 환경설정(Ctrl+Y)"), QString(), [this] { StartConfigTool(); }, false, 2020, 2011, 32, 35);
  // Kept so that SetExitVisible can show or hide the exit button.
  exitButton_ = AddButton(488, 7, QStringLiteral("프로그램 종료(Alt+F4)"), QString(), [this] { emit ExitClick(); }, false, 4014, 4013, 26, 26);
  // Steps go through SetVolume, which clamps to 0..30, so pressing at either end changes nothing.
  AddButton(453, 68, QStringLiteral("볼륨을 올립니다."), QString(), [this] { SetVolume(GetVolumeLevel() + 1); }, false, 4012, 4010, 24, 33);
  AddButton(453, 134, QStringLiteral("볼륨을 내립니다."), QString(), [this] { SetVolume(GetVolumeLevel() - 1); }, false, 4011, 4009, 24, 33);
  // The DVD's remote keys; left and right seek in file mode.
  const auto dvd = [this](void (TZnDVDControl::*command)()) {
    // The member pointer is captured by value, so each button keeps its own command. The mode is
    // checked at click time: in any mode but DVD these buttons do nothing.
    return [this, command] {
      if (mediaMode_ == ummDVDMode) (dvdBar_->*command)();
    };
  };
  AddButton(20, 66, QStringLiteral("주메뉴 화면(Ctrl+M)"), QString(), dvd(&TZnDVDControl::ShowRootMenu), false, 2031, 2022, 22, 32);
  AddButton(54, 66, QStringLiteral("서브타이틀 바꾸기(Ctrl+L)"), QString(), dvd(&TZnDVDControl::NextSubtitle), false, 2032, 2023, 22, 32);
  AddButton(20, 90, QStringLiteral("타이틀메뉴 화면(Ctrl+T)"), QString(), dvd(&TZnDVDControl::ShowTitleMenu), false, 2033, 2024, 22, 32);
  AddButton(54, 90, QStringLiteral("사운드 선택(Ctrl+S)"), QString(), dvd(&TZnDVDControl::NextAudio), false, 2034, 2025, 22, 32);
  AddButton(39, 113, QStringLiteral("위로"), QString(), dvd(&TZnDVDControl::MenuUp), false, 2035, 2026, 19, 23);
  AddButton(39, 162, QStringLiteral("아래로"), QString(), dvd(&TZnDVDControl::MenuDown), false, 2039, 2030, 19, 23);
  // Left and right serve two modes, seeking in file mode and menu movement in DVD mode. TV and
  // content channel modes ignore them.
  AddButton(18, 134, QStringLiteral("왼쪽으로"), QString(), [this] {
    if (mediaMode_ == ummFileMode) fileBar_->BtnFileLeftClick();
    if (mediaMode_ == ummDVDMode) dvdBar_->MenuLeft();
  }, false, 2036, 2027, 23, 19);
  AddButton(66, 134, QStringLiteral("오른쪽으로"), QString(), [this] {
    if (mediaMode_ == ummFileMode) fileBar_->BtnFileRightclick();
    if (mediaMode_ == ummDVDMode) dvdBar_->MenuRight();
  }, false, 2038, 2029, 23, 19);
  AddButton(39, 134, QStringLiteral("선택(ENTER)"), QString(), dvd(&TZnDVDControl::MenuActivate), false, 2037, 2028, 25, 25);

  // The bars.
  tvBar_ = new TZnTVControl(this);
  dvdBar_ = new TZnDVDControl(this);
  fileBar_ = new TZnFileControl(this);
  kovaBar_ = new TZnKOVAControl(this);
  // All four bars share one place on the panel and start hidden.
  for (TZnMediaControl* bar : Bars()) {
    bar->move(318, 86);
    bar->hide();
  }
  // Shown but not activated: no bar has players until a mode is switched to.
  tvBar_->show();
  // The file, content and DVD bars all write into the same title label, so the bar that reported
  // last sets it.
  connect(fileBar_, &TZnFileControl::TitleChanged, titleLabel_, &QLabel::setText);
  connect(kovaBar_, &TZnFileControl::TitleChanged, titleLabel_, &QLabel::setText);
  connect(dvdBar_, &TZnDVDControl::TitleChanged, titleLabel_, &QLabel::setText);
  // The repeat mark follows the file bar's repeat setting only while file mode is active.
  connect(fileBar_, &TZnFileControl::RepeatChanged, this,
          [this](bool on) { repeatMark_->setVisible(mediaMode_ == ummFileMode && on); });
  // Installs the application-wide key filter.
  SetKeyboardOperation(true);
}

TZnMultiControler::~TZnMultiControler() {
  // The filter is removed first, so no key press reaches KeyDown while the bars are deactivated.
  SetKeyboardOperation(false);
  DeactivateAll();
}

void TZnMultiControler::SetKeyboardOperation(bool on) {
  // A call with the current state does nothing, so the filter is never installed twice or removed
  // when absent.
  if (on == keyboard_) return;
  keyboard_ = on;
  if (on)
    qApp->installEventFilter(this);
  else
    qApp->removeEventFilter(this);
}

void TZnMultiControler::SetVideoWindow(TZnVideoWindow* window) {
  // Every connection from the old window to this object is dropped, so its signals no longer drive
  // layout or popups.
  if (videoWindow_) videoWindow_->disconnect(this);
  videoWindow_ = window;
  if (!window) return;
  connect(window, &TZnVideoWindow::Resized, this, &TZnMultiControler::LayoutVideo);
  connect(window, &TZnVideoWindow::PopupAsked, this, [this](const QPoint& at) {
    // No popup without an active bar that holds a player.
    if (!activeBar_ || !activeBar_->Player) return;
    configPopup_->UpdateChecks();
    // TV items are filled only in TV mode; other modes pass null.
    configPopup_->FillTVItems(mediaMode_ == ummTVMode ? tvBar_->TVPlayer : nullptr);
    configPopup_->popup(at);
  });
  // A DVD menu follows the mouse on the picture.
  connect(window, &TZnVideoWindow::MouseClicked, this, [this](const QPoint& position) {
    if (mediaMode_ == ummDVDMode && dvdBar_->DVDPlayer) dvdBar_->DVDPlayer->MouseClick(position);
  });
  connect(window, &TZnVideoWindow::MouseMoved, this, [this](const QPoint& position) {
    if (mediaMode_ == ummDVDMode && dvdBar_->DVDPlayer) dvdBar_->DVDPlayer->MouseMove(position);
    if (!activeBar_ || !videoWindow_) return;
    // The mouse point is mapped into the parent's coordinates, where geometry() lies. Over the
    // panel it shows the panel without restarting the hide timer; elsewhere the panel hides unless
    // the timer still runs.
    const QPoint point = videoWindow_->mapTo(parentWidget(), position);
    if (geometry().contains(point))
      ShowControler(false);
    else
      TryHide();
  });
  // Laid out at once, so the panel sits on the new window without waiting for a resize.
  LayoutVideo();
}

void TZnMultiControler::LoadSettings(const QString& iniName) {
  // Devices and state are loaded from the ini file before the bars receive the config, so each bar
  // sees the loaded values.
  config_->SetIniFileName(iniName);
  config_->LoadDevices();
  config_->LoadState();
  for (TZnMediaControl* bar : Bars())
    bar->AssignConfig(config_.get());
}

// Fixed order: TV, DVD, file, content. Loops over it reach every bar.
std::array<TZnMediaControl*, 4> TZnMultiControler::Bars() const { return {tvBar_, dvdBar_, fileBar_, kovaBar_}; }

TZnMediaControl* TZnMultiControler::BarOf(int mode) const {
  switch (mode) {
    case ummTVMode: return tvBar_;
    case ummDVDMode: return dvdBar_;
    case ummKOVAMode: return kovaBar_;
    // ummNone and any unknown mode fall to the file bar.
    default: return fileBar_;
  }
}

void TZnMultiControler::ActivateMode(int mode) {
  // ummNone counts as file mode. Asking for the mode already active returns without reopening its
  // player.
  if (mode == ummNone) mode = ummFileMode;
  if (mode == mediaMode_) return;
  // Every bar is deactivated and hidden, not only the one that was active.
  for (TZnMediaControl* bar : Bars()) {
    bar->Deactivate();
    bar->hide();
  }
  TZnMediaControl* bar = BarOf(mode);
  // The HDTV receiver, when that manager exists, is prepared before the TV bar opens its player.
  if (mode == ummTVMode && ZnHDTVManager()) ZnHDTVManager()->PrepareReceiver(*config_, configPopup_);
  bar->Activate(videoWindow_);
  bar->show();
  mediaMode_ = mode;
  activeBar_ = bar;
  // UniqueConnection stops a bar activated again from being connected twice.
  connect(bar, &TZnMediaControl::VideoSizeChanged, this, &TZnMultiControler::ChangeVideoSize, Qt::UniqueConnection);
  LayoutVideo();
  // The display and the player take the bar's own stored level, clamped by SetVolume.
  SetVolume(bar->VolumeLevel);
}

void TZnMultiControler::SwitchMode(int mode) {
  // The wait cursor is restored by the local struct's destructor, including when ActivateMode
  // throws.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct TRestore {
    ~TRestore() { QApplication::restoreOverrideCursor(); }
  } restore;
  ActivateMode(mode);
  scheduleMark_->hide();
  repeatMark_->hide();
  // The first pair serves TV and any mode not listed; DVD, file and content channel modes each
  // have their own display and schedule-mark picture.
  int display = 4002, mark = 4004;
  switch (mediaMode_) {
    case ummDVDMode: display = 2003; mark = 2005; break;
    // In file mode the repeat mark shows the stored repeat setting at once.
    case ummFileMode: display = 3001; mark = 3003; repeatMark_->setVisible(config_->RepeatFiles); break;
    case ummKOVAMode: display = 4018; mark = 4019; break;
    default: break;
  }
  displayPanel_->SetJPEGImage(display);
  // The schedule mark, hidden above in every case, comes back only while a schedule runs.
  if (scheduleRunning_) {
    scheduleMark_->SetJPEGImage(mark);
    scheduleMark_->show();
  }
  update();
}

void TZnMultiControler::NextMode() {
  // Cycles TV to DVD to file to TV. From content channel mode, or no mode, Tab goes to TV.
  SwitchMode(mediaMode_ == ummTVMode ? ummDVDMode : mediaMode_ == ummDVDMode ? ummFileMode : ummTVMode);
}

void TZnMultiControler::ModeButtonClick(int mode) {
  // A chosen mode ends any running schedule before switching, and is stored as the last media.
  scheduleRunning_ = false;
  StopSchedule();
  SwitchMode(mode);
  config_->LastMedia = mode;
}

void TZnMultiControler::StartWithLastMedia() {
  // Without a video window no mode is started.
  if (!videoWindow_) return;
  // 3 and 0 give file mode, 4 gives TV; a stored value out of range (a
  // damaged option) plays the playlist rather than nothing.
  int mode = config_->LastMedia;
  if (mode < ummNone || mode > ummKOVAMode) {
    qWarning("media: stored last media %d is no media mode; file mode is used", mode);
    mode = ummFileMode;
  }
  SwitchMode(mode % 3);
  // An unattended screen plays its playlist again after a restart; nobody
  // is there to press play. A running schedule takes over at its first tick.
  if (mediaMode_ == ummFileMode && !scheduleRunning_) fileBar_->PlayFromStart();
}

void TZnMultiControler::ToggleSchedule() {
  // The flag is flipped first. With no schedules it is forced back off, an error box is shown and
  // nothing else changes.
  scheduleRunning_ = !scheduleRunning_;
  if (config_->Schedules.Count() == 0) {
    scheduleRunning_ = false;
    ErrorBoxes::Failed(QStringLiteral("오류"), QStringLiteral("스케줄이 등록되어있지 않습니다.\r설정 화면에서 스케줄을 먼저 등록하시기 바랍니다"));
    return;
  }
  if (scheduleRunning_)
    StartSchedule();
  else
    StopSchedule();
  // Both file-based bars stop what they play, whether the schedule was started or stopped.
  fileBar_->StopCurrent();
  kovaBar_->StopCurrent();
}

void TZnMultiControler::StartSchedule() { runner_->Start(); }

void TZnMultiControler::StopSchedule() {
  runner_->Stop();
  // The mark goes with the schedule; SwitchMode shows it again only while a schedule runs.
  scheduleMark_->hide();
}

void TZnMultiControler::StartScheduleIfAny() {
  // Both callers leave the schedule first, so the toggle here turns it on.
  if (config_->Schedules.Count() > 0) ToggleSchedule();
}

void TZnMultiControler::LeaveSchedule() {
  // Stops the schedule, returns to file mode and stores that as the last media.
  scheduleRunning_ = false;
  StopSchedule();
  SwitchMode(ummFileMode);
  config_->LastMedia = ummFileMode;
}

void TZnMultiControler::ReloadSchedule() {
  // Reloads devices and state, leaves any running schedule, reloads the ini and hands the config
  // to the bars again. A schedule starts again only when the database reports an active one, with
  // last media cleared to ummNone.
  config_->LoadDevices();
  config_->LoadState();
  LeaveSchedule();
  LoadSettings(config_->IniFileName);
  if (data_.HasActiveSchedule()) {
    config_->LastMedia = ummNone;
    StartScheduleIfAny();
  }
}

void TZnMultiControler::PlaySlot(int index) {
  const TZnSchedule& slot = config_->Schedules.Items(index);
  // Only a slot that did not fail last time is logged, so a slot retried at every tick writes one
  // line. Modes above 4 are logged with the name at index 4.
  if (index != failedSlot_)
    qInfo("media: schedule slot %d of %d: %s %s", index + 1, config_->Schedules.Count(),
          qPrintable(MediaModeNames()[std::min(int(slot.Mode), 4)]), qPrintable(slot.ItemName));
  bool started = false;
  // StartSlot runs under RunGuarded; started stays false when it did not get to the end.
  RunGuarded(QStringLiteral("스케줄"), [&] {
    StartSlot(index);
    started = true;
  });
  // A slot that failed (the database away while its channel loads) is tried
  // again at the next tick, so it plays as soon as the cause is gone.
  failedSlot_ = started ? -1 : index;
  if (!started) runner_->CurrentSlot = -1;
}

void TZnMultiControler::StartSlot(int index) {
  const TZnSchedule slot = config_->Schedules.Items(index);
  SwitchMode(slot.Mode);
  // The mode is switched but nothing is played when no bar became active or there is no video
  // window.
  if (!activeBar_ || !videoWindow_) return;
  switch (slot.Mode) {
    case ummFileMode: {
      QString why;
      // A scheduled file must resolve inside the content share folder. Otherwise it is logged and
      // the file bar is stopped rather than left on its previous file.
      const QString path = Paths::ResolveInside(kovaBar_->ShareFolder, slot.ItemName, &why);
      if (path.isEmpty()) {
        qWarning("media: schedule file \"%s\" not played: %s", qPrintable(slot.ItemName), qPrintable(why));
        fileBar_->StopCurrent();
      } else {
        fileBar_->PlayFile(path);
      }
      break;
    }
    case ummKOVAMode:
      kovaBar_->PlayChannel(slot.ItemName);
      break;
    case ummDVDMode:
      // A DVD slot uses the slot's Channel number as the chapter; a TV slot uses it as the
      // channel.
      dvdBar_->PlayChapter(slot.Channel);
      break;
    case ummTVMode:
      tvBar_->SetChannelGuarded(slot.Channel);
      break;
    default:
      break;
  }
}

void TZnMultiControler::InsertDiseaseContent(int playId) {
  if (mediaMode_ != ummKOVAMode) return;
  // Only in content channel mode. The clip's seconds (0 when nothing was inserted) lengthen the
  // current slot.
  runner_->Extend(kovaBar_->InsertDiseaseClip(playId));
}

void TZnMultiControler::BuildScheduleMenu() {
  // Rebuilt at every opening, so names changed in the database appear.
  scheduleMenu_->clear();
  for (const QString& name : data_.GetScheduleNames())
    scheduleMenu_->addAction(name, this, [this, name] { ChooseSchedule(name); });
}

void TZnMultiControler::ShowScheduleMenu() {
  BuildScheduleMenu();
  // Opens at the schedule button's left edge, one menu-button height below its top; both buttons
  // are 36 high, so that is just under it.
  scheduleMenu_->popup(scheduleButton_->mapToGlobal(QPoint(0, scheduleMenuButton_->height())));
}

void TZnMultiControler::ChooseSchedule(const QString& caption) {
  // The first three characters of the caption are dropped before the name is marked as in use.
  // Then the schedule is restarted like ReloadSchedule, but without asking the database for an
  // active schedule.
  data_.SetScheduleUse(caption.mid(3), 1);
  BuildScheduleMenu();
  config_->LoadDevices();
  config_->LoadState();
  LeaveSchedule();
  config_->LastMedia = ummNone;
  StartScheduleIfAny();
}

int TZnMultiControler::GetVolumeLevel() const {
  // Before any mode is active, the label's text stands in as the level; it starts at "0".
  if (mediaMode_ == ummNone || !activeBar_) return volumeLabel_->text().toInt();
  return activeBar_->VolumeLevel;
}

void TZnMultiControler::SetVolume(int level) {
  // Clamped here as well as in the bar, so the label never shows a level outside 0..30.
  level = std::clamp(level, 0, 30);
  volumeLabel_->setText(QString::number(level));
  if (activeBar_) activeBar_->SetVolumeLevel(level);
}

void TZnMultiControler::StartConfigTool() {
  // Started with an argument list: the panel key is never read by a shell.
  if (QFileInfo(ConfigTool).isExecutable() && QProcess::startDetached(ConfigTool, {data_.GetPanelKey()})) return;
  ErrorBoxes::Failed(QStringLiteral("환경 설정"), QStringLiteral("KOVA 환경설정이 올바르지 않습니다."));
}

void TZnMultiControler::DeactivateAll() {
  for (TZnMediaControl* bar : Bars())
    bar->Deactivate();
}

void TZnMultiControler::ShowControler(bool restartTimer) {
  // With ControlerVisible off, the panel is never shown by keys or the mouse.
  if (!ControlerVisible) return;
  show();
  // Raised over its siblings; on X it is a native window and goes above the video.
  raise();
  // Only key presses restart the timer; hovering over the panel shows it without extending the
  // timer.
  if (restartTimer) hideTimer_.start(kHideMs);
}

void TZnMultiControler::TryHide() {
  // While the timer runs the panel stays up, so mouse movement outside it hides it only once 2
  // seconds have passed since the last key.
  if (hideTimer_.isActive()) return;
  hide();
  lower();
}

void TZnMultiControler::ViewChanged() {
  // The aspect mode reaches the player only when one is open; layout follows in every case.
  if (activeBar_ && activeBar_->Player) activeBar_->Player->SetAspectMode(config_->ScreenRatio);
  LayoutVideo();
}

void TZnMultiControler::ShowDeviceSetup() {
  TFrmSetDevice dialog(this);
  // Apply in the dialog restarts the media, so the new devices open at once.
  dialog.OnApply = [this](TFrmSetDevice*) { RestartMedia(); };
  TZnSetDeviceHost host;
  // The dialog reaches the TV bar and the device bridge only through these callbacks.
  host.Player = [this] { return tvBar_->TVPlayer; };
  host.SetChannelGuarded = [this](int channel) { tvBar_->SetChannelGuarded(channel); };
  host.CurrentChannel = [this] { return tvBar_->CurrentChannel(); };
  host.InTVMode = [this] { return mediaMode_ == ummTVMode; };
  host.SwitchToTVMode = [this] { ModeButtonClick(ummTVMode); };
  host.Bridge.Ensure = [] { return EnsureMediaFrameWorkMapper().Loaded(); };
  // A negative count from the bridge is taken as no devices.
  host.Bridge.DeviceCount = [](int kind) { return std::max(0, EnsureMediaFrameWorkMapper().DeviceCount(kind)); };
  host.Bridge.DeviceName = [](int kind, int position) {
    QString info, name;
    // A negative result means no such device and yields an empty name.
    return EnsureMediaFrameWorkMapper().DeviceInfo(kind, position, info, name) < 0 ? QString() : name;
  };
  host.Bridge.SelectInput = [](const QString& device, int code) { EnsureMediaFrameWorkMapper().SetSource(code, device); };
  host.Bridge.AnalogDevice = [](const QString& videoDevice) {
    return EnsureMediaFrameWorkMapper().FindBestDeviceMatch(videoDevice);
  };
  host.Bridge.Scan = [](int code) {
    TZnMediaFrameWorkMapper& bridge = EnsureMediaFrameWorkMapper();
    QList<int> found;
    bridge.ScanChannels(code);
    for (int i = 0, n = bridge.ChannelCount(); i < n; ++i)
      if (const int channel = bridge.ChannelInfo(i); channel > 0) found << channel;
    return found;
  };
  host.Bridge.CurrentChannel = [] { return EnsureMediaFrameWorkMapper().CurrentChannel(); };
  host.Bridge.LiveVideoVisible = [] {
    return NewHDTVForm() && NewHDTVForm()->LiveVideoPanel && NewHDTVForm()->LiveVideoPanel->isVisible();
  };
  // Cancelled means nothing changes. Otherwise a device change restarts the media, and any other
  // change only lays out the video again.
  if (!dialog.Execute(*config_, host)) return;
  if (dialog.DeviceChanged)
    RestartMedia();
  else
    LayoutVideo();
}

void TZnMultiControler::RestartMedia() {
  // Clearing the mode and the active bar makes SwitchMode treat the same mode as new, so
  // ActivateMode reopens its players instead of returning early.
  const int mode = mediaMode_;
  DeactivateAll();
  mediaMode_ = ummNone;
  activeBar_ = nullptr;
  SwitchMode(mode);
}

void TZnMultiControler::ChangeTVInput(const QString& input, bool digital, int antenna) {
  Q_UNUSED(digital);
  // Only in TV mode with a TV player. A named input is chosen by name; otherwise the antenna value
  // is used as the input type.
  if (mediaMode_ != ummTVMode || !tvBar_->TVPlayer) return;
  if (!input.isEmpty())
    tvBar_->TVPlayer->SelectSourceByName(input);
  else
    tvBar_->TVPlayer->SetInputType(antenna);
  // The receiver starts again on the chosen source.
  if (config_->UseHDTV && NewHDTVForm())
    NewHDTVForm()->ChangeInput(input, antenna, tvBar_->CurrentChannel(),
                               [this](int channel) { tvBar_->SetChannelGuarded(channel); });
}

void TZnMultiControler::LayoutVideo() {
  if (!videoWindow_) return;
  // The video window may sit deeper in the window than the controller.
  const QRect video(parentWidget() ? videoWindow_->mapTo(parentWidget(), QPoint(0, 0)) : videoWindow_->pos(),
                    videoWindow_->size());
  // Centred across the video and aligned to its bottom. For a video 1024 wide at x 0, the panel's
  // left is (1024 - 524) / 2 = 250.
  move(video.left() + (video.width() - width()) / 2, video.top() + video.height() - height());
  if (activeBar_ && activeBar_->Player) {
    // The player gets the window's own rectangle at origin 0,0, not the mapped one.
    activeBar_->Player->SetVideoPosition(videoWindow_->rect());
  } else {
    // No player in use: its video surface would show a stale picture.
    for (QWidget* surface : videoWindow_->findChildren<TZnVideoOutput*>(QString(), Qt::FindDirectChildrenOnly))
      surface->hide();
  }
  PlaceNativeSurfaces();
}

void TZnMultiControler::PlaceNativeSurfaces() {
  // The video sink, the Flash view and the receiver draw into native child
  // windows inside the media frame, whose other ancestors are drawn by Qt.
  // Qt moves a native window only when its own widget's geometry changes:
  // when the frames move without a change inside the media frame (the
  // waiting area swapping sides), the native windows would stay where the
  // media area was and cover what is there now. Each is moved by a pixel
  // and back, which places its window at its widget's current place.
  // The controller itself is one of them on X.
  QWidget* root = videoWindow_->parentWidget() ? videoWindow_->parentWidget() : videoWindow_.data();
  // Every widget below the root, plus this controller, which is outside that subtree when it is
  // not a child of the root.
  QList<QWidget*> all = root->findChildren<QWidget*>();
  all << this;
  for (QWidget* surface : all) {
    // Top-level windows and widgets without a native window need no nudge.
    if (surface->isWindow() || !surface->internalWinId()) continue;
    // A surface that takes no mouse lets it through to the video window
    // below (which shows and hides the controller); Qt would take it at the
    // native window and drop it there.
    if (surface->testAttribute(Qt::WA_TransparentForMouseEvents) && surface->windowHandle() &&
        !surface->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput))
      surface->windowHandle()->setFlag(Qt::WindowTransparentForInput);
    if (!surface->isVisible()) continue;  // placed when shown
    const QPoint at = surface->pos();
    surface->move(at + QPoint(1, 0));
    surface->move(at);
  }
}

void TZnMultiControler::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  // No active bar, or key code 0, means the key is ignored.
  if (!activeBar_ || key == 0) return;
  // In DVD mode keys do not bring up the panel.
  if (activeBar_ != dvdBar_) ShowControler(true);
  if (key == Qt::Key_Tab) {
    // Tab switches mode only without modifiers; a modified Tab is consumed and goes nowhere.
    if (modifiers == Qt::NoModifier) NextMode();
    return;
  }
  if (key == Qt::Key_Y) {
    // Y without Control is consumed too and never reaches the bar.
    if (modifiers & Qt::ControlModifier) StartConfigTool();
    return;
  }
  // Every other key goes to the active bar, and only while that bar has a player.
  if (activeBar_->Player) activeBar_->KeyPressed(key, modifiers);
}

bool TZnMultiControler::ExitVisible() const { return exitButton_->isVisible(); }

void TZnMultiControler::SetExitVisible(bool visible) { exitButton_->setVisible(visible); }

bool TZnMultiControler::eventFilter(QObject* watched, QEvent* event) {
  // Each key press is seen once, where it reaches the window, and only while
  // the window of the video is the active one.
  if (event->type() == QEvent::KeyPress && watched->isWindowType() && videoWindow_ &&
      QApplication::activeWindow() == videoWindow_->window()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Auto-repeat presses are dropped, so a held key acts once.
    if (!key->isAutoRepeat()) KeyDown(key->key(), key->modifiers());
  }
  // Always false: the event still goes on to its target, and the filter only watches.
  return false;
}

void TZnMultiControler::resizeEvent(QResizeEvent* event) {
  TZnImagePanel::resizeEvent(event);
  // Any other size is undone at once; the resizeEvent that follows then sets the mask.
  if (size() != QSize(kWidth, kHeight)) {
    resize(kWidth, kHeight);
    return;
  }
  // Rounded corners.
  QRegion shape(0, 0, kWidth + 1, kHeight + 1);
  for (const QPoint corner : {QPoint(0, 0), QPoint(kWidth - 4, 0), QPoint(0, kHeight - 4), QPoint(kWidth - 4, kHeight - 4)}) {
    const QRegion box(corner.x(), corner.y(), 5, 5);
    // At each corner a 5 by 5 box, minus its part inside a 9 by 9 ellipse, is cut away. The
    // ellipse is shifted 4 back for right and bottom corners: at the top-right the box spans x
    // 520..524 and the ellipse 516..524, so only the pixels outside the curve go.
    const QRegion round(corner.x() - (corner.x() ? 4 : 0), corner.y() - (corner.y() ? 4 : 0), 9, 9, QRegion::Ellipse);
    shape -= box.subtracted(round);
  }
  setMask(shape);
}
