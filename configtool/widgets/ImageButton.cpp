/*
 * Draws a clickable widget from pixmaps chosen by its state: disabled, pressed, hovered or
 * released. Enter, leave and mouse events set the hover and press flags, and Current() reads them
 * for paintEvent. A left press followed by a left release inside the widget calls Click, which
 * runs OnClick through RunGuarded. OnMouseDown runs on every press, whatever the button.
 */
#include "configtool/widgets/ImageButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/ErrorBoundary.h"

TImageButton::TImageButton(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_Hover);
}

void TImageButton::SetPictures(const QPixmap& normal, const QPixmap& over) {
  Picture = PictureDisable = PictureUp = normal;
  PictureOver = PictureDown = over;
  // Without Stretch the widget takes the pixmap's logical size; a 300x104 pixmap at ratio 2 gives
  // 150x52.
  if (!Stretch && !normal.isNull()) setFixedSize(normal.size() / normal.devicePixelRatio());
  update();
}

const QPixmap& TImageButton::Current() const {
  // Disabled wins over pressed, and pressed over hover; an empty state picture falls through to
  // the next case or to Picture.
  if (!isEnabled()) return PictureDisable.isNull() ? Picture : PictureDisable;
  if (pressed_ && !PictureDown.isNull()) return PictureDown;
  if (over_ && !PictureOver.isNull()) return PictureOver;
  return PictureUp.isNull() ? Picture : PictureUp;
}

void TImageButton::paintEvent(QPaintEvent*) {
  const QPixmap& picture = Current();
  if (picture.isNull()) return;
  QPainter p(this);
  if (Stretch)
    p.drawPixmap(rect(), picture);
  else
    p.drawPixmap(0, 0, picture);
}

void TImageButton::enterEvent(QEnterEvent*) {
  over_ = true;
  update();
}

void TImageButton::leaveEvent(QEvent*) {
  over_ = false;
  update();
}

void TImageButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressed_ = true;
    update();
  }
  if (OnMouseDown) {
    const Qt::MouseButton button = event->button();
    const QPoint point = event->position().toPoint();
    RunGuarded(objectName(), [&] { OnMouseDown(this, button, point); });
  }
}

void TImageButton::mouseReleaseEvent(QMouseEvent* event) {
  // Any release ends the press, so dragging off the widget before releasing gives no click.
  const bool wasPressed = pressed_;
  pressed_ = false;
  update();
  if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Click();
}

void TImageButton::Click() {
  if (!isEnabled() || !OnClick) return;
  RunGuarded(objectName(), [&] { OnClick(this); });
}
