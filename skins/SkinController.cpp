// The media controller's pictures: the file bar's keys and background, the
// controller's body, display panels, marks and labelled keys (JPEG files
// below skin/media, by the numbers the controller uses).
#include "SkinDraw.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace skingen {
namespace {

// A round-cornered key of the controller with a symbol; pressed: darker and
// shifted by a pixel.
QImage MediaKey(int w, int h, bool pressed, const std::function<void(QPainter&, const QRectF&)>& symbol) {
  // The body is drawn one pixel inside the canvas; the grey fill shows in the corners that the
  // rounded rectangle leaves uncovered.
  QImage img = Canvas(w, h, QColor(132, 132, 148));
  QPainter p(&img);
  StartPainter(p);
  const QRectF r(1, 1, w - 2, h - 2);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  // Pressed keys take the darker pair of the same gradient: TealDark to TealDeep instead of
  // TealLight to Teal.
  g.setColorAt(0, pressed ? Ink::TealDark : Ink::TealLight);
  g.setColorAt(1, pressed ? Ink::TealDeep : Ink::Teal);
  p.setPen(QPen(Ink::TealDeep, 1));
  p.setBrush(g);
  p.drawRoundedRect(r, 5, 5);
  // Symbols start with no pen and a white brush, so they draw filled white shapes unless they
  // change these themselves, as the repeat symbol does.
  p.setPen(Qt::NoPen);
  p.setBrush(Ink::White);
  // Only the symbol moves: on a pressed key its rectangle shifts one pixel right and down, while
  // the body stays in place.
  symbol(p, r.translated(pressed ? 1 : 0, pressed ? 1 : 0));
  return img;
}

void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c) {
  QPainterPath path;
  path.moveTo(a);
  path.lineTo(b);
  path.lineTo(c);
  path.closeSubpath();
  p.drawPath(path);
}

}  // namespace

