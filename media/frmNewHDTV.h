#pragma once
// The HDTV receiver's window. The form itself is never shown: it lends its
// LiveVideoPanel, a native child window, to the media area's video window as
// the surface the receiver library draws into, and drives the receiver
// through the framework bridge (start, stop, channel, volume, input change).
// It is the TV player's receiver (TZnTVReceiver).
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "media/ZnTVPlayer.h"

class QListWidget;
class QMenu;
class QPushButton;
class QStatusBar;
class TZnConfig;

// The receiver's drawing surface: black while nothing is received; while the
// receiver draws, Qt paints nothing over it. Mouse events go to the form.
class TZnLiveVideoPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TZnLiveVideoPanel(QWidget* parent);
  // A receiver still drawing is stopped before the window goes.
  ~TZnLiveVideoPanel() override;
  // Whether the receiver draws into the window now.
  void SetReceiving(bool receiving);
  bool Receiving() const { return receiving_; }
  // Shown on the right button (the controller's popup); not owned.
  QMenu* PopupMenu = nullptr;

  std::function<void(QMouseEvent*)> OnDblClick, OnMouseDown, OnMouseMove;

 protected:
  // A new native window is handed to the receiver.
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  bool receiving_ = false;
};

// A framework source code and the device name it is started with.
struct TZnReceiverSource {
  int Code = 0;
  QString Device;
};

class TNewHDTVForm : public QWidget, public TZnTVReceiver {
  Q_OBJECT

 public:
  // A window of owner (never shown); creates the framework bridge when it
  // does not exist yet, which loads the receiver library.
  explicit TNewHDTVForm(QWidget* owner);
  // FormDestroy.
  ~TNewHDTVForm() override;

  // In the video window once lent; null after that window took it down.
  QPointer<TZnLiveVideoPanel> LiveVideoPanel;
  QStatusBar* StatusBar = nullptr;
  QPushButton* Button3 = nullptr;  // "채널스캔"
  QListWidget* ChannelListBox = nullptr;
  TZnConfig* Config = nullptr;       // not owned
  // Where the picture's mouse events go (set by the receiver's manager),
  // and the controller whose place shows it.
  std::function<void(QMouseEvent*)> OnFrameDblClick, OnFrameMouseDown, OnFrameDrag;
  std::function<void(bool)> OnShowControler;
  std::function<void()> OnTryHide;
  std::function<const QWidget*()> Controller;

  // Window messages need no routing of their own here.
  void Setinitial();
  void PrepareLive() {}
  void FormShow() {}
  void StartChannelScan() {}

  void ChangeChannel(int channel, int flag);
  // Framework set-volume (0..99).
  void ChangeVolume(int volume) override;
  // While the panel is shown in a parent: it fills the parent and the
  // receiver follows the window's size.
  void SetPanelSize();
  void SizeTimerTimer() { SetPanelSize(); }
  // Unloads the framework (uninitialise, free the library).
  void FormDestroy();

  void LiveVideoPanelDblClick(QMouseEvent* event);
  void LiveVideoPanelMouseDown(QMouseEvent* event);
  // Left button held (form not maximised): the main window is dragged;
  // otherwise the controller shows when the pointer is over the upper half
  // of its width, else it may hide.
  void LiveVideoPanelMouseMove(QMouseEvent* event);

  // The TV player's receiver. Start shows LiveVideoPanel in videoOwner (when
  // it is not there yet) and starts the receiver on the source the settings
  // choose (ChooseStartSource), with the last channel for the tuner codes.
  bool Start(QWidget* videoOwner) override;
  // Framework stop; the panel is hidden.
  void Stop() override;
  // The framework's channel; -1 without the bridge or library.
  int CurrentChannel() const override;
  void ChangeChannel(int number) override { ChangeChannel(number, 0); }

  // The controller's input change (UseHDTV): input is an input item's code
  // ("1", "2", "3") or empty for the tuner; antenna is the signal item's tag
  // (1: asked to switch an analog tuner to cable). Restarts the receiver on
  // the chosen source; the tuner codes get channel through
  // setChannelGuarded. False, with the message "Device 설정이 올바르지
  // 않습니다.", when the chosen input has no device name.
  bool ChangeInput(const QString& input, int antenna, int channel, const std::function<void(int)>& setChannelGuarded);

  // The source a receiver start uses, from the settings (which it updates:
  // an analog start switches the input type to cable and fills an empty
  // AnalogTVDevice with bestMatch(VideoDevice)).
  static TZnReceiverSource ChooseStartSource(TZnConfig& config, const std::function<QString(const QString&)>& bestMatch);
  // The source an input change uses; LastAnalogSource is updated for the
  // analog codes.
  static TZnReceiverSource ChooseInputSource(TZnConfig& config, const QString& input, int antenna,
                                             const std::function<QString(const QString&)>& bestMatch);
  // Framework source codes that have channels (0, 5, 6).
  static bool IsTunerCode(int code) { return code == 0 || code == 5 || code == 6; }

  // Puts the panel into parent (hidden state kept), where it follows the
  // parent's size while shown.
  void LendPanelTo(QWidget* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The program's receiver window; null until TV mode first needs it (and
// again after it is gone).
TNewHDTVForm* NewHDTVForm();
