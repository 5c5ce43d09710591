// The volume curve and where the video goes per aspect mode.
#include <gtest/gtest.h>

#include "media/ZnUtil.h"

TEST(ZnUtilTest, VolumeCurve) {
  const struct {
    int low, high, position, attenuation;
  } cases[] = {
      {0, 30, 30, 0},     {0, 30, 0, -10000}, {0, 30, 15, -302}, {0, 100, 50, -302},
      {0, 100, 100, 0},   {0, 100, 1, -2000}, {0, 30, 3, -1000}, {0, 0, 5, 0},  // an empty range: full
      {0, 30, -3, -10000},                                                     // below the range: silent
  };
  // The expected values fit 1000·log10(position/range), rounded down: 15 of 30 is 0.5, giving
  // −301.03 and so −302; 3 of 30 is 0.1, giving −1000; 1 of 100 gives −2000. Zero or below is
  // −10000, and an empty range gives 0.
  for (const auto& c : cases)
    EXPECT_EQ(VolumeToAttenuation(c.low, c.high, c.position), c.attenuation)
        << c.low << ".." << c.high << " at " << c.position;
  // Gain is 10 to the power attenuation/2000, so −602 gives about 0.5; −10000 must come out as
  // exactly 0, not 10⁻⁵, so that floor means silence.
  EXPECT_DOUBLE_EQ(AttenuationToGain(0), 1.0);
  EXPECT_DOUBLE_EQ(AttenuationToGain(-10000), 0.0);
  EXPECT_NEAR(AttenuationToGain(-2000), 0.1, 1e-12);  // -20 dB
  EXPECT_NEAR(AttenuationToGain(-602), 0.5, 1e-3);
}

TEST(ZnUtilTest, VideoPlacementPerAspectMode) {
  const struct {
    int mode, w, h, vw, vh;
    QRect placed;
  } cases[] = {
      {amFree, 1000, 600, 320, 240, {0, 0, 1000, 600}},
      {amLetterBox, 1000, 600, 320, 240, {0, 0, 1000, 600}},  // the sink letter-boxes
      {am4x3, 800, 600, 0, 0, {0, 0, 800, 600}},
      {am4x3, 1000, 600, 0, 0, {100, 0, 800, 600}},
      {am4x3, 800, 900, 0, 0, {0, 150, 800, 600}},
      {am16x9, 1920, 1200, 0, 0, {0, 60, 1920, 1080}},
      {am16x9, 1000, 450, 0, 0, {100, 0, 800, 450}},
      {am235x1, 1280, 720, 0, 0, {0, 87, 1280, 545}},
      {am235x1, 2000, 500, 0, 0, {412, 0, 1175, 500}},
      // Crop: the video's ratio filling the window, cut at two sides.
      {amCrop, 800, 600, 1920, 1080, {-133, 0, 1066, 600}},
      {amCrop, 1600, 600, 640, 480, {0, -300, 1600, 1200}},
      // Without a size of the video, crop fills the window.
      {amCrop, 800, 600, 0, 0, {0, 0, 800, 600}},
      {amCrop, 800, 600, 640, -1, {0, 0, 800, 600}},
  };
  // Fixed ratios take the largest rectangle of that ratio and centre it, the offset rounded down:
  // 2.35:1 in 1280x720 is 1280x545 at y (720−545)/2 = 87. Crop scales 1920x1080 to height 600 and
  // width 1066, so x = (800−1066)/2 = −133.
  for (const auto& c : cases)
    EXPECT_EQ(VideoPlacement(QSize(c.w, c.h), c.mode, QSize(c.vw, c.vh)), c.placed)
        << "mode " << c.mode << " in " << c.w << "x" << c.h;
}

TEST(ZnUtilTest, Tables) {
  EXPECT_EQ(CaptureResolutions().front().Name, std::string("320x240"));
  EXPECT_EQ(ImageCompressRates()[8].Name, std::string("9:1"));
  EXPECT_EQ(ImageCompressRates()[8].Quality, 73);
  EXPECT_EQ(ConnectorName(3), "S-VIDEO");
  EXPECT_EQ(ConnectorName(4097), "Line");
  EXPECT_EQ(ConnectorName(-1), "(기본)");
  // Every listed colour format must map to a raw format; MJPG is compressed and maps to none.
  for (const QString& format : CaptureColourFormats()) EXPECT_FALSE(RawVideoFormat(format).isEmpty()) << format.toStdString();
  EXPECT_TRUE(RawVideoFormat("MJPG").isEmpty());
}
