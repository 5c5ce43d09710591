/*
 * Wraps a video-capture card behind the TZnTVDevice interface in two ways. TZnV4l2Device talks to
 * a Video4Linux2 node through ioctl calls, while TZnTestTVDevice keeps inputs, frequency and
 * picture values in memory and describes the picture it would show. OpenTVDevice chooses between
 * them by name or by environment, and finds a V4L2 node by its card name. Picture properties are
 * indices into kControls, and colour enable becomes the inverted colour killer on every read and
 * write.
 */
#include "platform/TVDevice.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The V4L2 control of each picture value; colour enable is the inverse of
// the colour killer.
constexpr std::array<std::uint32_t, kPictureProperties> kControls = {
    V4L2_CID_BRIGHTNESS, V4L2_CID_CONTRAST,  V4L2_CID_HUE,
    V4L2_CID_SATURATION, V4L2_CID_SHARPNESS, V4L2_CID_GAMMA,
    V4L2_CID_COLOR_KILLER, V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CID_BACKLIGHT_COMPENSATION,
    V4L2_CID_GAIN,
};

// ioctl, again when a signal interrupted it; 0 or an errno value.
int Xioctl(int fd, unsigned long request, void* arg) {
  int result;
  // Retried on EINTR so a signal arriving mid-call is not reported as a device error; callers get
  // the errno value as the result, 0 on success.
  do result = ::ioctl(fd, request, arg);
  while (result < 0 && errno == EINTR);
  return result < 0 ? errno : 0;
}

QString FourccName(std::uint32_t fourcc) {
  // The subtype names of the formats a capture card usually offers.
  switch (fourcc) {
    case V4L2_PIX_FMT_YUYV: return QStringLiteral("YUY2");
    case V4L2_PIX_FMT_UYVY: return QStringLiteral("UYVY");
    case V4L2_PIX_FMT_YVYU: return QStringLiteral("YVYU");
    case V4L2_PIX_FMT_YUV420: return QStringLiteral("I420");
    case V4L2_PIX_FMT_YVU420: return QStringLiteral("YV12");
    case V4L2_PIX_FMT_NV12: return QStringLiteral("NV12");
    case V4L2_PIX_FMT_BGR24: return QStringLiteral("RGB24");
    case V4L2_PIX_FMT_RGB565: return QStringLiteral("RGB565");
    case V4L2_PIX_FMT_RGB555: return QStringLiteral("RGB555");
    case V4L2_PIX_FMT_BGR32: return QStringLiteral("RGB32");
    case V4L2_PIX_FMT_MJPEG: return QStringLiteral("MJPG");
    case V4L2_PIX_FMT_JPEG: return QStringLiteral("MJPG");
    default: break;
  }
  // A code without a name here becomes its four characters, lowest byte first, trimmed of padding
  // spaces; 'G','R','E','Y' gives "GREY".
  char text[5] = {char(fourcc & 0xff), char((fourcc >> 8) & 0xff), char((fourcc >> 16) & 0xff),
                  char((fourcc >> 24) & 0xff), 0};
  return QString::fromLatin1(text).trimmed();
}

QString CardOf(int fd, bool* capture) {
  v4l2_capability cap{};
  if (Xioctl(fd, VIDIOC_QUERYCAP, &cap) != 0) return {};
  // device_caps describes this node alone when the driver fills it in, while capabilities covers
  // the whole physical device.
  const std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
  if (capture) *capture = (caps & V4L2_CAP_VIDEO_CAPTURE) != 0;
  // An empty result (QUERYCAP failed or no card name) is what the constructor takes as not a V4L2
  // device.
  return QString::fromUtf8(reinterpret_cast<const char*>(cap.card)).trimmed();
}

}  // namespace

int PhysicalTypeOfInput(bool tuner, const QString& name) {
  if (tuner) return ptTuner;
  // Lower case without spaces or underscores, so "S_Video" and "S Video" both become "svideo"
  // while "S-Video" keeps its hyphen.
  const QString n = name.toLower().remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
  // The tests run in this order, so a name matching several kinds takes the first, e.g.
  // "S-Video/RGB" is S-Video. A name with none of the words counts as composite.
  if (n.contains(QLatin1String("s-video")) || n.contains(QLatin1String("svideo")) ||
      n.contains(QLatin1String("s-vhs")) || n.contains(QLatin1String("y/c")))
    return ptSVideo;
  if (n.contains(QLatin1String("component")) || n.contains(QLatin1String("ypbpr")) ||
      n.contains(QLatin1String("yuv")))
    return ptComponent;
  if (n.contains(QLatin1String("rgb")) || n.contains(QLatin1String("vga"))) return ptRGB;
  if (n.contains(QLatin1String("hdmi")) || n.contains(QLatin1String("dvi")) || n.contains(QLatin1String("sdi")))
    return ptSerialDigital;
  return ptComposite;
}

