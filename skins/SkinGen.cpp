// skingen: draws the panel's default skin pictures and writes them as 24-bit
// BMP files below an output folder:
//
//   skingen OUTDIR                 writes OUTDIR/skin/*.bmp, OUTDIR/skin/media/*.jpg and
//                                  OUTDIR/adv/banner_back.bmp
//   skingen [OUTDIR] --preview PNG also lays the pictures out on a mock 1920 x 1080 screen
//   (--no-titles shows the window with its titles hidden, --wait-width N sets the
//   waiting area's width, 480 unless given)
//
// Frames are drawn as one whole "card" and then cut into the nine cells of a
// 3 x 3 frame: the corner and edge pieces keep their size, the centre-column
// pieces are stretched sideways and the middle-row pieces upward by the panel,
// so those are cut from parts of the card that are uniform in that direction.
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStringList>

#include <array>
#include <functional>
#include <cstdio>
#include <map>

namespace {

// ---------------------------------------------------------------- palette

namespace Ink {
const QColor White(0xFF, 0xFF, 0xFF);
const QColor TealDeep(0x0B, 0x5E, 0x66);   // outer title bar, bottom
const QColor TealDark(0x0F, 0x6F, 0x78);   // room footer, outer borders
const QColor Teal(0x17, 0x88, 0x91);       // room header
const QColor TealLight(0x34, 0xA6, 0xAD);  // highlights on teal
const QColor Mint(0x9C, 0xDB, 0xD9);       // thin accent lines on teal
const QColor BandTop(0xEE, 0xF7, 0xF7);    // light header band of the area frames
const QColor BandBottom(0xD8, 0xEB, 0xEC);
const QColor Border(0xDC, 0xEB, 0xEC);     // side and bottom borders of the area frames
const QColor Outline(0xAE, 0xCC, 0xCF);    // 1-pixel outlines
const QColor TitleInk(0x0D, 0x5C, 0x64);   // dark teal text on light bands
const QColor NameInk(0x01, 0x33, 0x9A);    // the popup's patient-name colour
}  // namespace Ink

// Status marks: the short word and its colour, in status order 1..5.
struct StatusMark {
  const char* file;
  const char* word;
  QColor top, bottom;
};
const std::array<StatusMark, 5> kStatusMarks = {{
    {"waitinglist_jinryo.bmp", "진료", QColor(0x3B, 0xAE, 0x6A), QColor(0x25, 0x8E, 0x50)},  // in treatment
    {"waitinglist_eunggb.bmp", "응급", QColor(0xF0, 0x5A, 0x45), QColor(0xD3, 0x3A, 0x2C)},  // emergency
    {"waitinglist_kumsa.bmp", "검사", QColor(0xA5, 0x5B, 0x48), QColor(0x84, 0x40, 0x33)},   // examination
    {"waitinglist_yeyak.bmp", "예약", QColor(0x43, 0x83, 0xE0), QColor(0x2A, 0x63, 0xC2)},   // reservation
    {"waitinglist_hold.bmp", "보류", QColor(0x9B, 0xA3, 0xAA), QColor(0x7C, 0x85, 0x8D)},    // on hold
}};

// All pictures, keyed by their path below the output folder.
using Skin = std::map<QString, QImage>;

// ---------------------------------------------------------------- helpers

QImage Canvas(int w, int h, const QColor& fill = Ink::White) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(fill);
  return img;
}

