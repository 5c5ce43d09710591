/*
 * Runs the panel's main window: an outer skin frame around a content area holding the media,
 * waiting-list and advert frames, split by two bars whose drags change waitWidth_ and
 * advertHeight_ before LayoutContent places everything. The constructor loads settings, builds
 * menu, areas, media controller and message client, and tries the first connection; the first show
 * restores the saved layout from znpanel.ini and goes full screen, and closing writes it back.
 * Server notices reload lists, announce calls, reapply settings or insert disease clips; a
 * one-second timer reloads lists, toggles rooms, blanks an idle cursor and resets the reconnect
 * backoff.
 */
#include "panel/WQMain.h"

#include <QApplication>
#include <stdexcept>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <cstdio>

#include "clinicdb/ZnData.h"
#include "devices/ZnConfig.h"
#include "media/ZnHDTVManager.h"
#include "mediacontrol/ZnMultiControler.h"
#include "mediacontrol/ZnVideoWindow.h"
#include "msgclient/MsgFrame.h"
#include "msgclient/NewMsgClient.h"
#include "panel/MdSplit.h"
#include "panel/PanelHealth.h"
#include "platform/ErrorBoundary.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "waitdisplay/WQControl.h"
#include "waitdisplay/ZnAdvPan.h"
#include "waitdisplay/ZnTimer.h"
#include "waitdisplay/ZnWaitPan.h"

namespace {

const QString kLayoutSection = QStringLiteral("화면저장");
const QString kModeSection = QStringLiteral("화면배열");
const QString kWaitWidthKey = QStringLiteral("대기창 크기");
const QString kAdvertHeightKey = QStringLiteral("광고창 크기");
const QString kLeftKey = QStringLiteral("폼위치 좌");
const QString kTopKey = QStringLiteral("폼위치 위");
const QString kTitlesKey = QStringLiteral("전체창 타이틀");
constexpr int kSplitterSize = 2;
constexpr int kMaxReconnectDelay = 30;

void Log(const QString& text) {
  std::fprintf(stderr, "ZnPanel: %s\n", text.toUtf8().constData());
  std::fflush(stderr);
}

// What the panel does, as its error boxes name it: a repeat of an
// operation's error opens no second box, its success closes the box.
const QString kOpSettings = QStringLiteral("화면 설정");
const QString kOpLists = QStringLiteral("대기자 목록");
const QString kOpCall = QStringLiteral("환자 호출");
const QString kOpMessageServer = QStringLiteral("메시지 서버 연결");
const QString kOpMenu = QStringLiteral("메뉴");

// Runs a handler; an exception leaving it goes to the application's error
// handling (the operation's error box) and the window goes on.
template <typename F>
void Guarded(const QString& operation, F&& handler) {
  RunGuarded(operation, std::forward<F>(handler));
}

}  // namespace

TWQPanel::TWQPanel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // the frames above cover it
}

void TWQPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The form hooks LayoutContent here, so the frames are placed again whenever the content area
  // changes size.
  if (OnResize) OnResize();
}

void TWQPanel::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (OnMove) OnMove();
}

