#pragma once
// Writes small Flash movies without shipping binaries: a stage of one colour
// shown for a number of frames, optionally with rectangles and ellipses that
// move, grow, shrink and change colour from frame to frame. Enough to test the
// Flash player and to fill the demo's playlist and content packages.
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

// A filled rectangle or ellipse on the stage. Over the movie it travels from
// Start to End (position and size, in pixels) and changes from Colour to
// EndColour, in a straight line; with Passes above 1 it makes that many
// journeys, every second one back again (a ball that bounces, a heart that
// beats). Shapes are drawn in list order, the last one on top.
struct TSwfShape {
  enum TKind { Rectangle, Ellipse };
  TKind Kind = Rectangle;
  QColor Colour = Qt::white;  // its alpha makes the shape see-through
  QColor EndColour;           // invalid: Colour throughout
  QRectF Start;
  QRectF End;                 // null: Start throughout
  int Passes = 1;
};

struct TSwfMovie {
  int Width = 320;          // pixels
  int Height = 240;
  QColor Background = Qt::red;
  int Frames = 24;
  double FrameRate = 12;    // frames a second
  QList<TSwfShape> Shapes;  // none: the stage colour alone
};

// The movie as an uncompressed SWF file ("FWS", version 8).
QByteArray SwfBytes(const TSwfMovie& movie);
bool WriteSwf(const QString& path, const TSwfMovie& movie);

// Where a shape is and what colour it has at a frame (0 .. frames - 1).
QRectF SwfShapeRect(const TSwfShape& shape, int frame, int frames);
QColor SwfShapeColour(const TSwfShape& shape, int frame, int frames);
