#pragma once
// Capture devices and compressors, as the device setup lists them: video and
// audio sources through GStreamer's device monitor, video and audio
// compressors through the encoder factories.
#include <QString>
#include <memory>
#include <vector>

typedef struct _GstDevice GstDevice;
typedef struct _GstElement GstElement;

// Categories of FillFromCategory.
enum TZnDeviceCategory : int { dcVideoInput = 0, dcAudioInput = 1, dcVideoCompressor = 2, dcAudioCompressor = 3 };

class TZnDevice {
 public:
  TZnDevice(QString friendlyName, GstDevice* device, QString factory);
  ~TZnDevice();
  TZnDevice(const TZnDevice&) = delete;
  TZnDevice& operator=(const TZnDevice&) = delete;

  const QString& FriendlyName() const { return friendlyName_; }
  // The element factory of a compressor; empty for a capture device.
  const QString& Factory() const { return factory_; }
  // A new element for the device or compressor (floating reference), or null.
  GstElement* CreateElement(const char* name = nullptr) const;

 private:
  QString friendlyName_;
  GstDevice* device_ = nullptr;  // owned reference; none for a compressor
  QString factory_;
};

class TZnDeviceList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const TZnDevice& Items(int index) const { return *items_.at(static_cast<size_t>(index)); }
  void Clear() { items_.clear(); }
  // Fills the list with the devices of a category, in the order GStreamer
  // gives them (compressors by rank); another value leaves the list as it is.
  // Devices with a blank name are left out.
  void FillFromCategory(int category);
  // The first device named exactly so, or -1.
  int IndexOfName(const QString& name) const;

 private:
  std::vector<std::unique_ptr<TZnDevice>> items_;
};