TFrmWQMain::TFrmWQMain(TDmZnData& data, QWidget* parent) : QWidget(parent), data_(data) {
  setWindowTitle(QStringLiteral("미르온 Media"));
  setWindowFlag(Qt::FramelessWindowHint);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  setAutoFillBackground(true);
  TZnFont font;
  font.Name = QStringLiteral("돋움");
  font.Bold = true;
  QFont qfont = font.ToQFont();
  qfont.setPixelSize(12);
  setFont(qfont);

  // The menu and the areas come first because the lines below set MenuViewHold's check and
  // WaitPanel's held flag.
  CreateMenu();
  // 1. The settings.
  Guarded(kOpSettings, [this] { Settings.Load(data_); });
  // 2-5. Frames, areas and splitters.
  CreateAreas();
  WaitPanel->ShowHeld = Settings.ShowHeld;
  MenuViewHold->setChecked(Settings.ShowHeld);
  move(0, 0);
  // 6. Hosting: the media area first, then the message server client.
  Guarded(kOpSettings, [this] { CreateMediaArea(); });
  // The client is built after the media area; its local address is PanelAddress, which the startup
  // sets before creating this form.
  msgClient_ = std::make_unique<TNewMsgClient>();
  msgClient_->SetMsgType(mDBMsg);
  msgClient_->SetRetry(0);
  msgClient_->SetBufferSize(100);
  msgClient_->SetTimeInterval(100);
  // The panel's own address, the one it was found by in PCINFO.
  msgClient_->SetLocalIP(data_.PanelAddress);
  // Not wrapped in Guarded: HandleChangeDB guards its own steps so a call survives a failed
  // reload.
  msgClient_->OnChangeDB = [this](QObject*, const QString& dbName) { HandleChangeDB(dbName); };
  msgClient_->OnChangeEnv = [this](QObject*, const QString& msg) { Guarded(kOpSettings, [&] { HandleChangeEnv(msg); }); };
  msgClient_->OnShowDis = [this](QObject*, const QString& msg) { Guarded(kOpSettings, [&] { HandleShowDis(msg); }); };
  // A lost connection waits for the backoff timer instead of reconnecting at once.
  msgClient_->OnConnectionLost = [this](TNewMsgClient*) { ScheduleReconnect(); };
  reconnectTimer_.setSingleShot(true);
  connect(&reconnectTimer_, &QTimer::timeout, this, [this] { ConnectMessageServer(); });
  // The first attempt runs during construction; a failure to start schedules the first retry.
  ConnectMessageServer();
  // 7-8.
  Guarded(kOpSettings, [this] { ApplySettings(); });
  RefreshTicks = ToggleTicks = IdleTicks = CursorCount = 0;

  // Configured here but started only in FormShow, once the window is up.
  TimerRefresh.setInterval(1000);
  connect(&TimerRefresh, &QTimer::timeout, this, [this] { TimerRefreshTimer(); });
  noticeLog_.OnLine = [](const QString& line) { Log(line); };
}

TFrmWQMain::~TFrmWQMain() {
  // CursorCount -1 marks the blank override cursor as installed; it is removed so it does not
  // outlive the form.
  if (CursorCount < 0) QGuiApplication::restoreOverrideCursor();
}

void TFrmWQMain::CreateMenu() {
  popMain = new QMenu(this);
  const auto add = [this](const QString& caption, const QKeySequence& shortcut = {}) {
    QAction* action = popMain->addAction(caption);
    if (!shortcut.isEmpty()) {
      action->setShortcut(shortcut);
      addAction(action);  // the shortcut works without opening the menu
    }
    return action;
  };
  MenuAlarmTest = add(QStringLiteral("알람 테스트(&T)"));
  MenuViewHold = add(QStringLiteral("보류 환자 보이기"));
  MenuViewHold->setCheckable(true);
  MenuViewHold->setChecked(true);
  MenuRefresh = add(QStringLiteral("새로 고침(&R)"), QKeySequence(Qt::Key_F5));
  MenuContensRefresh = add(QStringLiteral("컨텐츠 새로 고침(&C)"), QKeySequence(Qt::Key_F6));
  MenuContensRefresh->setVisible(false);
  // A hidden item's shortcut does not work; F6 gets a shortcut of its own.
  auto* contentsRefreshKey = new QShortcut(QKeySequence(Qt::Key_F6), this);
  connect(contentsRefreshKey, &QShortcut::activated, MenuContensRefresh, &QAction::trigger);
  popMain->addSeparator();
  MenuWindowMode = add(QStringLiteral("전체창의 타이틀 보이기(&V)"));
  MenuWindowMode->setCheckable(true);
  MenuConfig = add(QStringLiteral("미르온 Media 환경 설정(&O)"), QKeySequence(Qt::CTRL | Qt::Key_Y));
  popMain->addSeparator();
  MenuClose = add(QStringLiteral("종료(&X)"), QKeySequence(Qt::ALT | Qt::Key_F4));

  connect(MenuAlarmTest, &QAction::triggered, this,
          [this] { Guarded(kOpCall, [this] { ShowCall(QStringLiteral("홍길동"), QStringLiteral("진료실")); }); });
  connect(MenuViewHold, &QAction::triggered, this, [this] { Guarded(kOpMenu, [this] { ViewHoldClick(); }); });
  connect(MenuRefresh, &QAction::triggered, this, [this] { RefreshLists(); });
  connect(MenuContensRefresh, &QAction::triggered, this, [this] { MenuContensRefreshClick(); });
  connect(MenuWindowMode, &QAction::triggered, this, [this] { MenuWindowModeClick(); });
  // Closing runs closeEvent, which stores the layout through FormClose.
  connect(MenuClose, &QAction::triggered, this, &QWidget::close);
  connect(MenuConfig, &QAction::triggered, this, [this] {
    if (MediaControler) MediaControler->StartConfigTool();
  });
}

