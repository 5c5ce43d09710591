#pragma once
// A button drawn with skin pictures: normal, clicked and (for a button that
// stays down) down; the caption, when drawn, in light ink with a dark
// shadow. Without a picture the button is drawn by the style.
#include <QAbstractButton>
#include <QPixmap>

class TZnImageButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit TZnImageButton(QWidget* parent = nullptr);

  QPixmap NormalImage;
  QPixmap ClickImage;
  QPixmap DownImage;
  void SetDrawCaption(bool draw);
  bool DrawCaption() const { return drawCaption_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool drawCaption_ = false;
};
