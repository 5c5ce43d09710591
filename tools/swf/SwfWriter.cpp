#include "tools/swf/SwfWriter.h"

#include <algorithm>
#include <cmath>

#include <QSaveFile>

namespace {

constexpr int kTwips = 20;  // units of a pixel in the file
// Shapes are defined once as a 100 x 100 pixel figure around the origin and
// placed on every frame with a matrix that scales and moves it.
constexpr int kUnitPixels = 100;
constexpr int kUnitHalf = kUnitPixels * kTwips / 2;

// Bit fields, most significant bit first.
class TBitWriter {
 public:
  void Put(quint32 value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      current_ = quint8((current_ << 1) | ((value >> i) & 1));
      if (++used_ == 8) Flush();
    }
  }
  void PutSigned(qint32 value, int bits) { Put(quint32(value), bits); }
  QByteArray Bytes() {
    if (used_) {
      current_ = quint8(current_ << (8 - used_));
      Flush();
    }
    return bytes_;
  }

 private:
  void Flush() {
    bytes_.append(char(current_));
    current_ = 0;
    used_ = 0;
  }
  QByteArray bytes_;
  quint8 current_ = 0;
  int used_ = 0;
};

// The bits a two's complement field needs to hold every value given.
int SignedBits(std::initializer_list<qint32> values) {
  int bits = 1;
  for (qint32 v : values)
    while (v < -(qint64(1) << (bits - 1)) || v > (qint64(1) << (bits - 1)) - 1) ++bits;
  return bits;
}

void PutU16(QByteArray& out, quint32 v) {
  out.append(char(v & 0xff));
  out.append(char((v >> 8) & 0xff));
}

void PutU32(QByteArray& out, quint32 v) {
  PutU16(out, v & 0xffff);
  PutU16(out, v >> 16);
}

// A tag: the short header for bodies under 63 bytes, the long one otherwise.
void PutTag(QByteArray& out, int code, const QByteArray& body) {
  if (body.size() < 0x3f) {
    PutU16(out, quint32(code << 6) | quint32(body.size()));
  } else {
    PutU16(out, quint32(code << 6) | 0x3f);
    PutU32(out, quint32(body.size()));
  }
  out.append(body);
}

// DefineShape: the unit figure, filled white (the colour comes from each
// placement's colour transform, so that it can change from frame to frame).
QByteArray DefineShape(int id, TSwfShape::TKind kind) {
  QByteArray body;
  PutU16(body, quint32(id));
  TBitWriter bounds;
  // A pixel of room: the curves of an ellipse bulge a little past its anchors.
  const qint32 edge = kUnitHalf + kTwips;
  const int bits = SignedBits({-edge, edge});
  bounds.Put(quint32(bits), 5);
  for (qint32 v : {-edge, edge, -edge, edge}) bounds.PutSigned(v, bits);
  body += bounds.Bytes();
  body.append(char(1));                            // one fill style:
  body.append(char(0x00));                         // solid,
  body.append(QByteArray(3, char(0xff)));          // white
  body.append(char(0));                            // no line styles

  // The outline as points, clockwise on the screen (y down), so that the
  // fill lies on the right of each edge (fill style 1). An ellipse is eight
  // quadratic curves: anchors every 45 degrees, controls between them.
  struct TEdge {
    bool Curve;
    QPoint Control, Anchor;
  };
  QList<TEdge> edges;
  QPoint start;
  if (kind == TSwfShape::Rectangle) {
    start = QPoint(-kUnitHalf, -kUnitHalf);
    for (QPoint p : {QPoint(kUnitHalf, -kUnitHalf), QPoint(kUnitHalf, kUnitHalf), QPoint(-kUnitHalf, kUnitHalf), start})
      edges.append({false, {}, p});
  } else {
    const double controlRadius = kUnitHalf / std::cos(M_PI / 8);
    auto at = [](double radius, double angle) {
      return QPoint(int(std::lround(radius * std::cos(angle))), int(std::lround(radius * std::sin(angle))));
    };
    start = at(kUnitHalf, 0);
    for (int i = 0; i < 8; ++i)
      edges.append({true, at(controlRadius, (i + 0.5) * M_PI / 4), i == 7 ? start : at(kUnitHalf, (i + 1) * M_PI / 4)});
  }

  TBitWriter records;
  records.Put(1, 4);  // fill index bits
  records.Put(0, 4);  // line index bits
  // Style change: move to the start, fill style 1.
  const int moveBits = SignedBits({start.x(), start.y()});
  records.Put(0, 1);        // not an edge
  records.Put(0b00101, 5);  // new styles no, line style no, fill style 1 yes, fill style 0 no, move to yes
  records.Put(quint32(moveBits), 5);
  records.PutSigned(start.x(), moveBits);
  records.PutSigned(start.y(), moveBits);
  records.Put(1, 1);  // fill style 1
  QPoint pen = start;
  for (const TEdge& e : edges) {
    if (!e.Curve) {
      const QPoint d = e.Anchor - pen;
      const int n = std::max(2, SignedBits({d.x(), d.y()}));
      records.Put(0b11, 2);  // edge, straight
      records.Put(quint32(n - 2), 4);
      records.Put(1, 1);  // general line: both deltas
      records.PutSigned(d.x(), n);
      records.PutSigned(d.y(), n);
    } else {
      const QPoint c = e.Control - pen, a = e.Anchor - e.Control;
      const int n = std::max(2, SignedBits({c.x(), c.y(), a.x(), a.y()}));
      records.Put(0b10, 2);  // edge, curved
      records.Put(quint32(n - 2), 4);
      for (int v : {c.x(), c.y(), a.x(), a.y()}) records.PutSigned(v, n);
    }
    pen = e.Anchor;
  }
  records.Put(0, 6);  // end of shape
  body += records.Bytes();
  return body;
}