void TFrmWQMain::CreateAreas() {
  // Nesting: the form holds OuterFrame, which holds ContentPanel, which holds the media, waiting
  // and advert frames and both splitters.
  OuterFrame = new TWQControl(this);
  ContentPanel = new TWQPanel(OuterFrame);
  QPalette white = ContentPanel->palette();
  white.setColor(QPalette::Window, Qt::white);
  ContentPanel->setPalette(white);

  MediaFrame = new TWQControl(ContentPanel);
  WaitFrame = new TWQControl(ContentPanel);
  WaitFrame->SetColor(clWhite);
  WaitPanel = new TZnWaitPanel(&data_, WaitFrame);
  AdvertFrame = new TWQControl(ContentPanel);
  AdvertPanel = new TZnAdvertisePanel(AdvertFrame);
  AdvertPanel->SetColor(clWhite);
  AdvertPanel->OnHideMediaController = [this](TZnAdvertisePanel*) {
    // Posted rather than called, so the hide runs later from the event loop in event().
    QCoreApplication::postEvent(this, new QEvent(kHideMediaControllerEvent));
  };

  // Each row has three cells and an empty name clears its cell. Row 0 of the waiting frame and all
  // of the outer frame's cells are set by ApplyWindowMode.
  const auto cells = [this](TWQControl* frame, int row, const QStringList& names) {
    for (int col = 0; col < 3; ++col)
      frame->SetCellImage(col, row, names[col].isEmpty() ? QString() : SkinFile(names[col]));
  };
  cells(MediaFrame, 0, {"screen01.bmp", "screen02.bmp", "screen03.bmp"});
  cells(MediaFrame, 1, {"screen_win_left.bmp", "", "screen_win_right.bmp"});
  cells(MediaFrame, 2, {"screen_win_botton01.bmp", "screen_win_botton02.bmp", "screen_win_botton03.bmp"});
  cells(WaitFrame, 1, {"waitinglist_win_left.bmp", "", "waitinglist_win_right.bmp"});
  cells(WaitFrame, 2, {"waitinglist_win_bottom01.bmp", "waitinglist_win_bottom02.bmp", "waitinglist_win_bottom03.bmp"});
  cells(AdvertFrame, 0, {"banner_top01.bmp", "banner_top02.bmp", "banner_top03.bmp"});
  cells(AdvertFrame, 1, {"banner_middle01.bmp", "", "banner_middle02.bmp"});
  cells(AdvertFrame, 2, {"banner_bottom01.bmp", "banner_bottom02.bmp", "banner_bottom03.bmp"});

  // The form filters these frames' mouse events for double-click full screen and window dragging.
  for (TWQControl* frame : {OuterFrame, MediaFrame, WaitFrame, AdvertFrame}) frame->installEventFilter(this);

  // Its neighbours are set by PlaceWaitingArea, since they depend on the side of the waiting list.
  VSplitter = new TMdSplit(ContentPanel);
  VSplitter->SetDragType(jdVertical);
  VSplitter->ViewBorder = false;
  VSplitter->PrevMin = 1;
  VSplitter->NextMin = 1;
  HSplitter = new TMdSplit(ContentPanel);
  HSplitter->SetDragType(jdHorizontal);
  HSplitter->ViewBorder = false;
  HSplitter->SetPrevControl(MediaFrame);
  HSplitter->SetNextControl(AdvertFrame);
  // The media frame keeps at least 48 pixels when the bar is dragged up.
  HSplitter->PrevMin = 48;
  HSplitter->NextMin = 1;
  for (TMdSplit* s : {VSplitter, HSplitter}) {
    s->setPalette(white);
    s->setAutoFillBackground(true);
    s->OnMoved = [this](TMdSplit* splitter, int offset) { SplitterMoved(splitter, offset); };
  }
  // Placed on the right for now; ApplySettings places it again from the settings.
  PlaceWaitingArea(false);
  ContentPanel->OnResize = [this] { LayoutContent(); };
  // Moved without a new size (the title pictures changed): the native video
  // windows inside are placed again.
  ContentPanel->OnMove = [this] {
    if (MediaControler) MediaControler->LayoutVideo();
  };
}