// --- V4L2 ---------------------------------------------------------------

TZnV4l2Device::TZnV4l2Device(const QString& path) : path_(path) {
  // O_NONBLOCK keeps open from waiting on a busy device, and O_CLOEXEC keeps the descriptor out of
  // started programs.
  fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = QString::fromLocal8Bit(std::strerror(errno));
    return;
  }
  card_ = CardOf(fd_, &capture_);
  // An open node that does not answer QUERYCAP is closed again, leaving fd_ at -1 so later calls
  // fail or return empty.
  if (card_.isEmpty()) {
    error_ = QStringLiteral("not a V4L2 device");
    ::close(fd_);
    fd_ = -1;
  }
}

TZnV4l2Device::~TZnV4l2Device() {
  if (fd_ >= 0) ::close(fd_);
}

QStringList TZnV4l2Device::CaptureNodes() {
  QStringList nodes;
  // QDir::System is needed because device nodes are not regular files.
  QStringList names = QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System);
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    // Numeric order by the digits after "video", so video10 comes after video2 rather than before
    // it.
    return a.mid(5).toInt() < b.mid(5).toInt();
  });
  for (const QString& name : names) {
    const QString path = QStringLiteral("/dev/") + name;
    TZnV4l2Device device(path);
    // Each node is opened and closed in turn, and nodes that open but cannot capture video are
    // left out.
    if (device.IsOpen() && device.CanCapture()) nodes << path;
  }
  return nodes;
}

QString TZnV4l2Device::CardName(const QString& path) {
  const TZnV4l2Device device(path);
  return device.IsOpen() ? device.Name() : QString();
}

std::vector<TZnTVInput> TZnV4l2Device::Inputs() const {
  std::vector<TZnTVInput> inputs;
  if (fd_ < 0) return inputs;
  for (std::uint32_t i = 0;; ++i) {
    v4l2_input input{};
    input.index = i;
    // The driver fails ENUMINPUT past the last index, which ends the list.
    if (Xioctl(fd_, VIDIOC_ENUMINPUT, &input) != 0) break;
    TZnTVInput item;
    item.Index = static_cast<int>(i);
    item.Name = QString::fromUtf8(reinterpret_cast<const char*>(input.name)).trimmed();
    item.Tuner = input.type == V4L2_INPUT_TYPE_TUNER;
    item.PhysicalType = PhysicalTypeOfInput(item.Tuner, item.Name);
    // The first audio input of the set that goes with this input.
    for (int a = 0; a < 32; ++a)
      if (input.audioset & (1u << a)) {
        // Example: an audioset of 0b110 gives AudioInput 1; with no bit set, AudioInput keeps its
        // default.
        item.AudioInput = a;
        break;
      }
    inputs.push_back(item);
  }
  return inputs;
}

int TZnV4l2Device::CurrentInput() const {
  int index = -1;
  if (fd_ < 0 || Xioctl(fd_, VIDIOC_G_INPUT, &index) != 0) return -1;
  return index;
}

int TZnV4l2Device::SelectInput(int index) {
  if (fd_ < 0) return EBADF;
  // When CurrentInput fails it gives -1, which no valid index equals, so the switch is then
  // attempted.
  if (CurrentInput() == index) return 0;
  return Xioctl(fd_, VIDIOC_S_INPUT, &index);
}

int TZnV4l2Device::SelectAudioInput(int index) {
  if (fd_ < 0) return EBADF;
  v4l2_audio audio{};
  audio.index = static_cast<std::uint32_t>(index);
  return Xioctl(fd_, VIDIOC_S_AUDIO, &audio);
}

int TZnV4l2Device::TunerIndex() const {
  int tuner = -1;
  const int current = CurrentInput();
  for (const TZnTVInput& input : Inputs()) {
    if (!input.Tuner) continue;
    v4l2_input info{};
    info.index = static_cast<std::uint32_t>(input.Index);
    if (Xioctl(fd_, VIDIOC_ENUMINPUT, &info) != 0) continue;
    // The tuner of the current input wins; otherwise the first tuner input's tuner is kept.
    // ENUMINPUT is asked again because Inputs does not keep the tuner number.
    if (tuner < 0 || input.Index == current) tuner = static_cast<int>(info.tuner);
  }
  return tuner;
}

