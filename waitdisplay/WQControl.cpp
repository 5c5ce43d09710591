#include "waitdisplay/WQControl.h"

#include <QFileInfo>
#include <QPainter>

#include "platform/Paths.h"

TWQControl::TWQControl(QWidget* parent) : QWidget(parent) {
  // paintEvent covers every pixel; the background is never erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

void TWQControl::SetCellImage(int col, int row, const QString& fileName) {
  const QString path = Paths::Resolve(Paths::FromWindows(fileName));
  QImage image;
  if (!path.isEmpty() && QFileInfo(path).isFile()) image.load(path);
  images_[col][row] = image;
  LayoutCells();
  update();
}

void TWQControl::SetColor(TColor color) {
  if (color_ == color) return;
  color_ = color;
  update();
}

QWidget* TWQControl::FirstChild() const {
  for (QObject* child : children()) {
    QWidget* widget = qobject_cast<QWidget*>(child);
    if (widget && !widget->isWindow()) return widget;
  }
  return nullptr;
}

void TWQControl::LayoutCells() {
  QWidget* child = FirstChild();
  const int w = width(), h = height();
  const int leftHeight = images_[0][0].height() + images_[0][1].height() + images_[0][2].height();
  if (leftHeight == 0 || w == 0 || h == 0) {
    // No frame to draw: the child fills the panel, the cells stay as they were.
    if (child) child->setGeometry(0, 0, w, h);
    return;
  }
  // Row edges come from the left column; each row has its own column edges
  // from its left and right images.
  const int rowEdges[4] = {0, images_[0][0].height(), h - images_[0][2].height(), h};
  for (int r = 0; r < 3; ++r) {
    const int colEdges[4] = {0, images_[0][r].width(), w - images_[2][r].width(), w};
    for (int c = 0; c < 3; ++c)
      cells_[c][r] = QRect(colEdges[c], rowEdges[r], colEdges[c + 1] - colEdges[c], rowEdges[r + 1] - rowEdges[r]);
  }
  if (child) child->setGeometry(cells_[1][1]);
}

void TWQControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutCells();
}

void TWQControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(color_));
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r)
      if (!images_[c][r].isNull() && cells_[c][r].isValid()) painter.drawImage(cells_[c][r], images_[c][r]);
}
