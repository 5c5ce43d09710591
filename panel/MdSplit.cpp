/*
 * A bar that follows a mouse drag along one axis, shows a rubber band at the clamped position and
 * on release only reports the offset through OnMoved; resizing is left to the owner. The drag type
 * picks the axis used by Along, SizeOf and BandRect, and prev_ and next_ bound the offset in
 * ClampOffset.
 */
#include "panel/MdSplit.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <algorithm>

TMdSplit::TMdSplit(QWidget* parent) : QWidget(parent) {
  resize(200, 6);
  SetDragType(jdHorizontal);
}

TMdSplit::~TMdSplit() = default;

void TMdSplit::SetPrevControl(QWidget* control) {
  // Null is always accepted, so swapping the two sides needs one of them cleared first.
  if (control == this || (control && control == next_)) return;
  prev_ = control;
}

void TMdSplit::SetNextControl(QWidget* control) {
  if (control == this || (control && control == prev_)) return;
  next_ = control;
}

void TMdSplit::SetDragType(TMdDragType type) {
  dragType_ = type;
  setCursor(type == jdHorizontal ? Qt::SplitVCursor : Qt::SplitHCursor);
}

int TMdSplit::Along(const QPoint& globalPos) const { return dragType_ == jdHorizontal ? globalPos.y() : globalPos.x(); }

int TMdSplit::SizeOf(const QWidget* w) const {
  if (!w) return 0;
  return dragType_ == jdHorizontal ? w->height() : w->width();
}

int TMdSplit::ClampOffset(int delta) const {
  // Moving by d grows the previous control and shrinks the next one; each
  // keeps its minimum. Areas already below their minimum do not move.
  const int low = prev_ ? PrevMin - SizeOf(prev_) : delta;
  const int high = next_ ? SizeOf(next_) - NextMin : delta;
  // Both areas already below their minimum can put low above high, as with previous 40 at minimum
  // 48 (low 8) and next 5 at minimum 1 (high 4).
  if (low > high) return 0;
  return std::clamp(delta, low, high);
}

QRect TMdSplit::BandRect(int offset) const {
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  const QRect r(origin, size());
  return dragType_ == jdHorizontal ? r.translated(0, offset) : r.translated(offset, 0);
}

void TMdSplit::mousePressEvent(QMouseEvent* event) {
  dragging_ = true;
  pressAt_ = Along(event->globalPosition().toPoint());
  offset_ = 0;
  // The band has no parent, so it is a window of its own, placed in global coordinates by
  // BandRect.
  if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle);
  band_->setGeometry(BandRect(0));
  band_->show();
}

void TMdSplit::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  offset_ = ClampOffset(Along(event->globalPosition().toPoint()) - pressAt_);
  band_->setGeometry(BandRect(offset_));
}

void TMdSplit::mouseReleaseEvent(QMouseEvent*) {
  if (!dragging_) return;
  dragging_ = false;
  band_->hide();
  delete band_;
  band_ = nullptr;
  // A press and release without movement reports 0.
  if (OnMoved) OnMoved(this, offset_);
}

void TMdSplit::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  if (!ViewBorder) return;
  const QColor shadow = palette().color(QPalette::Dark), frame = palette().color(QPalette::Shadow);
  if (dragType_ == jdHorizontal) {
    p.setPen(Qt::black);
    p.drawLine(0, 0, width() - 1, 0);
    p.setPen(shadow);
    p.drawLine(0, height() - 2, width() - 1, height() - 2);
    p.setPen(frame);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
  } else {
    p.setPen(Qt::black);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(shadow);
    p.drawLine(width() - 2, 0, width() - 2, height() - 1);
    p.setPen(frame);
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
  }
}
