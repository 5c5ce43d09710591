#pragma once
// A capture card as the TV player uses it: its video inputs (tuner,
// composite, S-video ...), the tuner's frequency and signal, the capture
// formats it offers and its ten picture values. TZnV4l2Device drives a
// /dev/videoN node with V4L2 ioctls; TZnTestTVDevice is a card in memory
// for machines without one (tests, the demo), whose picture a test source
// draws. Nothing above this unit calls ioctls.
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

// The picture values, in the order of the stored settings.
enum TZnPictureProperty : int {
  ppBrightness = 0,
  ppContrast = 1,
  ppHue = 2,
  ppSaturation = 3,
  ppSharpness = 4,
  ppGamma = 5,
  ppColorEnable = 6,
  ppWhiteBalance = 7,
  ppBacklightCompensation = 8,
  ppGain = 9,
};
inline constexpr int kPictureProperties = 10;

// Connector types of video inputs (the values of the connector table).
enum TZnPhysicalType : int {
  ptTuner = 1,      // "TV"
  ptComposite = 2,  // "VIDEO"
  ptSVideo = 3,     // "S-VIDEO"
  ptRGB = 4,        // "RGB"
  ptComponent = 5,  // "YRYBY"
  ptSerialDigital = 6,
  ptParallelDigital = 7,
  ptUSB = 11,
};

// The tuner's input: cable or antenna (selects the channel plan).
enum TZnTunerInput : int { tiCable = 0, tiAntenna = 1 };

struct TZnTVInput {
  int Index = 0;        // the device's input number
  QString Name;         // as the device names it ("Television", "Composite1" ...)
  int PhysicalType = 0; // TZnPhysicalType
  bool Tuner = false;   // the input comes from the tuner
  int AudioInput = -1;  // the audio input that goes with it; -1: none
};

struct TZnCaptureFormat {
  QString Name;  // the subtype name ("YUY2", "UYVY", "I420", "MJPG" ...)
  QSize Size;
  bool operator==(const TZnCaptureFormat&) const = default;
};

struct TZnPictureRange {
  int Min = 0;
  int Max = 0;
  int Step = 1;
  int Default = 0;
};

// The picture a simulated card shows, drawn by GStreamer's videotestsrc:
// its pattern number (-1: a real card, nothing simulated) and colour
// (0xAARRGGBB, for the solid-colour pattern).
struct TZnSimulatedPicture {
  int Pattern = -1;
  std::uint32_t Colour = 0;
  bool operator==(const TZnSimulatedPicture&) const = default;
};

// The connector type of an input from what the device says of it: a tuner
// input is "TV"; otherwise the name decides (S-video, component, RGB,
// digital, composite); a camera with a name of none of these is "VIDEO".
int PhysicalTypeOfInput(bool tuner, const QString& name);

class TZnTVDevice {
 public:
  virtual ~TZnTVDevice() = default;

  // The card's name (as the device lists show it).
  virtual QString Name() const = 0;
  // The device node the capture source reads ("/dev/video0"); empty for a
  // simulated card.
  virtual QString NodePath() const = 0;
  // What a simulated card shows now; Pattern -1 for a real card.
  virtual TZnSimulatedPicture SimulatedPicture() const { return {}; }
  // The player's capture source starts or stops reading the device.
  virtual void StreamingChanged(bool streaming) { (void)streaming; }

  // Inputs.
  virtual std::vector<TZnTVInput> Inputs() const = 0;
  // The input selected now; -1 when not known.
  virtual int CurrentInput() const = 0;
  // 0 when selected, else an errno value: EBUSY while the device streams
  // and cannot switch (stop the capture, select, start again).
  virtual int SelectInput(int index) = 0;
  // 0 when the audio input was selected, else an errno value.
  virtual int SelectAudioInput(int index) = 0;

  // Tuner.
  virtual bool HasTuner() const = 0;
  // kHz of the video carrier; false without a tuner or when refused.
  virtual bool SetFrequency(int kHz) = 0;
  // kHz; -1 without a tuner.
  virtual int Frequency() const = 0;
  // Tunes to kHz and reports whether a signal locked there.
  virtual bool AutoTune(int kHz) = 0;
  // Cable or antenna (V4L2 has no such switch: kept here, it chooses the
  // channel plan).
  void SetTunerInput(int type) { tunerInput_ = type == tiCable ? tiCable : tiAntenna; }
  int TunerInput() const { return tunerInput_; }

  // Capture formats offered by the device (subtype name and size).
  virtual std::vector<TZnCaptureFormat> Formats() const = 0;
  // The format captured now; false when not known.
  virtual bool CurrentFormat(TZnCaptureFormat& format) const = 0;