bool TZnV4l2Device::HasTuner() const { return TunerIndex() >= 0; }

bool TZnV4l2Device::LowUnits(int tuner) const {
  v4l2_tuner info{};
  info.index = static_cast<std::uint32_t>(tuner);
  // V4L2_TUNER_CAP_LOW means frequencies are in units of 62.5 Hz instead of 62.5 kHz.
  return Xioctl(fd_, VIDIOC_G_TUNER, &info) == 0 && (info.capability & V4L2_TUNER_CAP_LOW);
}

bool TZnV4l2Device::SetFrequency(int kHz) {
  const int tuner = TunerIndex();
  if (tuner < 0 || kHz <= 0) return false;
  v4l2_frequency frequency{};
  frequency.tuner = static_cast<std::uint32_t>(tuner);
  frequency.type = V4L2_TUNER_ANALOG_TV;
  // Units of 62.5 kHz, or of 62.5 Hz for a tuner that says so.
  frequency.frequency = LowUnits(tuner) ? static_cast<std::uint32_t>(kHz * 16LL) : static_cast<std::uint32_t>(kHz * 16LL / 1000);
  return Xioctl(fd_, VIDIOC_S_FREQUENCY, &frequency) == 0;
}

int TZnV4l2Device::Frequency() const {
  const int tuner = TunerIndex();
  if (tuner < 0) return -1;
  v4l2_frequency frequency{};
  frequency.tuner = static_cast<std::uint32_t>(tuner);
  if (Xioctl(fd_, VIDIOC_G_FREQUENCY, &frequency) != 0) return -1;
  // The inverse of SetFrequency: 1332 units of 62.5 kHz read back as 1332 * 1000 / 16 = 83250 kHz.
  return LowUnits(tuner) ? static_cast<int>(frequency.frequency / 16) : static_cast<int>(frequency.frequency * 1000LL / 16);
}

bool TZnV4l2Device::AutoTune(int kHz) {
  const int tuner = TunerIndex();
  if (tuner < 0 || !SetFrequency(kHz)) return false;
  // A tuner's PLL locks within some tens of milliseconds; it is asked a few times.
  for (int i = 0; i < 6; ++i) {
    QThread::msleep(50);
    v4l2_tuner info{};
    info.index = static_cast<std::uint32_t>(tuner);
    // A tuner that cannot report its status fails the tune, even though the frequency was already
    // set.
    if (Xioctl(fd_, VIDIOC_G_TUNER, &info) != 0) return false;
    // V4L2 signal strength runs from 0 to 65535, and above half scale counts as locked. Six waits
    // of 50 ms give up after about 300 ms.
    if (info.signal > 0x8000) return true;
  }
  return false;
}

std::vector<TZnCaptureFormat> TZnV4l2Device::Formats() const {
  std::vector<TZnCaptureFormat> formats;
  if (fd_ < 0) return formats;
  for (std::uint32_t f = 0;; ++f) {
    v4l2_fmtdesc desc{};
    desc.index = f;
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Xioctl(fd_, VIDIOC_ENUM_FMT, &desc) != 0) break;
    const QString name = FourccName(desc.pixelformat);
    // listed records whether any size was added, so a format whose sizes cannot be enumerated
    // still appears once with an empty QSize.
    bool listed = false;
    for (std::uint32_t s = 0;; ++s) {
      v4l2_frmsizeenum size{};
      size.index = s;
      size.pixel_format = desc.pixelformat;
      if (Xioctl(fd_, VIDIOC_ENUM_FRAMESIZES, &size) != 0) break;
      // Each discrete size becomes its own entry, and the loop ends when the driver fails past the
      // last index.
      if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
        formats.push_back({name, QSize(int(size.discrete.width), int(size.discrete.height))});
      } else {
        // A range of sizes: its largest stands for it.
        formats.push_back({name, QSize(int(size.stepwise.max_width), int(size.stepwise.max_height))});
        listed = true;
        break;
      }
      listed = true;
    }
    if (!listed) formats.push_back({name, QSize()});
  }
  return formats;
}

bool TZnV4l2Device::CurrentFormat(TZnCaptureFormat& format) const {
  if (fd_ < 0) return false;
  v4l2_format fmt{};
  fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (Xioctl(fd_, VIDIOC_G_FMT, &fmt) != 0) return false;
  format = {FourccName(fmt.fmt.pix.pixelformat), QSize(int(fmt.fmt.pix.width), int(fmt.fmt.pix.height))};
  return true;
}

