// The receiver library: one receiver per process, driven through the C entry
// points of ZnMediaFramework.h. Digital TV plays through dvbsrc (ATSC 8VSB
// by antenna, QAM-256 by cable) and decodebin, the analog tuner and video
// inputs through v4l2src, test devices through videotestsrc; the picture is
// drawn into the window it is given by a video overlay sink. Every entry
// point takes one lock and catches everything: nothing crosses the C ABI.
#include "ZnMediaFramework.h"

#include <fcntl.h>
#include <gst/gst.h>
#include <gst/video/videooverlay.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#ifdef ZN_RECEIVER_WITH_XCB
#include <xcb/xcb.h>
#endif

#include "ReceiverDevices.h"

namespace {

using namespace receiver;

void Log(const std::string& text) { std::fprintf(stderr, "Norvel.Framework.Media: %s\n", text.c_str()); }

struct TChannelEntry {
  int Channel;
  std::string Name;  // UTF-8
};

// Copies text into a caller's buffer of size bytes, always terminated.
void CopyOut(const std::string& text, char* buffer, int32_t size) {
  if (!buffer || size <= 0) return;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// The text a name-returning entry point hands out: valid until the next
// call of the same thread.
const char* Handout(const std::string& text) {
  thread_local std::string held;
  held = text;
  return held.c_str();
}

// The native window's size; 0 x 0 when it cannot be read.
struct TSize {
  int Width = 0, Height = 0;
};

TSize WindowSize(uintptr_t window) {
#ifdef ZN_RECEIVER_WITH_XCB
  // One connection of the library's own, opened when first needed; replies
  // that fail (a window already gone) come back as errors, not as aborts.
  static xcb_connection_t* connection = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (std::getenv("DISPLAY")) {
      connection = xcb_connect(nullptr, nullptr);
      if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        connection = nullptr;
      }
    }
  }
  if (!connection || !window) return {};
  xcb_generic_error_t* error = nullptr;
  xcb_get_geometry_reply_t* reply =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, static_cast<xcb_drawable_t>(window)), &error);
  TSize size;
  if (reply) {
    size = {reply->width, reply->height};
    free(reply);
  }
  free(error);
  return size;
#else
  (void)window;
  return {};
#endif
}

// Whether the X server scales video for us (XVideo): asked once.
bool XVideoWorks() {
  static int works = -1;
  if (works < 0) {
    works = 0;
    if (GstElement* sink = gst_element_factory_make("xvimagesink", nullptr)) {
      gst_object_ref_sink(sink);
      works = gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE ? 1 : 0;
      gst_element_set_state(sink, GST_STATE_NULL);
      gst_object_unref(sink);
    }
  }
  return works == 1;
}

std::string AudioSinkDescription() {
  const char* description = std::getenv("ZN_AUDIO_SINK");
  return description && *description ? description : "autoaudiosink";
}

GstBusSyncReply OnBusMessage(GstBus*, GstMessage* message, gpointer) {
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR || GST_MESSAGE_TYPE(message) == GST_MESSAGE_WARNING) {
    GError* error = nullptr;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) gst_message_parse_error(message, &error, nullptr);
    else gst_message_parse_warning(message, &error, nullptr);
    Log(std::string(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))) + ": " + (error ? error->message : "?"));
    if (error) g_error_free(error);
  }
  gst_message_unref(message);
  return GST_BUS_DROP;
}

// Decoded pads of a DVB stream go to the video or audio branch.
void OnDecodedPad(GstElement*, GstPad* pad, gpointer data) {
  auto* pipeline = static_cast<GstElement*>(data);
  GstCaps* caps = gst_pad_get_current_caps(pad);
  if (!caps) caps = gst_pad_query_caps(pad, nullptr);
  const char* media = gst_structure_get_name(gst_caps_get_structure(caps, 0));
  const char* target = g_str_has_prefix(media, "video/") ? "videoin" : g_str_has_prefix(media, "audio/") ? "audioin" : nullptr;
  if (target) {
    if (GstElement* element = gst_bin_get_by_name(GST_BIN(pipeline), target)) {
      GstPad* sinkPad = gst_element_get_static_pad(element, "sink");
      if (sinkPad && !gst_pad_is_linked(sinkPad)) gst_pad_link(pad, sinkPad);
      if (sinkPad) gst_object_unref(sinkPad);
      gst_object_unref(element);
    }
  }
  gst_caps_unref(caps);
}