  // Picture values (TZnPictureProperty); false where the device has none.
  virtual bool GetRange(int property, TZnPictureRange& range) const = 0;
  virtual bool Get(int property, int& value) const = 0;
  virtual bool Set(int property, int value) = 0;

 private:
  int tunerInput_ = tiAntenna;
};

// A V4L2 device node, open (read-write, non-blocking) for the object's life.
class TZnV4l2Device : public TZnTVDevice {
 public:
  // Opens path; IsOpen tells whether that worked, Error why not.
  explicit TZnV4l2Device(const QString& path);
  ~TZnV4l2Device() override;
  TZnV4l2Device(const TZnV4l2Device&) = delete;
  TZnV4l2Device& operator=(const TZnV4l2Device&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  const QString& Error() const { return error_; }
  // Whether the node captures video (not a metadata or output node).
  bool CanCapture() const { return capture_; }
  // The video capture nodes present: "/dev/video0" ... in order.
  static QStringList CaptureNodes();
  // The card name of a node; empty when it cannot be read.
  static QString CardName(const QString& path);

  QString Name() const override { return card_; }
  QString NodePath() const override { return path_; }
  std::vector<TZnTVInput> Inputs() const override;
  int CurrentInput() const override;
  int SelectInput(int index) override;
  int SelectAudioInput(int index) override;
  bool HasTuner() const override;
  bool SetFrequency(int kHz) override;
  int Frequency() const override;
  bool AutoTune(int kHz) override;
  std::vector<TZnCaptureFormat> Formats() const override;
  bool CurrentFormat(TZnCaptureFormat& format) const override;
  bool GetRange(int property, TZnPictureRange& range) const override;
  bool Get(int property, int& value) const override;
  bool Set(int property, int value) override;

 private:
  // The tuner of the selected input, else the first tuner; -1 when none.
  int TunerIndex() const;
  // Units of 62.5 Hz (true) or 62.5 kHz (false) of a tuner.
  bool LowUnits(int tuner) const;

  QString path_;
  QString card_;
  QString error_;
  int fd_ = -1;
  bool capture_ = false;
};

// A card in memory: inputs "Television" (tuner), "Composite1" and
// "S-Video"; picture values with ranges and defaults (no gamma, no gain);
// a signal on the frequencies given by SetSignals (by default those of the
// antenna channels 6, 9, 11 and the cable channels 6, 9, 11, 95). While streaming it
// refuses to switch its input (EBUSY), as some cards do.
class TZnTestTVDevice : public TZnTVDevice {
 public:
  explicit TZnTestTVDevice(QString name = QStringLiteral("test:TV card"));

  // The colour the tuner shows at a frequency with a signal (0xAARRGGBB;
  // channels 6 MHz apart differ); inputs other than the tuner show the bars
  // (composite) or the checkers (S-video) pattern; a frequency without a
  // signal shows snow.
  static std::uint32_t FrequencyColour(int kHz);
  static constexpr int kBarsPattern = 0;
  static constexpr int kSnowPattern = 1;
  static constexpr int kCheckersPattern = 10;
  static constexpr int kSolidPattern = 17;

  // Frequencies (kHz) where a signal is found.
  void SetSignals(std::set<int> kHz) { signals_ = std::move(kHz); }
  // How often SelectInput answered EBUSY.
  int BusyAnswers() const { return busyAnswers_; }
  bool Streaming() const { return streaming_; }

  QString Name() const override { return name_; }
  QString NodePath() const override { return {}; }
  TZnSimulatedPicture SimulatedPicture() const override;
  void StreamingChanged(bool streaming) override { streaming_ = streaming; }
  std::vector<TZnTVInput> Inputs() const override;
  int CurrentInput() const override { return input_; }
  int SelectInput(int index) override;
  int SelectAudioInput(int index) override;
  bool HasTuner() const override { return true; }
  bool SetFrequency(int kHz) override;
  int Frequency() const override { return frequency_; }
  bool AutoTune(int kHz) override;
  std::vector<TZnCaptureFormat> Formats() const override;
  bool CurrentFormat(TZnCaptureFormat& format) const override;
  bool GetRange(int property, TZnPictureRange& range) const override;
  bool Get(int property, int& value) const override;
  bool Set(int property, int value) override;

 private:
  QString name_;
  int input_ = 0;
  int audio_ = 0;
  int frequency_ = 0;
  bool streaming_ = false;
  int busyAnswers_ = 0;
  std::set<int> signals_;
  std::array<int, kPictureProperties> values_{};
};

// The device for a configured name: "test:..." (or any name with
// ZN_TV_TEST_DEVICE=1) gives a test card; a path "/dev/..." that node;
// otherwise the capture node whose card name equals name. Null when there is
// none or it cannot be opened (error says why).
std::unique_ptr<TZnTVDevice> OpenTVDevice(const QString& name, QString* error = nullptr);