QFont KoreanFont(int pixelSize, bool bold = true) {
  QFont f;
  f.setFamilies({QStringLiteral("NanumGothic"), QStringLiteral("Noto Sans CJK KR")});
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

void StartPainter(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
}

QLinearGradient Vertical(qreal y0, qreal y1, const QColor& top, const QColor& bottom) {
  QLinearGradient g(0, y0, 0, y1);
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  return g;
}

// A rounded shape whose corners are rounded only where asked.
QPainterPath RoundedPath(const QRectF& r, qreal radius, bool roundTop, bool roundBottom) {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  path.addRoundedRect(r, radius, radius);
  if (!roundTop) path.addRect(r.adjusted(0, 0, 0, -r.height() / 2));
  if (!roundBottom) path.addRect(r.adjusted(0, r.height() / 2, 0, 0));
  return path.simplified();
}

// Text drawn with its top-left corner at (x, y), the way the panel writes text.
void TextAt(QPainter& p, qreal x, qreal y, const QString& text) {
  p.drawText(QPointF(x, y + p.fontMetrics().ascent()), text);
}

// ---------------------------------------------------------------- icons

// A white medical cross on a rounded white-outlined tile.
void DrawCrossIcon(QPainter& p, const QRectF& r, const QColor& tile, const QColor& cross) {
  p.setPen(Qt::NoPen);
  p.setBrush(tile);
  p.drawRoundedRect(r, r.width() * 0.24, r.width() * 0.24);
  const qreal arm = r.width() * 0.22, len = r.width() * 0.62;
  const QPointF c = r.center();
  p.setBrush(cross);
  p.drawRoundedRect(QRectF(c.x() - arm / 2, c.y() - len / 2, arm, len), arm * 0.25, arm * 0.25);
  p.drawRoundedRect(QRectF(c.x() - len / 2, c.y() - arm / 2, len, arm), arm * 0.25, arm * 0.25);
}

// A "play" triangle in a circle: the media area's title mark.
void DrawPlayIcon(QPainter& p, const QRectF& r, const QColor& ink) {
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawEllipse(r);
  const QPointF c = r.center();
  const qreal s = r.width() * 0.22;
  QPainterPath tri;
  tri.moveTo(c.x() - s * 0.8, c.y() - s * 1.1);
  tri.lineTo(c.x() + s * 1.3, c.y());
  tri.lineTo(c.x() - s * 0.8, c.y() + s * 1.1);
  tri.closeSubpath();
  p.setBrush(Ink::White);
  p.drawPath(tri);
}

// A person (head and shoulders) in a circle: the waiting area's title mark.
void DrawPersonIcon(QPainter& p, const QRectF& r, const QColor& ink) {
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawEllipse(r);
  const QPointF c = r.center();
  const qreal u = r.width();
  p.save();
  p.setClipPath([&] {
    QPainterPath clip;
    clip.addEllipse(r.adjusted(1, 1, -1, -1));
    return clip;
  }());
  p.setBrush(Ink::White);
  p.drawEllipse(QPointF(c.x(), c.y() - u * 0.12), u * 0.16, u * 0.16);
  p.drawEllipse(QPointF(c.x(), c.y() + u * 0.38), u * 0.30, u * 0.24);
  p.restore();
}

// A loudspeaker with two sound waves: the call popup's mark.
void DrawSpeakerIcon(QPainter& p, const QPointF& c, qreal u, const QColor& ink) {
  QPainterPath body;
  body.moveTo(c.x() - u * 0.55, c.y() - u * 0.20);
  body.lineTo(c.x() - u * 0.30, c.y() - u * 0.20);
  body.lineTo(c.x() + u * 0.02, c.y() - u * 0.48);
  body.lineTo(c.x() + u * 0.02, c.y() + u * 0.48);
  body.lineTo(c.x() - u * 0.30, c.y() + u * 0.20);
  body.lineTo(c.x() - u * 0.55, c.y() + u * 0.20);
  body.closeSubpath();
  p.setPen(QPen(ink, u * 0.05, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(ink);
  p.drawPath(body);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(ink, u * 0.09, Qt::SolidLine, Qt::RoundCap));
  for (qreal radius : {u * 0.30, u * 0.52}) {
    const QRectF arc(c.x() + u * 0.02 - radius, c.y() - radius, 2 * radius, 2 * radius);
    p.drawArc(arc, -45 * 16, 90 * 16);
  }
}

// ---------------------------------------------------------------- 3 x 3 frames

// Border sizes of a frame: the heights of the top and bottom rows, and per row
// the widths of its left and right pieces.
struct Cut {
  int top, bottom;
  std::array<int, 3> left, right;
};

// Cuts a card into the nine cell pictures. names[row * 3 + column]; an empty
// name (the centre cell) is not written. Stretched pieces are 16 pixels long.
void CutNine(Skin& skin, const QImage& card, const Cut& cut, const std::array<QString, 9>& names) {
  constexpr int kStrip = 16;
  const int w = card.width(), h = card.height();
  const std::array<QRect, 3> rows = {QRect(0, 0, 1, cut.top), QRect(0, h / 2 - kStrip / 2, 1, kStrip),
                                     QRect(0, h - cut.bottom, 1, cut.bottom)};
  for (int r = 0; r < 3; ++r) {
    const std::array<std::pair<int, int>, 3> cols = {
        std::pair{0, cut.left[r]}, std::pair{w / 2 - kStrip / 2, kStrip}, std::pair{w - cut.right[r], cut.right[r]}};
    for (int c = 0; c < 3; ++c) {
      const QString& name = names[r * 3 + c];
      if (name.isEmpty()) continue;
      skin[QStringLiteral("skin/") + name] = card.copy(cols[c].first, rows[r].y(), cols[c].second, rows[r].height());
    }
  }
}

// The look of one area frame: a light rounded card with an optional title band.
struct CardLook {
  int header;       // height of the top band
  int side;         // left and right border
  int bottom;       // bottom border
  int radius;       // corner radius
  QString title;    // title text in the band (empty: plain band)
  void (*icon)(QPainter&, const QRectF&, const QColor&) = nullptr;
  QColor content = QColor(0x20, 0x2A, 0x30);  // what the middle shows in the card (never cut)
};

QImage AreaCard(QSize size, const CardLook& look) {
  QImage img = Canvas(size.width(), size.height());
  QPainter p(&img);
  StartPainter(p);
  const QRectF outer(0.5, 0.5, size.width() - 1, size.height() - 1);
  const QPainterPath shape = RoundedPath(outer, look.radius, true, true);
  const QRect inner(look.side, look.header, size.width() - 2 * look.side, size.height() - look.header - look.bottom);

  p.setPen(Qt::NoPen);
  p.setBrush(Ink::Border);
  p.drawPath(shape);
  p.save();
  p.setClipPath(shape);
  // Title band: a gentle vertical gradient with a white highlight on top.
  p.fillRect(QRectF(0, 0, size.width(), look.header), Vertical(0, look.header, Ink::BandTop, Ink::BandBottom));
  p.fillRect(QRectF(0, 1, size.width(), 1), QColor(255, 255, 255, 200));
  // Bottom border: slightly darker towards the bottom edge.
  p.fillRect(QRectF(0, inner.bottom() + 1, size.width(), look.bottom),
             Vertical(inner.bottom() + 1, size.height(), Ink::Border, Ink::BandBottom));
  p.restore();
  p.fillRect(inner, look.content);
  // Outlines: around the card and around the opening.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Ink::Outline, 1));
  p.drawPath(shape);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.drawRect(inner.adjusted(-1, -1, 0, 0));
  p.setRenderHint(QPainter::Antialiasing, true);

  if (!look.title.isEmpty()) {
    const qreal iconSize = look.header * 0.56;
    qreal x = 12;
    if (look.icon) {
      look.icon(p, QRectF(x, (look.header - iconSize) / 2.0, iconSize, iconSize), Ink::Teal);
      x += iconSize + 8;
    }
    p.setFont(KoreanFont(look.header * 45 / 100));
    p.setPen(Ink::TitleInk);
    const QFontMetrics fm = p.fontMetrics();
    TextAt(p, x, (look.header - fm.height()) / 2.0 + 0.5, look.title);
  }
  return img;
}

// The frame around the whole window: a dark teal title bar and thin borders.
void OuterFrame(Skin& skin) {
  constexpr int kTitle = 52, kSide = 6, kBottom = 6;
  const QSize size(1200, 400);
  QImage img = Canvas(size.width(), size.height(), Ink::TealDark);
  QPainter p(&img);
  StartPainter(p);
  p.fillRect(QRect(0, 0, size.width(), kTitle), Vertical(0, kTitle, Ink::Teal, Ink::TealDeep));
  p.fillRect(QRect(0, 0, size.width(), 1), Ink::TealLight);
  p.fillRect(QRect(0, kTitle - 2, size.width(), 2), Ink::Mint);
  p.fillRect(QRect(0, size.height() - kBottom, size.width(), kBottom), Ink::TealDeep);
  p.fillRect(QRect(kSide, kTitle, size.width() - 2 * kSide, size.height() - kTitle - kBottom), Ink::White);

  // Left: the clinic mark and the window's title.
  DrawCrossIcon(p, QRectF(16, 11, 30, 30), Ink::White, Ink::Teal);
  p.setFont(KoreanFont(24));
  p.setPen(Ink::White);
  TextAt(p, 58, (kTitle - 2 - p.fontMetrics().height()) / 2.0, QStringLiteral("진료 대기 안내"));
  // Right: a quiet greeting.
  p.setFont(KoreanFont(18));
  p.setPen(Ink::Mint);
  const QString greeting = QStringLiteral("건강한 하루 되세요");
  const int gx = size.width() - 24 - p.fontMetrics().horizontalAdvance(greeting);
  TextAt(p, gx, (kTitle - 2 - p.fontMetrics().height()) / 2.0, greeting);
  p.setPen(Qt::NoPen);
  p.setBrush(Ink::Mint);
  p.drawEllipse(QPointF(gx - 14, kTitle / 2.0 - 1), 3, 3);
  p.end();

  const Cut cut{kTitle, kBottom, {360, kSide, kSide}, {size.width() - gx + 28, kSide, kSide}};
  CutNine(skin, img, cut,
          {"titlebar01.bmp", "titlebar02.bmp", "titlebar03.bmp", "back_left.bmp", "", "back_right.bmp",
           "bottombar01.bmp", "bottombar02.bmp", "bottombar03.bmp"});
}

// The media area: a card with a titled band ("screen") or a plain top ("xscreen").
void MediaFrame(Skin& skin) {
  constexpr int kSide = 6, kBottom = 10, kRadius = 10, kTitle = 40;
  const QSize size(800, 400);
  const QImage titled = AreaCard(size, {kTitle, kSide, kBottom, kRadius, QStringLiteral("건강 정보"), DrawPlayIcon});
  const QImage plain = AreaCard(size, {kBottom, kSide, kBottom, kRadius, {}, nullptr});
  const std::array<int, 3> corner = {kRadius + 6, kSide, kRadius + 6};
  CutNine(skin, titled, {kTitle, kBottom, {150, kSide, kRadius + 6}, {kRadius + 6, kSide, kRadius + 6}},
          {"screen01.bmp", "screen02.bmp", "screen03.bmp", "screen_win_left.bmp", "", "screen_win_right.bmp",
           "screen_win_botton01.bmp", "screen_win_botton02.bmp", "screen_win_botton03.bmp"});
  CutNine(skin, plain, {kBottom, kBottom, corner, corner},
          {"xscreen01.bmp", "xscreen02.bmp", "xscreen03.bmp", "", "", "", "", "", ""});
}

// The waiting area: the same card, narrow enough for its default 200 pixels.
void WaitFrame(Skin& skin) {
  constexpr int kSide = 6, kBottom = 10, kRadius = 10, kTitle = 40;
  const QSize size(400, 400);
  const CardLook look{kTitle, kSide, kBottom, kRadius, QStringLiteral("대기 현황"), DrawPersonIcon, Ink::White};
  const QImage titled = AreaCard(size, look);
  const QImage plain = AreaCard(size, {kBottom, kSide, kBottom, kRadius, {}, nullptr, Ink::White});
  const std::array<int, 3> corner = {kRadius + 6, kSide, kRadius + 6};
  CutNine(skin, titled, {kTitle, kBottom, {124, kSide, kRadius + 6}, {kRadius + 6, kSide, kRadius + 6}},
          {"waitinglist01.bmp", "waitinglist02.bmp", "waitinglist03.bmp", "waitinglist_win_left.bmp", "",
           "waitinglist_win_right.bmp", "waitinglist_win_bottom01.bmp", "waitinglist_win_bottom02.bmp",
           "waitinglist_win_bottom03.bmp"});
  CutNine(skin, plain, {kBottom, kBottom, corner, corner},
          {"xwaitinglist01.bmp", "xwaitinglist02.bmp", "xwaitinglist03.bmp", "", "", "", "", "", ""});
}

// The advert strip: a slim card around the ticker.
void AdvertFrame(Skin& skin) {
  constexpr int kBorder = 7, kRadius = 8;
  const QImage card = AreaCard(QSize(800, 105), {kBorder, kBorder, kBorder, kRadius, {}, nullptr, Ink::White});
  const std::array<int, 3> cols = {kRadius + 4, kBorder, kRadius + 4};
  CutNine(skin, card, {kBorder, kBorder, cols, cols},
          {"banner_top01.bmp", "banner_top02.bmp", "banner_top03.bmp", "banner_middle01.bmp", "",
           "banner_middle02.bmp", "banner_bottom01.bmp", "banner_bottom02.bmp", "banner_bottom03.bmp"});
}

// ---------------------------------------------------------------- room window

// Header and footer backgrounds of a room window. Both are stretched over
// their rectangles, so they only change from top to bottom.
void RoomBands(Skin& skin) {
  {  // Header: teal with a highlight on top and a mint line at the bottom.
    QImage img = Canvas(300, 72);
    QPainter p(&img);
    p.fillRect(img.rect(), Vertical(0, 72, QColor(0x22, 0x9C, 0xA4), QColor(0x12, 0x78, 0x81)));
    p.fillRect(QRect(0, 0, 300, 1), QColor(0x6F, 0xC6, 0xCA));
    p.fillRect(QRect(0, 1, 300, 1), QColor(0x3A, 0xAE, 0xB4));
    p.fillRect(QRect(0, 66, 300, 1), QColor(0x0E, 0x66, 0x6E));
    p.fillRect(QRect(0, 67, 300, 5), Vertical(67, 72, Ink::Mint, QColor(0xC8, 0xEA, 0xE9)));
    skin[QStringLiteral("skin/waitinglist_topimg.bmp")] = img;
  }
  {  // Footer: deeper teal, a thin mint line on top.
    QImage img = Canvas(300, 48);
    QPainter p(&img);
    p.fillRect(img.rect(), Vertical(0, 48, QColor(0x16, 0x80, 0x89), QColor(0x0B, 0x5E, 0x66)));
    p.fillRect(QRect(0, 0, 300, 2), Ink::Mint);
    p.fillRect(QRect(0, 2, 300, 1), QColor(0x3A, 0xA8, 0xAF));
    skin[QStringLiteral("skin/waitinglist_bottomimg.bmp")] = img;
  }
}

// Order mark (30 x 40): a soft teal tile on the list's white. The panel writes
// the white order number with its right edge at 60 % of the width, so the tile
// sits a little left of the centre.
void OrderMark(Skin& skin) {
  QImage img = Canvas(30, 40);
  QPainter p(&img);
  StartPainter(p);
  const QRectF tile(1.5, 8.5, 24, 24);
  p.setPen(Qt::NoPen);
  p.setBrush(Vertical(tile.top(), tile.bottom(), QColor(0x2C, 0xA2, 0xA9), QColor(0x13, 0x7B, 0x84)));
  p.drawRoundedRect(tile, 8, 8);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 90), 1));
  p.drawArc(tile.adjusted(1.5, 1.5, -1.5, -1.5), 35 * 16, 110 * 16);
  skin[QStringLiteral("skin/waitinglist_nember.bmp")] = img;
}

