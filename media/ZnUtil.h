#pragma once
// What every player and the device setup share: the volume curve, the
// placement of the video in its window per aspect mode, and the tables of
// capture resolutions, colour formats, still-image compression rates and
// connector names.
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>

// Aspect modes of the video.
enum TZnAspectMode : int {
  amFree = 0,       // the video fills the window
  amLetterBox = 1,  // the video's own ratio inside the window
  am4x3 = 2,
  am16x9 = 3,
  am235x1 = 4,
  amCrop = 5,  // the video's own ratio, filling the window (cut at two sides)
};

// Attenuation in 1/100 dB (0 full, -10000 silent) of position p in the range
// low..high, on a logarithmic curve: high gives 0, 0 gives -10000, halfway
// -302. Not clamped; an empty range gives full volume for a position above 0.
int VolumeToAttenuation(int low, int high, int position);
// The linear gain of an attenuation, for GStreamer's volume: 0 at -10000.
double AttenuationToGain(int attenuation);

// Where the video goes inside a window of size area, relative to its top
// left: centred, in the ratio of the mode. Crop mode needs the video's own
// size; without a positive one it fills the window like mode 0. Letter box
// and mode 0 cover the whole window (the sink keeps the ratio for letter box).
QRect VideoPlacement(QSize area, int mode, QSize video);
// Whether the video sink keeps the video's ratio inside its rectangle.
inline bool KeepsAspectRatio(int mode) { return mode == amLetterBox; }

struct TZnResolution {
  int Width;
  int Height;
  const char* Name;
};
const std::array<TZnResolution, 7>& CaptureResolutions();
// Colour formats of the capture output: "I420", "RGB24", "RGB55", "UYVY", "YUY2".
const QStringList& CaptureColourFormats();
// The GStreamer raw video format of a colour format name ("YUY2" -> "YUY2",
// "RGB24" -> "RGB", ...); empty for a name it does not know.
QString RawVideoFormat(const QString& colourFormat);

struct TImageCompressRate {
  int Ratio;
  int Quality;  // JPEG quality
  const char* Name;
};
const std::array<TImageCompressRate, 13>& ImageCompressRates();

// The name of a connector type of a video input: "TV", "VIDEO", "S-VIDEO" ...;
// "(기본)" for a type not in the table.
QString ConnectorName(int physicalType);
