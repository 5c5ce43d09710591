// The call popup: its layout at several sizes, its pixels over solid skin
// pictures, the rounded shape, stacking of open popups, closing by Esc and by
// its timer, and the sizing mode of the configuration tool.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <memory>
#include <vector>

#include "TestWait.h"
#include "alerts/ShowAlert.h"
#include "platform/WinColor.h"

namespace {

const QColor kPaper(230, 240, 250), kText01(255, 0, 255), kText02(0, 200, 0);
const QColor kNameInk = ToQColor(0x9A3301), kRoomInk = ToQColor(0xCD6700);
const QString kCaption = QStringLiteral("창의 크기를 조절합니다. 조절된 크기로 디스플레이 될 것입니다.");

void WritePicture(const QString& folder, const QString& name, QSize size, QColor color) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  ASSERT_TRUE(image.save(folder + name, "BMP"));
}

bool Near(QColor a, QColor b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

int CountNear(const QImage& image, const QRect& area, QColor color, int tolerance) {
  int count = 0;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (Near(image.pixelColor(x, y), color, tolerance)) ++count;
  return count;
}

// The font the popup is expected to write with, built here on its own.
QFont Dotum(int pixels) {
  QFont font(QStringLiteral("돋움"));
  font.setBold(true);
  font.setPixelSize(pixels);
  return font;
}

int ScreenHeight() { return QGuiApplication::primaryScreen()->geometry().height(); }

void DeleteDeferred() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class ShowAlertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearPopups();
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path() + "/";
  }
  void TearDown() override { ClearPopups(); }

  // Popups another test left unshown (they stay open by design) would take
  // the tops these tests count on.
  static void ClearPopups() {
    DeleteDeferred();
    for (TFrmShowAlert* popup : QList<TFrmShowAlert*>(TFrmShowAlert::OpenPopups())) delete popup;
  }

  // A skin whose background is half the default size, so that every
  // picture is drawn twice as large at 546 x 114. Names differ in case from
  // the expected ones: files are found as Windows would find them.
  void WriteSkin(bool withBackground = true) {
    if (withBackground) WritePicture(folder_, "CALLWIN_BACK.bmp", {273, 57}, kPaper);
    WritePicture(folder_, "callwin_text01.BMP", {20, 10}, kText01);
    WritePicture(folder_, "Callwin_Text02.bmp", {30, 8}, kText02);
  }

  QTemporaryDir dir_;
  QString folder_;
};

TEST_F(ShowAlertTest, LayoutFollowsTheClientSize) {
  struct Case {
    QSize size;
    int corner, namePx, roomPx;
    QPoint name, room;
    int text01Top, text02Top, gap;
  };
  const Case cases[] = {
      {{546, 114}, 20, 39, 25, {125, 21}, {125, 72}, 28, 69, 5},
      {{300, 50}, 9, 17, 11, {69, 9}, {69, 32}, 12, 31, 3},
      {{1000, 200}, 36, 70, 44, {230, 38}, {230, 128}, 52, 122, 10},
  };
  WriteSkin();
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("%1 x %2").arg(c.size.width()).arg(c.size.height()).toStdString());
    TFrmShowAlert popup(nullptr, false, folder_);
    popup.SetPatientName("홍길동");
    popup.SetRoomName("진료실1");
    popup.resize(c.size);
    EXPECT_EQ(popup.CornerDiameter(), c.corner);
    EXPECT_EQ(popup.NameFontPixels(), c.namePx);
    EXPECT_EQ(popup.RoomFontPixels(), c.roomPx);
    EXPECT_EQ(popup.NameFont().pixelSize(), c.namePx);
    EXPECT_EQ(popup.RoomFont().pixelSize(), c.roomPx);
    EXPECT_EQ(popup.NamePoint(), c.name);
    EXPECT_EQ(popup.RoomPoint(), c.room);
    EXPECT_EQ(popup.RoomLine(), QStringLiteral("진료실1(으)로"));
    // Pictures scaled by the client size over the background's (273 x 57).
    const int nameWidth = QFontMetrics(Dotum(c.namePx)).horizontalAdvance("홍길동");
    EXPECT_EQ(popup.Text01Rect(), QRect(c.name.x() + nameWidth + c.gap, c.text01Top, 20 * c.size.width() / 273,
                                        10 * c.size.height() / 57));
    const int lineWidth = QFontMetrics(Dotum(c.roomPx)).horizontalAdvance("진료실1(으)로");
    EXPECT_EQ(popup.Text02Rect(), QRect(c.room.x() + lineWidth + c.gap, c.text02Top, 30 * c.size.width() / 273,
                                        8 * c.size.height() / 57));
  }
}