// Status marks (60 x 40 each): a rounded pill with the word in white.
void StatusMarks(Skin& skin) {
  for (const StatusMark& mark : kStatusMarks) {
    QImage img = Canvas(60, 40);
    QPainter p(&img);
    StartPainter(p);
    const QRectF pill(2.5, 7.5, 55, 26);
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(pill.top(), pill.bottom(), mark.top, mark.bottom));
    p.drawRoundedRect(pill, 13, 13);
    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(pill.left() + 10, pill.top() + 1.5), QPointF(pill.right() - 10, pill.top() + 1.5));
    p.setFont(KoreanFont(16));
    p.setPen(Ink::White);
    p.drawText(pill, Qt::AlignCenter, QString::fromUtf8(mark.word));
    skin[QStringLiteral("skin/") + QString::fromLatin1(mark.file)] = img;
  }
}

// ---------------------------------------------------------------- ticker

// Ticker background: near-white with a faint teal tint, so that dark text
// (and its light shadow) reads well.
void TickerBack(Skin& skin) {
  constexpr int w = 1920, h = 105;
  QImage img = Canvas(w, h);
  QPainter p(&img);
  StartPainter(p);
  p.fillRect(img.rect(), Vertical(0, h, QColor(0xFF, 0xFF, 0xFF), QColor(0xE9, 0xF3, 0xF3)));
  // Two very soft swells at the right end, like a calm water line.
  for (int i = 0; i < 2; ++i) {
    QPainterPath wave;
    const qreal base = h * (0.70 + 0.12 * i);
    wave.moveTo(w * 0.55, h);
    wave.lineTo(w * 0.55, base + 10);
    wave.cubicTo(w * 0.70, base - 18, w * 0.82, base + 24, w, base - 6);
    wave.lineTo(w, h);
    wave.closeSubpath();
    p.fillPath(wave, QColor(0x9C, 0xDB, 0xD9, 38 + 20 * i));
  }
  p.fillRect(QRect(0, 0, w, 2), QColor(0xC9, 0xE6, 0xE6));
  p.fillRect(QRect(0, h - 1, w, 1), QColor(0xD2, 0xE4, 0xE5));
  skin[QStringLiteral("adv/banner_back.bmp")] = img;
}

