// The Flash movie writer and znswf: what the files hold, read back by a
// reader of the file format written here, and the command line's answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QFile>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>

#include "tools/swf/SwfWriter.h"

namespace {

// Bit fields of an SWF file, most significant bit first.
class TBitReader {
 public:
  // This keeps a reference to bytes, so the array must outlive the reader. bit_ counts bits from
  // the start of the array.
  TBitReader(const QByteArray& bytes, qsizetype at) : bytes_(bytes), bit_(at * 8) {}
  quint32 Get(int bits) {
    quint32 v = 0;
    for (int i = 0; i < bits; ++i, ++bit_) {
      // Reads past the end give zero bits, so short data yields zeros rather than indexing out of
      // range.
      const quint8 byte = bit_ / 8 < bytes_.size() ? quint8(bytes_[bit_ / 8]) : 0;
      // The most significant bit comes first. For example, byte 0xA0 read with Get(3) gives bits
      // 1,0,1, which is 5.
      v = (v << 1) | ((byte >> (7 - bit_ % 8)) & 1);
    }
    return v;
  }
  qint32 Signed(int bits) {
    const quint32 v = Get(bits);
    // Two's complement of a bits-wide field. For example, 5 bits reading 30 (11110) have the top
    // bit set, giving 30 - 32 = -2.
    return bits > 0 && bits < 32 && (v >> (bits - 1)) ? qint32(v) - qint32(1u << bits) : qint32(v);
  }
  // This rounds up to the next whole byte, since records that follow bit fields start on a byte
  // boundary.
  qsizetype NextByte() const { return (bit_ + 7) / 8; }

