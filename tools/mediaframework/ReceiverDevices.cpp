/*
 * Finds and drives receiver hardware for numbered sources. Sources 0 and 5 are digital and are
 * tuned through the Linux DVB frontend; 6 is an analog tuner and 1 to 3 are capture inputs, both
 * on V4L2 video nodes. DevicesOf picks the scan for a source, or a fixed test list when
 * ZN_RECEIVER_TEST is "1", and AllDevices merges the scans. CentreFrequency maps a channel to
 * hertz for both DvbProbe and V4l2Tune, while V4l2SelectInput and V4l2Signal act on a descriptor
 * the caller opens. Two helpers convert text between UTF-8 and CP949.
 */
#include "ReceiverDevices.h"

#include <fcntl.h>
#include <glib.h>
#include <linux/dvb/frontend.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace receiver {

namespace {

// Repeats a call interrupted by a signal (EINTR), so an interruption never shows up as a failed
// ioctl.
int Ioctl(int fd, unsigned long request, void* arg) {
  int result;
  do {
    result = ::ioctl(fd, request, arg);
  } while (result < 0 && errno == EINTR);
  return result;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Follows the source switch of DevicesOf: 0 and 5 share a digital device, 1 to 3 share a capture
// device, and other sources get none.
std::vector<TDevice> TestDevicesOf(int source) {
  switch (source) {
    case 0:
    case 5:
      return {{"Test Digital Receiver", "test:digital", TKind::Test, 0}};
    case 6:
      // Two tuners, so that choosing one by name similarity has a choice.
      return {{"Test FM Radio", "test:radio", TKind::Test, 0},
              {"Test Video Capture 튜너", "test:tuner", TKind::Test, 0}};
    case 1:
    case 2:
    case 3:
      return {{"Test Video Capture", "test:capture", TKind::Test, 0}};
    default:
      return {};
  }
}

// /dev/dvb/adapterN with a frontend; the frontend's own name.
std::vector<TDevice> DvbDevices() {
  std::vector<TDevice> devices;
  std::error_code error;
  // Only adapters 0 to 15 and only their frontend0 are looked at; the stored path is the adapter
  // folder, not the frontend.
  for (int adapter = 0; adapter < 16; ++adapter) {
    const std::string path = "/dev/dvb/adapter" + std::to_string(adapter);
    const std::string frontend = path + "/frontend0";
    if (!std::filesystem::exists(frontend, error)) continue;
    std::string name = "DVB adapter " + std::to_string(adapter);
    // If the frontend cannot be opened or queried, the name "DVB adapter N" stays. The driver's
    // name field need not end in a NUL, hence strnlen.
    const int fd = ::open(frontend.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      dvb_frontend_info info{};
      if (Ioctl(fd, FE_GET_INFO, &info) == 0 && info.name[0]) name.assign(info.name, strnlen(info.name, sizeof info.name));
      ::close(fd);
    }
    devices.push_back({name, path, TKind::Dvb, adapter});
  }
  return devices;
}

// /dev/videoN that capture video; only those with a tuner when tunerOnly.
std::vector<TDevice> V4l2Devices(bool tunerOnly) {
  std::vector<TDevice> devices;
  for (int n = 0; n < 64; ++n) {
    const std::string path = "/dev/video" + std::to_string(n);
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    v4l2_capability caps{};
    if (Ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0) {
      // When the driver reports per-node capabilities, those are used, so each node is judged by
      // what it does itself rather than by the whole device.
      const uint32_t c = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
      if ((c & V4L2_CAP_VIDEO_CAPTURE) && (!tunerOnly || (c & V4L2_CAP_TUNER))) {
        const char* card = reinterpret_cast<const char*>(caps.card);
        devices.push_back({std::string(card, strnlen(card, sizeof caps.card)), path, TKind::V4l2, 0});
      }
    }
    ::close(fd);
  }
  return devices;
}

const std::vector<TStation> kStations = {
    {5, "시험방송 5", 0xFF0000, 91},  {6, "시험방송 6", 0x00FF00, 88},   {7, "시험방송 7", 0x0000FF, 84},
    {9, "시험방송 9", 0xFFFF00, 79},  {11, "시험방송 11", 0xFF00FF, 93}, {13, "시험방송 13", 0x00FFFF, 72},
    {15, "시험방송 15", 0xFFFFFF, 66}, {17, "시험방송 17", 0xFF8000, 81}, {21, "시험방송 21", 0x8000FF, 58},
    {25, "시험방송 25", 0x00FF80, 63},
};

}  // namespace

bool HasTuner(int source) { return source == 0 || source == 5 || source == 6; }

bool IsDigital(int source) { return source == 0 || source == 5; }

bool TestEnvironment() {
  const char* value = std::getenv("ZN_RECEIVER_TEST");
  return value && std::strcmp(value, "1") == 0;
}

bool IsTestName(const std::string& name) { return Lower(name).rfind("test", 0) == 0; }

std::vector<TDevice> DevicesOf(int source) {
  if (TestEnvironment()) return TestDevicesOf(source);
  switch (source) {
    case 0:
    case 5:
      return DvbDevices();
    case 6:
      return V4l2Devices(true);
    case 1:
    case 2:
    case 3:
      return V4l2Devices(false);
    default:
      return {};
  }
}

std::vector<TDevice> AllDevices() {
  std::vector<TDevice> all;
  // Source 0 covers DVB, 6 the V4L2 nodes with a tuner, and 1 all capture nodes. Since 1 repeats
  // the tuner nodes, the check by path keeps each once, in the place 6 gave it.
  for (int source : {0, 6, 1}) {
    for (auto& device : DevicesOf(source)) {
      if (std::none_of(all.begin(), all.end(), [&](const TDevice& d) { return d.Path == device.Path; }))
        all.push_back(device);
    }
  }
  return all;
}

int FirstChannel(int) { return 2; }

// Source 0 ends at channel 69; every other source, 5 and 6 included, ends at 135.
int LastChannel(int source) { return source == 0 ? 69 : 135; }

uint32_t CentreFrequency(int source, int channel) {
  // 0 stands for no frequency: sources without a tuner and channels outside
  // FirstChannel..LastChannel.
  if (!HasTuner(source) || channel < FirstChannel(source) || channel > LastChannel(source)) return 0;
  int mhz;
  // Results are in MHz, by band. Examples: source 0 channel 14 gives 473; another tuner source's
  // channel 14 gives 123, channel 95 gives 93 and channel 135 gives 861, and 861 MHz in hertz
  // still fits in uint32_t.
  if (channel <= 4) mhz = 57 + 6 * (channel - 2);
  else if (channel <= 6) mhz = 79 + 6 * (channel - 5);
  else if (channel <= 13) mhz = 177 + 6 * (channel - 7);
  else if (source == 0) mhz = 473 + 6 * (channel - 14);  // terrestrial UHF
  else if (channel <= 22) mhz = 123 + 6 * (channel - 14);  // cable mid band
  else if (channel <= 94) mhz = 219 + 6 * (channel - 23);
  else if (channel <= 99) mhz = 93 + 6 * (channel - 95);
  else mhz = 651 + 6 * (channel - 100);
  return static_cast<uint32_t>(mhz) * 1000000u;
}

// Linear search; a channel not in the table gives nullptr.
const TStation* TestStation(int channel) {
  for (const auto& station : kStations)
    if (station.Channel == channel) return &station;
  return nullptr;
}

const std::vector<TStation>& TestStations() { return kStations; }

// Tuner sources and unknown ones get black.
uint32_t TestInputColour(int source) {
  switch (source) {
    case 1: return 0x808080;  // composite: grey
    case 2: return 0x804000;  // S-video: brown
    case 3: return 0x008080;  // component: teal
    default: return 0x000000;
  }
}

int DvbProbe(int adapter, int source, int channel, int waitMs) {
  const uint32_t frequency = CentreFrequency(source, channel);
  // -1 covers every failure: no frequency, a non-digital source, a frontend that cannot be opened,
  // a rejected tune, or no lock before waitMs runs out.
  if (!frequency || !IsDigital(source)) return -1;
  const std::string path = "/dev/dvb/adapter" + std::to_string(adapter) + "/frontend0";
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return -1;
  // Source 0 tunes ATSC 8-VSB, and source 5 cable annex B with QAM-256. DTV_CLEAR comes first to
  // reset the cached settings, and DTV_TUNE comes last because it tunes with the values set before
  // it.
  dtv_property properties[] = {
      {DTV_CLEAR, {}, {0}, 0},
      {DTV_DELIVERY_SYSTEM, {}, {static_cast<uint32_t>(source == 0 ? SYS_ATSC : SYS_DVBC_ANNEX_B)}, 0},
      {DTV_FREQUENCY, {}, {frequency}, 0},
      {DTV_MODULATION, {}, {static_cast<uint32_t>(source == 0 ? VSB_8 : QAM_256)}, 0},
      {DTV_INVERSION, {}, {INVERSION_AUTO}, 0},
      {DTV_TUNE, {}, {0}, 0},
  };
  dtv_properties all{static_cast<uint32_t>(std::size(properties)), properties};
  int signal = -1;
  if (Ioctl(fd, FE_SET_PROPERTY, &all) == 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // Status is polled every 100 ms; a waitMs of 0 or less skips the loop.
    while (std::chrono::steady_clock::now() < deadline) {
      fe_status_t status{};
      if (Ioctl(fd, FE_READ_STATUS, &status) == 0 && (status & FE_HAS_LOCK)) {
        uint16_t strength = 0;
        // Strength is scaled from 0..65535 to a percentage, so 32768 gives 50; a locked frontend
        // that cannot report strength counts as 100.
        signal = Ioctl(fd, FE_READ_SIGNAL_STRENGTH, &strength) == 0 ? strength * 100 / 65535 : 100;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ::close(fd);
  return signal;
}

bool V4l2SelectInput(int fd, int source) {
  // Inputs are enumerated until the driver refuses an index, and the first that fits is selected.
  // S-video and component are matched by name only, whatever the input type.
  for (uint32_t index = 0;; ++index) {
    v4l2_input input{};
    input.index = index;
    if (Ioctl(fd, VIDIOC_ENUMINPUT, &input) != 0) break;
    const std::string name = Lower(reinterpret_cast<const char*>(input.name));
    bool fits = false;
    switch (source) {
      case 6: fits = input.type == V4L2_INPUT_TYPE_TUNER; break;
      case 1: fits = input.type == V4L2_INPUT_TYPE_CAMERA && name.find("composite") != std::string::npos; break;
      case 2: fits = name.find("s-video") != std::string::npos || name.find("svideo") != std::string::npos; break;
      case 3: fits = name.find("component") != std::string::npos; break;
    }
    if (fits) {
      int chosen = static_cast<int>(index);
      return Ioctl(fd, VIDIOC_S_INPUT, &chosen) == 0;
    }
  }
  // A device with one camera input and no names to go by: its only input.
  if (source == 1) {
    int first = 0;
    return Ioctl(fd, VIDIOC_S_INPUT, &first) == 0;
  }
  return false;
}

bool V4l2Tune(int fd, int channel) {
  // The picture carrier of an NTSC-M channel lies 1.75 MHz below its centre.
  const uint32_t centre = CentreFrequency(6, channel);
  if (!centre) return false;
  const double carrier = centre - 1750000.0;
  v4l2_tuner tuner{};
  tuner.index = 0;
  if (Ioctl(fd, VIDIOC_G_TUNER, &tuner) != 0) return false;
  v4l2_frequency frequency{};
  frequency.tuner = 0;
  frequency.type = V4L2_TUNER_ANALOG_TV;
  // Example: channel 7 has its centre at 177 MHz and its carrier at 175.25 MHz. That is written as
  // 2804 in 62.5 kHz units, or 2804000 in 62.5 Hz units when the tuner reports V4L2_TUNER_CAP_LOW.
  frequency.frequency = static_cast<uint32_t>((tuner.capability & V4L2_TUNER_CAP_LOW) ? carrier / 62.5 : carrier / 62500.0);
  return Ioctl(fd, VIDIOC_S_FREQUENCY, &frequency) == 0;
}

int V4l2Signal(int fd) {
  v4l2_tuner tuner{};
  tuner.index = 0;
  if (Ioctl(fd, VIDIOC_G_TUNER, &tuner) != 0) return -1;
  // The tuner's signal field, 0..65535, becomes 0..100; -1 means the tuner could not be read.
  return static_cast<int>(tuner.signal * 100 / 65535);
}

std::string ToCp949(const std::string& utf8) {
  gsize written = 0;
  // Characters CP949 cannot hold become "?", and if conversion fails anyway the UTF-8 text comes
  // back unchanged. Length -1 reads the input up to its first NUL.
  gchar* converted = g_convert_with_fallback(utf8.c_str(), -1, "CP949", "UTF-8", "?", nullptr, &written, nullptr);
  if (!converted) return utf8;
  std::string result(converted, written);
  g_free(converted);
  return result;
}

std::string FromCp949(const char* cp949) {
  if (!cp949) return {};
  gsize written = 0;
  // There is no fallback here: invalid CP949 makes the conversion fail, and the raw bytes are
  // returned as they are.
  gchar* converted = g_convert(cp949, -1, "UTF-8", "CP949", nullptr, &written, nullptr);
  if (!converted) return cp949;
  std::string result(converted, written);
  g_free(converted);
  return result;
}

}  // namespace receiver