bool TZnV4l2Device::GetRange(int property, TZnPictureRange& range) const {
  if (fd_ < 0 || property < 0 || property >= kPictureProperties) return false;
  v4l2_queryctrl query{};
  query.id = kControls[static_cast<size_t>(property)];
  if (Xioctl(fd_, VIDIOC_QUERYCTRL, &query) != 0 || (query.flags & V4L2_CTRL_FLAG_DISABLED)) return false;
  // A step of 0 from the driver is reported as 1, so callers can step by it.
  range = {query.minimum, query.maximum, query.step > 0 ? query.step : 1, query.default_value};
  // Colour enable is a 0/1 switch whose default is the opposite of the colour killer's default.
  if (property == ppColorEnable) range = {0, 1, 1, query.default_value ? 0 : 1};
  return true;
}

bool TZnV4l2Device::Get(int property, int& value) const {
  if (fd_ < 0 || property < 0 || property >= kPictureProperties) return false;
  v4l2_control control{};
  control.id = kControls[static_cast<size_t>(property)];
  if (Xioctl(fd_, VIDIOC_G_CTRL, &control) != 0) return false;
  // Killer on (1) reads as colour enable 0, and killer off as 1.
  value = property == ppColorEnable ? (control.value ? 0 : 1) : control.value;
  return true;
}

bool TZnV4l2Device::Set(int property, int value) {
  if (fd_ < 0 || property < 0 || property >= kPictureProperties) return false;
  TZnPictureRange range;
  // Properties the card lacks or has disabled fail here, before any write.
  if (!GetRange(property, range)) return false;
  v4l2_control control{};
  control.id = kControls[static_cast<size_t>(property)];
  // Example: brightness 300 on a 0..255 control is written as 255.
  control.value = std::clamp(value, range.Min, range.Max);
  if (property == ppColorEnable) control.value = control.value ? 0 : 1;
  // Manual mode first where the card has an automatic one.
  if (property == ppWhiteBalance) {
    v4l2_control automatic{V4L2_CID_AUTO_WHITE_BALANCE, 0};
    // The result is ignored, so a card without the automatic control still gets the manual value
    // written.
    Xioctl(fd_, VIDIOC_S_CTRL, &automatic);
  } else if (property == ppGain) {
    v4l2_control automatic{V4L2_CID_AUTOGAIN, 0};
    Xioctl(fd_, VIDIOC_S_CTRL, &automatic);
  }
  return Xioctl(fd_, VIDIOC_S_CTRL, &control) == 0;
}

// --- Test card ------------------------------------------------------------

TZnTestTVDevice::TZnTestTVDevice(QString name)
    : name_(std::move(name)), signals_{83250, 187250, 199250, 91250} {
  for (int p = 0; p < kPictureProperties; ++p) {
    TZnPictureRange range;
    // Every property with a range starts at its default; gamma and gain have none and keep their
    // initial values_ entries.
    if (GetRange(p, range)) values_[static_cast<size_t>(p)] = range.Default;
  }
}

std::uint32_t TZnTestTVDevice::FrequencyColour(int kHz) {
  static constexpr std::uint32_t kColours[] = {
      0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00, 0xffff00ff, 0xff00ffff, 0xffff8000,
  };
  // Example: 83250 kHz gives 83250 / 6000 = 13, and 13 % 7 = 6, the last colour; 187250 gives 31 %
  // 7 = 3.
  return kColours[(kHz / 6000) % 7];
}

TZnSimulatedPicture TZnTestTVDevice::SimulatedPicture() const {
  switch (input_) {
    case 0:
      // The tuner input shows snow unless the frequency is one of signals_, in which case it shows
      // a solid colour chosen by frequency.
      if (!signals_.count(frequency_)) return {kSnowPattern, 0};
      return {kSolidPattern, FrequencyColour(frequency_)};
    case 1:
      return {kBarsPattern, 0};
    default:
      return {kCheckersPattern, 0};
  }
}

std::vector<TZnTVInput> TZnTestTVDevice::Inputs() const {
  // Input 0 is the tuner with audio input 0, and the other two share audio input 1, matching
  // SelectAudioInput's range of 0..1.
  return {
      {0, QStringLiteral("Television"), ptTuner, true, 0},
      {1, QStringLiteral("Composite1"), ptComposite, false, 1},
      {2, QStringLiteral("S-Video"), ptSVideo, false, 1},
  };
}