// ---------------------------------------------------------------- call popup

// Geometry of the call popup at its default size, as the panel draws it.
struct PopupLayout {
  int w = 546, h = 114;
  int textLeft() const { return w * 23 / 100; }
  int nameTop() const { return h * 19 / 100; }
  int namePx() const { return h * 35 / 100; }
  int text01Top() const { return nameTop() + h * 7 / 100; }
  int roomTop() const { return h * 64 / 100; }
  int roomPx() const { return h * 22 / 100; }
  int text02Top() const { return roomTop() - h * 3 / 100; }
};

const QColor kPopupPaper(0xFF, 0xFF, 0xFF);  // flat behind the text: the text pictures are pasted on it

// Background (546 x 114): a teal side panel with a loudspeaker on the left,
// white paper for the text, a teal outline following the window's rounded shape.
void PopupBack(Skin& skin) {
  const PopupLayout L;
  QImage img = Canvas(L.w, L.h, kPopupPaper);
  QPainter p(&img);
  StartPainter(p);
  const QRectF outer(0, 0, L.w, L.h);
  const qreal radius = L.h * 18 / 100 / 2.0;
  QPainterPath shape;
  shape.addRoundedRect(outer, radius, radius);
  p.setClipPath(shape);
  // Side panel.
  const int panel = L.textLeft() - 22;
  p.fillRect(QRectF(0, 0, panel, L.h), Vertical(0, L.h, QColor(0x25, 0x9F, 0xA7), QColor(0x10, 0x73, 0x7C)));
  p.fillRect(QRectF(panel, 0, 3, L.h), Ink::Mint);
  QRadialGradient glow(QPointF(panel * 0.5, L.h * 0.42), L.h * 0.55);
  glow.setColorAt(0, QColor(255, 255, 255, 55));
  glow.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillRect(QRectF(0, 0, panel, L.h), glow);
  DrawSpeakerIcon(p, QPointF(panel * 0.52, L.h * 0.40), L.h * 0.40, Ink::White);
  p.setFont(KoreanFont(L.h * 15 / 100));
  p.setPen(Ink::White);
  p.drawText(QRectF(0, L.h * 0.66, panel, L.h * 0.22), Qt::AlignCenter, QStringLiteral("호출"));
  // A light strip along the bottom of the paper.
  p.fillRect(QRectF(panel + 3, L.h - 6, L.w, 6), Vertical(L.h - 6, L.h, QColor(0xE4, 0xF2, 0xF2), Ink::Mint));
  // Outline inside the rounded window shape.
  p.setClipping(false);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Ink::TealDark, 3));
  p.drawRoundedRect(outer.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1, radius - 1);
  skin[QStringLiteral("skin/callwin_back.bmp")] = img;
}