// The file bar: play, stop, previous, next, edit and repeat keys (normal
// 3004-3009, pressed 3010-3015) and its background (4015).
void FileBar(Skin& skin) {
  using Symbol = std::function<void(QPainter&, const QRectF&)>;
  // The symbols' unit is a quarter of the shorter side: a 41 x 41 key gives r of 39 x 39, so u is
  // 9.75.
  const auto u = [](const QRectF& r) { return std::min(r.width(), r.height()) / 4; };
  const std::array<std::pair<QSize, Symbol>, 6> keys = {{
      {{41, 41}, [&](QPainter& p, const QRectF& r) {  // play
         const QPointF c = r.center();
         const qreal k = u(r);
         // With k = 9.75 the tip lies 10.7 pixels right of the centre and the back edge 7.8 pixels
         // left of it.
         Triangle(p, c + QPointF(-k * 0.8, -k), c + QPointF(k * 1.1, 0), c + QPointF(-k * 0.8, k));
       }},
      {{41, 41}, [&](QPainter& p, const QRectF& r) {  // stop
         const qreal k = u(r) * 0.9;
         p.drawRect(QRectF(r.center() - QPointF(k, k), QSizeF(2 * k, 2 * k)));
       }},
      {{41, 41}, [&](QPainter& p, const QRectF& r) {  // previous
         const QPointF c = r.center();
         const qreal k = u(r) * 0.8;
         // With k = 7.8 the bar spans c.x - 7.8 to c.x - 4.3 and the triangle's tip sits at c.x -
         // 3.1, leaving about a pixel between them.
         Triangle(p, c + QPointF(k, -k), c + QPointF(-k * 0.4, 0), c + QPointF(k, k));
         p.drawRect(QRectF(c.x() - k, c.y() - k, k * 0.45, 2 * k));
       }},
      {{41, 41}, [&](QPainter& p, const QRectF& r) {  // next
         const QPointF c = r.center();
         const qreal k = u(r) * 0.8;
         Triangle(p, c + QPointF(-k, -k), c + QPointF(k * 0.4, 0), c + QPointF(-k, k));
         p.drawRect(QRectF(c.x() + k * 0.55, c.y() - k, k * 0.45, 2 * k));
       }},
      {{37, 18}, [&](QPainter& p, const QRectF& r) {  // edit: lines of a list
         // Three 16 x 2 bars 4 pixels apart around the centre; the -1 centres each 2-pixel bar on
         // its line.
         for (int i = -1; i <= 1; ++i) p.drawRect(QRectF(r.center().x() - 8, r.center().y() + i * 4 - 1, 16, 2));
       }},
      {{37, 18}, [&](QPainter& p, const QRectF& r) {  // repeat: a loop with its arrow
         // The loop is stroked, not filled, so pen and brush are swapped here and restored before
         // the arrowhead at the loop's top-right corner.
         p.setPen(QPen(Ink::White, 2));
         p.setBrush(Qt::NoBrush);
         const QRectF loop(r.center().x() - 7, r.center().y() - 4, 14, 8);
         p.drawRoundedRect(loop, 4, 4);
         p.setPen(Qt::NoPen);
         p.setBrush(Ink::White);
         Triangle(p, loop.topRight() + QPointF(-5, -3), loop.topRight() + QPointF(-1, 0), loop.topRight() + QPointF(-5, 3));
       }},
  }};
  for (size_t i = 0; i < keys.size(); ++i) {
    const QSize size = keys[i].first;
    // The array's order fixes the numbers: key i is written as 3004 + i and 3010 + i, so stop (i =
    // 1) becomes 3005 and 3011.
    skin[QStringLiteral("skin/media/%1.jpg").arg(3004 + i)] = MediaKey(size.width(), size.height(), false, keys[i].second);
    skin[QStringLiteral("skin/media/%1.jpg").arg(3010 + i)] = MediaKey(size.width(), size.height(), true, keys[i].second);
  }
  QImage back = Canvas(104, 117, QColor(132, 132, 148));
  QPainter p(&back);
  QLinearGradient g(0, 0, 0, 117);
  g.setColorAt(0, QColor(0x4A, 0x5A, 0x66));
  g.setColorAt(1, QColor(0x2E, 0x3A, 0x44));
  p.fillRect(back.rect(), g);
  skin[QStringLiteral("skin/media/4015.jpg")] = back;
}

