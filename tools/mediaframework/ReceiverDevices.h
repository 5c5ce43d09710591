#pragma once
// What the receiver library knows of the machine: its DVB adapters and V4L2
// devices (or the test devices), the channel plans of Korean broadcasting,
// the test stations, and the tuning calls of the two kinds of tuner.
#include <cstdint>
#include <string>
#include <vector>

namespace receiver {

enum class TKind { Test, Dvb, V4l2 };

struct TDevice {
  std::string Name;  // UTF-8
  std::string Path;  // /dev/dvb/adapterN, /dev/videoN or test:...
  TKind Kind = TKind::Test;
  int Adapter = 0;   // DVB adapter number
};

// True for the source codes that have channels (0, 5, 6).
bool HasTuner(int source);
bool IsDigital(int source);
// Whether ZN_RECEIVER_TEST=1 is set.
bool TestEnvironment();
// A device name that asks for the test pictures ("Test...").
bool IsTestName(const std::string& name);

// The devices usable for a source code (empty for unknown codes).
std::vector<TDevice> DevicesOf(int source);
// Every device once, by path.
std::vector<TDevice> AllDevices();

// Channel plans: terrestrial (ATSC, channels 2..69) for code 0, cable
// (channels 2..135) for codes 5 and 6. Centre frequency in Hz, 0 outside.
int FirstChannel(int source);
int LastChannel(int source);
uint32_t CentreFrequency(int source, int channel);

// A test station: its channel, name (UTF-8), colour (0xRRGGBB) and signal (%).
struct TStation {
  int Channel;
  const char* Name;
  uint32_t Colour;
  int Signal;
};
// The station on a channel, or null (no signal: the picture is snow).
const TStation* TestStation(int channel);
const std::vector<TStation>& TestStations();
// The colour of a test video input (codes 1, 2, 3).
uint32_t TestInputColour(int source);

// DVB: tunes the adapter's frontend to a channel and waits at most
// waitMs for a lock; the signal strength in percent, or -1 without lock.
int DvbProbe(int adapter, int source, int channel, int waitMs);
// V4L2: selects the device's input for the source (the tuner for 6, a
// composite, S-video or component input otherwise); false when none fits.
bool V4l2SelectInput(int fd, int source);
// V4L2: tunes the analog tuner to a cable channel; false on failure.
bool V4l2Tune(int fd, int channel);
// V4L2: the tuner's signal in percent, -1 when it cannot be read.
int V4l2Signal(int fd);

// UTF-8 <-> CP949 at the library's boundary ('?' for what cannot be encoded).
std::string ToCp949(const std::string& utf8);
std::string FromCp949(const char* cp949);

}  // namespace receiver
