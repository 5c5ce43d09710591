// skingen's preview: the pictures laid out on a mock 1920 x 1080 screen the
// way the panel lays them out, with two rooms, the ticker and two call popups.
#include "SkinDraw.h"

#include <QFontMetrics>
#include <QStringList>

#include <vector>

namespace skingen {
namespace {

// Returns a null QImage when "skin/" plus the name is not in the skin, so a missing picture never
// stops the preview. Callers pass bare file names and this adds the folder prefix.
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
      // The centre rectangle is returned even though every caller leaves cell 4 empty, so each
      // caller paints its own content there.
      if (r == 1 && c == 1) centre = cell;
      if (!cells[r * 3 + c].isNull()) p.drawImage(cell, cells[r * 3 + c]);
    }
  }
  return centre;
}

std::array<QImage, 9> Cells(const Skin& skin, const QStringList& names) {
  std::array<QImage, 9> cells;
  // Needs at least nine names. An empty name gives a null cell without a lookup.
  for (int i = 0; i < 9; ++i) cells[i] = names[i].isEmpty() ? QImage() : Pic(skin, names[i]);
  return cells;
}

// Status 0 draws no mark and black text. Statuses 1 to 5 pick a mark from kStatusMarks and a
// colour from PaintRoom's table.
struct MockPatient {
  const char* name;
  int status;
};

// One room window: header with the room's name, rows with order and status
// marks, footer with the count; the measures of an 18 pt list font.
void PaintRoom(QPainter& p, const QRect& area, const Skin& skin, const QString& room,
               const std::vector<MockPatient>& patients) {
  const QFont header = KoreanFont(27), list = KoreanFont(24), half = KoreanFont(12), footer = KoreanFont(29);
  // Row height is 24 * 17 / 10 = 40 pixels.
  const int r = 24 * 17 / 10;
  const QImage order = Pic(skin, "waitinglist_nember.bmp");
  const QImage mark1 = Pic(skin, "waitinglist_jinryo.bmp");
  // Scales the order and mark pictures to the row height, keeping their aspect ratio. Example: a
  // 30 x 20 picture becomes 60 wide at r = 40.
  const int o = order.width() * r / order.height(), s = mark1.width() * r / mark1.height();
  const QRect headerRect(area.left(), area.top(), area.width(), 27 + 45);
  // 29 * 17 / 10 is 49, and the footer sits flush with the area's bottom edge. The list gets
  // whatever lies between the 72-pixel header and the footer.
  const int footerH = 29 * 17 / 10;
  const QRect footerRect(area.left(), area.bottom() + 1 - footerH, area.width(), footerH);
  const QRect listRect(area.left(), headerRect.bottom() + 1, area.width(), footerRect.top() - headerRect.bottom() - 1);

  p.drawImage(headerRect, Pic(skin, "waitinglist_topimg.bmp"));
  p.setFont(header);
  p.setPen(Ink::White);
  // The room name's top is placed so its text ends 22 pixels above the header's bottom edge.
  TextAt(p, headerRect.left() + 10, headerRect.bottom() + 1 - QFontMetrics(header).height() - 22, room);

  p.fillRect(listRect, Ink::White);
  const std::array<QColor, 6> colours = {QColor(0, 0, 0),     QColor(0, 128, 0), QColor(255, 0, 0),
                                         QColor(128, 0, 0),   QColor(0, 0, 255), QColor(0x80, 0x80, 0x80)};
  int top = listRect.top();
  // Stops once the next 40-pixel row would not fit whole inside the list, so a short area shows
  // fewer patients.
  for (size_t i = 0; i < patients.size() && top + r <= listRect.bottom() + 1; ++i, top += r) {
    const int left = listRect.left() + 3;
    p.drawImage(QRect(left, top, o, r), order);
    p.setFont(half);
    p.setPen(Ink::White);
    const QString digits = QString::number(i + 1);
    const QFontMetrics hm(half);
    // Right-aligns the number at 60 % of the order picture's width and centres it vertically in
    // the row.
    TextAt(p, left + o * 60 / 100 - hm.horizontalAdvance(digits), top + (r - hm.height()) / 2, digits);
    const int st = patients[i].status;
    // The name is still shifted by the mark width s when no mark is drawn, so names line up across
    // rows.
    if (st >= 1 && st <= 5) p.drawImage(QRect(left + o, top, s, r), Pic(skin, kStatusMarks[st - 1].file));
    p.setFont(list);
    p.setPen(colours[st]);
    TextAt(p, left + o + s, top + (r - 24) / 2, QString::fromUtf8(patients[i].name));
  }
  // Light 3-pixel lines are drawn over the list's side edges after the rows, so they cover any
  // text that reached the border.
  p.setPen(QPen(QColor(0xE9, 0xE9, 0xE9), 3));
  p.drawLine(listRect.left() + 1, listRect.top(), listRect.left() + 1, listRect.bottom());
  p.drawLine(listRect.right() - 1, listRect.top(), listRect.right() - 1, listRect.bottom());

  p.drawImage(footerRect, Pic(skin, "waitinglist_bottomimg.bmp"));
  p.setFont(footer);
  p.setPen(Ink::White);
  const QString count = QString::number(patients.size());
  const QFontMetrics fm(footer);
  // Right-aligns the patient count at 78 % of the footer's width.
  TextAt(p, footerRect.left() + footerRect.width() * 78 / 100 - fm.horizontalAdvance(count),
         footerRect.top() + (footerRect.height() - fm.height()) / 2, count);
}

