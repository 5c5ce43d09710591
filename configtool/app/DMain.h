#pragma once
// TfrmDMain: the configuration tool's main window. A borderless 1016 x 768
// window with rounded corners, dragged by its title bar; an image-button menu
// above the work area MPanel, which hosts one child form at a time (the start
// page or one of the three editors). It owns the settings objects the editors
// work on and the message client that tells the panel to reload.
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "msgclient/NewMsgClient.h"

class QComboBox;
class QLabel;
class TDmZnToolData;
class TWQConfig;
class TZnConfig;
class TImageButton;
class TContentService;

// The child forms of the work area.
enum class TToolChild { StartWeb, StartStatic, Channels, Schedules, Screen };

extern const char* const kToolCaption;          // "ZnPanel환경설정"
extern const char* const kToolEndQuestion;      // "미르온Media환경설정을 종료하시겠습니까?"
extern const char* const kPanelSwitchQuestion;  // "다른 미르온Media PC를 선택하시겠습니까? "
extern const char* const kNoPdfReaderMessage;

class TfrmDMain : public QWidget {
 public:
  static constexpr int ClientWidth = 1016;
  static constexpr int ClientHeight = 768;
  static constexpr int TitleBarHeight = 40;
  static constexpr int WorkAreaColor = 16119285;  // $00F5F5F5

  // An editor's form, created on first use with the main window as owner and
  // parented into the work area by the window.
  using TChildFactory = std::function<QWidget*(TfrmDMain& main)>;
  // The editors register their forms here (before the window opens them).
  static void RegisterEditor(TToolChild which, TChildFactory factory);

  explicit TfrmDMain(TDmZnToolData& data, QWidget* parent = nullptr);
  ~TfrmDMain() override;

  TDmZnToolData& Data() const { return data_; }
  TWQConfig& WQConfig() const { return *wqConfig_; }
  TZnConfig& ZnConfig() const { return *znConfig_; }
  TNewMsgClient* MsgClient() const { return msgClient_; }
  TContentService& ContentService() const { return *service_; }
  QString InstitutionNumber;

  // Menu actions.
  void ShowStartPage();           // probes the service, then the web or the fixed start page
  void ShowChannelEditor();       // refreshes the check list, then the content channel editor
  void ShowScheduleEditor();
  void ShowScreenEditor();
  void HideChildren();
  // The child now shown in the work area (null while none).
  QWidget* CurrentChild() const { return current_; }
  TToolChild CurrentKind() const { return currentKind_; }
  // The child of that kind when it exists.
  QWidget* Child(TToolChild which) const;
  int ChildCount() const { return static_cast<int>(children_.size()); }

  // Sends a change notice ("SCREEN REFRESH", "SCHEDULE REFRESH") to the panel
  // PC's address, looked up now; false when not sent (no address, no
  // connection, full queue).
  bool SendChangeNotice(const QString& text);

  // The panel switch: fills cbPoly (hidden with fewer than two panels).
  void FillPanelSwitch();
  // Switches to the panel without asking (the combo's confirmed change).
  void SwitchPanel(const QString& panelKey);

  // Asks, then closes the window (the end and close buttons).
  void AskToEnd();
  void OpenHelp();
  void OpenPortal();

  // Raised after a start page was put into the work area (tests, the log).
  std::function<void(TToolChild shown)> OnStartPageShown;
  // Raised when the content check list arrived (the channel editor filters with it).
  std::function<void()> OnContentCheckList;
  // An editor with unsaved edits asks whether it may be left (true: go on);
  // asked before another child is shown, the panel is switched or the tool ends.
  std::map<TToolChild, std::function<bool()>> OnLeaveCheck;

  // Controls.
  TImageButton *imgMain, *imgKova, *imgSched, *imgView, *imgEnd;
  TImageButton *imgHelp, *imgPeloLnk, *imgMinimize, *imgClose;
  TImageButton *imgBar1, *imgBar2, *imgBar3, *imgBar4, *imgReBootBar;
  QLabel* lblTitle;
  QLabel* lblPoly;
  QComboBox* cbPoly;
  QWidget* MPanel;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void CreateControls();
  void AssignPictures();
  void ApplyRegion();
  void ConnectMessageClient();
  void BarMouseDown(QObject* sender, Qt::MouseButton button, QPoint point);
  void PanelChoiceChanged(int index);
  void SelectPanelEntry();
  // Shows the child of that kind, creating it on first use.
  void ShowChild(TToolChild which);
  // False when the child now shown holds edits its user wants to keep.
  bool MayLeaveCurrent();
  QWidget* CreateChild(TToolChild which);

  TDmZnToolData& data_;
  std::unique_ptr<TWQConfig> wqConfig_;
  std::unique_ptr<TZnConfig> znConfig_;
  TNewMsgClient* msgClient_ = nullptr;
  TContentService* service_ = nullptr;
  std::map<TToolChild, QWidget*> children_;
  QWidget* current_ = nullptr;
  TToolChild currentKind_ = TToolChild::StartStatic;
  bool firstShow_ = true;
  bool dragging_ = false;
  QPoint dragOffset_;
  int startProbe_ = 0;  // number of the latest start-page probe
};
