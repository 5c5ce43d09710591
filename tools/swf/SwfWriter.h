#pragma once
// Writes the smallest Flash movie there is: a stage of one colour shown for a
// number of frames. Enough to test the Flash player and to fill the demo's
// playlist without shipping binaries.
#include <QByteArray>
#include <QColor>
#include <QString>

struct TSwfMovie {
  int Width = 320;          // pixels
  int Height = 240;
  QColor Background = Qt::red;
  int Frames = 24;
  double FrameRate = 12;    // frames a second
};

// The movie as an uncompressed SWF file ("FWS", version 8).
QByteArray SwfBytes(const TSwfMovie& movie);
bool WriteSwf(const QString& path, const TSwfMovie& movie);
