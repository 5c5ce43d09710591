#pragma once
// TImageButton: a control drawn with pictures: Picture (normal),
// PictureDisable, PictureUp (released), PictureDown (pressed) and
// PictureOver (mouse over). Hand cursor; sized to its picture; transparent
// where the picture is.
#include <QPixmap>
#include <QWidget>
#include <functional>

class TImageButton : public QWidget {
 public:
  explicit TImageButton(QWidget* parent = nullptr);

  QPixmap Picture, PictureDisable, PictureUp, PictureDown, PictureOver;
  // Gives the button its two pictures: normal (also disabled and released)
  // and hover (also pressed); the size follows the normal picture.
  void SetPictures(const QPixmap& normal, const QPixmap& over);

  std::function<void(QObject* sender)> OnClick;
  // Mouse pressed on the button (point in the button's coordinates).
  std::function<void(QObject* sender, Qt::MouseButton button, QPoint point)> OnMouseDown;
  // Draws the picture stretched over the whole button instead of its own size.
  bool Stretch = false;
  // Raises OnClick as a click would.
  void Click();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  const QPixmap& Current() const;
  bool over_ = false;
  bool pressed_ = false;
};