void TFrmWQMain::CreateMediaArea() {
  // The video window sits inside the media frame, while the controller is a child of ContentPanel
  // rather than of the frame.
  VideoWindow = new TZnVideoWindow(MediaFrame);
  MediaControler = new TZnMultiControler(data_, ContentPanel);
  // The controller's exit button closes the whole form, which stores the layout.
  connect(MediaControler, &TZnMultiControler::ExitClick, this, &QWidget::close);
  MediaControler->SetVideoWindow(VideoWindow);
  // The HDTV receiver's window lends its picture to the video window and
  // hands its mouse back to the window frame and the controller.
  hdtvManager_ = new TZnHDTVManager(this);
  hdtvManager_->Attach(this, MediaControler, VideoWindow);
  // The HDTV receiver's frame gets what eventFilter gives the skin frames: double-click toggles
  // full screen, a left drag moves the window when it is not maximised.
  hdtvManager_->OnFrameDblClick = [this](QMouseEvent*) { SetMaximised(!maximised_); };
  hdtvManager_->OnFrameMouseDown = [this](QMouseEvent* mouse) {
    if (mouse->button() == Qt::LeftButton) DragStart = mouse->position().toPoint();
  };
  hdtvManager_->OnFrameDrag = [this](QMouseEvent* mouse) {
    if ((mouse->buttons() & Qt::LeftButton) && !maximised_) move(pos() + mouse->position().toPoint() - DragStart);
  };
  hdtvManager_->OnShowControler = [this](bool restartTimer) { MediaControler->ShowControler(restartTimer); };
  hdtvManager_->OnTryHide = [this] { MediaControler->TryHide(); };
  MediaControler->LoadSettings(QStringLiteral("znpanel.ini"));
  MediaControler->StartScheduleIfAny();
  MediaControler->TryHide();
}

int TFrmWQMain::MediaVolume() const { return MediaControler ? MediaControler->GetVolumeLevel() : 0; }

void TFrmWQMain::SetMediaVolume(int level) {
  if (MediaControler) MediaControler->SetVolume(level);
}

void TFrmWQMain::LayoutContent() {
  const QRect area = ContentPanel->rect();
  // Example: a content area of 1920 x 1080 with advertHeight_ 100 puts the advert at y 980 to
  // 1080, the splitter at 978 to 980 and the upper areas 978 high; a height beyond the area puts
  // the advert at the top.
  const int advertTop = std::max(0, area.height() - advertHeight_);
  AdvertFrame->setGeometry(0, advertTop, area.width(), area.height() - advertTop);
  const int splitTop = std::max(0, advertTop - kSplitterSize);
  HSplitter->setGeometry(0, splitTop, area.width(), advertTop - splitTop);
  // The stored width is clamped only here, so it survives a smaller window. Example: width 1920
  // and waitWidth_ 600 on the left give waiting 0 to 600, splitter 600 to 602 and media 602 to
  // 1920.
  const int wait = std::clamp(waitWidth_, 0, std::max(0, area.width() - kSplitterSize));
  if (waitLeft_) {
    WaitFrame->setGeometry(0, 0, wait, splitTop);
    VSplitter->setGeometry(wait, 0, kSplitterSize, splitTop);
    MediaFrame->setGeometry(wait + kSplitterSize, 0, std::max(0, area.width() - wait - kSplitterSize), splitTop);
  } else {
    // On the right the same numbers give media 0 to 1318, splitter 1318 to 1320 and waiting 1320
    // to 1920.
    const int waitLeft = area.width() - wait;
    WaitFrame->setGeometry(waitLeft, 0, wait, splitTop);
    VSplitter->setGeometry(waitLeft - kSplitterSize, 0, kSplitterSize, splitTop);
    MediaFrame->setGeometry(0, 0, std::max(0, waitLeft - kSplitterSize), splitTop);
  }
  // The video and its controller follow the media frame, also when it only
  // moved.
  if (MediaControler) MediaControler->LayoutVideo();
}

void TFrmWQMain::SplitterMoved(TMdSplit* splitter, int offset) {
  // The control that is not the media area (which takes the rest) changes
  // size: it grows when it comes before the bar, shrinks when after.
  if (splitter == HSplitter)
    advertHeight_ -= offset;
  else
    waitWidth_ += splitter->PrevControl() == WaitFrame ? offset : -offset;
  // Example: the horizontal bar has the media frame before it, so a drag of 20 pixels down takes
  // 20 from advertHeight_. With the waiting area on the left, offset 30 widens it by 30; on the
  // right it narrows it by 30. LayoutContent clamps the result.
  LayoutContent();
}

