#pragma once
// The media area's video window: a dark surface the players show in and the
// controller floats over. It reports its size changes, mouse moves and
// clicks (a DVD menu takes them).
#include <QWidget>

class TZnVideoWindow : public QWidget {
  Q_OBJECT

 public:
  explicit TZnVideoWindow(QWidget* parent = nullptr);

 signals:
  void Resized();
  void MouseMoved(const QPoint& position);
  void MouseClicked(const QPoint& position);
  // The right button (or the menu key): the video's popup menu, at a
  // global position.
  void PopupAsked(const QPoint& globalPosition);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
};