// A line of text on the popup's paper whose baseline falls at `baseline`,
// sized to fit, with a little room on the right.
QImage PopupText(const QString& text, int px, int baseline, int height, const QColor& ink) {
  const QFont font = KoreanFont(px);
  const QFontMetrics fm(font);
  QImage img = Canvas(fm.horizontalAdvance(text) + 6, height, kPopupPaper);
  QPainter p(&img);
  StartPainter(p);
  p.setFont(font);
  p.setPen(ink);
  p.drawText(QPointF(1, baseline), text);
  return img;
}

// "님" after the patient's name, and "들어오세요" after the room line. Each
// picture's baseline lines up with that of the text the panel writes before
// it (that text's top plus its font's ascent, less the picture's top).
void PopupTexts(Skin& skin) {
  const PopupLayout L;
  const int nameBaseline = L.nameTop() + QFontMetrics(KoreanFont(L.namePx())).ascent() - L.text01Top();
  const int roomBaseline = L.roomTop() + QFontMetrics(KoreanFont(L.roomPx())).ascent() - L.text02Top();
  const int namePx = L.namePx() * 85 / 100;
  const int roomPx = L.roomPx() + 1;
  skin[QStringLiteral("skin/callwin_text01.bmp")] =
      PopupText(QStringLiteral("님"), namePx, nameBaseline, nameBaseline + QFontMetrics(KoreanFont(namePx)).descent() + 2,
                Ink::NameInk);
  skin[QStringLiteral("skin/callwin_text02.bmp")] =
      PopupText(QStringLiteral("들어오세요"), roomPx, roomBaseline,
                roomBaseline + QFontMetrics(KoreanFont(roomPx)).descent() + 2, Ink::NameInk);
}

// ---------------------------------------------------------------- preview

QImage Pic(const Skin& skin, const QString& name) {
  const auto it = skin.find(QStringLiteral("skin/") + name);
  return it == skin.end() ? QImage() : it->second;
}