// The ticker: background stretched, text with the panel's light shadow.
void PaintTicker(QPainter& p, const QRect& area, const Skin& skin) {
  // Uses the full key because the banner lives under "adv/", which Pic's "skin/" prefix cannot
  // reach.
  p.drawImage(area, skin.at(QStringLiteral("adv/banner_back.bmp")));
  const QFont font = KoreanFont(37);
  p.setFont(font);
  const QFontMetrics fm(font);
  const QString text = QStringLiteral("저희 병원을 찾아 주셔서 감사합니다.  접수 후 잠시만 기다려 주세요.     ");
  const int y = area.top() + (area.height() - fm.height()) / 2;
  p.save();
  p.setClipRect(area);
  // Repeats the text by its own advance, starting 40 pixels in, until it passes the right edge.
  // The clip set above trims the last copy.
  for (int x = area.left() + 40; x < area.right(); x += fm.horizontalAdvance(text)) {
    // Draws two lighter copies offset one pixel up-left and down-right, then the dark text on top.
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
  // The popup is composed on its own 546 x 114 canvas, so the rounded clip below cuts the whole
  // picture at once.
  QImage img = Canvas(L.w, L.h);
  {
    QPainter q(&img);
    StartPainter(q);
    q.drawImage(img.rect(), Pic(skin, "callwin_back.bmp"));
    q.setFont(KoreanFont(L.namePx()));
    q.setPen(Ink::NameInk);
    TextAt(q, L.textLeft(), L.nameTop(), name);
    const int nameW = q.fontMetrics().horizontalAdvance(name);
    // The "님" picture follows the name after a gap of 1 % of the width, which is 5 pixels at 546.
    q.drawImage(QPoint(L.textLeft() + nameW + L.w / 100, L.text01Top()), Pic(skin, "callwin_text01.bmp"));
    q.setFont(KoreanFont(L.roomPx()));
    q.setPen(QColor(0x00, 0x67, 0xCD));
    const QString line = room + QStringLiteral("(으)로");
    TextAt(q, L.textLeft(), L.roomTop(), line);
    const int lineW = q.fontMetrics().horizontalAdvance(line);
    // The "들어오세요" picture follows the room line, including its "(으)로" suffix, with the same gap.
    q.drawImage(QPoint(L.textLeft() + lineW + L.w / 100, L.text02Top()), Pic(skin, "callwin_text02.bmp"));
  }
  QPainterPath shape;
  // 114 * 18 / 100 is 20 in integer arithmetic, giving a radius of 10.0.
  const qreal radius = L.h * 18 / 100 / 2.0;
  // The shape is one pixel wider and taller than the picture.
  shape.addRoundedRect(QRectF(at, QSizeF(L.w + 1, L.h + 1)), radius, radius);
  p.save();
  p.setClipPath(shape);
  p.drawImage(at, img);
  p.restore();
}

}  // namespace