TEST_F(ShowAlertTest, StartsAtTheDefaultSizeAsATopmostFramelessToolWindow) {
  TFrmShowAlert popup(nullptr, false, folder_);
  EXPECT_EQ(popup.size(), QSize(546, 114));
  EXPECT_EQ(popup.minimumSize(), QSize(5, 5));
  popup.resize(2, 2);
  EXPECT_EQ(popup.size(), QSize(5, 5));
  const Qt::WindowFlags flags = popup.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(popup.windowType(), Qt::Tool);
  EXPECT_TRUE(popup.testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_FALSE(popup.SizingMode());
  EXPECT_EQ(popup.SkinFolder(), folder_);
}

TEST_F(ShowAlertTest, PaintsBackgroundTextsAndPicturesInPlace) {
  WriteSkin();
  TFrmShowAlert popup(nullptr, false, folder_);
  popup.SetPatientName("홍길동");
  popup.SetRoomName("진료실1");
  ASSERT_TRUE(popup.HasBackground());
  const QImage image = popup.grab().toImage();
  ASSERT_EQ(image.size(), QSize(546, 114));

  // The background is stretched over the whole client area.
  for (const QPoint& at : {QPoint(60, 100), QPoint(540, 57), QPoint(273, 5), QPoint(20, 57)})
    EXPECT_TRUE(Near(image.pixelColor(at), kPaper, 4)) << at.x() << "," << at.y();

  // The name is written in its colour with its cell's top at y 21: ink below
  // that line, none above it.
  const int nameWidth = QFontMetrics(Dotum(39)).horizontalAdvance("홍길동");
  EXPECT_GT(CountNear(image, QRect(125, 21, nameWidth, 45), kNameInk, 20), 50);
  EXPECT_EQ(CountNear(image, QRect(0, 0, 546, 21), kNameInk, 60), 0);
  // The room line, in its own colour, starts at y 72.
  const int lineWidth = QFontMetrics(Dotum(25)).horizontalAdvance("진료실1(으)로");
  EXPECT_GT(CountNear(image, QRect(125, 72, lineWidth, 114 - 72), kRoomInk, 20), 30);
  EXPECT_EQ(CountNear(image, QRect(0, 0, 546, 72), kRoomInk, 20), 0);

  // "님" picture: 20 x 10 drawn 40 x 20, 5 pixels after the name, at y 21 + 7.
  struct Picture {
    const char* what;
    QRect rect;
    QColor color;
  };
  const Picture pictures[] = {
      {"text01", QRect(125 + nameWidth + 5, 28, 40, 20), kText01},
      {"text02", QRect(125 + lineWidth + 5, 69, 60, 16), kText02},
  };
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.what);
    const QRect& r = p.rect;
    EXPECT_TRUE(Near(image.pixelColor(r.left() + 1, r.top() + 1), p.color, 30));
    EXPECT_TRUE(Near(image.pixelColor(r.right() - 1, r.bottom() - 1), p.color, 30));
    EXPECT_TRUE(Near(image.pixelColor(r.center()), p.color, 30));
    // Nothing of it before its left edge, above its top or beyond its size.
    EXPECT_EQ(CountNear(image, QRect(r.left() - 4, r.top(), 3, r.height()), p.color, 60), 0);
    EXPECT_EQ(CountNear(image, QRect(r.left(), r.top() - 4, r.width(), 3), p.color, 60), 0);
    EXPECT_EQ(CountNear(image, QRect(r.right() + 3, r.top(), 4, r.height()), p.color, 60), 0);
    EXPECT_EQ(CountNear(image, QRect(r.left(), r.bottom() + 3, r.width(), 4), p.color, 60), 0);
  }
}

// The background is stretched smoothly: a picture of two columns, black
// and white, becomes a ramp of greys rather than two flat halves.
TEST_F(ShowAlertTest, BackgroundIsStretchedSmoothly) {
  QImage back(2, 2, QImage::Format_RGB32);
  back.setPixelColor(0, 0, Qt::black);
  back.setPixelColor(0, 1, Qt::black);
  back.setPixelColor(1, 0, Qt::white);
  back.setPixelColor(1, 1, Qt::white);
  ASSERT_TRUE(back.save(folder_ + "callwin_back.bmp", "BMP"));
  TFrmShowAlert popup(nullptr, false, folder_);
  const QImage image = popup.grab().toImage();
  int greys = 0;
  for (int x = 0; x < image.width(); ++x) {
    const int v = image.pixelColor(x, 100).red();
    if (v > 20 && v < 235) ++greys;
  }
  EXPECT_GT(greys, 100);
}