int TZnTestTVDevice::SelectInput(int index) {
  if (index < 0 || index > 2) return EINVAL;
  if (index == input_) return 0;
  // While streaming_ is set, a real switch is refused with EBUSY and counted in busyAnswers_, but
  // reselecting the current input still succeeds.
  if (streaming_) {
    ++busyAnswers_;
    return EBUSY;
  }
  input_ = index;
  return 0;
}

int TZnTestTVDevice::SelectAudioInput(int index) {
  if (index < 0 || index > 1) return EINVAL;
  audio_ = index;
  return 0;
}

bool TZnTestTVDevice::SetFrequency(int kHz) {
  if (kHz <= 0) return false;
  frequency_ = kHz;
  return true;
}

// The frequency is stored even when it carries no signal, so AutoTune can return false yet still
// change the tuned frequency.
bool TZnTestTVDevice::AutoTune(int kHz) { return SetFrequency(kHz) && signals_.count(kHz) > 0; }

std::vector<TZnCaptureFormat> TZnTestTVDevice::Formats() const {
  return {
      {QStringLiteral("YUY2"), QSize(640, 480)}, {QStringLiteral("YUY2"), QSize(720, 480)},
      {QStringLiteral("YUY2"), QSize(320, 240)}, {QStringLiteral("UYVY"), QSize(640, 480)},
      {QStringLiteral("I420"), QSize(640, 480)}, {QStringLiteral("I420"), QSize(320, 240)},
  };
}

bool TZnTestTVDevice::CurrentFormat(TZnCaptureFormat& format) const {
  // Always YUY2 at 640x480, the first entry of Formats.
  format = {QStringLiteral("YUY2"), QSize(640, 480)};
  return true;
}

bool TZnTestTVDevice::GetRange(int property, TZnPictureRange& range) const {
  // The ranges of a typical analog capture chip; no gamma and no gain.
  switch (property) {
    case ppBrightness: range = {0, 255, 1, 128}; return true;
    case ppContrast: range = {0, 127, 1, 64}; return true;
    case ppHue: range = {-128, 127, 1, 0}; return true;
    case ppSaturation: range = {0, 127, 1, 64}; return true;
    case ppSharpness: range = {0, 15, 1, 8}; return true;
    case ppColorEnable: range = {0, 1, 1, 1}; return true;
    case ppWhiteBalance: range = {2800, 6500, 10, 4600}; return true;
    case ppBacklightCompensation: range = {0, 2, 1, 1}; return true;
    default: return false;
  }
}

bool TZnTestTVDevice::Get(int property, int& value) const {
  TZnPictureRange range;
  if (!GetRange(property, range)) return false;
  value = values_[static_cast<size_t>(property)];
  return true;
}

bool TZnTestTVDevice::Set(int property, int value) {
  TZnPictureRange range;
  if (!GetRange(property, range)) return false;
  // Values are clamped into the range, so Get returns the clamped value.
  values_[static_cast<size_t>(property)] = std::clamp(value, range.Min, range.Max);
  return true;
}

// --- Factory ------------------------------------------------------------

std::unique_ptr<TZnTVDevice> OpenTVDevice(const QString& name, QString* error) {
  const auto fail = [error](const QString& why) -> std::unique_ptr<TZnTVDevice> {
    if (error) *error = why;
    return nullptr;
  };
  // A "test:" name or ZN_TV_TEST_DEVICE=1 gives the in-memory device, its name always prefixed
  // with "test:"; no hardware is opened then.
  if (name.startsWith(QLatin1String("test:")) || qEnvironmentVariableIntValue("ZN_TV_TEST_DEVICE") == 1)
    return std::make_unique<TZnTestTVDevice>(name.startsWith(QLatin1String("test:")) ? name : QStringLiteral("test:") + name);
  QString path;
  if (name.startsWith(QLatin1String("/dev/"))) {
    path = name;
  } else {
    // The first capture node in numeric order whose card name matches exactly is used; each node
    // is opened twice, once for CaptureNodes and once for CardName.
    for (const QString& node : TZnV4l2Device::CaptureNodes())
      if (TZnV4l2Device::CardName(node) == name) {
        path = node;
        break;
      }
  }
  if (path.isEmpty()) return fail(QStringLiteral("no capture device named \"%1\"").arg(name));
  auto device = std::make_unique<TZnV4l2Device>(path);
  // A /dev path given directly skips CaptureNodes, so this is the only place it is checked for
  // opening and capture.
  if (!device->IsOpen()) return fail(path + QStringLiteral(": ") + device->Error());
  if (!device->CanCapture()) return fail(path + QStringLiteral(": does not capture video"));
  return device;
}
