#pragma once
// A panel with a colour and a background picture, and the skin pictures by
// number: skin/media/<number>.jpg beside the program (the default skin's
// generator draws them; a clinic's own pictures may replace them).
#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>

class TZnImageButton;

class TZnImagePanel : public QWidget {
  Q_OBJECT

 public:
  explicit TZnImagePanel(QWidget* parent = nullptr);

  // The skin picture of that number; empty (reported once) when missing.
  static QPixmap SkinImage(int id);
  // The folder of the skin pictures; tests point it elsewhere.
  static void SetSkinFolder(const QString& folder);

  // Loads the skin picture as the background and returns it.
  QPixmap SetJPEGImage(int id);
  // A button of this panel with these bounds, texts, pictures and handler.
  TZnImageButton* AddButton(int left, int top, const QString& hint, const QString& caption,
                            std::function<void()> onClick, bool drawCaption, int clickImageId, int normalImageId,
                            int height, int width);

  QColor Color = QColor(132, 132, 148);
  QPixmap BackgroundImage;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