// Paints a 3 x 3 frame the way the panel lays its cells out; returns the centre cell.
QRect PaintFrame(QPainter& p, const QRect& area, const std::array<QImage, 9>& cells) {
  const int w = area.width(), h = area.height();
  const std::array<int, 4> rowEdge = {0, cells[0].height(), h - cells[6].height(), h};
  QRect centre;
  for (int r = 0; r < 3; ++r) {
    const std::array<int, 4> colEdge = {0, cells[r * 3].width(), w - cells[r * 3 + 2].width(), w};
    for (int c = 0; c < 3; ++c) {
      const QRect cell(area.left() + colEdge[c], area.top() + rowEdge[r], colEdge[c + 1] - colEdge[c],
                       rowEdge[r + 1] - rowEdge[r]);
      if (r == 1 && c == 1) centre = cell;
      if (!cells[r * 3 + c].isNull()) p.drawImage(cell, cells[r * 3 + c]);
    }
  }
  return centre;
}

std::array<QImage, 9> Cells(const Skin& skin, const QStringList& names) {
  std::array<QImage, 9> cells;
  for (int i = 0; i < 9; ++i) cells[i] = names[i].isEmpty() ? QImage() : Pic(skin, names[i]);
  return cells;
}

struct MockPatient {
  const char* name;
  int status;
};

// One room window: header with the room's name, rows with order and status
// marks, footer with the count; the measures of an 18 pt list font.
void PaintRoom(QPainter& p, const QRect& area, const Skin& skin, const QString& room,
               const std::vector<MockPatient>& patients) {
  const QFont header = KoreanFont(27), list = KoreanFont(24), half = KoreanFont(12), footer = KoreanFont(29);
  const int r = 24 * 17 / 10;
  const QImage order = Pic(skin, "waitinglist_nember.bmp");
  const QImage mark1 = Pic(skin, "waitinglist_jinryo.bmp");
  const int o = order.width() * r / order.height(), s = mark1.width() * r / mark1.height();
  const QRect headerRect(area.left(), area.top(), area.width(), 27 + 45);
  const int footerH = 29 * 17 / 10;
  const QRect footerRect(area.left(), area.bottom() + 1 - footerH, area.width(), footerH);
  const QRect listRect(area.left(), headerRect.bottom() + 1, area.width(), footerRect.top() - headerRect.bottom() - 1);

  p.drawImage(headerRect, Pic(skin, "waitinglist_topimg.bmp"));
  p.setFont(header);
  p.setPen(Ink::White);
  TextAt(p, headerRect.left() + 10, headerRect.bottom() + 1 - QFontMetrics(header).height() - 22, room);

  p.fillRect(listRect, Ink::White);
  const std::array<QColor, 6> colours = {QColor(0, 0, 0),     QColor(0, 128, 0), QColor(255, 0, 0),
                                         QColor(128, 0, 0),   QColor(0, 0, 255), QColor(0x80, 0x80, 0x80)};
  int top = listRect.top();
  for (size_t i = 0; i < patients.size() && top + r <= listRect.bottom() + 1; ++i, top += r) {
    const int left = listRect.left() + 3;
    p.drawImage(QRect(left, top, o, r), order);
    p.setFont(half);
    p.setPen(Ink::White);
    const QString digits = QString::number(i + 1);
    const QFontMetrics hm(half);
    TextAt(p, left + o * 60 / 100 - hm.horizontalAdvance(digits), top + (r - hm.height()) / 2, digits);
    const int st = patients[i].status;
    if (st >= 1 && st <= 5) p.drawImage(QRect(left + o, top, s, r), Pic(skin, kStatusMarks[st - 1].file));
    p.setFont(list);
    p.setPen(colours[st]);
    TextAt(p, left + o + s, top + (r - 24) / 2, QString::fromUtf8(patients[i].name));
  }
  p.setPen(QPen(QColor(0xE9, 0xE9, 0xE9), 3));
  p.drawLine(listRect.left() + 1, listRect.top(), listRect.left() + 1, listRect.bottom());
  p.drawLine(listRect.right() - 1, listRect.top(), listRect.right() - 1, listRect.bottom());

  p.drawImage(footerRect, Pic(skin, "waitinglist_bottomimg.bmp"));
  p.setFont(footer);
  p.setPen(Ink::White);
  const QString count = QString::number(patients.size());
  const QFontMetrics fm(footer);
  TextAt(p, footerRect.left() + footerRect.width() * 78 / 100 - fm.horizontalAdvance(count),
         footerRect.top() + (footerRect.height() - fm.height()) / 2, count);
}

// The ticker: background stretched, text with the panel's light shadow.
void PaintTicker(QPainter& p, const QRect& area, const Skin& skin) {
  p.drawImage(area, skin.at(QStringLiteral("adv/banner_back.bmp")));
  const QFont font = KoreanFont(37);
  p.setFont(font);
  const QFontMetrics fm(font);
  const QString text = QStringLiteral("저희 병원을 찾아 주셔서 감사합니다.  접수 후 잠시만 기다려 주세요.     ");
  const int y = area.top() + (area.height() - fm.height()) / 2;
  p.save();
  p.setClipRect(area);
  for (int x = area.left() + 40; x < area.right(); x += fm.horizontalAdvance(text)) {
    p.setPen(QColor(147, 93, 93));
    TextAt(p, x - 1, y - 1, text);
    TextAt(p, x + 1, y + 1, text);
    p.setPen(QColor(128, 0, 0));
    TextAt(p, x, y, text);
  }
  p.restore();
}

