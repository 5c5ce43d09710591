#pragma once
// The modal dialog "장치 설정": the capture devices and their output format,
// the stored TV channels (by hand or by automatic search), the picture
// quality of each video input and the capture and still-picture options.
// Channel and picture changes act on the running TV player at once; 확인 and
// 적용 save the settings, 취소 puts back everything as it was when the dialog
// opened (channels added or deleted in the dialog included) and applies the
// stored picture values to the device again.
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

#include "clinicdb/ZnChannelList.h"
#include "devices/ZnConfig.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QTabWidget;
class QTimer;
class QWidget;
class TZnDeviceList;
class TZnTVPlayer;

// The receiver bridge as the dialog uses it: device names, input selection
// and channel scan of the broadcast receiver. Every member may be empty
// (no bridge): its step is then left out.
struct TZnSetDeviceBridge {
  // Creates the bridge when it does not exist yet; false when it cannot.
  std::function<bool()> Ensure;
  // How many devices of a kind (0 digital receivers, 1 video devices) it has,
  // and the name at a position (empty: none there).
  std::function<int(int kind)> DeviceCount;
  std::function<QString(int kind, int position)> DeviceName;
  // Selects a device's input (0 antenna, 5 digital cable, 6 analog cable).
  std::function<void(const QString& device, int inputCode)> SelectInput;
  // The analog TV device that goes with a video device.
  std::function<QString(const QString& videoDevice)> AnalogDevice;
  // Scans the channels of an input code, then reports the channel numbers found.
  std::function<QList<int>(int inputCode)> Scan;
  std::function<int()> CurrentChannel;
  // Whether the receiver window's live video is visible.
  std::function<bool()> LiveVideoVisible;
};

// What the media controller lends the dialog while it runs. Every member
// may be empty.
struct TZnSetDeviceHost {
  // The TV bar's player now (it may be closed, State 0); null without one.
  // Asked at every use: switching to TV mode or 적용 may make a new one.
  std::function<TZnTVPlayer*()> Player;
  // The TV bar's guarded channel change and current channel; without them
  // the player's own SetChannel and GetChannel are used.
  std::function<void(int channel)> SetChannelGuarded;
  std::function<int()> CurrentChannel;
  // Whether the media area is in TV mode, and the switch to it (as the TV
  // mode button does).
  std::function<bool()> InTVMode;
  std::function<void()> SwitchToTVMode;
  TZnSetDeviceBridge Bridge;
};

