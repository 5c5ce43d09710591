#pragma once
// The panel's only window: the media area, the waiting area (right or left)
// and the advert strip along the bottom, each in a frame of skin pictures.
// It applies the display settings, reloads the waiting lists every 11
// seconds, toggles rooms, hides the idle cursor, keeps its layout in
// znpanel.ini, listens to the clinic's message server and offers the staff a
// pop-up menu.
#include <QEvent>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "alerts/VoiceAlert.h"
#include "panel/RoutineLog.h"
#include "platform/ScreenAwake.h"
#include "waitdisplay/WQConfig.h"

class QAction;
class QMenu;
class TDmZnData;
class TZnMultiControler;
class TZnVideoWindow;
class TMdSplit;
class TNewMsgClient;
class TWQControl;
class TZnAdvertisePanel;
class TZnWaitPanel;

// Posted to the main window: apply the display settings (WM_USER + 100).
constexpr QEvent::Type kApplySettingsEvent = static_cast<QEvent::Type>(1124);
// Posted to the main window: hide the media controller (WM_USER + 46).
constexpr QEvent::Type kHideMediaControllerEvent = static_cast<QEvent::Type>(1070);

// The panel that holds the three area frames and the splitters; it lays them
// out as the Windows alignments did: advert strip at the bottom over the
// whole width, the waiting area on one side above it, media in the rest.
class TWQPanel : public QWidget {
 public:
  explicit TWQPanel(QWidget* parent = nullptr);
  std::function<void()> OnResize;
  std::function<void()> OnMove;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
};

class TFrmWQMain : public QWidget, public IMediaVolume {
 public:
  explicit TFrmWQMain(TDmZnData& data, QWidget* parent = nullptr);
  ~TFrmWQMain() override;

  // Announces a call: popup and voice with the display settings, the room's
  // call phrase (0 when the room is no known treatment room).
  void ShowCall(const QString& patientName, const QString& room);
  // The media volume (0..30) a call lowers and restores.
  bool HasMediaArea() const override { return MediaControler != nullptr; }
  int MediaVolume() const override;
  void SetMediaVolume(int level) override;

  void ApplySettings();
  // F6: the contents (schedule and channels) read again.
  void MenuContensRefreshClick();
  void ApplyWindowMode(bool titles);
  void PlaceWaitingArea(bool left);
  // Brings the window to the front, maximised (a second start asks for it).
  void BringToFront();
  bool Maximised() const { return maximised_; }
  void SetMaximised(bool on);

  TWQConfig Settings;
  TWQControl* OuterFrame = nullptr;
  TWQPanel* ContentPanel = nullptr;
  TWQControl* MediaFrame = nullptr;
  TZnVideoWindow* VideoWindow = nullptr;        // in the centre cell of MediaFrame
  TZnMultiControler* MediaControler = nullptr;  // floats over the video window
  TWQControl* WaitFrame = nullptr;
  TZnWaitPanel* WaitPanel = nullptr;
  TWQControl* AdvertFrame = nullptr;
  TZnAdvertisePanel* AdvertPanel = nullptr;
  TMdSplit* VSplitter = nullptr;
  TMdSplit* HSplitter = nullptr;
  TNewMsgClient* MsgClient() const { return msgClient_.get(); }

  QMenu* popMain = nullptr;
  QAction* MenuAlarmTest = nullptr;
  QAction* MenuViewHold = nullptr;
  QAction* MenuRefresh = nullptr;
  QAction* MenuContensRefresh = nullptr;
  QAction* MenuWindowMode = nullptr;
  QAction* MenuConfig = nullptr;
  QAction* MenuClose = nullptr;
  QTimer TimerRefresh;

  int WaitWidth() const { return waitWidth_; }
  int AdvertHeight() const { return advertHeight_; }
  bool WaitingAreaLeft() const { return waitLeft_; }
  // Runs one tick of the one-second timer (tests, and the timer itself).
  void TimerRefreshTimer();
  // Reloads every room's list; an error goes to the lists' error box.
  void RefreshLists();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void CreateMenu();
  void CreateAreas();
  void LayoutContent();
  void SplitterMoved(TMdSplit* splitter, int offset);
  void FormShow();
  void FormClose();
  // The video window and its controller, with the media settings.
  void CreateMediaArea();
  void ViewHoldClick();
  void MenuWindowModeClick();
  void ConnectMessageServer();
  void ScheduleReconnect();
  void HandleChangeDB(const QString& dbName);
  void HandleChangeEnv(const QString& message);
  // A doctor's program asks for a disease clip ("0 <number>").
  void HandleShowDis(const QString& message);
  QString SkinFile(const QString& name) const;
  QString IniFileName() const;

  TDmZnData& data_;
  std::unique_ptr<TNewMsgClient> msgClient_;
  class TZnHDTVManager* hdtvManager_ = nullptr;
  QString serverAddress_;
  int serverPort_ = 0;
  bool serverMissing_ = false;  // no address in the clinic's options
  TRoutineLog noticeLog_;
  int reconnectDelay_ = 1;  // seconds; doubles up to 30 while the server is away
  QTimer reconnectTimer_;
  bool shown_ = false;
  bool maximised_ = false;
  QRect normalGeometry_;
  int waitWidth_ = 200;
  int advertHeight_ = 105;
  bool waitLeft_ = false;
  int RefreshTicks = 0, ToggleTicks = 0, IdleTicks = 0, CursorCount = 0;
  QPoint LastCursor, DragStart;
  TScreenAwake screenAwake_;
};
