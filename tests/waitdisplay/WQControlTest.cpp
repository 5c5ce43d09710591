#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>

#include "platform/Paths.h"
#include "waitdisplay/WQControl.h"

// Rectangles in failure messages.
static void PrintTo(const QRect& r, std::ostream* os) {
  *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

namespace {

// Writes solid-colour BMP pictures into a folder of the test's own.
class WQControlTest : public testing::Test {
 protected:
  QString Bmp(const QString& name, int w, int h, const QColor& color) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir_.path() + QLatin1Char('/') + name;
    EXPECT_TRUE(image.save(path, "BMP")) << path.toStdString();
    return path;
  }
  QString Missing() const { return dir_.path() + QStringLiteral("/missing.bmp"); }
  static QColor Pixel(QWidget& w, int x, int y) { return w.grab().toImage().pixelColor(x, y); }

  QTemporaryDir dir_;
};

// The frame of the layout test: left images 10, none and 20 pixels high.
void FrameWithLeftColumn(TWQControl& frame, const std::function<QString(const QString&, int, int)>& bmp) {
  frame.SetCellImage(0, 0, bmp("tl.bmp", 12, 10));
  frame.SetCellImage(0, 2, bmp("bl.bmp", 8, 20));
  frame.SetCellImage(2, 0, bmp("tr.bmp", 6, 14));
  frame.SetCellImage(2, 1, bmp("mr.bmp", 15, 30));
  frame.SetCellImage(2, 2, bmp("br.bmp", 4, 25));
}

}  // namespace

TEST_F(WQControlTest, CellsFromTheLeftColumnAndEachRowsSideImages) {
  TWQControl frame;
  frame.resize(200, 100);
  FrameWithLeftColumn(frame, [&](const QString& n, int w, int h) { return Bmp(n, w, h, Qt::gray); });
  // Rows from the left column's heights; columns per row from its own left
  // and right images (row 1 has no left image).
  const struct {
    int col, row;
    QRect rect;
  } cases[] = {
      {0, 0, QRect(0, 0, 12, 10)},  {1, 0, QRect(12, 0, 182, 10)}, {2, 0, QRect(194, 0, 6, 10)},
      {0, 1, QRect(0, 10, 0, 70)},  {1, 1, QRect(0, 10, 185, 70)}, {2, 1, QRect(185, 10, 15, 70)},
      {0, 2, QRect(0, 80, 8, 20)},  {1, 2, QRect(8, 80, 188, 20)}, {2, 2, QRect(196, 80, 4, 20)},
  };
  for (const auto& c : cases) EXPECT_EQ(frame.CellRect(c.col, c.row), c.rect) << c.col << "," << c.row;
}

TEST_F(WQControlTest, FirstChildSitsInTheCentreCell) {
  TWQControl frame;
  frame.resize(200, 100);
  QWidget first(&frame);
  QWidget second(&frame);
  second.setGeometry(1, 2, 3, 4);
  frame.show();

  // Without images the child covers the whole panel.
  EXPECT_EQ(first.geometry(), QRect(0, 0, 200, 100));

  FrameWithLeftColumn(frame, [&](const QString& n, int w, int h) { return Bmp(n, w, h, Qt::gray); });
  EXPECT_EQ(first.geometry(), QRect(0, 10, 185, 70));
  EXPECT_EQ(second.geometry(), QRect(1, 2, 3, 4));

  // Resizing lays out again.
  frame.resize(300, 150);
  EXPECT_EQ(frame.CellRect(1, 1), QRect(0, 10, 285, 120));
  EXPECT_EQ(first.geometry(), frame.CellRect(1, 1));

  // The left column loses all height: the child gets the whole panel and the
  // cells stay where the last layout put them.
  frame.SetCellImage(0, 2, Missing());
  EXPECT_EQ(frame.CellRect(1, 1), QRect(0, 10, 285, 140));
  QRect cells[3][3];
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) cells[c][r] = frame.CellRect(c, r);
  frame.SetCellImage(0, 0, Missing());
  EXPECT_TRUE(frame.CellImage(0, 0).isNull());
  EXPECT_EQ(first.geometry(), QRect(0, 0, 300, 150));
  frame.resize(250, 120);
  EXPECT_EQ(first.geometry(), QRect(0, 0, 250, 120));
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) EXPECT_EQ(frame.CellRect(c, r), cells[c][r]) << c << "," << r;
}

TEST_F(WQControlTest, PaintsStretchedImagesOverTheColour) {
  TWQControl frame;
  frame.resize(60, 40);
  frame.SetColor(clBlue);
  // Names as a Windows PC stores them, in another case than on disk.
  Bmp(QStringLiteral("Red.BMP"), 10, 10, Qt::red);
  frame.SetCellImage(0, 0, Paths::ToWindows(dir_.path() + QStringLiteral("/red.bmp")));
  frame.SetCellImage(0, 1, Bmp(QStringLiteral("green.bmp"), 10, 5, Qt::green));
  frame.SetCellImage(0, 2, Bmp(QStringLiteral("yellow.bmp"), 10, 10, Qt::yellow));
  // A centre picture with a black left and a white right half.
  QImage halves(2, 1, QImage::Format_RGB32);
  halves.setPixelColor(0, 0, Qt::black);
  halves.setPixelColor(1, 0, Qt::white);
  ASSERT_TRUE(halves.save(dir_.path() + QStringLiteral("/halves.bmp"), "BMP"));
  frame.SetCellImage(1, 1, dir_.path() + QStringLiteral("/halves.bmp"));
  ASSERT_EQ(frame.CellRect(1, 1), QRect(10, 10, 50, 20));

  const QImage shot = frame.grab().toImage();
  const struct {
    int x, y;
    QColor color;
  } cases[] = {
      {0, 0, Qt::red},     {9, 9, Qt::red},       // top-left picture, whole cell
      {0, 10, Qt::green},  {9, 29, Qt::green},    // 10 x 5 stretched to 10 x 20
      {5, 35, Qt::yellow},                        // bottom-left
      {30, 5, Qt::blue},   {30, 35, Qt::blue},    // empty cells show the colour
      {11, 11, Qt::black}, {15, 28, Qt::black},   // left half of the centre cell
      {55, 11, Qt::white}, {58, 28, Qt::white},   // right half
  };
  for (const auto& c : cases) EXPECT_EQ(shot.pixelColor(c.x, c.y), c.color) << c.x << "," << c.y;

  // A missing file empties the cell; the colour shows through.
  frame.SetCellImage(1, 1, Missing());
  EXPECT_TRUE(frame.CellImage(1, 1).isNull());
  EXPECT_EQ(Pixel(frame, 11, 11), QColor(Qt::blue));
  EXPECT_EQ(Pixel(frame, 58, 28), QColor(Qt::blue));
  EXPECT_EQ(Pixel(frame, 5, 5), QColor(Qt::red));

  frame.SetColor(0x00FFFF);  // yellow as $00BBGGRR
  EXPECT_EQ(Pixel(frame, 30, 20), QColor(Qt::yellow));
}

TEST_F(WQControlTest, NoImagesPaintsOnlyTheColour) {
  TWQControl frame;
  frame.resize(30, 20);
  EXPECT_EQ(frame.Color(), TWQControl::DefaultColor);
  frame.SetColor(clWhite);
  const QImage shot = frame.grab().toImage();
  for (QPoint p : {QPoint(0, 0), QPoint(15, 10), QPoint(29, 19)}) EXPECT_EQ(shot.pixelColor(p), QColor(Qt::white));
}