 private:
  const QByteArray& bytes_;
  qint64 bit_;
};

struct TTag {
  int Code;
  QByteArray Body;
};

struct TMovieFile {
  QByteArray Header;  // signature to frame count
  QList<TTag> Tags;
};

// This reads only uncompressed files, whose bytes follow the 8-byte signature, version and length
// directly.
TMovieFile ReadMovie(const QByteArray& file) {
  TMovieFile movie;
  // The frame size rectangle is a 5-bit field width followed by four fields of that width.
  TBitReader rect(file, 8);
  const int bits = int(rect.Get(5));
  rect.Get(4 * bits);
  // After the rectangle come two bytes of frame rate and two of frame count, which end the header.
  qsizetype at = rect.NextByte() + 4;
  movie.Header = file.left(at);
  while (at + 2 <= file.size()) {
    // Tag heads are little-endian. The top 10 bits hold the code and the low 6 bits the length.
    // For example, bytes 40 00 give code 1 with length 0.
    const quint16 head = quint8(file[at]) | quint16(quint8(file[at + 1]) << 8);
    at += 2;
    qsizetype length = head & 0x3f;
    // A length of 0x3f means the real length follows as a little-endian 32-bit value.
    if (length == 0x3f) {
      length = qsizetype(quint8(file[at]) | quint8(file[at + 1]) << 8 | quint8(file[at + 2]) << 16 |
                         quint32(quint8(file[at + 3])) << 24);
      at += 4;
    }
    movie.Tags.append({head >> 6, file.mid(at, length)});
    at += length;
    // Code 0 ends the movie. Reading also stops when fewer than two bytes remain.
    if (movie.Tags.last().Code == 0) break;
  }
  return movie;
}

// A shape placement: where its unit figure (100 x 100 pixels around the
// origin) goes, and the colour its transform gives a white fill.
struct TPlacement {
  int Depth;
  QRectF Rect;
  QColor Colour;
};

// This expects a placement that carries a matrix. The transform is read as a 16.16 scale and a
// translation in twips, 20 to a pixel.
TPlacement ReadPlacement(const QByteArray& body) {
  TPlacement p;
  const quint8 flags = quint8(body[0]);
  p.Depth = quint8(body[1]) | quint8(body[2]) << 8;
  // Flag 0x02 means a 2-byte character id follows the depth, so the matrix starts at byte 5
  // instead of 3.
  TBitReader r(body, (flags & 0x02) ? 5 : 3);
  double sx = 1, sy = 1;
  if (r.Get(1)) {
    const int n = int(r.Get(5));
    sx = r.Signed(n) / 65536.0;
    sy = r.Signed(n) / 65536.0;
  }
  // Rotation terms are read and thrown away.
  if (r.Get(1)) r.Get(int(r.Get(5)) * 2);
  const int n = int(r.Get(5));
  const double x = r.Signed(n) / 20.0, y = r.Signed(n) / 20.0;
  // The unit figure is centred on the translation. For example, sx 0.4, sy 0.6, x 180, y 10 give
  // (160, -20, 40, 60).
  p.Rect = QRectF(x - 50 * sx, y - 50 * sy, 100 * sx, 100 * sy);
  // The colour transform starts on the byte after the matrix. Its add flag comes first, then its
  // multiply flag.
  TBitReader c(body, r.NextByte());
  const bool add = c.Get(1), mult = c.Get(1);
  const int bits = int(c.Get(4));
  // Multiply terms are 8.8 fixed point, so 256 stands for 1.0. Missing terms leave the colour
  // unchanged.
  int m[4] = {256, 256, 256, 256}, a[4] = {0, 0, 0, 0};
  if (mult)
    for (int& v : m) v = c.Signed(bits);
  if (add)
    for (int& v : a) v = c.Signed(bits);
  // This applies the transform to white with integer division. For example, m = 128 gives
  // 255·128/256 = 127. m = 0 with a = 255 gives 255.
  auto channel = [&](int i) { return std::clamp(255 * m[i] / 256 + a[i], 0, 255); };
  p.Colour = QColor(channel(0), channel(1), channel(2), channel(3));
  return p;
}

// The outline of a DefineShape: the number of edges, and whether they
// return to where the pen was moved to.
struct TOutline {
  int Edges = 0;
  bool Closed = false;
};

// This walks the shape records and adds up each edge's deltas to find where the pen ends.
TOutline ReadOutline(const QByteArray& body) {
  TBitReader r(body, 2);
  const int bits = int(r.Get(5));
  r.Get(4 * bits);
  TBitReader s(body, r.NextByte() + 1 + 1 + 3 + 1);  // one solid fill, no lines
  // These widths size the style indices in the shape records that follow.
  const int fillBits = int(s.Get(4)), lineBits = int(s.Get(4));
  TOutline outline;
  qint64 x = 0, y = 0, startX = 0, startY = 0;
  for (;;) {
    // A 0 bit starts a style-change record, and its five flags all 0 end the shape.
    if (s.Get(1) == 0) {
      const quint32 state = s.Get(5);
      if (state == 0) break;
      // A move-to sets the pen absolutely and marks the point the outline must return to.
      if (state & 1) {
        const int n = int(s.Get(5));
        startX = x = s.Signed(n);
        startY = y = s.Signed(n);
      }
      if (state & 2) s.Get(fillBits);
      if (state & 4) s.Get(fillBits);
      if (state & 8) s.Get(lineBits);
      continue;
    }
    ++outline.Edges;
    const bool straight = s.Get(1);
    // The edge's field width is stored as width minus 2.
    const int n = int(s.Get(4)) + 2;
    if (straight) {
      // A general line has both deltas. Otherwise one more bit chooses a vertical line (dy) or a
      // horizontal one (dx).
      if (s.Get(1)) {
        x += s.Signed(n);
        y += s.Signed(n);
      } else if (s.Get(1)) {
        y += s.Signed(n);
      } else {
        x += s.Signed(n);
      }
    } else {
      // A curve stores a control delta and then an anchor delta, so their sum is where the pen
      // ends.
      for (int i = 0; i < 2; ++i) {
        x += s.Signed(n);
        y += s.Signed(n);
      }
    }
  }
  // The outline counts as closed only with at least one edge and the pen back on the point it last
  // moved to.
  outline.Closed = outline.Edges > 0 && x == startX && y == startY;
  return outline;
}

// Rectangles read back from the file: twips and 16.16 scales round a little.
::testing::AssertionResult Near(const QRectF& got, const QRectF& want) {
  // The tolerance is 0.05 pixels, which is one twip.
  const double e = 0.05;
  if (std::abs(got.x() - want.x()) < e && std::abs(got.y() - want.y()) < e && std::abs(got.width() - want.width()) < e &&
      std::abs(got.height() - want.height()) < e)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got.x() << "," << got.y() << " " << got.width() << "x"
                                       << got.height() << ", want " << want.x() << "," << want.y() << " "
                                       << want.width() << "x" << want.height();
}

}  // namespace

// The file for this movie is pinned byte for byte, so any change to the writer's output for it
// fails here.
TEST(SwfWriter, AMovieOfOneColourIsTheFileItAlwaysWas) {
  TSwfMovie movie;
  movie.Frames = 3;
  movie.Background = QColor(10, 200, 30);
  movie.Width = 640;
  movie.Height = 360;
  movie.FrameRate = 12.5;
  EXPECT_EQ(SwfBytes(movie).toHex(), "46575308280000007800064000000e1000800c030044110000000043020ac81e4000400040000000");
}

