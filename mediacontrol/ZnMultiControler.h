#pragma once
// The floating controller of the media area: it owns the media settings and
// one control bar per mode (TV, DVD, files, content), switches between the
// modes (mode keys, TAB), shows the volume and the title of what plays,
// starts the configuration tool, reports its exit key, and shows itself while
// the mouse is over its place. Keys reach it through an application event
// filter while the window of the video is active.
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <array>
#include <memory>

#include "clinicdb/ZnScheduleItem.h"
#include "mediacontrol/ZnImagePanel.h"

class TDmZnData;
class TZnConfig;
class QMenu;
class TZnFileControl;
class TZnImageButton;
class TZnKOVAControl;
class TZnDVDControl;
class TZnTVControl;
class TZnConfigPopup;
class TZnScheduleRunner;
class TZnMediaControl;
class TZnVideoWindow;

class TZnMultiControler : public TZnImagePanel {
  Q_OBJECT

 public:
  TZnMultiControler(TDmZnData& data, QWidget* parent = nullptr);
  ~TZnMultiControler() override;

  // The window the players show in; the controller floats at its bottom.
  void SetVideoWindow(TZnVideoWindow* window);
  // Keys through an application event filter (on by default).
  void SetKeyboardOperation(bool on);
  // Points the settings at the INI file and loads them.
  void LoadSettings(const QString& iniName);

  void SwitchMode(int mode);
  void NextMode();
  // 0..30; in no mode the number shown.
  int GetVolumeLevel() const;
  void SetVolume(int level);
  // ConfigTool (KOVAConfig beside the program), started with this panel's key.
  void StartConfigTool();
  QString ConfigTool;
  void DeactivateAll();
  // The mode last shown (file mode for none); in file mode the playlist
  // starts from its first item.
  void StartWithLastMedia();
  // The broadcast schedule (the schedule button, the start-up, a refresh).
  void ToggleSchedule();
  void StartSchedule();
  void StopSchedule();
  void StartScheduleIfAny();
  // Off, and back to file mode.
  void LeaveSchedule();
  // "SCHEDULE REFRESH": settings and schedule again from the database; the
  // active schedule, if any, starts.
  void ReloadSchedule();
  // A disease clip asked for by a doctor's program (content mode only).
  void InsertDiseaseContent(int playId);
  void BuildScheduleMenu();
  void ShowScheduleMenu();
  // caption: an entry of the schedule menu ("On name" or "   name").
  void ChooseSchedule(const QString& caption);
  // A mode button: that mode, out of the schedule.
  void ModeButtonClick(int mode);
  bool ScheduleRunning() const { return scheduleRunning_; }
  TZnScheduleRunner& Runner() const { return *runner_; }
  QMenu& ScheduleMenu() const { return *scheduleMenu_; }
  void ShowControler(bool restartTimer);
  void TryHide();
  // Places the controller at the bottom centre of the video window and the
  // video inside it.
  void LayoutVideo();
  // Puts every native video or web surface of the media area where its
  // widget is now (after the frames around it moved).
  void PlaceNativeSurfaces();
  void KeyDown(int key, Qt::KeyboardModifiers modifiers);

  TZnConfig& Config() const { return *config_; }
  int MediaMode() const { return mediaMode_; }
  TZnMediaControl* ActiveBar() const { return activeBar_; }
  TZnFileControl* FileBar() const { return fileBar_; }
  TZnKOVAControl* KOVABar() const { return kovaBar_; }
  TZnDVDControl* DVDBar() const { return dvdBar_; }
  TZnTVControl* TVBar() const { return tvBar_; }
  TZnConfigPopup& ConfigPopup() const { return *configPopup_; }
  // The popup's size or ratio changed: the player places the video again.
  void ViewChanged();
  // The device setup dialog, from the popup; the media restart after it.
  void ShowDeviceSetup();
  void RestartMedia();
  // An input, signal or reception mode chosen in the popup (TV mode only).
  void ChangeTVInput(const QString& input, bool digital, int antenna);
  const QLabel& TitleLabel() const { return *titleLabel_; }
  const QLabel& VolumeLabel() const { return *volumeLabel_; }
  bool ExitVisible() const;
  void SetExitVisible(bool visible);
  bool ControlerVisible = true;

 signals:
  void ExitClick();
  void ChangeVideoSize();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ActivateMode(int mode);
  TZnMediaControl* BarOf(int mode) const;
  std::array<TZnMediaControl*, 4> Bars() const;
  // A slot is due: StartSlot under the schedule's error box.
  void PlaySlot(int index);
  // Switches to the slot's mode and plays what it names.
  void StartSlot(int index);

  TDmZnData& data_;
  std::unique_ptr<TZnConfig> config_;
  QPointer<TZnVideoWindow> videoWindow_;
  TZnImagePanel* displayPanel_ = nullptr;
  TZnImagePanel* scheduleMark_ = nullptr;
  TZnImagePanel* repeatMark_ = nullptr;
  QLabel* titleLabel_ = nullptr;
  QLabel* volumeLabel_ = nullptr;
  QWidget* exitButton_ = nullptr;
  TZnTVControl* tvBar_ = nullptr;
  TZnDVDControl* dvdBar_ = nullptr;
  TZnFileControl* fileBar_ = nullptr;
  TZnKOVAControl* kovaBar_ = nullptr;
  TZnScheduleRunner* runner_ = nullptr;
  TZnConfigPopup* configPopup_ = nullptr;
  int failedSlot_ = -1;  // the slot whose start failed last (logged once)
  QWidget* scheduleButton_ = nullptr;
  QWidget* scheduleMenuButton_ = nullptr;
  QMenu* scheduleMenu_ = nullptr;
  TZnMediaControl* activeBar_ = nullptr;
  int mediaMode_ = ummNone;
  bool keyboard_ = false;
  bool scheduleRunning_ = false;
  QTimer hideTimer_;
};