class TFrmSetDevice : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmSetDevice(QWidget* parent = nullptr);
  ~TFrmSetDevice() override;

  // Fills the lists, shows the settings and runs the dialog modally. True
  // when it was closed with 확인 (the settings are then saved and loaded
  // again); DeviceChanged tells whether the media must be rebuilt.
  bool Execute(TZnConfig& config, const TZnSetDeviceHost& host);
  // The part of Execute before the modal run: fills the lists and shows the
  // settings (tests then show the dialog themselves).
  void Prepare(TZnConfig& config, const TZnSetDeviceHost& host);
  // Closing runs the 확인 or 취소 rules and stops an automatic search.
  void done(int result) override;

  // Whether the device choice changed so that the media must be rebuilt.
  bool DeviceChanged = false;
  // Called by 적용(&A) after the settings were saved (the controller's media
  // restart).
  std::function<void(TFrmSetDevice* sender)> OnApply;

  // Whether the automatic search of channels is running.
  bool AutoTuneRunning() const;

  // Picture properties 0..9 with a control (9, gain, has none).
  static constexpr int kProperties = 10;

  // Controls, named as the form names them (tests drive them).
  QPushButton* BtnOK = nullptr;
  QPushButton* BtnCancel = nullptr;
  QPushButton* BtnApply = nullptr;
  QTabWidget* PageMain = nullptr;
  QWidget* ShtDevice = nullptr;
  QWidget* ShtETC = nullptr;
  QWidget* ShtCapture = nullptr;
  QWidget* ShtProcAmp = nullptr;
  // TV 장치
  QComboBox* CBoxVideoDevice = nullptr;
  QCheckBox* chbUseHDTV = nullptr;
  QComboBox* CBoxHDTVDevice = nullptr;
  QComboBox* CBoxAudioDevice = nullptr;
  QCheckBox* ChkHighResolution = nullptr;
  QComboBox* CBoxSubTypes = nullptr;
  QComboBox* CBoxResolutions = nullptr;
  QListWidget* LBoxChannel = nullptr;
  QLineEdit* EditChannel = nullptr;
  QPushButton* BtnAdd = nullptr;
  QPushButton* BtnDelete = nullptr;
  QPushButton* BtnChannelUP = nullptr;
  QPushButton* BtnChannelDown = nullptr;
  QPushButton* BtnAutoTune = nullptr;
  // 영상재생
  QLineEdit* EditPictureDisplayTime = nullptr;
  // 캡쳐
  QComboBox* CBoxCaptureRes = nullptr;
  QLineEdit* EditMaxCaptureMinute = nullptr;
  QLineEdit* EditMaxCaptureSecond = nullptr;
  QComboBox* CBoxImgFormat = nullptr;
  QComboBox* CBoxJpegCompress = nullptr;
  QComboBox* CBoxVideoCompress = nullptr;
  QComboBox* CBoxAudioCompress = nullptr;
  // 화질
  QListWidget* LBoxSource = nullptr;
  QGroupBox* GrpProc = nullptr;
  std::array<QSlider*, 8> TrackProc{};
  std::array<QLineEdit*, 8> EditProc{};
  std::array<QLabel*, 8> LabProc{};
  QCheckBox* ChkProcColor = nullptr;
  QPushButton* BtnDefaultProc = nullptr;

 private:
  // The device values of the settings the dialog edits, as they were when
  // it opened (or at the last 적용), for 취소.
  struct TSnapshot {
    QString VideoDevice, HDTVDevice, AnalogTVDevice, AudioDevice, SubType, VideoCompressor, AudioCompressor;
    bool UseHDTV = false, UseResolution = true;
    int InputWidth = 0, InputHeight = 0, PictureSeconds = 0, CaptureWidth = 0, CaptureHeight = 0;
    int MaxCaptureMinutes = 0, MaxCaptureSeconds = 0, StillFormat = 0, StillCompression = 0;
    int LastAnalogSource = 0, LastFrameworkSource = 0;
    QList<TZnProcValue> PictureSettings;
    TZnChannelList Channels;
  };
  struct TPropertyRange {
    int Min = 0, Max = 0, Step = 1, Default = 0;
  };

  void BuildDevicePage();
  void BuildEtcPage();
  void BuildCapturePage();
  void BuildProcAmpPage();

  void FillLists();
  void ShowSettings();
  void ShowPictureQuality();
  void TakeSettings();
  void Remember();
  void Restore();
  void Apply();

  TZnTVPlayer* Player() const;
  bool PlayerRunning() const;
  // The running player's device name; empty without a running player.
  QString PlayerDeviceName() const;
  void VideoDeviceChanged();
  void UseHDTVClicked();
  void HighResolutionClicked();

  int ReadChannel() const;
  void ShowChannel(int channel);
  int CurrentChannel() const;
  void AddChannel(int channel);
  void AddClicked();
  void DeleteClicked();
  void ChannelStep(int delta);
  void ChannelClicked();
  void AutoTuneClicked();
  void AutoTuneStep();
  // Ends the automatic search; restore tunes back to the channel shown
  // before it began.
  void StopAutoTune(bool restore);

  void SourceClicked();
  void TrackChanged(int slot);
  void ProcColorClicked();
  void DefaultProcClicked();
  // The property of a slider slot (0..7) and the slot of a property (-1: none).
  static int PropertyOfSlot(int slot);
  static int SlotOfProperty(int property);
  // Stores value - default of a property in the chosen input's entry.
  void StoreProcValue(int property, int value);

  TZnConfig* Config = nullptr;  // not owned
  TZnSetDeviceHost host_;
  std::array<std::unique_ptr<TZnDeviceList>, 4> lists_;
  std::array<TPropertyRange, kProperties> ranges_{};
  bool Updating = false;
  TSnapshot snapshot_;
  QString startSource_;  // the player's input when the dialog opened
  bool finished_ = false;

  QTimer* autoTuneTimer_ = nullptr;
  int tuneNext_ = 0;
  int tuneLast_ = 0;
  int tuneRemembered_ = 0;
};