QImage Preview(const Skin& skin, bool titles, int waitW) {
  QImage screen = Canvas(1920, 1080);
  QPainter p(&screen);
  StartPainter(p);
  QRect content = screen.rect();
  // With titles, the title and border pictures frame the screen and only their centre is used.
  // Without titles, the whole screen is content.
  if (titles)
    content = PaintFrame(p, screen.rect(),
                         Cells(skin, {"titlebar01.bmp", "titlebar02.bmp", "titlebar03.bmp", "back_left.bmp", "",
                                      "back_right.bmp", "bottombar01.bmp", "bottombar02.bmp", "bottombar03.bmp"}));
  p.fillRect(content, Ink::White);
  // Advert strip along the bottom, the waiting area on the right above it.
  const int advertH = 105, split = 2;
  const QRect advert(content.left(), content.bottom() + 1 - advertH, content.width(), advertH);
  // The waiting area takes waitW pixels on the right and ends 2 pixels above the 105-pixel advert
  // strip. The media area fills the rest of that height.
  const QRect wait(content.right() + 1 - waitW, content.top(), waitW, advert.top() - split - content.top());
  const QRect media(content.left(), content.top(), wait.left() - split - content.left(), wait.height());

  // Without titles, the top-row pictures of the media and waiting frames are looked up with an "x"
  // prefix.
  const QString x = titles ? QString() : QStringLiteral("x");
  const QRect video = PaintFrame(
      p, media,
      Cells(skin, {x + "screen01.bmp", x + "screen02.bmp", x + "screen03.bmp", "screen_win_left.bmp", "",
                   "screen_win_right.bmp", "screen_win_botton01.bmp", "screen_win_botton02.bmp",
                   "screen_win_botton03.bmp"}));
  p.fillRect(video, Vertical(video.top(), video.bottom(), QColor(0x1E, 0x2A, 0x33), QColor(0x0C, 0x12, 0x16)));
  p.setPen(QColor(0x7A, 0x8C, 0x96));
  p.setFont(KoreanFont(30, false));
  // The label is centred in the upper half of the video area.
  p.drawText(video.adjusted(0, 0, 0, -video.height() / 2), Qt::AlignCenter, QStringLiteral("(동영상)"));

  const QRect rooms = PaintFrame(
      p, wait,
      Cells(skin, {x + "waitinglist01.bmp", x + "waitinglist02.bmp", x + "waitinglist03.bmp",
                   "waitinglist_win_left.bmp", "", "waitinglist_win_right.bmp", "waitinglist_win_bottom01.bmp",
                   "waitinglist_win_bottom02.bmp", "waitinglist_win_bottom03.bmp"}));
  // For an odd height the second room gets the extra pixel. Example: 901 splits into 450 and 451.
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

  // Centred at (687, 483). The second popup sits 118 pixels lower, which is its 114-pixel height
  // plus a 4-pixel gap.
  PaintPopup(p, QPoint((1920 - 546) / 2, (1080 - 114) / 2), skin, QStringLiteral("김민준"),
             QStringLiteral("제1진료실"));
  PaintPopup(p, QPoint((1920 - 546) / 2, (1080 - 114) / 2 + 118), skin, QStringLiteral("남궁하늘"),
             QStringLiteral("물리치료실"));
  return screen;
}

}  // namespace skingen
