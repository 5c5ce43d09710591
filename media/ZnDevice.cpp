/*
 * Wraps a capture device or an encoder factory name so both make elements by the same call, and
 * fills a list of them per category. Capture categories come from one probe of a device monitor
 * filtered by class; compressor categories come from encoder factories sorted by rank. Each
 * capture entry holds its own device reference until it is destroyed.
 */
#include "media/ZnDevice.h"

#include <gst/gst.h>

#include "media/GstSupport.h"

TZnDevice::TZnDevice(QString friendlyName, GstDevice* device, QString factory)
    : friendlyName_(std::move(friendlyName)), device_(device), factory_(std::move(factory)) {
  // The monitor's list is freed right after filling, so each entry takes its own reference here.
  if (device_) gst_object_ref(device_);
}

TZnDevice::~TZnDevice() {
  if (device_) gst_object_unref(device_);
}

GstElement* TZnDevice::CreateElement(const char* name) const {
  // A device comes before a factory name; with neither, the result is null.
  if (device_) return gst_device_create_element(device_, name);
  if (factory_.isEmpty()) return nullptr;
  return gst_element_factory_make(factory_.toUtf8().constData(), name);
}

void TZnDeviceList::FillFromCategory(int category) {
  // A value outside 0..3 returns before Clear, so the list keeps its entries.
  if (category < dcVideoInput || category > dcAudioCompressor) return;
  Clear();
  // Without GStreamer the list stays empty, since it was just cleared.
  if (!GstSupport::Ready()) return;
  const auto add = [this](const QString& name, GstDevice* device, const QString& factory) {
    // Blank names are left out; the name is kept as it is.
    if (!name.trimmed().isEmpty()) items_.push_back(std::make_unique<TZnDevice>(name, device, factory));
  };

  if (category == dcVideoInput || category == dcAudioInput) {
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, category == dcVideoInput ? "Video/Source" : "Audio/Source", nullptr);
    // Without a start the monitor probes once: no thread, no bus.
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* it = devices; it; it = it->next) {
      auto* device = GST_DEVICE(it->data);
      gchar* name = gst_device_get_display_name(device);
      add(QString::fromUtf8(name), device, QString());
      g_free(name);
    }
    // This drops only the list's references; the entries keep the ones they took.
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return;
  }

  const GstElementFactoryListType type =
      GST_ELEMENT_FACTORY_TYPE_ENCODER |
      (category == dcVideoCompressor ? GST_ELEMENT_FACTORY_TYPE_MEDIA_VIDEO : GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO);
  GList* factories = gst_element_factory_list_get_elements(type, GST_RANK_NONE);
  // Highest rank first, so the preferred encoder leads the list.
  factories = g_list_sort(factories, gst_plugin_feature_rank_compare_func);
  for (GList* it = factories; it; it = it->next) {
    auto* factory = GST_ELEMENT_FACTORY(it->data);
    const gchar* name = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME);
    // CreateElement later makes the element from this factory name; a factory without a long name
    // gets a blank name and is left out.
    add(QString::fromUtf8(name ? name : ""), nullptr, QString::fromUtf8(GST_OBJECT_NAME(factory)));
  }
  gst_plugin_feature_list_free(factories);
}

int TZnDeviceList::IndexOfName(const QString& name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->FriendlyName() == name) return static_cast<int>(i);
  return -1;
}