void TFrmWQMain::PlaceWaitingArea(bool left) {
  waitLeft_ = left;
  // The next side is cleared first because SetPrevControl refuses the control that is currently
  // next: with the list on the right, WaitFrame is next and could not become previous.
  VSplitter->SetNextControl(nullptr);
  if (left) {
    VSplitter->SetPrevControl(WaitFrame);
    VSplitter->SetNextControl(MediaFrame);
  } else {
    VSplitter->SetPrevControl(MediaFrame);
    VSplitter->SetNextControl(WaitFrame);
  }
  LayoutContent();  // and the video layout
}

QString TFrmWQMain::SkinFile(const QString& name) const {
  // Skin pictures are looked up in the skin folder beside the executable.
  return Paths::Resolve(Folders::Executable() + QStringLiteral("/skin/") + name);
}

void TFrmWQMain::ApplyWindowMode(bool titles) {
  MenuWindowMode->setChecked(titles);
  const auto cells = [this](TWQControl* frame, int row, const QStringList& names) {
    for (int col = 0; col < 3; ++col)
      frame->SetCellImage(col, row, names[col].isEmpty() ? QString() : SkinFile(names[col]));
  };
  if (titles) {
    cells(OuterFrame, 0, {"titlebar01.bmp", "titlebar02.bmp", "titlebar03.bmp"});
    cells(OuterFrame, 1, {"back_left.bmp", "", "back_right.bmp"});
    cells(OuterFrame, 2, {"bottombar01.bmp", "bottombar02.bmp", "bottombar03.bmp"});
    cells(MediaFrame, 0, {"screen01.bmp", "screen02.bmp", "screen03.bmp"});
    cells(WaitFrame, 0, {"waitinglist01.bmp", "waitinglist02.bmp", "waitinglist03.bmp"});
  } else {
    // Without titles the outer frame's nine cells are cleared and the x-prefixed title pictures
    // are used instead.
    for (int row = 0; row < 3; ++row) cells(OuterFrame, row, {"", "", ""});
    cells(MediaFrame, 0, {"xscreen01.bmp", "xscreen02.bmp", "xscreen03.bmp"});
    cells(WaitFrame, 0, {"xwaitinglist01.bmp", "xwaitinglist02.bmp", "xwaitinglist03.bmp"});
  }
}

void TFrmWQMain::ApplySettings() {
  // Read again on each call, so a notice from the server picks up changed settings.
  Settings.Load(data_);
  TZnWaitPanel& w = *WaitPanel;
  // The room list is rebuilt from scratch each time.
  w.ClearRooms();
  for (const QString& room : Settings.WaitRooms) w.AddRoom(room);
  using F = TZnWaitPanel::TFlag;
  using C = TZnWaitPanel::TColorKind;
  w.SetColCount(Settings.ColCount);
  w.SetRowCount(Settings.RowCount);
  w.SetFlag(F::HeaderVisible, Settings.HeaderVisible);
  w.SetFlag(F::FooterVisible, Settings.FooterVisible);
  w.SetFlag(F::Header2Visible, Settings.Header2Visible);
  w.SetHeader2Font(Settings.Header2Font);
  w.SetSubHeaderText(&Settings.SubHeaderTexts);
  w.SetFlag(F::DisplayOrder, Settings.DisplayOrder);
  w.SetFlag(F::DisplayType, Settings.DisplayType);
  w.SetFlag(F::DisplayTime, Settings.DisplayTime);
  w.SetFlag(F::DisplayPatient, Settings.DisplayPatient);
  w.SetFlag(F::DisplayFullName, Settings.DisplayFullName);
  w.SetToggled(Settings.Toggled);
  w.SetHeaderFont(Settings.HeaderFont);
  w.SetFooterFont(Settings.FooterFont);
  w.SetListFont(Settings.ListFont);
  w.SetStatusColor(C::Treatment, Settings.TreatmentColor);
  w.SetStatusColor(C::Emergency, Settings.EmergencyColor);
  w.SetStatusColor(C::Examine, Settings.ExamineColor);
  w.SetStatusColor(C::Reservation, Settings.ReservationColor);
  // Starts on the first room; the one-second timer moves on from there.
  w.ShowRoom(0);
  w.SetScrollPatient(Settings.ScrollPatient);
  w.SetScrollPatientSpeed(Settings.ScrollPatientSpeed);
  w.ShowHeld = Settings.ShowHeld;
  w.RefreshPatients();
  w.update();

  const QString image = Settings.AdvBackImagePath();
  // A missing file clears the background picture rather than keeping the old one.
  if (QFileInfo(image).isFile())
    AdvertPanel->SetBackImage(QImage(image));
  else
    AdvertPanel->ClearBackImage();
  AdvertPanel->SetCaption(Settings.AdvText);
  AdvertPanel->SetFont(Settings.AdvFont);
  AdvertPanel->SetScrollValue(Settings.AdvScrollSpeed);

  PlaceWaitingArea(Settings.LeftList);
  Log(QStringLiteral("settings applied: rooms %1, %2 x %3, waiting area %4")
          .arg(Settings.WaitRooms.join(QLatin1Char(',')))
          .arg(Settings.ColCount)
          .arg(Settings.RowCount)
          .arg(Settings.LeftList ? QStringLiteral("left") : QStringLiteral("right")));
}

