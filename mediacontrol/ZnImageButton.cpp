/*
 * A focusless button drawn from pixmaps: NormalImage when up or disabled, and DownImage or
 * ClickImage when pressed or checked. When the chosen pixmap is null, it falls back to the style's
 * push button. An optional caption is centred with a light copy under it.
 */
#include "mediacontrol/ZnImageButton.h"

#include <QPainter>
#include <QStyleOptionButton>

TZnImageButton::TZnImageButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void TZnImageButton::SetDrawCaption(bool draw) {
  drawCaption_ = draw;
  update();
}

void TZnImageButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool down = isDown() || isChecked();
  // A checked button uses DownImage only when both DownImage and ClickImage exist; a pressed,
  // unchecked button uses ClickImage.
  const QPixmap& picture = !down || !isEnabled() ? NormalImage
                           : (isChecked() && !DownImage.isNull() && !ClickImage.isNull()) ? DownImage
                                                                                           : ClickImage;
  if (picture.isNull()) {
    QStyleOptionButton option;
    option.initFrom(this);
    option.text = text();
    if (down) option.state |= QStyle::State_Sunken;
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    return;
  }
  painter.drawPixmap(0, 0, picture);
  if (!drawCaption_ || text().isEmpty()) return;
  const QFontMetrics metrics(font());
  int x = (width() - metrics.horizontalAdvance(text()) - 1) / 2;
  const int y = (height() - metrics.height() - 1) / 2;
  // A caption too wide to centre with 4 pixels of margin starts at x = 2.
  if (x < 4) x = 2;
  const auto draw = [&](int left, int top, const QColor& ink) {
    painter.setPen(ink);
    painter.drawText(QRect(left, top, width(), height()), Qt::AlignLeft | Qt::AlignTop, text());
  };
  // A light copy one pixel right and down, then the black text over it.
  draw(x, y + 2, QColor(233, 233, 224));
  draw(x - 1, y + 1, Qt::black);
}
