#pragma once
// A splitter bar between two areas of the main window. Dragging it shows a
// rubber band; on release the areas are resized, each keeping its minimum.
#include <QPointer>
#include <QWidget>
#include <functional>

class QRubberBand;

enum TMdDragType { jdVertical, jdHorizontal };  // vertical: moves left-right

class TMdSplit : public QWidget {
 public:
  explicit TMdSplit(QWidget* parent = nullptr);
  ~TMdSplit() override;

  QWidget* PrevControl() const { return prev_; }
  QWidget* NextControl() const { return next_; }
  // Setting the bar itself or the other control is refused.
  void SetPrevControl(QWidget* control);
  void SetNextControl(QWidget* control);
  int PrevMin = 1;
  int NextMin = 1;
  TMdDragType DragType() const { return dragType_; }
  void SetDragType(TMdDragType type);
  bool ViewBorder = true;

  // The clamped offset d of a drag from the press position by delta pixels.
  int ClampOffset(int delta) const;
  // Called on release with the offset: the owner resizes the areas.
  std::function<void(TMdSplit*, int offset)> OnMoved;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int Along(const QPoint& globalPos) const;
  int SizeOf(const QWidget* w) const;
  QRect BandRect(int offset) const;

  QPointer<QWidget> prev_, next_;
  TMdDragType dragType_ = jdHorizontal;
  bool dragging_ = false;
  int pressAt_ = 0;
  int offset_ = 0;
  QRubberBand* band_ = nullptr;
};
