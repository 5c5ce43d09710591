// The call popup's pictures: its background and the text pictures pasted
// after the patient's name and the room line.
#include "SkinDraw.h"

#include <QFontMetrics>
#include <QRadialGradient>

namespace skingen {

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

namespace {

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

}  // namespace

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

}  // namespace skingen