// PlaceObject2: the shape at a depth, scaled and moved to its rectangle,
// coloured by a colour transform (the white fill multiplied by 0 plus the
// colour; alpha multiplied).
QByteArray PlaceShape(int id, int depth, bool first, const QRectF& rect, const QColor& colour) {
  QByteArray body;
  body.append(char(first ? 0x0e : 0x0d));  // colour transform, matrix, and the character or a move
  PutU16(body, quint32(depth));
  if (first) PutU16(body, quint32(id));

  TBitWriter matrix;
  const qint32 scaleX = qint32(std::lround(rect.width() / kUnitPixels * 65536));
  const qint32 scaleY = qint32(std::lround(rect.height() / kUnitPixels * 65536));
  const int scaleBits = SignedBits({scaleX, scaleY});
  matrix.Put(1, 1);
  matrix.Put(quint32(scaleBits), 5);
  matrix.PutSigned(scaleX, scaleBits);
  matrix.PutSigned(scaleY, scaleBits);
  matrix.Put(0, 1);  // no rotation
  const qint32 x = qint32(std::lround(rect.center().x() * kTwips));
  const qint32 y = qint32(std::lround(rect.center().y() * kTwips));
  const int moveBits = SignedBits({x, y});
  matrix.Put(quint32(moveBits), 5);
  matrix.PutSigned(x, moveBits);
  matrix.PutSigned(y, moveBits);
  body += matrix.Bytes();

  TBitWriter transform;
  const qint32 alpha = qint32(std::lround(colour.alpha() * 256.0 / 255.0));
  const int bits = SignedBits({alpha, 255});
  transform.Put(1, 1);  // add terms
  transform.Put(1, 1);  // multiply terms
  transform.Put(quint32(bits), 4);
  for (qint32 v : {0, 0, 0, alpha}) transform.PutSigned(v, bits);
  for (qint32 v : {colour.red(), colour.green(), colour.blue(), 0}) transform.PutSigned(v, bits);
  body += transform.Bytes();
  return body;
}

// How far along its journey a shape is at a frame: 0 at Start, 1 at End.
double Progress(const TSwfShape& shape, int frame, int frames) {
  if (frames <= 1) return 0;
  const int passes = std::max(1, shape.Passes);
  const double s = double(std::clamp(frame, 0, frames - 1)) / (frames - 1) * passes;
  const int pass = std::min(int(s), passes - 1);
  const double u = s - pass;
  return pass % 2 ? 1 - u : u;
}

}  // namespace

QRectF SwfShapeRect(const TSwfShape& shape, int frame, int frames) {
  if (shape.End.isNull()) return shape.Start;
  const double t = Progress(shape, frame, frames);
  const QRectF& a = shape.Start;
  const QRectF& b = shape.End;
  return QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t, a.width() + (b.width() - a.width()) * t,
                a.height() + (b.height() - a.height()) * t);
}

QColor SwfShapeColour(const TSwfShape& shape, int frame, int frames) {
  if (!shape.EndColour.isValid()) return shape.Colour;
  const double t = Progress(shape, frame, frames);
  auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
  const QColor& a = shape.Colour;
  const QColor& b = shape.EndColour;
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()), mix(a.alpha(), b.alpha()));
}

QByteArray SwfBytes(const TSwfMovie& movie) {
  const quint32 width = quint32(qBound(1, movie.Width, 65535) * kTwips);
  const quint32 height = quint32(qBound(1, movie.Height, 65535) * kTwips);
  // Signed fields: the bits of the larger side and a sign bit.
  int bits = 1;
  while ((std::max(width, height) >> (bits - 1)) != 0) ++bits;
  TBitWriter rect;
  rect.Put(bits, 5);
  rect.Put(0, bits);
  rect.Put(width, bits);
  rect.Put(0, bits);
  rect.Put(height, bits);

  const int frames = qBound(1, movie.Frames, 65535);
  QByteArray body = rect.Bytes();
  PutU16(body, quint32(qBound(0.0, movie.FrameRate, 255.0) * 256));  // 8.8 fixed point
  PutU16(body, quint32(frames));
  PutTag(body, 69, QByteArray(4, '\0'));  // FileAttributes: no flags
  QByteArray colour;
  colour.append(char(movie.Background.red()));
  colour.append(char(movie.Background.green()));
  colour.append(char(movie.Background.blue()));
  PutTag(body, 9, colour);  // SetBackgroundColor
  for (int s = 0; s < movie.Shapes.size(); ++s) PutTag(body, 2, DefineShape(s + 1, movie.Shapes[s].Kind));
  for (int i = 0; i < frames; ++i) {
    for (int s = 0; s < movie.Shapes.size(); ++s) {
      const TSwfShape& shape = movie.Shapes[s];
      PutTag(body, 26,
             PlaceShape(s + 1, s + 1, i == 0, SwfShapeRect(shape, i, frames), SwfShapeColour(shape, i, frames)));
    }
    PutTag(body, 1, {});  // ShowFrame
  }
  PutTag(body, 0, {});  // End

  QByteArray file("FWS");
  file.append(char(8));
  PutU32(file, quint32(8 + body.size()));
  return file + body;
}

bool WriteSwf(const QString& path, const TSwfMovie& movie) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(SwfBytes(movie));
  return file.commit();
}