QString TFrmWQMain::IniFileName() const { return Paths::Resolve(Folders::System() + QStringLiteral("/znpanel.ini")); }

void TFrmWQMain::FormShow() {
  // Once the window is on the screen: a player that makes windows of its own
  // (the Flash view) must not do so while the window is being shown.
  if (MediaControler)
    QTimer::singleShot(0, MediaControler, [this] { Guarded(kOpSettings, [this] { MediaControler->StartWithLastMedia(); }); });
  AdvertPanel->SetEnabled(true);
  RefreshLists();
  const TIniFile ini(IniFileName());
  // The saved sizes and position are read with the current values as defaults.
  waitWidth_ = ini.ReadInteger(kLayoutSection, kWaitWidthKey, waitWidth_);
  advertHeight_ = ini.ReadInteger(kLayoutSection, kAdvertHeightKey, advertHeight_);
  // The saved position with the current size becomes the geometry restored when the window leaves
  // full screen.
  normalGeometry_ = QRect(ini.ReadInteger(kLayoutSection, kLeftKey, x()), ini.ReadInteger(kLayoutSection, kTopKey, y()),
                          width(), height());
  const bool titles = ini.ReadBool(kModeSection, kTitlesKey, true);
  MenuWindowMode->setChecked(titles);
  SetMaximised(true);
  TimerRefresh.start();
  ApplyWindowMode(titles);
  // Placed again with the restored sizes.
  LayoutContent();
  // Acquire returns the name of the mechanism it used, or empty when none was found.
  const QString awake = screenAwake_.Acquire(QStringLiteral("미르온 Media"), QStringLiteral("waiting-room display"));
  Log(awake.isEmpty() ? QStringLiteral("the screen may blank: no screen-saver control found")
                      : QStringLiteral("keeping the screen awake (%1)").arg(awake));
}

void TFrmWQMain::FormClose() {
  // Each step on its own: a database that cannot take the media state (an
  // outage at the end) costs a log line, and the layout is written anyway.
  if (MediaControler) {
    RunLogged("ZnPanel: media not stopped cleanly", [this] { MediaControler->DeactivateAll(); });
    RunLogged("ZnPanel: media state not stored", [this] { MediaControler->Config().SaveState(); });
  }
  TIniFile ini(IniFileName());
  ini.WriteInteger(kLayoutSection, kWaitWidthKey, waitWidth_);
  ini.WriteInteger(kLayoutSection, kAdvertHeightKey, advertHeight_);
  ini.WriteInteger(kLayoutSection, kLeftKey, x());
  ini.WriteInteger(kLayoutSection, kTopKey, y());
  ini.WriteBool(kModeSection, kTitlesKey, MenuWindowMode->isChecked());
  screenAwake_.Release();
}

void TFrmWQMain::SetMaximised(bool on) {
  // Repeats are skipped only while the window is visible, so the first show still sets the
  // geometry.
  if (on == maximised_ && isVisible()) return;
  maximised_ = on;
  if (on) {
    // Covers the screen the window is on before switching to full screen.
    if (QScreen* s = screen()) setGeometry(s->geometry());
    showFullScreen();
  } else {
    showNormal();
    // Without a usable stored rectangle the window keeps what showNormal gives it.
    if (normalGeometry_.isValid() && normalGeometry_.width() > 1) setGeometry(normalGeometry_);
  }
}

void TFrmWQMain::BringToFront() {
  // Called when a second start asks this panel to come forward; it also returns the window to full
  // screen.
  SetMaximised(true);
  raise();
  activateWindow();
}

