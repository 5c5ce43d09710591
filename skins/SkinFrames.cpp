// The frames of skingen: the window's title bar and borders, the media,
// waiting and advert areas' frames, the room window's pictures and the
// ticker's background.
//
// Frames are drawn as one whole "card" and then cut into the nine cells of a
// 3 x 3 frame: the corner and edge pieces keep their size, the centre-column
// pieces are stretched sideways and the middle-row pieces upward by the panel,
// so those are cut from parts of the card that are uniform in that direction.
#include "SkinDraw.h"

#include <QFontMetrics>

namespace skingen {
namespace {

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

}  // namespace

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

}  // namespace skingen
