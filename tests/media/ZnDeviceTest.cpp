// Device and compressor lists from this machine's GStreamer.
#include <gtest/gtest.h>

#include <gst/gst.h>

#include "media/ZnDevice.h"

TEST(ZnDeviceTest, CompressorsAreListedByNameAndCreateTheirElements) {
  for (const int category : {dcVideoCompressor, dcAudioCompressor}) {
    TZnDeviceList list;
    list.FillFromCategory(category);
    // The base plugins alone bring Theora and Vorbis.
    ASSERT_GT(list.Count(), 0) << category;
    for (int i = 0; i < list.Count(); ++i) {
      EXPECT_FALSE(list.Items(i).FriendlyName().trimmed().isEmpty());
      EXPECT_EQ(list.IndexOfName(list.Items(i).FriendlyName()) <= i, true);
    }
    GstElement* element = list.Items(0).CreateElement();
    ASSERT_NE(element, nullptr) << list.Items(0).Factory().toStdString();
    gst_object_unref(gst_object_ref_sink(element));
  }
}

TEST(ZnDeviceTest, UnknownCategoryAndNamesChangeNothing) {
  TZnDeviceList list;
  list.FillFromCategory(dcAudioCompressor);
  const int count = list.Count();
  list.FillFromCategory(7);
  EXPECT_EQ(list.Count(), count);
  EXPECT_EQ(list.IndexOfName("no such compressor"), -1);
  // Capture devices: whatever this machine has, none is nameless (a machine
  // without any gives an empty list, not an error).
  for (const int category : {dcVideoInput, dcAudioInput}) {
    list.FillFromCategory(category);
    for (int i = 0; i < list.Count(); ++i) EXPECT_FALSE(list.Items(i).FriendlyName().trimmed().isEmpty());
  }
}