// The shape runs from (0, 0) to (W + 1, H + 1) with a corner ellipse of
// H * 18 / 100 across: pixels clearly outside a corner's quarter circle are
// cut off, those clearly inside are kept (the boundary row may go either way).
TEST_F(ShowAlertTest, ShapeIsARoundedRectangle) {
  for (const QSize size : {QSize(546, 114), QSize(300, 50), QSize(1000, 200)}) {
    SCOPED_TRACE(QString("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
    TFrmShowAlert popup(nullptr, false, folder_);
    popup.resize(size);
    popup.show();
    const QRegion mask = popup.mask();
    const int w = size.width(), h = size.height();
    EXPECT_EQ(mask.boundingRect(), QRect(0, 0, w + 1, h + 1));
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_TRUE(mask.contains(QPoint(w / 2, h / 2)));
    const double r = (h * 18 / 100) / 2.0;
    const QPointF centres[] = {{r, r}, {w + 1 - r, r}, {r, h + 1 - r}, {w + 1 - r, h + 1 - r}};
    int wrong = 0;
    for (int y = 0; y <= h; ++y)
      for (int x = 0; x <= w; ++x) {
        double distance = 0;  // from the nearest corner's centre, 0 away from the corners
        for (const QPointF& c : centres) {
          const double dx = x + 0.5 - c.x(), dy = y + 0.5 - c.y();
          const bool inCorner = (c.x() < w / 2.0 ? dx < 0 : dx > 0) && (c.y() < h / 2.0 ? dy < 0 : dy > 0);
          if (inCorner) distance = std::hypot(dx, dy);
        }
        if (distance > r + 0.75 && mask.contains(QPoint(x, y))) ++wrong;
        if (distance < r - 0.75 && !mask.contains(QPoint(x, y))) ++wrong;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(ShowAlertTest, MissingBackgroundLeavesAPlainSilverWindow) {
  WriteSkin(false);
  TFrmShowAlert popup(nullptr, false, folder_);
  popup.SetPatientName("홍길동");
  popup.SetRoomName("진료실1");
  popup.show();
  EXPECT_FALSE(popup.HasBackground());
  const QImage image = popup.grab().toImage();
  const QRegion mask = popup.mask();
  int inside = 0, other = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (mask.contains(QPoint(x, y))) {
        ++inside;
        if (image.pixelColor(x, y) != QColor(192, 192, 192)) ++other;
      }
  EXPECT_GT(inside, 546 * 100);
  EXPECT_EQ(other, 0);
  // A missing text picture leaves nothing to draw either.
  EXPECT_TRUE(popup.Text01Rect().isEmpty());
}

TEST_F(ShowAlertTest, FindFreeTopSearchesBelowThenAboveTheCentre) {
  const int base = (ScreenHeight() - 114) / 2;
  const int step = 114 + 4;
  std::vector<int> all;
  for (int i = 0; i <= 10; ++i) {
    all.push_back(base + i * step);
    if (i > 0) all.push_back(base - i * step);
  }
  struct Case {
    const char* what;
    std::vector<int> tops;
    int h, expected;
  };
  const Case cases[] = {
      {"none open", {}, 114, base},
      {"centre taken", {base}, 114, base + step},
      {"centre and below taken", {base, base + step}, 114, base - step},
      {"centre and above taken", {base, base - step}, 114, base + step},
      {"first ring taken", {base, base + step, base - step}, 114, base + 2 * step},
      {"only below taken", {base + step}, 114, base},
      {"tops off the grid", {base + 1, base - 3}, 114, base},
      {"all taken", all, 114, base},
      {"taller popup", {}, 200, (ScreenHeight() - 200) / 2},
      {"taller popup, centre taken", {(ScreenHeight() - 200) / 2}, 200, (ScreenHeight() - 200) / 2 + 204},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::unique_ptr<TFrmShowAlert>> popups;
    for (int top : c.tops) {
      popups.push_back(std::make_unique<TFrmShowAlert>(nullptr, false, folder_));
      popups.back()->move(100, top);
    }
    ASSERT_EQ(TFrmShowAlert::OpenPopups().size(), qsizetype(c.tops.size()));
    EXPECT_EQ(TFrmShowAlert::FindFreeTop(c.h), c.expected);
  }
  EXPECT_TRUE(TFrmShowAlert::OpenPopups().isEmpty());
}

TEST_F(ShowAlertTest, PopupsOpenAtTheSameTimeAreStacked) {
  WriteSkin();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QPointer<TFrmShowAlert> first = new TFrmShowAlert(nullptr, false, folder_);
  first->SetTimerInterval(60000);
  first->show();
  // The first is centred on the screen.
  EXPECT_EQ(first->pos(), QPoint(screen.x() + (screen.width() - 546) / 2, screen.y() + (screen.height() - 114) / 2));

  QPointer<TFrmShowAlert> second = new TFrmShowAlert(nullptr, false, folder_);
  second->SetTimerInterval(60000);
  second->show();
  EXPECT_EQ(second->pos(), QPoint(first->x(), first->y() + 118));

  QPointer<TFrmShowAlert> third = new TFrmShowAlert(nullptr, false, folder_);
  third->resize(400, 80);
  third->show();
  EXPECT_EQ(third->pos(), QPoint(first->x(), first->y() - 118));

  // The next one takes the last popup's height (its centre line is free)
  // and left edge.
  TFrmShowAlert fourth(nullptr, false, folder_);
  EXPECT_EQ(fourth.pos(), QPoint(third->x(), (screen.height() - 80) / 2));

  EXPECT_EQ(TFrmShowAlert::OpenPopups(), (QList<TFrmShowAlert*>{first, second, third, &fourth}));
  second->close();
  DeleteDeferred();
  EXPECT_TRUE(second.isNull());
  EXPECT_EQ(TFrmShowAlert::OpenPopups(), (QList<TFrmShowAlert*>{first, third, &fourth}));
  // The freed place is used again.
  EXPECT_EQ(TFrmShowAlert::FindFreeTop(114), first->y() + 118);
  first->close();
  third->close();
  DeleteDeferred();
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(third.isNull());
}

TEST_F(ShowAlertTest, OnlyEscCloses) {
  struct Case {
    Qt::Key key;
    bool closes;
  };
  const Case cases[] = {{Qt::Key_Escape, true}, {Qt::Key_Return, false}, {Qt::Key_Space, false}, {Qt::Key_Q, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    QPointer<TFrmShowAlert> popup = new TFrmShowAlert(nullptr, false, folder_);
    popup->SetTimerInterval(60000);
    popup->show();
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
    QCoreApplication::sendEvent(popup, &press);
    DeleteDeferred();
    EXPECT_EQ(popup.isNull(), c.closes);
    EXPECT_EQ(TFrmShowAlert::OpenPopups().isEmpty(), c.closes);
    delete popup;
  }
}

TEST_F(ShowAlertTest, TimerStartsOnShowingAndClosesThePopup) {
  QPointer<TFrmShowAlert> popup = new TFrmShowAlert(nullptr, false, folder_);
  popup->SetTimerInterval(50);
  EXPECT_FALSE(popup->Timer->isActive());  // a popup never shown stays open
  popup->show();
  EXPECT_TRUE(popup->Timer->isActive());
  EXPECT_TRUE(WaitUntil([&] {
    DeleteDeferred();
    return popup.isNull();
  }));
  EXPECT_TRUE(TFrmShowAlert::OpenPopups().isEmpty());
}

TEST_F(ShowAlertTest, ZeroIntervalNeverCloses) {
  QPointer<TFrmShowAlert> popup = new TFrmShowAlert(nullptr, false, folder_);
  popup->show();
  EXPECT_FALSE(popup->Timer->isActive());
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents();
    DeleteDeferred();
  }
  ASSERT_FALSE(popup.isNull());
  EXPECT_TRUE(popup->isVisible());
  delete popup;
}

TEST_F(ShowAlertTest, SizingModeIsAPlainWindowThatOnlyHides) {
  WriteSkin();
  TFrmShowAlert call(nullptr, false, folder_);
  call.move(10, 10);
  QPointer<TFrmShowAlert> sizing = new TFrmShowAlert(nullptr, true, folder_);
  EXPECT_TRUE(sizing->SizingMode());
  EXPECT_EQ(TFrmShowAlert::OpenPopups(), QList<TFrmShowAlert*>{&call});
  EXPECT_EQ(sizing->size(), QSize(546, 114));
  EXPECT_EQ(sizing->windowTitle(), kCaption);
  const Qt::WindowFlags flags = sizing->windowFlags();
  EXPECT_FALSE(flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_EQ(sizing->windowType(), Qt::Window);
  EXPECT_FALSE(sizing->testAttribute(Qt::WA_DeleteOnClose));

  sizing->SetTimerInterval(50);
  sizing->show();
  EXPECT_FALSE(sizing->Timer->isActive());
  EXPECT_TRUE(sizing->mask().isEmpty());
  sizing->resize(300, 80);
  QCoreApplication::processEvents();
  EXPECT_TRUE(sizing->mask().isEmpty());
  // Painted like a call popup, over the whole rectangle.
  const QImage image = sizing->grab().toImage();
  EXPECT_TRUE(Near(image.pixelColor(0, 0), kPaper, 4));

  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(sizing, &esc);
  DeleteDeferred();
  ASSERT_FALSE(sizing.isNull());
  EXPECT_FALSE(sizing->isVisible());
  EXPECT_EQ(sizing->size(), QSize(300, 80));  // what the tool stores
  delete sizing;
  EXPECT_EQ(TFrmShowAlert::OpenPopups(), QList<TFrmShowAlert*>{&call});
}

}  // namespace