// Code 2 tags define shapes, code 26 tags place them, and code 1 tags end a frame.
TEST(SwfWriter, ShapesArePlacedOnEveryFrameWhereAndInTheColourTheirJourneyHasThem) {
  TSwfMovie movie;
  movie.Background = Qt::blue;
  movie.Frames = 25;
  TSwfShape ball;
  ball.Kind = TSwfShape::Ellipse;
  ball.Colour = Qt::red;
  ball.EndColour = QColor(255, 255, 0, 128);
  ball.Start = QRectF(0, 0, 160, 240);
  ball.End = QRectF(160, -20, 40, 60);
  ball.Passes = 3;
  TSwfShape box;
  box.Colour = QColor(255, 255, 255, 128);
  box.Start = QRectF(300.5, 220, 24, 16);
  movie.Shapes = {ball, box};

  const TMovieFile file = ReadMovie(SwfBytes(movie));
  QList<int> defined;
  // This starts with one open frame. Each frame-end tag opens the next one, so the list left open
  // after the last frame-end is empty and is dropped.
  QList<QList<TPlacement>> frames{{}};
  for (const TTag& tag : file.Tags) {
    if (tag.Code == 2) {
      defined << (quint8(tag.Body[0]) | quint8(tag.Body[1]) << 8);
      const TOutline outline = ReadOutline(tag.Body);
      EXPECT_TRUE(outline.Closed) << "shape " << defined.last();
      // The ellipse (shape 1) is drawn with 8 edges and the rectangle with 4.
      EXPECT_EQ(outline.Edges, defined.size() == 1 ? 8 : 4);
    }
    if (tag.Code == 26) frames.last() << ReadPlacement(tag.Body);
    if (tag.Code == 1) frames << QList<TPlacement>();
  }
  frames.removeLast();
  ASSERT_EQ(file.Tags.last().Code, 0);
  EXPECT_EQ(defined, QList<int>({1, 2}));
  ASSERT_EQ(frames.size(), 25);
  // Every frame places both shapes at depths 1 and 2, at the rectangle and colour the writer's own
  // functions give for that frame.
  for (int i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(frames[i].size(), 2);
    for (int s = 0; s < 2; ++s) {
      const TPlacement& p = frames[i][s];
      EXPECT_EQ(p.Depth, s + 1);
      EXPECT_TRUE(Near(p.Rect, SwfShapeRect(movie.Shapes[s], i, 25)));
      const QColor colour = SwfShapeColour(movie.Shapes[s], i, 25);
      EXPECT_EQ(p.Colour.rgb(), colour.rgb());
      // Alpha may be off by one, because the 8.8 multiply rounds down: 128 read back from white
      // gives 127.
      EXPECT_NEAR(p.Colour.alpha(), colour.alpha(), 1);
    }
  }
  // The ball: three passes over 24 frame steps, so at the end after 8, back
  // at the start after 16, at the end on the last frame.
  EXPECT_TRUE(Near(frames[8][0].Rect, QRectF(160, -20, 40, 60)));
  // 25 frames make 24 steps, and three passes make 8 steps each. The ball is therefore at its end
  // at 8, at its start at 16, and at its end at 24.
  EXPECT_TRUE(Near(frames[16][0].Rect, QRectF(0, 0, 160, 240)));
  EXPECT_EQ(frames[24][0].Colour, QColor(255, 255, 0, 128));
  EXPECT_EQ(frames[16][0].Colour, QColor(Qt::red));
  // The box stays where it is.
  EXPECT_TRUE(Near(frames[0][1].Rect, QRectF(300.5, 220, 24, 16)));
  EXPECT_TRUE(Near(frames[24][1].Rect, QRectF(300.5, 220, 24, 16)));
}

