// The drawing helpers and icons that skingen's pictures share.
#include "SkinDraw.h"

namespace skingen {

QImage Canvas(int w, int h, const QColor& fill) {
  // RGB32 has no alpha, so every picture is opaque and the fill shows wherever nothing is drawn.
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(fill);
  return img;
}

QFont KoreanFont(int pixelSize, bool bold) {
  QFont f;
  // Families are tried in order, and the size is set in pixels, so text comes out the same size
  // whatever the screen's dpi.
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

// The gradient runs along y only, from top at y0 to bottom at y1; outside that range, Qt's default
// pad spread keeps the end colours.
QLinearGradient Vertical(qreal y0, qreal y1, const QColor& top, const QColor& bottom) {
  QLinearGradient g(0, y0, 0, y1);
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  return g;
}

QPainterPath RoundedPath(const QRectF& r, qreal radius, bool roundTop, bool roundBottom) {
  QPainterPath path;
  // Winding fill lets the added rectangles merge with the rounded one: a rectangle over the top or
  // bottom half squares off those corners, and simplified() turns the union into one outline.
  path.setFillRule(Qt::WindingFill);
  path.addRoundedRect(r, radius, radius);
  if (!roundTop) path.addRect(r.adjusted(0, 0, 0, -r.height() / 2));
  if (!roundBottom) path.addRect(r.adjusted(0, r.height() / 2, 0, 0));
  return path.simplified();
}

void TextAt(QPainter& p, qreal x, qreal y, const QString& text) {
  // drawText at a point places the baseline there, so adding the ascent puts the top of the text
  // at y.
  p.drawText(QPointF(x, y + p.fontMetrics().ascent()), text);
}

// ---------------------------------------------------------------- icons

// A white medical cross on a rounded white-outlined tile.
void DrawCrossIcon(QPainter& p, const QRectF& r, const QColor& tile, const QColor& cross) {
  p.setPen(Qt::NoPen);
  p.setBrush(tile);
  p.drawRoundedRect(r, r.width() * 0.24, r.width() * 0.24);
  // Sizes follow the width: a 30-pixel tile gets corners of 7.2, arms 6.6 thick and 18.6 long.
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
  // The triangle spans -0.8s to +1.3s, so its centroid lies only 0.1s left of the circle's centre.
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
  // The shoulders reach 0.62u below the centre, past the circle's edge at 0.5u; the clip, one
  // pixel inside that edge, cuts them off there, and save and restore remove the clip again.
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
    // Angles are in sixteenths of a degree: each arc starts at -45 degrees and spans 90, facing
    // right from the cone's mouth.
    p.drawArc(arc, -45 * 16, 90 * 16);
  }
}

}  // namespace skingen
