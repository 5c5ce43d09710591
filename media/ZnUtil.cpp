/*
 * Turns a volume position into an attenuation and an attenuation into a linear gain, places the
 * video inside a window by aspect mode, and serves fixed lookup tables. Every function here is
 * stateless. The tables are function-local statics, built once on first call and returned by
 * reference.
 */
#include "media/ZnUtil.h"

#include <algorithm>
#include <cmath>

int VolumeToAttenuation(int low, int high, int position) {
  constexpr double kFloor = 1e-10;
  double r = 0;
  // The ratio is position over the span, not the offset from low: a span of 100 with position 50
  // gives r 0.5.
  if (position != 0) r = high == low ? 1.0 : static_cast<double>(position) / (high - low);
  // Below the floor (a negative position) the logarithm has no value.
  const double level = std::max(kFloor + r * (1 - kFloor), kFloor);
  return static_cast<int>(std::floor(std::log10(level) * 1000));
}

double AttenuationToGain(int attenuation) {
  if (attenuation <= -10000) return 0;
  // Gain is 10^(attenuation/2000), an amplitude from hundredths of dB: -2000 gives 0.1, and
  // positive attenuations clamp to gain 1.
  return std::pow(10.0, std::min(attenuation, 0) / 2000.0);
}

QRect VideoPlacement(QSize area, int mode, QSize video) {
  int w = area.width();
  int h = area.height();
  switch (mode) {
    case am4x3:
      // A window wider than 4:3 trims the width, otherwise the height; 800x450 becomes 600x450 at
      // x 100.
      if (w * 3 > h * 4)
        w = h * 4 / 3;
      else
        h = w * 3 / 4;
      break;
    case am16x9:
      // For example, 800x600 becomes 800x450 at y 75; integer division truncates.
      if (w * 9 > h * 16)
        w = h * 16 / 9;
      else
        h = w * 9 / 16;
      break;
    case am235x1:
      // Rounded to the nearest, ties to even.
      if (2.35 * h >= w)
        h = static_cast<int>(std::nearbyint(w / 2.35));
      else
        w = static_cast<int>(std::nearbyint(2.35 * h));
      break;
    case amCrop:
      if (video.width() > 0 && video.height() > 0) {
        const qint64 vw = video.width(), vh = video.height();
        // Cross-multiplied in 64 bits so large sizes cannot overflow; a 640x480 video in 800x450
        // gives height 600 at y -75.
        if (qint64(w) * vh < qint64(h) * vw)
          w = static_cast<int>(qint64(h) * vw / vh);
        else
          h = static_cast<int>(qint64(w) * vh / vw);
      }
      break;
    // amFree, amLetterBox and unknown modes keep the full area.
    default:
      break;
  }
  // Centred; in crop mode the offset is negative and the window clips.
  return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

const std::array<TZnResolution, 7>& CaptureResolutions() {
  static const std::array<TZnResolution, 7> table = {{
      {320, 240, "320x240"},
      {352, 240, "352x240"},
      {352, 288, "352x288"},
      {320, 480, "320x480"},
      {640, 480, "640x480"},
      {720, 480, "720x480"},
      {720, 540, "720x540"},
  }};
  return table;
}

const QStringList& CaptureColourFormats() {
  static const QStringList formats = {"I420", "RGB24", "RGB55", "UYVY", "YUY2"};
  return formats;
}

QString RawVideoFormat(const QString& colourFormat) {
  static const std::pair<const char*, const char*> table[] = {
      {"I420", "I420"}, {"RGB24", "BGR"},  {"RGB55", "RGB15"}, {"RGB555", "RGB15"}, {"RGB565", "RGB16"},
      {"RGB32", "BGRx"}, {"UYVY", "UYVY"}, {"YUY2", "YUY2"},   {"YUYV", "YUY2"},    {"YVYU", "YVYU"},
      {"YV12", "YV12"},  {"IYUV", "I420"}, {"Y41P", "Y41P"},   {"NV12", "NV12"},
  };
  // An exact, case-sensitive match; the first matching entry wins.
  for (const auto& [name, format] : table)
    if (colourFormat == QLatin1String(name)) return QString::fromLatin1(format);
  return {};
}

const std::array<TImageCompressRate, 13>& ImageCompressRates() {
  // Ratios ascend while JPEG quality descends, so later entries give smaller files.
  static const std::array<TImageCompressRate, 13> table = {{
      {1, 100, "1:1"},
      {2, 95, "2:1"},
      {3, 90, "3:1"},
      {4, 88, "4:1"},
      {5, 85, "5:1"},
      {6, 82, "6:1"},
      {7, 80, "7:1"},
      {8, 75, "8:1"},
      {9, 73, "9:1"},
      {10, 70, "10:1"},
      {15, 55, "15:1"},
      {20, 40, "20:1"},
      {30, 8, "30:1"},
  }};
  return table;
}

QString ConnectorName(int physicalType) {
  static const std::pair<int, const char*> table[] = {
      {1, "TV"},           {2, "VIDEO"},           {3, "S-VIDEO"},      {4, "RGB"},          {5, "YRYBY"},
      {6, "SerialDigital"}, {7, "ParallelDigital"}, {8, "SCSI"},         {9, "AUX"},          {10, "1394"},
      {11, "USB"},         {12, "VideoDecoder"},   {13, "VideoEncoder"}, {14, "SCART"},       {15, "Black"},
      {4096, "Tuner"},     {4097, "Line"},         {4098, "Mic"},        {4099, "AESDigital"}, {4100, "SPDIFDigital"},
      {4101, "SCSI"},      {4102, "AUX"},          {4103, "1394"},       {4104, "USB"},       {4105, "AudioDecoder"},
  };
  // A linear search by code; unknown codes fall back to the default label.
  for (const auto& [type, name] : table)
    if (type == physicalType) return QString::fromLatin1(name);
  return QStringLiteral("(기본)");
}