void TFrmWQMain::RefreshLists() { Guarded(kOpLists, [this] { WaitPanel->RefreshPatients(); }); }

void TFrmWQMain::TimerRefreshTimer() {
  // Every part of the tick runs whatever another part's error: the lists may
  // fail while the database is away, the rooms still toggle.
  if (++RefreshTicks > 10) {
    RefreshTicks = 0;
    RefreshLists();
  }
  // With a ToggleTime of 5 the counter fires when it reaches 6, so the rooms change every 6
  // seconds.
  if (Settings.ToggleTime < ++ToggleTicks) {
    ToggleTicks = 0;
    WaitPanel->ShowRoom(-1);
  }
  // IdleTicks is reset only when the cursor is blanked, not when the mouse moves.
  ++IdleTicks;
  const QPoint cursor = QCursor::pos();
  if (cursor == LastCursor) {
    if (IdleTicks > 15) {
      IdleTicks = 0;
      if (CursorCount >= 0) {
        // Only one override cursor is ever pushed; CursorCount -1 pairs it with the single restore
        // below or in the destructor.
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
        CursorCount = -1;
      }
    }
  } else if (CursorCount < 0) {
    QGuiApplication::restoreOverrideCursor();
    CursorCount = 0;
  }
  LastCursor = cursor;
  // A message server connection that came back resets the reconnect delay.
  if (msgClient_ && msgClient_->State() == 7 && reconnectDelay_ > 1) {
    reconnectDelay_ = 1;
    Log(QStringLiteral("message server connection restored"));
  }
}

void TFrmWQMain::ViewHoldClick() {
  const bool mark = MenuViewHold->isChecked();
  WaitPanel->ShowHeld = mark;
  // The choice is stored in the database under the panel's key.
  data_.SetPanelOptionBool(QStringLiteral("W VIEWHOLD"), mark, data_.GetPanelKey());
  WaitPanel->RefreshPatients();
}

void TFrmWQMain::MenuContensRefreshClick() {
  // As if the schedule's change notice had arrived.
  Guarded(kOpSettings, [this] { HandleChangeEnv(QStringLiteral("SCHEDULE REFRESH")); });
}

void TFrmWQMain::MenuWindowModeClick() { ApplyWindowMode(MenuWindowMode->isChecked()); }

void TFrmWQMain::ConnectMessageServer() {
  if (serverMissing_) return;
  if (serverAddress_.isEmpty()) {
    // Read once; while the database is away it is read again later. Without
    // an address in the clinic's options (its message was shown) the panel
    // stays unconnected for the run.
    bool found = false;
    try {
      // On an exception the address stays empty, so the next timer attempt reads it again.
      found = data_.GetMessageServer(serverAddress_, serverPort_);
    } catch (const std::exception& e) {
      Log(QStringLiteral("message server address not readable: %1").arg(QString::fromUtf8(e.what())));
      ScheduleReconnect();
      return;
    }
    if (!found) {
      serverAddress_.clear();
      // This also stops ScheduleReconnect from arming the timer again.
      serverMissing_ = true;
      return;
    }
  }
  // A start that fails schedules a retry; a connection lost later comes back through
  // OnConnectionLost.
  if (!msgClient_->ConnectToServer(serverAddress_, serverPort_)) ScheduleReconnect();
}

void TFrmWQMain::ScheduleReconnect() {
  // The server went away: try again after 1, 2, 4 ... up to 30 seconds, so
  // that calls reach the panel again as soon as the server is back.
  if (serverMissing_ || reconnectTimer_.isActive()) return;
  Log(QStringLiteral("message server %1 not connected; trying again in %2 s")
          .arg(serverAddress_.isEmpty() ? QStringLiteral("(address not read yet)") : serverAddress_)
          .arg(reconnectDelay_));
  reconnectTimer_.start(reconnectDelay_ * 1000);
  // The logged delay is the one in use and the next is doubled: from a delay of 1 the waits go 1,
  // 2, 4, 8, 16, then 30 each time, until the timer tick sees the connection back and resets it to
  // 1.
  reconnectDelay_ = std::min(reconnectDelay_ * 2, kMaxReconnectDelay);
}