// The call popup at its default size.
void PaintPopup(QPainter& p, const QPoint& at, const Skin& skin, const QString& name, const QString& room) {
  const PopupLayout L;
  QImage img = Canvas(L.w, L.h);
  {
    QPainter q(&img);
    StartPainter(q);
    q.drawImage(img.rect(), Pic(skin, "callwin_back.bmp"));
    q.setFont(KoreanFont(L.namePx()));
    q.setPen(Ink::NameInk);
    TextAt(q, L.textLeft(), L.nameTop(), name);
    const int nameW = q.fontMetrics().horizontalAdvance(name);
    q.drawImage(QPoint(L.textLeft() + nameW + L.w / 100, L.text01Top()), Pic(skin, "callwin_text01.bmp"));
    q.setFont(KoreanFont(L.roomPx()));
    q.setPen(QColor(0x00, 0x67, 0xCD));
    const QString line = room + QStringLiteral("(으)로");
    TextAt(q, L.textLeft(), L.roomTop(), line);
    const int lineW = q.fontMetrics().horizontalAdvance(line);
    q.drawImage(QPoint(L.textLeft() + lineW + L.w / 100, L.text02Top()), Pic(skin, "callwin_text02.bmp"));
  }
  QPainterPath shape;
  const qreal radius = L.h * 18 / 100 / 2.0;
  shape.addRoundedRect(QRectF(at, QSizeF(L.w + 1, L.h + 1)), radius, radius);
  p.save();
  p.setClipPath(shape);
  p.drawImage(at, img);
  p.restore();
}

QImage Preview(const Skin& skin, bool titles, int waitW) {
  QImage screen = Canvas(1920, 1080);
  QPainter p(&screen);
  StartPainter(p);
  QRect content = screen.rect();
  if (titles)
    content = PaintFrame(p, screen.rect(),
                         Cells(skin, {"titlebar01.bmp", "titlebar02.bmp", "titlebar03.bmp", "back_left.bmp", "",
                                      "back_right.bmp", "bottombar01.bmp", "bottombar02.bmp", "bottombar03.bmp"}));
  p.fillRect(content, Ink::White);
  // Advert strip along the bottom, the waiting area on the right above it.
  const int advertH = 105, split = 2;
  const QRect advert(content.left(), content.bottom() + 1 - advertH, content.width(), advertH);
  const QRect wait(content.right() + 1 - waitW, content.top(), waitW, advert.top() - split - content.top());
  const QRect media(content.left(), content.top(), wait.left() - split - content.left(), wait.height());

  const QString x = titles ? QString() : QStringLiteral("x");
  const QRect video = PaintFrame(
      p, media,
      Cells(skin, {x + "screen01.bmp", x + "screen02.bmp", x + "screen03.bmp", "screen_win_left.bmp", "",
                   "screen_win_right.bmp", "screen_win_botton01.bmp", "screen_win_botton02.bmp",
                   "screen_win_botton03.bmp"}));
  p.fillRect(video, Vertical(video.top(), video.bottom(), QColor(0x1E, 0x2A, 0x33), QColor(0x0C, 0x12, 0x16)));
  p.setPen(QColor(0x7A, 0x8C, 0x96));
  p.setFont(KoreanFont(30, false));
  p.drawText(video.adjusted(0, 0, 0, -video.height() / 2), Qt::AlignCenter, QStringLiteral("(동영상)"));

  const QRect rooms = PaintFrame(
      p, wait,
      Cells(skin, {x + "waitinglist01.bmp", x + "waitinglist02.bmp", x + "waitinglist03.bmp",
                   "waitinglist_win_left.bmp", "", "waitinglist_win_right.bmp", "waitinglist_win_bottom01.bmp",
                   "waitinglist_win_bottom02.bmp", "waitinglist_win_bottom03.bmp"}));
  const int half = rooms.height() / 2;
  PaintRoom(p, QRect(rooms.left(), rooms.top(), rooms.width(), half), skin, QStringLiteral("제1진료실"),
            {{"김민준", 1}, {"이서연", 2}, {"박지호", 3}, {"최수아", 4}, {"정도윤", 5}, {"강하은", 0}});
  PaintRoom(p, QRect(rooms.left(), rooms.top() + half, rooms.width(), rooms.height() - half), skin,
            QStringLiteral("제2진료실"), {{"윤서준", 1}, {"임지우", 4}, {"한예린", 0}});

  const QRect ticker = PaintFrame(
      p, advert,
      Cells(skin, {"banner_top01.bmp", "banner_top02.bmp", "banner_top03.bmp", "banner_middle01.bmp", "",
                   "banner_middle02.bmp", "banner_bottom01.bmp", "banner_bottom02.bmp", "banner_bottom03.bmp"}));
  PaintTicker(p, ticker, skin);

  PaintPopup(p, QPoint((1920 - 546) / 2, (1080 - 114) / 2), skin, QStringLiteral("김민준"),
             QStringLiteral("제1진료실"));
  PaintPopup(p, QPoint((1920 - 546) / 2, (1080 - 114) / 2 + 118), skin, QStringLiteral("남궁하늘"),
             QStringLiteral("물리치료실"));
  return screen;
}

// ---------------------------------------------------------------- main

// ---------------------------------------------------------------- media controller

// A round-cornered key of the controller with a symbol; pressed: darker and
// shifted by a pixel.
QImage MediaKey(int w, int h, bool pressed, const std::function<void(QPainter&, const QRectF&)>& symbol) {
  QImage img = Canvas(w, h, QColor(132, 132, 148));
  QPainter p(&img);
  StartPainter(p);
  const QRectF r(1, 1, w - 2, h - 2);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, pressed ? Ink::TealDark : Ink::TealLight);
  g.setColorAt(1, pressed ? Ink::TealDeep : Ink::Teal);
  p.setPen(QPen(Ink::TealDeep, 1));
  p.setBrush(g);
  p.drawRoundedRect(r, 5, 5);
  p.setPen(Qt::NoPen);
  p.setBrush(Ink::White);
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