// The controller: its rounded body (1000), the display panel per mode
// (4002 TV, 2003 DVD, 3001 files, 4018 content), the schedule marks (4004,
// 2005, 3003, 4019), the repeat mark (3002), the TV bar's channel display
// (4001), and its keys, each labelled (normal and pressed numbers as the
// controller uses them).
void Controller(Skin& skin) {
  const auto put = [&](int id, const QImage& img) { skin[QStringLiteral("skin/media/%1.jpg").arg(id)] = img; };
  // Returns a symbol that captures text and size by value, so each key's drawer stands alone once
  // the loop moves on.
  const auto label = [](const QString& text, int px) {
    return [text, px](QPainter& p, const QRectF& r) {
      p.setFont(KoreanFont(px));
      p.setPen(Ink::White);
      p.drawText(r, Qt::AlignCenter, text);
    };
  };
  struct TKey {
    int normal, pressed, w, h;
    const char* text;
  };
  // Each entry holds the normal and pressed numbers, the key's width and height, and its label as
  // UTF-8.
  const TKey keys[] = {
      {2012, 2021, 43, 44, "TV"},   {2001, 2013, 43, 44, "DVD"},  {2002, 2014, 43, 44, "FILE"},
      {2006, 2015, 65, 36, "편성"},  {4016, 4017, 17, 36, "▼"},    {2011, 2020, 35, 32, "설정"},
      {4013, 4014, 26, 26, "×"},    {4010, 4012, 33, 24, "+"},    {4009, 4011, 33, 24, "−"},
      {2022, 2031, 32, 22, "메뉴"},  {2023, 2032, 32, 22, "자막"},  {2024, 2033, 32, 22, "타이틀"},
      {2025, 2034, 32, 22, "음성"},  {2026, 2035, 23, 19, "▲"},    {2030, 2039, 23, 19, "▼"},
      {2027, 2036, 19, 23, "◀"},    {2029, 2038, 19, 23, "▶"},    {2028, 2037, 25, 25, "●"},
      {4006, 4008, 41, 41, "CH▲"},  {4005, 4007, 41, 41, "CH▼"},
  };
  for (const TKey& k : keys) {
    // Text size in pixels is at most half the height and at most two thirds of the width per
    // character, but never below 8. TV at 43 x 44 gives min(22, 14) = 14; 타이틀 at 32 x 22 gives
    // min(11, 7), raised to 8. The max with 1 keeps an empty label from dividing by zero.
    const int px = std::max(8, std::min(k.h / 2, k.w * 2 / (3 * std::max<int>(1, QString::fromUtf8(k.text).size()))));
    put(k.normal, MediaKey(k.w, k.h, false, label(QString::fromUtf8(k.text), px)));
    put(k.pressed, MediaKey(k.w, k.h, true, label(QString::fromUtf8(k.text), px)));
  }

  QImage body = Canvas(524, 224, QColor(132, 132, 148));
  {
    // The painter lives in this block so that its painting is finished before the body is stored.
    QPainter p(&body);
    StartPainter(p);
    p.setPen(QPen(Ink::Mint, 2));
    p.setBrush(Vertical(0, 224, QColor(0x4A, 0x5A, 0x66), QColor(0x26, 0x30, 0x38)));
    p.drawRoundedRect(QRectF(1, 1, 522, 222), 9, 9);
  }
  put(1000, body);
  // Each mode gets the same 209 x 104 panel with only its word changed, written at (50, 8) in
  // 14-pixel mint.
  const std::pair<int, const char*> displays[] = {{4002, "TV"}, {2003, "DVD"}, {3001, "FILE"}, {4018, "채널"}};
  for (const auto& [id, mode] : displays) {
    QImage panel = Canvas(209, 104, QColor(0x10, 0x20, 0x24));
    QPainter p(&panel);
    StartPainter(p);
    p.setPen(QPen(Ink::TealLight, 2));
    p.setBrush(Vertical(0, 104, QColor(0x12, 0x3A, 0x40), QColor(0x08, 0x1C, 0x20)));
    p.drawRoundedRect(QRectF(1, 1, 207, 102), 6, 6);
    p.setFont(KoreanFont(14));
    p.setPen(Ink::Mint);
    p.drawText(QRectF(50, 8, 100, 20), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(mode));
    put(id, panel);
  }
  // The same schedule mark is stored under each of the four numbers.
  for (const int id : {4004, 2005, 3003, 4019}) {
    QImage mark = Canvas(36, 15, Ink::Teal);
    QPainter p(&mark);
    StartPainter(p);
    p.setFont(KoreanFont(10));
    p.setPen(Ink::White);
    p.drawText(mark.rect(), Qt::AlignCenter, QStringLiteral("편성"));
    put(id, mark);
  }
  // The TV bar's channel display: black digits on a light panel.
  QImage channel = Canvas(82, 36, QColor(0x2E, 0x3A, 0x44));
  {
    QPainter p(&channel);
    StartPainter(p);
    p.setPen(QPen(Ink::Teal, 2));
    p.setBrush(Vertical(0, 36, QColor(0xE8, 0xF6, 0xF4), QColor(0xB8, 0xDC, 0xD8)));
    p.drawRoundedRect(QRectF(1, 1, 80, 34), 5, 5);
  }
  put(4001, channel);
  // A 16 x 15 mark: a white outlined 10 x 7 loop on teal, with no arrowhead.
  QImage repeat = Canvas(16, 15, Ink::Teal);
  {
    QPainter p(&repeat);
    StartPainter(p);
    p.setPen(QPen(Ink::White, 1.5));
    p.drawRoundedRect(QRectF(3, 4, 10, 7), 3, 3);
  }
  put(3002, repeat);
}

}  // namespace skingen