TEST(SwfWriter, AJourneyGoesThereAndBackAsOftenAsItsPasses) {
  TSwfShape shape;
  shape.Start = QRectF(0, 0, 10, 10);
  shape.End = QRectF(100, 50, 30, 10);
  shape.Colour = QColor(0, 0, 0);
  shape.EndColour = QColor(200, 100, 0, 0);
  // Nine frames make 8 steps. With one pass, frame 4 is halfway: x (0+100)/2 = 50, width (10+30)/2
  // = 20, alpha between 255 and 0 rounded to 128. Two passes take 4 steps each way.
  struct {
    int passes, frame;
    QRectF rect;
    QColor colour;
  } const cases[] = {
      {1, 0, QRectF(0, 0, 10, 10), QColor(0, 0, 0)},
      {1, 4, QRectF(50, 25, 20, 10), QColor(100, 50, 0, 128)},
      {1, 8, QRectF(100, 50, 30, 10), QColor(200, 100, 0, 0)},
      {1, 99, QRectF(100, 50, 30, 10), QColor(200, 100, 0, 0)},  // past the end: the end
      {2, 4, QRectF(100, 50, 30, 10), QColor(200, 100, 0, 0)},
      {2, 6, QRectF(50, 25, 20, 10), QColor(100, 50, 0, 128)},
      {2, 8, QRectF(0, 0, 10, 10), QColor(0, 0, 0)},
  };
  for (const auto& c : cases) {
    shape.Passes = c.passes;
    EXPECT_EQ(SwfShapeRect(shape, c.frame, 9), c.rect) << c.passes << " passes, frame " << c.frame;
    EXPECT_EQ(SwfShapeColour(shape, c.frame, 9), c.colour) << c.passes << " passes, frame " << c.frame;
  }
  // A movie of one frame shows the start; a shape without an end stays.
  EXPECT_EQ(SwfShapeRect(shape, 0, 1), QRectF(0, 0, 10, 10));
  // A null end rectangle and an invalid end colour leave the shape at its start on every frame.
  shape.End = QRectF();
  shape.EndColour = QColor();
  EXPECT_EQ(SwfShapeRect(shape, 5, 9), QRectF(0, 0, 10, 10));
  EXPECT_EQ(SwfShapeColour(shape, 5, 9), QColor(0, 0, 0));
}

// Each case must exit with the expected code, print the expected text to standard error, and leave
// a file only when it exits 0.
TEST(Znswf, WritesMoviesWithShapesAndRefusesWhatItCannotRead) {
  QTemporaryDir dir;
  const QString out = dir.filePath("m.swf");
  struct {
    QStringList args;
    int exit;
    const char* error;
  } const cases[] = {
      {{out, "teal", "48", "12", "640", "360"}, 0, ""},
      {{out, "teal", "--shape", "ellipse", "#80ffffff:white", "0,300,40,40:0,-40,40,40", "2", "--shape", "rect",
        "navy", "10,10,100,20"},
       0, ""},
      {{out, "teal", "48", "--shape", "star", "red", "0,0,1,1"}, 2, "not a shape: star"},
      {{out, "teal", "--shape", "rect", "nocolour", "0,0,1,1"}, 2, "not a colour: nocolour"},
      {{out, "teal", "--shape", "rect", "red", "0,0,1"}, 2, "not a rectangle"},
      {{out, "teal", "--shape", "rect", "red", "0,0,-1,1"}, 2, "not a rectangle"},
      {{out, "teal", "--shape", "rect", "red", "0,0,1,1", "0"}, 2, "passes must be"},
      {{out, "teal", "--shape", "rect", "red"}, 2, "--shape needs"},
      {{out, "teal", "--shape", "rect", "red", "0,0,1,1", "--fast"}, 2, "unknown argument --fast"},
      {{out}, 2, "usage"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    // The file is removed first so that its presence shows only what this run did.
    QFile::remove(out);
    QProcess znswf;
    znswf.start(QStringLiteral(ZN_ZNSWF_BINARY), c.args);
    ASSERT_TRUE(znswf.waitForFinished(30000));
    EXPECT_EQ(znswf.exitCode(), c.exit);
    EXPECT_TRUE(QString::fromUtf8(znswf.readAllStandardError()).contains(c.error));
    EXPECT_EQ(QFile::exists(out), c.exit == 0);
  }
  // The second case's file: two shapes, the ellipse going up and back down.
  QProcess znswf;
  // The loop ended with a refused case that left no file, so the second case is run again.
  znswf.start(QStringLiteral(ZN_ZNSWF_BINARY), cases[1].args);
  ASSERT_TRUE(znswf.waitForFinished(30000));
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const TMovieFile movie = ReadMovie(file.readAll());
  QList<TPlacement> ball;
  for (const TTag& tag : movie.Tags)
    if (tag.Code == 26 && ReadPlacement(tag.Body).Depth == 1) ball << ReadPlacement(tag.Body);
  ASSERT_EQ(ball.size(), 24);
  // The colour "#80ffffff" is white with alpha 0x80, which is 128.
  EXPECT_TRUE(Near(ball.first().Rect, QRectF(0, 300, 40, 40)));
  EXPECT_EQ(ball.first().Colour, QColor(255, 255, 255, 128));
  // Halfway through, the ellipse has gone past y 0 toward the end rectangle's -40.
  EXPECT_LT(ball[12].Rect.y(), 0);
  // After two passes it is back where it started.
  EXPECT_TRUE(Near(ball.last().Rect, QRectF(0, 300, 40, 40)));
}