// The file bar: play, stop, previous, next, edit and repeat keys (normal
// 3004-3009, pressed 3010-3015) and its background (4015).
void FileBar(Skin& skin) {
  using Symbol = std::function<void(QPainter&, const QRectF&)>;
  const auto u = [](const QRectF& r) { return std::min(r.width(), r.height()) / 4; };
  const std::array<std::pair<QSize, Symbol>, 6> keys = {{
      {{41, 41}, [&](QPainter& p, const QRectF& r) {  // play
         const QPointF c = r.center();
         const qreal k = u(r);
         Triangle(p, c + QPointF(-k * 0.8, -k), c + QPointF(k * 1.1, 0), c + QPointF(-k * 0.8, k));
       }},
      {{41, 41}, [&](QPainter& p, const QRectF& r) {  // stop
         const qreal k = u(r) * 0.9;
         p.drawRect(QRectF(r.center() - QPointF(k, k), QSizeF(2 * k, 2 * k)));
       }},
      {{41, 41}, [&](QPainter& p, const QRectF& r) {  // previous
         const QPointF c = r.center();
         const qreal k = u(r) * 0.8;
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
         for (int i = -1; i <= 1; ++i) p.drawRect(QRectF(r.center().x() - 8, r.center().y() + i * 4 - 1, 16, 2));
       }},
      {{37, 18}, [&](QPainter& p, const QRectF& r) {  // repeat: a loop with its arrow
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
    const int px = std::max(8, std::min(k.h / 2, k.w * 2 / (3 * std::max<int>(1, QString::fromUtf8(k.text).size()))));
    put(k.normal, MediaKey(k.w, k.h, false, label(QString::fromUtf8(k.text), px)));
    put(k.pressed, MediaKey(k.w, k.h, true, label(QString::fromUtf8(k.text), px)));
  }

  QImage body = Canvas(524, 224, QColor(132, 132, 148));
  {
    QPainter p(&body);
    StartPainter(p);
    p.setPen(QPen(Ink::Mint, 2));
    p.setBrush(Vertical(0, 224, QColor(0x4A, 0x5A, 0x66), QColor(0x26, 0x30, 0x38)));
    p.drawRoundedRect(QRectF(1, 1, 522, 222), 9, 9);
  }
  put(1000, body);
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
  QImage repeat = Canvas(16, 15, Ink::Teal);
  {
    QPainter p(&repeat);
    StartPainter(p);
    p.setPen(QPen(Ink::White, 1.5));
    p.drawRoundedRect(QRectF(3, 4, 10, 7), 3, 3);
  }
  put(3002, repeat);
}

Skin DrawAll() {
  Skin skin;
  OuterFrame(skin);
  MediaFrame(skin);
  WaitFrame(skin);
  AdvertFrame(skin);
  RoomBands(skin);
  OrderMark(skin);
  StatusMarks(skin);
  TickerBack(skin);
  PopupBack(skin);
  PopupTexts(skin);
  FileBar(skin);
  Controller(skin);
  return skin;
}

bool WriteAll(const Skin& skin, const QString& outDir) {
  bool ok = true;
  for (const auto& [path, img] : skin) {
    const QString file = QDir(outDir).filePath(path);
    QDir().mkpath(QFileInfo(file).absolutePath());
    // RGB888 makes Qt write a plain 24-bit BMP; the controller's pictures are JPEG.
    const bool jpeg = path.endsWith(QLatin1String(".jpg"));
    if (!img.convertToFormat(QImage::Format_RGB888).save(file, jpeg ? "JPG" : "BMP", jpeg ? 95 : -1)) {
      std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(file));
      ok = false;
    }
  }
  return ok;
}

int Usage() {
  std::fprintf(stderr, "usage: skingen [OUTDIR] [--preview FILE.png [--no-titles] [--wait-width N]]\n"
                       "       (OUTDIR, --preview or both)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Drawing text needs an application object; the offscreen platform needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  QString outDir, preview;
  bool titles = true;
  int waitWidth = 480;
  const QStringList args = app.arguments().mid(1);
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--preview") && i + 1 < args.size())
      preview = args[++i];
    else if (args[i] == QLatin1String("--no-titles"))
      titles = false;
    else if (args[i] == QLatin1String("--wait-width") && i + 1 < args.size() && args[i + 1].toInt() >= 40)
      waitWidth = args[++i].toInt();
    else if (!args[i].startsWith(QLatin1String("--")) && outDir.isEmpty())
      outDir = args[i];
    else
      return Usage();
  }
  if (outDir.isEmpty() && preview.isEmpty()) return Usage();

  const QFontInfo used(KoreanFont(20));
  if (!used.family().contains(QLatin1String("Nanum")) && !used.family().contains(QLatin1String("CJK")))
    std::fprintf(stderr, "skingen: warning: no Korean font found (got \"%s\"); install fonts-nanum\n",
                 qPrintable(used.family()));

  const Skin skin = DrawAll();
  if (!outDir.isEmpty() && !WriteAll(skin, outDir)) return 1;
  if (!preview.isEmpty() && !Preview(skin, titles, waitWidth).save(preview)) {
    std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(preview));
    return 1;
  }
  return 0;
}