class TReceiver {
 public:
  int32_t Initialize(uintptr_t window) {
    Stop();
    window_ = window;
    return 0;
  }

  int32_t Uninitialize() {
    Stop();
    window_ = 0;
    return 0;
  }

  int32_t SetSource(int source, const std::string& name) {
    if (!HasTuner(source) && source != 1 && source != 2 && source != 3) return -1;
    source_ = source;
    test_ = TestEnvironment() || IsTestName(name);
    device_ = {};
    if (test_) {
      device_ = {name, "test:", TKind::Test, 0};
      return 0;
    }
    for (const auto& device : DevicesOf(source)) {
      if (device.Name == name || device.Path == name) {
        device_ = device;
        return 0;
      }
    }
    Log("no device \"" + name + "\" for source " + std::to_string(source));
    source_ = -1;
    return -2;
  }

  int32_t Start() {
    Stop();
    if (!window_ || source_ < 0) return -1;
    if (!Build()) return -1;
    Resize(window_);
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
      Log("the receiver does not start");
      Stop();
      return -1;
    }
    return 0;
  }

  int32_t Pause() {
    if (!pipeline_) return -1;
    return gst_element_set_state(pipeline_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ? -1 : 0;
  }

  int32_t Stop() {
    if (pipeline_) {
      GstBus* bus = gst_element_get_bus(pipeline_);
      gst_element_set_state(pipeline_, GST_STATE_NULL);
      gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
      gst_object_unref(bus);
      gst_object_unref(pipeline_);
    }
    pipeline_ = nullptr;
    if (control_ >= 0) ::close(control_);
    control_ = -1;
    return 0;
  }

  int32_t Volume() const { return volume_; }

  int32_t SetVolume(int32_t volume) {
    volume_ = std::clamp(volume, 0, 100);
    ApplyVolume();
    return 0;
  }

  int32_t ChangeChannel(int32_t channel) {
    const int source = source_ < 0 ? 0 : source_;
    if (HasTuner(source) && !CentreFrequency(source, channel)) return -2;
    channel_ = channel;
    if (!pipeline_ || !HasTuner(source_)) return 0;
    if (test_) {
      ApplyTestPicture();
      return 0;
    }
    if (device_.Kind == TKind::V4l2) return V4l2Tune(control_, channel) ? 0 : -1;
    // A DVB stream is built anew for the new frequency.
    return Start();
  }

  int32_t CurrentChannel() const { return channel_; }

  int32_t Step(int direction) {
    const int source = source_ < 0 ? 0 : source_;
    int next = channel_;
    if (!channels_.empty()) {
      std::vector<int> numbers;
      for (const auto& entry : channels_) numbers.push_back(entry.Channel);
      std::sort(numbers.begin(), numbers.end());
      auto above = std::upper_bound(numbers.begin(), numbers.end(), channel_);
      auto below = std::lower_bound(numbers.begin(), numbers.end(), channel_);
      next = direction > 0 ? (above != numbers.end() ? *above : numbers.front())
                           : (below != numbers.begin() ? *(below - 1) : numbers.back());
    } else {
      next = channel_ + direction;
      if (next > LastChannel(source)) next = FirstChannel(source);
      if (next < FirstChannel(source)) next = LastChannel(source);
    }
    return ChangeChannel(next) == 0 ? next : -1;
  }

  int32_t Scan(int source, int first, int last, int flags) {
    if (!HasTuner(source)) return -1;
    if (first < 0) first = FirstChannel(source);
    if (last < 0) last = LastChannel(source);
    if (!(flags & 1)) channels_.clear();
    const bool test = test_ || TestEnvironment();
    // The tuner is the receiver's: what is playing stops for the scan.
    const bool wasPlaying = pipeline_ != nullptr;
    if (!test) Stop();
    int found = 0;
    int fd = -1;
    if (!test && source == 6 && device_.Kind == TKind::V4l2) {
      fd = ::open(device_.Path.c_str(), O_RDWR | O_CLOEXEC);
      if (fd >= 0 && !V4l2SelectInput(fd, 6)) {
        ::close(fd);
        fd = -1;
      }
    }
    for (int channel = first; channel <= last; ++channel) {
      if (!CentreFrequency(source, channel)) continue;
      std::string name;
      int signal = -1;
      if (test) {
        if (const TStation* station = TestStation(channel)) {
          signal = station->Signal;
          name = station->Name;
        }
      } else if (IsDigital(source) && device_.Kind == TKind::Dvb) {
        signal = DvbProbe(device_.Adapter, source, channel, 1500);
      } else if (fd >= 0 && V4l2Tune(fd, channel)) {
        ::usleep(200000);  // the tuner settles before its signal means anything
        signal = V4l2Signal(fd);
        if (signal <= 0) signal = -1;
      }
      if (signal < 0) continue;
      if (name.empty()) name = std::to_string(channel) + (IsDigital(source) ? "-1" : "");
      channels_.erase(std::remove_if(channels_.begin(), channels_.end(), [&](const TChannelEntry& e) { return e.Channel == channel; }),
                      channels_.end());
      channels_.push_back({channel, name + " (" + std::to_string(signal) + "%)"});
      ++found;
    }
    if (fd >= 0) ::close(fd);
    std::sort(channels_.begin(), channels_.end(), [](const TChannelEntry& a, const TChannelEntry& b) { return a.Channel < b.Channel; });
    if (!test && wasPlaying) Start();
    return found;
  }

  int32_t ChannelCount() const { return static_cast<int32_t>(channels_.size()); }

  const TChannelEntry* ChannelAt(int index) const {
    if (index < 0 || index >= static_cast<int>(channels_.size())) return nullptr;
    return &channels_[static_cast<std::size_t>(index)];
  }

  int32_t Resize(uintptr_t window) {
    if (!window) return -1;
    if (window != window_) {
      window_ = window;
      if (sink_) gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink_), window_);
    }
    if (!pipeline_) return 0;
    // A plain X image sink draws frames as they come: they are scaled to
    // the window here (an XVideo sink scales them itself). Only a size that
    // changed is set. A running pipeline is built anew at the new size:
    // caps changed under a playing X image sink raced with the frames in
    // flight (a frame of the old size copied into the new one) and stopped
    // the picture with a stream error.
    if (sizeFilter_) {
      const TSize size = WindowSize(window_);
      if (size.Width > 0 && size.Height > 0 && (size.Width != sized_.Width || size.Height != sized_.Height)) {
        if (GST_STATE(pipeline_) != GST_STATE_NULL || GST_STATE_PENDING(pipeline_) != GST_STATE_VOID_PENDING)
          return Start();
        sized_ = size;
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, size.Width, "height", G_TYPE_INT, size.Height,
                                            "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
        g_object_set(sizeFilter_, "caps", caps, nullptr);
        gst_caps_unref(caps);
      }
    }
    if (sink_) gst_video_overlay_expose(GST_VIDEO_OVERLAY(sink_));
    return 0;
  }

 private:
  // The pipeline for the chosen source and device, with the window set on
  // its sink; false (logged) when it cannot be made.
  bool Build() {
    const bool xv = XVideoWorks();
    const std::string video = std::string("videoconvert name=videoin ! videoscale ! capsfilter name=size ! ") +
                              (xv ? "xvimagesink" : "ximagesink") + " name=vsink";
    const std::string audio = "audioconvert name=audioin ! audioresample ! volume name=vol ! " + AudioSinkDescription();
    std::string description;
    if (test_) {
      description = "videotestsrc name=picture is-live=true ! video/x-raw,width=640,height=360,framerate=30/1 ! " + video +
                    " audiotestsrc is-live=true wave=sine freq=440 volume=0.1 ! " + audio;
    } else if (device_.Kind == TKind::Dvb) {
      const int channel = CentreFrequency(source_, channel_) ? channel_ : FirstChannel(source_);
      description = "dvbsrc adapter=" + std::to_string(device_.Adapter) +
                    (source_ == 0 ? " delsys=atsc modulation=8vsb" : " delsys=dvb-c-b modulation=qam-256") +
                    " frequency=" + std::to_string(CentreFrequency(source_, channel)) +
                    " ! queue max-size-buffers=0 max-size-time=0 max-size-bytes=16777216 ! decodebin name=decoder " + video + " " +
                    audio;
    } else if (device_.Kind == TKind::V4l2) {
      // Input and frequency are set on a handle of our own, kept open while
      // the device plays so the driver keeps them.
      control_ = ::open(device_.Path.c_str(), O_RDWR | O_CLOEXEC);
      if (control_ < 0 || !V4l2SelectInput(control_, source_)) {
        Log("no input for source " + std::to_string(source_) + " on " + device_.Path);
        return false;
      }
      if (source_ == 6 && CentreFrequency(6, channel_)) V4l2Tune(control_, channel_);
      description = "v4l2src device=" + device_.Path + " ! " + video;
    } else {
      return false;
    }
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (error) {
      Log(std::string("pipeline: ") + error->message);
      g_error_free(error);
      if (pipeline) gst_object_unref(pipeline);
      return false;
    }
    pipeline_ = GST_ELEMENT(gst_object_ref_sink(pipeline));  // the parse result is floating
    GstBus* bus = gst_element_get_bus(pipeline_);
    gst_bus_set_sync_handler(bus, OnBusMessage, nullptr, nullptr);
    gst_object_unref(bus);
    if (GstElement* decoder = gst_bin_get_by_name(GST_BIN(pipeline_), "decoder")) {
      g_signal_connect(decoder, "pad-added", G_CALLBACK(OnDecodedPad), pipeline_);
      gst_object_unref(decoder);
    }
    sized_ = {};
    Borrow("vsink", sink_);
    Borrow("size", sizeFilter_);
    Borrow("vol", volumeElement_);
    Borrow("picture", picture_);
    if (xv) sizeFilter_ = nullptr;
    if (sink_) {
      // Mouse and keys belong to the window's owner.
      gst_video_overlay_handle_events(GST_VIDEO_OVERLAY(sink_), FALSE);
      gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink_), window_);
    }
    ApplyVolume();
    ApplyTestPicture();
    return true;
  }

  // An element of the pipeline by name; the pipeline keeps it alive.
  void Borrow(const char* name, GstElement*& element) {
    element = gst_bin_get_by_name(GST_BIN(pipeline_), name);
    if (element) gst_object_unref(element);
  }

  void ApplyVolume() {
    if (pipeline_ && volumeElement_) g_object_set(volumeElement_, "volume", volume_ / 100.0, nullptr);
  }

  // A station's colour, a test input's colour, or snow without a station.
  void ApplyTestPicture() {
    if (!pipeline_ || !picture_) return;
    uint32_t colour = 0;
    bool snow = false;
    if (HasTuner(source_)) {
      const TStation* station = TestStation(channel_);
      snow = station == nullptr;
      if (station) colour = station->Colour;
    } else {
      colour = TestInputColour(source_);
    }
    if (snow) {
      gst_util_set_object_arg(G_OBJECT(picture_), "pattern", "snow");
    } else {
      gst_util_set_object_arg(G_OBJECT(picture_), "pattern", "solid-color");
      g_object_set(picture_, "foreground-color", static_cast<guint>(0xFF000000u | colour), nullptr);
    }
  }

  uintptr_t window_ = 0;
  int source_ = -1;
  TDevice device_;
  bool test_ = false;
  int channel_ = 0;
  int volume_ = 50;
  std::vector<TChannelEntry> channels_;
  GstElement* pipeline_ = nullptr;
  // Elements of pipeline_ (not counted): valid while it lives.
  GstElement* sink_ = nullptr;
  GstElement* sizeFilter_ = nullptr;
  TSize sized_;  // the size last set on sizeFilter_
  GstElement* volumeElement_ = nullptr;
  GstElement* picture_ = nullptr;
  int control_ = -1;
};

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

