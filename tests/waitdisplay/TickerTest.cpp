// The advert ticker and its timer: pixels of the rendered ticker (offscreen
// grab) and timer events delivered through the event loop.
#include <gtest/gtest.h>

#include "TestWait.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "waitdisplay/ZnAdvPan.h"
#include "waitdisplay/ZnTimer.h"

namespace {

// Packs the channels with red in the low byte, so Rgb(192, 128, 64) is 0x4080C0.
constexpr TColor Rgb(int r, int g, int b) {
  return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

// The display settings' advert font: "굴림" 36 pt, maroon, bold.
TZnFont AdvertFont(int points = 36) {
  TZnFont font;
  font.Name = QStringLiteral("굴림");
  font.Size = points;
  font.Color = clMaroon;
  font.Bold = true;
  return font;
}

const QString kAdvert = QStringLiteral("저희 병원을 찾아주셔서 감사합니다");

// The text's width as the ticker measures it: with a painter on an image.
int TextWidth(const TZnFont& font, const QString& text) {
  // Only the font metrics are used, so a 1 x 1 image is enough to host the painter.
  QImage image(1, 1, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setFont(font.ToQFont());
  return painter.fontMetrics().horizontalAdvance(text);
}

// Enabling comes last and starts the scroll timer. The ticker is never shown, so only Grab paints
// it.
std::unique_ptr<TZnAdvertisePanel> MakeTicker(int width, int height, const QString& text, const TZnFont& font,
                                              TColor color = clWhite) {
  auto ticker = std::make_unique<TZnAdvertisePanel>();
  ticker->resize(width, height);
  ticker->SetColor(color);
  ticker->SetFont(font);
  ticker->SetCaption(text);
  ticker->SetEnabled(true);
  return ticker;
}

// grab() renders the widget even while it is hidden. Converting to RGB32 gives every image the
// same format, so operator== can compare a grab with images built by hand.
QImage Grab(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Counts exact matches only, so anti-aliased edge pixels in blended shades are not counted.
int CountPixels(const QImage& image, TColor color) {
  const QRgb wanted = ToQColor(color).rgb();
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == wanted) ++count;
  return count;
}

// True only when every pixel matches; a 500 x 105 grab, for example, needs 52500 matches.
bool AllPixels(const QImage& image, TColor color) {
  return CountPixels(image, color) == image.width() * image.height();
}

// A columns slice [left, left + width) over the full height.
QImage Slice(const QImage& image, int left, int width) { return image.copy(left, 0, width, image.height()); }

}  // namespace

// ---------------------------------------------------------------- shadow colour

TEST(ShadowColorTest, BlendsWithInverseThenSilver) {
  struct Case {
    const char* name;
    TColor text;
    TColor shadow;
  };
  // Expected shadow per text colour. As their case names say, the two values with 0xFF in the high
  // byte are first resolved to system colours and then blended.
  const Case cases[] = {
      {"maroon", clMaroon, Rgb(147, 93, 93)},
      {"black", clBlack, Rgb(93, 93, 93)},
      {"white", clWhite, Rgb(200, 200, 200)},
      {"navy", clNavy, Rgb(93, 93, 147)},
      {"mixed channels", Rgb(192, 128, 64), Rgb(174, 147, 120)},
      {"a half rounds up (97.5)", Rgb(10, 10, 10), Rgb(98, 98, 98)},
      {"clBtnFace resolved to 240", 0xFF00000F, Rgb(194, 194, 194)},
      {"clWindowText resolved to black", 0xFF000008, Rgb(93, 93, 93)},
  };
  // The "a half rounds up" case pins the rounding: an exact 97.5 per channel must come out as 98,
  // not 97.
  for (const Case& c : cases) EXPECT_EQ(ShadowColor(c.text), c.shadow) << c.name;
}

// ---------------------------------------------------------------- state

TEST(TickerTest, StartsDisabledWithItsTimerStopped) {
  // A new ticker is disabled and its 30 ms timer is stopped, so nothing scrolls until it is
  // enabled. Mouse tracking lets button-less moves reach it, and the opaque-paint attribute stops
  // Qt from clearing the area before each paint.
  TZnAdvertisePanel ticker;
  EXPECT_FALSE(ticker.Enabled());
  EXPECT_EQ(ticker.TextOffset(), 0);
  EXPECT_EQ(ticker.ScrollValue(), 1);
  EXPECT_FALSE(ticker.ScrollTimer()->Enabled());
  EXPECT_EQ(ticker.ScrollTimer()->Interval(), 30u);
  EXPECT_FALSE(ticker.ScrollTimer()->Running());
  EXPECT_TRUE(ticker.hasMouseTracking());
  EXPECT_TRUE(ticker.testAttribute(Qt::WA_OpaquePaintEvent));
}

// The parent is a plain QWidget so its enabled state can change apart from the ticker's.
TEST(TickerTest, EnabledFollowsToTheScrollTimer) {
  QWidget parent;
  auto* ticker = new TZnAdvertisePanel(&parent);
  ticker->resize(200, 40);

  ticker->SetEnabled(true);
  EXPECT_TRUE(ticker->isEnabled());
  EXPECT_TRUE(ticker->ScrollTimer()->Running());

  // The ticker's own state counts, not its parent's.
  parent.setEnabled(false);
  // Enabled() reads the ticker's own flag. With the parent disabled, isEnabled() would be false,
  // yet Enabled() and the timer both stay on.
  EXPECT_TRUE(ticker->Enabled());
  EXPECT_TRUE(ticker->ScrollTimer()->Running());
  parent.setEnabled(true);

  ticker->SetEnabled(false);
  EXPECT_FALSE(ticker->ScrollTimer()->Running());

  // Enabling through QWidget directly keeps the timer in step too.
  ticker->setEnabled(true);
  // The timer follows the widget's own enabled change as well, not only SetEnabled, so it stays in
  // step however the state is set.
  EXPECT_TRUE(ticker->ScrollTimer()->Running());
}

TEST(TickerTest, ScrollValueAcceptsOnlyPositiveValues) {
  TZnAdvertisePanel ticker;
  struct Step {
    int set;
    int expected;
  };
  // Values below 1 are ignored and the previous value stays: 0 and -3 leave the initial 1, and 0
  // and -1 after 2 leave 2.
  const Step steps[] = {{0, 1}, {-3, 1}, {2, 2}, {0, 2}, {-1, 2}, {5, 5}};
  for (const Step& s : steps) {
    ticker.SetScrollValue(s.set);
    EXPECT_EQ(ticker.ScrollValue(), s.expected) << "after setting " << s.set;
  }
}

TEST(TickerTest, TicksMoveTheTextLeftByScrollValue) {
  TZnAdvertisePanel ticker;
  ticker.resize(1000, 40);
  ticker.SetScrollValue(2);
  // Each tick subtracts ScrollValue, so five ticks of 2 give -10. Ticks alone never wrap the
  // offset.
  for (int i = 0; i < 5; ++i) ticker.Tick();
  EXPECT_EQ(ticker.TextOffset(), -10);

  // A ticker without width does not move.
  ticker.resize(0, 40);
  // With zero width a tick leaves the offset where it was.
  ticker.Tick();
  EXPECT_EQ(ticker.TextOffset(), -10);
}

TEST(TickerTest, ScrollTimerMovesTheTextThroughTheEventLoop) {
  auto ticker = MakeTicker(300, 40, kAdvert, AdvertFont(12));
  ticker->SetScrollValue(3);
  // Nothing in this test paints the ticker, so no wrap occurs. Every timer event subtracts exactly
  // 3, which keeps the offset a multiple of 3.
  ASSERT_TRUE(WaitUntil([&] { return ticker->TextOffset() <= -9; }));
  EXPECT_EQ(ticker->TextOffset() % 3, 0);
  // Stops the timer before the ticker is destroyed at the end of the test.
  ticker->SetEnabled(false);
}

TEST(TickerTest, MouseMovementNotifiesTheMainWindowFirst) {
  TZnAdvertisePanel ticker;
  ticker.resize(200, 40);
  std::vector<TZnAdvertisePanel*> senders;
  // The callback receives the ticker itself as sender.
  ticker.OnHideMediaController = [&](TZnAdvertisePanel* sender) { senders.push_back(sender); };
  auto move = [&] {
    QMouseEvent event(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&ticker, &event);
  };
  move();  // a disabled control receives no mouse input
  EXPECT_TRUE(senders.empty());
  // Once the ticker is enabled, a single move gives exactly one call.
  ticker.SetEnabled(true);
  move();
  ASSERT_EQ(senders.size(), 1u);
  EXPECT_EQ(senders[0], &ticker);
  ticker.SetEnabled(false);
}

// ---------------------------------------------------------------- painting

TEST(TickerPaintTest, CopiesRepeatEveryTextWidth) {
  const TZnFont font = AdvertFont();
  const int w = TextWidth(font, kAdvert);
  ASSERT_GT(w, 100);
  const int width = 3 * w + w / 2;  // three whole copies and half of a fourth
  auto ticker = MakeTicker(width, 105, kAdvert, font);
  auto single = MakeTicker(w, 105, kAdvert, font);  // exactly one copy at 0
  const QImage image = Grab(*ticker);
  const QImage reference = Grab(*single);
  // If the reference were plain background, every slice would compare equal; this check first
  // proves that text is drawn.
  ASSERT_GT(CountPixels(reference, clMaroon), 0) << "the reference shows no text";

  // Copies start at multiples of w, and the last one is cut short. With w = 400 the width is 1400,
  // and copy 3 compares only 200 columns.
  for (int k = 0; k * w < width; ++k) {
    const int part = std::min(w, width - k * w);
    EXPECT_EQ(Slice(image, k * w, part), Slice(reference, 0, part)) << "copy " << k << " at " << k * w;
  }
}

TEST(TickerPaintTest, TextIsMaroonWithItsShadowOnTheBackground) {
  auto ticker = MakeTicker(600, 105, kAdvert, AdvertFont());
  const QImage image = Grab(*ticker);
  // Counts use exact colours: the maroon text and its shadow colour must each cover more than 100
  // pixels.
  EXPECT_GT(CountPixels(image, clMaroon), 100);
  EXPECT_GT(CountPixels(image, ShadowColor(clMaroon)), 100);
}

// One copy on a ticker one text wide, against the text drawn by top-aligned
// rectangles: shadow at (-1, top - 1) and (1, top + 1), then the text at
// (0, top), where top is half the height left over by the text.
TEST(TickerPaintTest, OneCopyIsTheShadowedTextAtTheCentredTop) {
  const TZnFont font = AdvertFont();
  const int w = TextWidth(font, kAdvert);
  QImage probe(1, 1, QImage::Format_RGB32);
  QPainter probePainter(&probe);
  probePainter.setFont(font.ToQFont());
  const int h = probePainter.fontMetrics().height();
  // Uses both even and odd spare heights. top is spare / 2 rounded down, so 11 gives 5 and the odd
  // pixel ends up below the text.
  for (int spare : {0, 1, 10, 11, 50}) {
    const int top = spare / 2;
    QImage expected(w, h + spare, QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter painter(&expected);
    painter.setFont(font.ToQFont());
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    painter.setPen(ToQColor(ShadowColor(clMaroon)));
    // The rectangles are 50 px wider than the text so they never clip it. The two shadow passes
    // are drawn first and the text goes over them.
    painter.drawText(QRect(-1, top - 1, w + 50, h), flags, kAdvert);
    painter.drawText(QRect(1, top + 1, w + 50, h), flags, kAdvert);
    painter.setPen(ToQColor(clMaroon));
    painter.drawText(QRect(0, top, w + 50, h), flags, kAdvert);
    painter.end();

    auto ticker = MakeTicker(w, h + spare, kAdvert, font);
    EXPECT_EQ(Grab(*ticker), expected) << "spare height " << spare;
  }
}

// A text 300 px wide on a 1000 px ticker: four copies at 0, 300, 600 and 900;
// after 151 ticks of 2 px the offset -302 is brought back to -2.
TEST(TickerPaintTest, ThreeHundredPixelTextOnAThousandPixelTicker) {
  TZnFont font;
  QString text;
  // Searches sizes 8 to 60 for a unit whose width divides 300 and whose repetition measures
  // exactly 300 px, such as a 25 px unit repeated 12 times. The whole string is measured again
  // because its width need not equal the sum of its units.
  for (int points = 8; points <= 60 && text.isEmpty(); ++points) {
    for (const QString& unit :
         {QStringLiteral("가"), QStringLiteral("광고"), QStringLiteral("M"), QStringLiteral("0")}) {
      const TZnFont candidate = AdvertFont(points);
      const int unitWidth = TextWidth(candidate, unit);
      if (unitWidth <= 0 || 300 % unitWidth != 0) continue;
      const QString repeated = unit.repeated(300 / unitWidth);
      if (TextWidth(candidate, repeated) == 300) {
        font = candidate;
        text = repeated;
        break;
      }
    }
  }
  // If no font on the machine gives 300 px, the test fails instead of checking other numbers.
  ASSERT_FALSE(text.isEmpty()) << "no text of 300 px found";

  auto ticker = MakeTicker(1000, 105, text, font);
  auto single = MakeTicker(300, 105, text, font);
  const QImage reference = Grab(*single);
  const QImage image = Grab(*ticker);
  // The copies at 0, 300 and 600 fit whole; the one at 900 has only 100 columns left.
  for (int x : {0, 300, 600}) EXPECT_EQ(Slice(image, x, 300), reference) << "copy at " << x;
  EXPECT_EQ(Slice(image, 900, 100), Slice(reference, 0, 100)) << "copy at 900";

  ticker->SetScrollValue(2);
  // 151 ticks of 2 px give -302. Ticks do not wrap; the next paint does, giving -302 + 300 = -2.
  for (int i = 0; i < 151; ++i) ticker->Tick();
  EXPECT_EQ(ticker->TextOffset(), -302);
  const QImage wrapped = Grab(*ticker);
  EXPECT_EQ(ticker->TextOffset(), -2);
  // After the wrap, the first 298 columns show reference columns 2 to 299, and the next copy
  // begins at column 298.
  EXPECT_EQ(Slice(wrapped, 0, 298), Slice(reference, 2, 298));
  EXPECT_EQ(Slice(wrapped, 298, 300), reference);
}

TEST(TickerPaintTest, OffsetWrapsByOneTextWidthPerPaint) {
  const TZnFont font = AdvertFont();
  const int w = TextWidth(font, kAdvert);
  auto ticker = MakeTicker(1920, 105, kAdvert, font);
  struct Case {
    const char* name;
    int offset;
    int afterPaint;
  };
  // The offset wraps only when it is below -w, and by one w per paint. So -w stays, -w - 1 becomes
  // -1, and -2w - 5 only reaches -w - 5, which is still beyond -w and wraps again on the next
  // paint.
  const Case cases[] = {
      {"at zero", 0, 0},
      {"exactly one width left", -w, -w},
      {"one pixel beyond", -w - 1, -1},
      {"two widths beyond: one width per paint", -2 * w - 5, -w - 5},
  };
  for (const Case& c : cases) {
    ticker->SetTextOffset(c.offset);
    // The grab causes a paint, and the paint is where the wrap happens.
    Grab(*ticker);
    EXPECT_EQ(ticker->TextOffset(), c.afterPaint) << c.name;
  }
}

TEST(TickerPaintTest, TicksScrollTheTextAndItWrapsSeamlessly) {
  const TZnFont font = AdvertFont();
  const int w = TextWidth(font, kAdvert);
  auto ticker = MakeTicker(2 * w, 105, kAdvert, font);
  auto single = MakeTicker(w, 105, kAdvert, font);
  const QImage reference = Grab(*single);

  // Ticks of 2 px until the offset passes one width to the left.
  ticker->SetScrollValue(2);
  // w / 2 + 1 ticks of 2 px always pass -w. For w = 400 that is 201 ticks: the offset is -402,
  // shift is 2, and the paint brings the offset to -2.
  const int ticks = w / 2 + 1;
  for (int i = 0; i < ticks; ++i) ticker->Tick();
  ASSERT_LT(ticker->TextOffset(), -w);
  const QImage image = Grab(*ticker);
  const int shift = 2 * ticks - w;  // where the text stands within its width
  EXPECT_EQ(ticker->TextOffset(), -shift);
  // The first copy shows its remaining w - shift columns, starting from reference column shift.
  // The second copy starts at w - shift and is shown whole.
  EXPECT_EQ(Slice(image, 0, w - shift), Slice(reference, shift, w - shift));
  EXPECT_EQ(Slice(image, w - shift, w), reference);
}

TEST(TickerPaintTest, BackgroundAloneWhenDisabledOrWithoutText) {
  struct Case {
    const char* name;
    bool enabled;
    QString text;
  };
  const Case cases[] = {
      {"disabled with a text", false, kAdvert},
      {"enabled without text", true, QString()},
  };
  const TColor green = clGreen;
  for (const Case& c : cases) {
    auto ticker = MakeTicker(500, 105, c.text, AdvertFont(), green);
    Grab(*ticker);  // an enabled paint first, which leaves any text in Frame
    // In the empty-text case the ticker stays enabled; in the other case it is disabled after the
    // first paint.
    ticker->SetEnabled(c.enabled);
    const QImage image = Grab(*ticker);
    EXPECT_TRUE(AllPixels(image, green)) << c.name;
    // Without a picture the background is a 120 x 40 fill of Color.
    EXPECT_EQ(ticker->BackImage().size(), QSize(120, 40)) << c.name;
    // Pixel (0, 0) shows that the fill uses Color, which is green here.
    EXPECT_EQ(ticker->BackImage().pixel(0, 0), ToQColor(green).rgb()) << c.name;
  }
}

// Uses a 2 x 1 red and blue picture. Stretched over 200 x 40, it puts red in column 0 and blue in
// column 199 on every row.
TEST(TickerPaintTest, BackImageIsStretchedOverTheWholeTicker) {
  QImage picture(2, 1, QImage::Format_RGB32);
  picture.setPixel(0, 0, qRgb(255, 0, 0));
  picture.setPixel(1, 0, qRgb(0, 0, 255));
  auto ticker = MakeTicker(200, 40, kAdvert, AdvertFont(12));
  ticker->SetBackImage(picture);
  ticker->SetEnabled(false);
  const QImage disabled = Grab(*ticker);
  for (int y = 0; y < 40; ++y) {
    EXPECT_EQ(disabled.pixel(0, y), qRgb(255, 0, 0)) << "row " << y;
    EXPECT_EQ(disabled.pixel(199, y), qRgb(0, 0, 255)) << "row " << y;
  }
  // The disabled ticker is exactly the enabled one with no text.
  ticker->SetCaption(QString());
  ticker->SetEnabled(true);
  EXPECT_EQ(Grab(*ticker), disabled);
}

// FrameRebuilds counts rebuilds of the background snapshot. Ticks and repaints at the same size
// reuse it, a resize or a new picture rebuilds it, and a null picture changes nothing.
TEST(TickerPaintTest, BackgroundSnapshotIsMadeOncePerSizeOrPicture) {
  auto ticker = MakeTicker(400, 50, kAdvert, AdvertFont(12), clWhite);
  Grab(*ticker);
  ticker->Tick();
  Grab(*ticker);
  Grab(*ticker);
  EXPECT_EQ(ticker->FrameRebuilds(), 1);

  // Each paint starts from the clean snapshot: no text is left behind.
  ticker->SetCaption(QString());
  EXPECT_TRUE(AllPixels(Grab(*ticker), clWhite));
  EXPECT_EQ(ticker->FrameRebuilds(), 1);

  ticker->resize(500, 50);
  Grab(*ticker);
  EXPECT_EQ(ticker->FrameRebuilds(), 2);

  QImage blue(8, 8, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  ticker->SetBackImage(blue);
  EXPECT_TRUE(AllPixels(Grab(*ticker), clBlue));
  EXPECT_EQ(ticker->FrameRebuilds(), 3);

  // A null picture is ignored: the picture and the snapshot stay.
  ticker->SetBackImage(QImage());
  EXPECT_EQ(ticker->BackImage().size(), QSize(8, 8));
  EXPECT_TRUE(AllPixels(Grab(*ticker), clBlue));
  EXPECT_EQ(ticker->FrameRebuilds(), 3);

  // Clearing it brings back the Color fill.
  ticker->ClearBackImage();
  EXPECT_TRUE(AllPixels(Grab(*ticker), clWhite));
  EXPECT_EQ(ticker->FrameRebuilds(), 4);
}

// ---------------------------------------------------------------- TZnTimer

TEST(ZnTimerTest, RestartsOnEveryChangeAndClampsTheInterval) {
  // A timer runs only while it is enabled, has a nonzero interval and has a handler. The default
  // timer is enabled at 1000 ms but has no handler.
  TZnTimer timer;
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1000u);
  EXPECT_FALSE(timer.Running()) << "no handler";

  const TZnTimer::TNotifyEvent handler = [](TZnTimer*) {};
  struct Step {
    const char* name;
    std::function<void()> change;
    std::uint32_t interval;
    bool running;
  };
  // Interval 0 stops the timer. An interval set while the timer is stopped is kept as set and
  // clamped to 1000000 only when it starts: 3000000 set while disabled reads 3000000 until
  // SetEnabled(true) makes it 1000000.
  const Step steps[] = {
      {"handler assigned", [&] { timer.SetOnTimer(handler); }, 1000, true},
      {"interval 0 stops", [&] { timer.SetInterval(0); }, 0, false},
      {"above the maximum is clamped", [&] { timer.SetInterval(2000000); }, 1000000, true},
      {"the minimum", [&] { timer.SetInterval(1); }, 1, true},
      {"disabled", [&] { timer.SetEnabled(false); }, 1, false},
      {"interval while disabled", [&] { timer.SetInterval(3000000); }, 3000000, false},
      {"enabled: clamped at the start", [&] { timer.SetEnabled(true); }, 1000000, true},
      {"handler removed", [&] { timer.SetOnTimer(nullptr); }, 1000000, false},
  };
  for (const Step& s : steps) {
    s.change();
    EXPECT_EQ(timer.Interval(), s.interval) << s.name;
    EXPECT_EQ(timer.Running(), s.running) << s.name;
  }
}

TEST(ZnTimerTest, FiresOnTheGuiThreadWithItselfAsSender) {
  TZnTimer timer;
  timer.SetInterval(5);
  int count = 0;
  std::vector<TZnTimer*> senders;
  std::vector<QThread*> threads;
  // For each event the handler records the sender and the current thread; WaitUntil returns once
  // three events have arrived.
  timer.SetOnTimer([&](TZnTimer* sender) {
    ++count;
    senders.push_back(sender);
    threads.push_back(QThread::currentThread());
  });
  ASSERT_TRUE(WaitUntil([&] { return count >= 3; }));
  for (std::size_t i = 0; i < senders.size(); ++i) {
    EXPECT_EQ(senders[i], &timer);
    EXPECT_EQ(threads[i], qApp->thread());
  }
}

TEST(ZnTimerTest, IntervalZeroStopsTheEvents) {
  TZnTimer timer;
  timer.SetInterval(1);
  int count = 0;
  timer.SetOnTimer([&](TZnTimer*) { ++count; });
  ASSERT_TRUE(WaitUntil([&] { return count >= 2; }));
  timer.SetInterval(0);
  const int stoppedAt = count;
  // A second timer of the same period fires many times meanwhile.
  TZnTimer witness;
  witness.SetInterval(1);
  int witnessCount = 0;
  witness.SetOnTimer([&](TZnTimer*) { ++witnessCount; });
  ASSERT_TRUE(WaitUntil([&] { return witnessCount >= 20; }));
  EXPECT_EQ(count, stoppedAt);
}

TEST(ZnTimerTest, HandlerExceptionsGoToTheApplicationHandlerAndTheTimerGoesOn) {
  std::vector<std::string> caught;
  // Installs a recording handler for this test and puts the previous one back.
  struct HandlerScope {
    explicit HandlerScope(TExceptionHandler h) : previous(SetApplicationExceptionHandler(std::move(h))) {}
    ~HandlerScope() { SetApplicationExceptionHandler(previous); }
    TExceptionHandler previous;
  } scope([&](const std::exception& e, const QString&) { caught.emplace_back(e.what()); });

  TZnTimer timer;
  timer.SetInterval(2);
  int calls = 0;
  timer.SetOnTimer([&](TZnTimer*) {
    // Odd calls throw a std::exception and even calls throw an int, so the caught entries
    // alternate: entries 0 and 2 hold "boom", and entry 1 holds a non-empty text for the int.
    if (++calls % 2 == 1) throw std::runtime_error("boom");
    throw 42;  // not a std::exception
  });
  ASSERT_TRUE(WaitUntil([&] { return caught.size() >= 4; }));
  // Neither kind of exception stops the timer.
  EXPECT_TRUE(timer.Running());
  EXPECT_EQ(caught[0], "boom");
  EXPECT_EQ(caught[2], "boom");
  EXPECT_FALSE(caught[1].empty());
}
