#pragma once
// Live video of a capture card in the media area: the card's tuner (analog
// TV, Korean NTSC-M channel plans) or one of its video inputs, captured by
// v4l2src (videotestsrc for the test card) into the same video surface as
// the other players. The card, its capture format and the last input,
// channel and antenna/cable setting come from the device settings; Close
// stores input, channel and setting back. Channel up/down walks the
// channels stored in the settings.
//
// With the settings' UseHDTV and a receiver set (SetReceiver), the receiver
// takes the media area instead and no capture pipeline is built; without a
// receiver the player captures as usual.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "media/ZnDevice.h"
#include "media/ZnMediaPlayer.h"
#include "media/ZnSource.h"
#include "platform/TVDevice.h"

typedef struct _GstElement GstElement;

// The HDTV receiver as the TV player drives it; set from outside.
class TZnTVReceiver {
 public:
  virtual ~TZnTVReceiver() = default;
  // Shows the receiver's live picture in videoOwner and starts it.
  virtual bool Start(QWidget* videoOwner) = 0;
  virtual void Stop() = 0;
  // The channel received now; -1 when not known.
  virtual int CurrentChannel() const = 0;
  virtual void ChangeChannel(int number) = 0;
  // 0..99.
  virtual void ChangeVolume(int volume) = 0;
};

// The capture stream rendered: the preview output, or the capture output
// when the card offers no formats to choose from.
enum TZnPinCategory : int { pcPreview = 0, pcCapture = 1 };

class TZnTVPlayer : public TZnMediaPlayer {
  Q_OBJECT

 public:
  explicit TZnTVPlayer(QObject* parent = nullptr);
  ~TZnTVPlayer() override;

  // Opens the settings' VideoDevice and captures from it (State 1). A card
  // that is missing or cannot be opened shows "선택된 비디오 장치를 활성화
  // 하는데 실패하였습니다"; a capture that does not start shows "선택된
  // 장치를 렌더링 하는데 실패하였습니다". Either way nothing stays held (the
  // device is closed, State 0) and the result is false.
  bool Open(QWidget* videoOwner) override;
  // Stores input, channel and antenna/cable setting, releases the card and
  // the pipeline; State 0.
  void Close() override;
  // A capture that fails while running lets go of the card as a failed
  // open does (the rendering message, State 0).
  void HandleGraphEvent(int code) override;

  // Binds the card named name (listed in devices, or a test card or a
  // /dev path, see OpenTVDevice); DeviceName := name. False when none.
  bool BindDevice(const QString& name, const TZnDeviceList& devices);
  // pcPreview when the card offers formats, else pcCapture.
  void ChoosePinCategory();
  // Captures subTypeName at width x height when the card offers it; when it
  // does not, shows the resolution message with the format captured now and
  // returns false (capture goes on in the card's format).
  bool SetResolution(const QString& subTypeName, int category, int height, int width);
  // Finds tuner, inputs and picture controls, then RestoreTVState.
  void FindDeviceControls();
  // SaveTVState, then forgets tuner, picture controls and sources.
  void ReleaseDeviceControls();
  // The settings' last input, channel and antenna/cable setting.
  void RestoreTVState();
  void SaveTVState();

  // Tunes to a channel of the current plan (with a tuner), or has the
  // receiver change to it (UseHDTV); fires ChannelChanged.
  void SetChannel(int number);
  // The tuner's channel, else the receiver's; -1 when neither.
  int GetChannel() const;
  // The channel after / before the current one: among the stored channels
  // (wrapping), else the next / previous of the tuner's range (wrapping).
  int NextChannel() const;
  int PrevChannel() const;
  // Typed digits of a channel number: 0 invalid (or no tuner), 1 more digits
  // may follow, 2 complete.
  int ChannelEntryState(const QString& digits) const;
  // The tuner's channel range (the plan's); false without a tuner.
  bool ChannelRange(int& min, int& max) const;
  // Tunes to channel and reports whether a signal was found there.
  bool AutoTune(int channel);

  void GetSourceNames(QStringList& strings) const;
  // Routes the source (stopping and restarting the capture when the card
  // is busy), applies its stored picture values and fires SourceChanged.
  void SelectSourceByName(const QString& name);
  QString SelectedSourceName() const;

  // 0 cable, 1 antenna: the tuner's channel plan; the channel is tuned again.
  void SetInputType(int type);
  // 0 without a tuner.
  int GetInputType() const;
  // The subtype names the card captures in, sorted, each once.
  void GetFormatNames(QStringList& strings) const;
  // The receiver's volume (0..30 of the bars' half range): receiver only.
  void SetReceiverVolume(int level);

  // Picture values of the card (TZnPictureProperty): the card's range and
  // default, its value now, a new value. False without picture controls or
  // for a value the card lacks.
  bool GetPictureRange(int property, TZnPictureRange& range) const;
  bool GetPictureValue(int property, int& value) const;
  bool SetPictureValue(int property, int value);

  // The card's tuner and picture controls, null when absent (or closed).
  TZnTVDevice* Tuner() const { return tuner_; }
  TZnTVDevice* ProcAmp() const { return procAmp_; }
  // The card bound; null when closed.
  TZnTVDevice* Device() const { return device_.get(); }

  // The HDTV receiver (not owned); null: capture card only.
  void SetReceiver(TZnTVReceiver* receiver) { receiver_ = receiver; }
  TZnTVReceiver* Receiver() const { return receiver_; }
  // Whether the receiver is in use now (UseHDTV with a receiver).
  bool UsesReceiver() const;

  // How BindDevice turns a name into a device; empty: OpenTVDevice.
  std::function<std::unique_ptr<TZnTVDevice>(const QString& name)> DeviceFactory;

  TZnSourceList Sources;
  QString DeviceName;
  TZnDeviceList VideoDevices;
  TZnDeviceList AudioDevices;
  int PinCategory = pcPreview;

 signals:
  void SourceChanged();
  void ChannelChanged();
  void VolumeChanged();

 protected:
  QSize NativeVideoSize() const override;

 private:
  // Builds and starts the capture pipeline for the bound card; false when
  // it does not start.
  bool StartCapture();
  // Stops the capture and releases the pipeline (the card stays bound).
  void StopCapture();
  // Routes input, stopping and restarting the capture when the card is busy.
  int RouteInput(int input);
  // The simulated card's picture into the test source.
  void UpdateSimulatedPicture();
  void ApplyPictureSettings(const QString& sourceName);
  void ShowOpenError(const QString& text);
  // Next (+1) or previous (-1) channel.
  int StepChannel(int direction) const;

  std::unique_ptr<TZnTVDevice> device_;
  TZnTVDevice* tuner_ = nullptr;
  TZnTVDevice* procAmp_ = nullptr;
  TZnTVReceiver* receiver_ = nullptr;
  bool receiverRunning_ = false;
  int channel_ = -1;       // the tuned channel; -1 none
  QString captureCaps_;    // the caps SetResolution chose; empty: the card's own
  GstElement* source_ = nullptr;  // the capture source (a reference)
  bool starting_ = false;    // StartCapture waits for the first frame
  bool startFailed_ = false; // an error arrived while it waited
  bool routeFailed_ = false; // the capture did not start again after an input switch
};