TReceiver& Receiver() {
  static TReceiver* receiver = new TReceiver;  // lives as long as the process
  return *receiver;
}

// Runs an entry point's body under the lock with GStreamer ready; anything
// thrown becomes the failure value.
template <typename R, typename F>
R Call(R failure, F body) noexcept {
  try {
    std::lock_guard<std::mutex> guard(Lock());
    if (!gst_is_initialized() && !gst_init_check(nullptr, nullptr, nullptr)) return failure;
    return body(Receiver());
  } catch (const std::exception& error) {
    Log(std::string("failed: ") + error.what());
  } catch (...) {
    Log("failed");
  }
  return failure;
}

const char* DeviceName(const std::vector<TDevice>& devices, int32_t index, char* info, int32_t infoSize) {
  CopyOut({}, info, infoSize);
  if (index < 0 || index >= static_cast<int32_t>(devices.size())) return Handout({});
  const TDevice& device = devices[static_cast<std::size_t>(index)];
  CopyOut(device.Path, info, infoSize);
  return Handout(ToCp949(device.Name));
}

}  // namespace

extern "C" {

int32_t ZnMediaInitialize(uintptr_t window) {
  return Call<int32_t>(-1, [&](TReceiver& r) { return r.Initialize(window); });
}

int32_t ZnMediaUninitialize(void) {
  return Call<int32_t>(-1, [&](TReceiver& r) { return r.Uninitialize(); });
}

int32_t ZnMediaGetDeviceCount(void) {
  return Call<int32_t>(-1, [&](TReceiver&) { return static_cast<int32_t>(AllDevices().size()); });
}

const char* ZnMediaGetDeviceInfoA(int32_t index, char* info, int32_t infoSize) {
  return Call<const char*>("", [&](TReceiver&) { return DeviceName(AllDevices(), index, info, infoSize); });
}

int32_t ZnMediaGetDeviceCountFromSource(int32_t source) {
  return Call<int32_t>(-1, [&](TReceiver&) { return static_cast<int32_t>(DevicesOf(source).size()); });
}

const char* ZnMediaGetDeviceInfoFromSourceA(uint8_t source, int32_t index, char* info, int32_t infoSize) {
  return Call<const char*>("", [&](TReceiver&) { return DeviceName(DevicesOf(source), index, info, infoSize); });
}

int32_t ZnMediaSetSourceA(uint8_t source, const char* deviceName) {
  return Call<int32_t>(-1, [&](TReceiver& r) { return r.SetSource(source, FromCp949(deviceName)); });
}

int32_t ZnMediaStart(void) {
  return Call<int32_t>(-1, [&](TReceiver& r) { return r.Start(); });
}

int32_t ZnMediaPause(void) {
  return Call<int32_t>(-1, [&](TReceiver& r) { return r.Pause(); });
}

int32_t ZnMediaStop(void) {
  return Call<int32_t>(-1, [&](TReceiver& r) { return r.Stop(); });
}

int32_t ZnMediaGetVolume(void) {
  return Call<int32_t>(-1, [&](TReceiver& r) { return r.Volume(); });
}

int32_t ZnMediaSetVolume(int32_t volume) {
  return Call<int32_t>(-1, [&](TReceiver& r) { return r.SetVolume(volume); });
}

int32_t ZnMediaChangeChannel(int32_t channel) {
  return Call<int32_t>(-1, [&](TReceiver& r) { return r.ChangeChannel(channel); });
}

int32_t ZnMediaGetCurrentChannel(void) {
  return Call<int32_t>(-1, [&](TReceiver& r) { return r.CurrentChannel(); });
}

int32_t ZnMediaChannelUp(void) {
  return Call<int32_t>(-1, [&](TReceiver& r) { return r.Step(+1); });
}

int32_t ZnMediaChannelDown(void) {
  return Call<int32_t>(-1, [&](TReceiver& r) { return r.Step(-1); });
}

int32_t ZnMediaScanChannel(uint8_t source, int32_t first, int32_t last, int32_t flags) {
  return Call<int32_t>(-1, [&](TReceiver& r) { return r.Scan(source, first, last, flags); });
}

int32_t ZnMediaGetChannelCount(void) {
  return Call<int32_t>(-1, [&](TReceiver& r) { return r.ChannelCount(); });
}

int32_t ZnMediaGetChannelInfoA(int32_t index, int32_t* channel, char* name, int32_t nameSize) {
  return Call<int32_t>(-1, [&](TReceiver& r) -> int32_t {
    CopyOut({}, name, nameSize);
    const TChannelEntry* entry = r.ChannelAt(index);
    if (!entry) return -1;
    if (channel) *channel = entry->Channel;
    CopyOut(ToCp949(entry->Name), name, nameSize);
    return entry->Channel;
  });
}

int32_t ZnMediaResizeFromWindow(uintptr_t window) {
  return Call<int32_t>(-1, [&](TReceiver& r) { return r.Resize(window); });
}

}  // extern "C"
