/*
 * Gives the media area a dark surface of fixed colour with mouse tracking on. It turns resizes,
 * every mouse move, left-button presses and context-menu requests into signals, so the controller
 * and the players can react without subclassing it.
 */
#include "mediacontrol/ZnVideoWindow.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPalette>

TZnVideoWindow::TZnVideoWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("VideoWindow"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(16, 0, 16));
  setPalette(palette);
  setMouseTracking(true);
  resize(320, 240);
}

void TZnVideoWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  emit Resized();
}

void TZnVideoWindow::mouseMoveEvent(QMouseEvent* event) {
  emit MouseMoved(event->position().toPoint());
  QWidget::mouseMoveEvent(event);
}

void TZnVideoWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit MouseClicked(event->position().toPoint());
  QWidget::mousePressEvent(event);
}

// Taken here: the window's own menu is for the rest of the screen.
void TZnVideoWindow::contextMenuEvent(QContextMenuEvent* event) {
  emit PopupAsked(event->globalPos());
  // Accepting keeps the event from going on to the parent widget.
  event->accept();
}