void TFrmWQMain::HandleChangeDB(const QString& dbName) {
  // A call notice: the lists are reloaded first, then the call is announced,
  // also when the reload fails (the database is away): a call is never lost.
  RefreshLists();
  // Through the routine log, so frequent notices give one line per interval.
  noticeLog_.Note(QStringLiteral("clinic data changed: waiting lists reloaded"));
  const auto notice = MsgFrame::ParseCallNotice(dbName);
  // Only a notice of kind L announces a call; other notices just reload the lists.
  if (notice && notice->Kind == QLatin1String("L"))
    Guarded(kOpCall, [&] { ShowCall(notice->Patient, notice->Room); });
}

void TFrmWQMain::ShowCall(const QString& patientName, const QString& room) {
  int phrase = 0;
  // The phrase of the first entry naming this room is used; a room with none keeps phrase 0.
  for (const auto& [id, index] : Settings.RoomPhrases)
    if (id == room) {
      phrase = index;
      break;
    }
  TfrmVoiceAlert::AnnounceCall(patientName, room, Settings.TellSoundFilePath(), Settings.TellSound, Settings.TellTime,
                               Settings.TellWidth, Settings.TellHeight, phrase, this, this,
                               Settings.CallPatientVolume, Settings.BkContentsVolume);
  Log(QStringLiteral("call announced: %1 to %2").arg(patientName, room));
  // Kept in the health record for the state report.
  TPanelHealth::Get().LastCall = QStringLiteral("%1 to %2").arg(patientName, room);
  TPanelHealth::Get().LastCallAt = QDateTime::currentDateTime();
}

void TFrmWQMain::HandleChangeEnv(const QString& message) {
  const QString text = message.trimmed();
  // Compared after trimming; any other text is ignored.
  if (text == QLatin1String("SCREEN REFRESH")) {
    ApplySettings();
  } else if (text == QLatin1String("SCHEDULE REFRESH")) {
    ApplySettings();
    if (MediaControler) MediaControler->ReloadSchedule();
    Log(QStringLiteral("schedule reloaded"));
  }
}

void TFrmWQMain::HandleShowDis(const QString& message) {
  // Nothing happens without a media controller or when the disease display is off in the data.
  if (!MediaControler || !data_.IsDiseaseDisplayOn()) return;
  QString text = message;
  const qsizetype at = text.indexOf(QLatin1String("0 "));
  // Example: "0 15" loses its first "0 " and parses as 15.
  if (at >= 0) text.remove(at, 2);
  bool ok = false;
  const int playId = text.trimmed().toInt(&ok);
  // The exception reaches the caller's Guarded wrapper, which shows the settings error box.
  if (!ok) throw std::runtime_error(("not a disease clip number: " + message).toStdString());
  MediaControler->InsertDiseaseContent(playId);
  Log(QStringLiteral("disease clip %1 asked for").arg(playId));
}

bool TFrmWQMain::event(QEvent* event) {
  // A posted event applies the settings from the event loop under the settings error box.
  if (event->type() == kApplySettingsEvent) {
    Guarded(kOpSettings, [this] { ApplySettings(); });
    return true;
  }
  // Posted by the advert panel's hide request set up in CreateAreas.
  if (event->type() == kHideMediaControllerEvent) {
    // The mouse left the media area over the advert strip.
    if (MediaControler) MediaControler->TryHide();
    return true;
  }
  return QWidget::event(event);
}

bool TFrmWQMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == OuterFrame || watched == MediaFrame || watched == WaitFrame || watched == AdvertFrame) {
    switch (event->type()) {
      case QEvent::MouseButtonDblClick:
        // A double-click on any skin frame toggles full screen and is consumed.
        SetMaximised(!maximised_);
        return true;
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) DragStart = mouse->position().toPoint();
        break;
      }
      case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if ((mouse->buttons() & Qt::LeftButton) && !maximised_)
          move(pos() + mouse->position().toPoint() - DragStart);
        break;
      }
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TFrmWQMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // FormShow runs once; later shows, such as after a full-screen toggle, skip it.
  if (shown_) return;
  shown_ = true;
  Guarded(kOpSettings, [this] { FormShow(); });
}

void TFrmWQMain::closeEvent(QCloseEvent* event) {
  // The close is accepted even when storing the layout fails.
  RunLogged("ZnPanel: settings not stored at the end", [this] { FormClose(); });
  event->accept();
}

void TFrmWQMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The outer skin frame always fills the window.
  OuterFrame->setGeometry(rect());
}

// The right-click menu opens at the cursor.
void TFrmWQMain::contextMenuEvent(QContextMenuEvent* event) { popMain->exec(event->globalPos()); }
