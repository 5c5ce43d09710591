#pragma once
// TZnAdvertisePanel: the advert ticker. One line of text scrolls from right to
// left, endlessly, over a stretched background picture. All drawing goes
// through the off-screen Frame, restored each time from a snapshot of the
// stretched background, so the scrolling text does not flicker.
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/WinColor.h"
#include "platform/WinFont.h"
#include "waitdisplay/ZnTimer.h"

// The colour of the text's shadow for a text colour c (a system colour is
// resolved first): blend(blend(c, inverse(c), 0.8), $C0C0C0, 0.7) per
// channel, rounded to nearest (halves up). Maroon gives red 147, green 93,
// blue 93.
TColor ShadowColor(TColor c);

class TZnAdvertisePanel : public QWidget {
  Q_OBJECT

 public:
  // clBtnFace, the colour of a control that sets none.
  static constexpr TColor DefaultColor = 0xFF00000F;

  explicit TZnAdvertisePanel(QWidget* parent = nullptr);
  ~TZnAdvertisePanel() override;

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& text);
  const TZnFont& Font() const { return font_; }
  void SetFont(const TZnFont& font);
  TColor Color() const { return color_; }
  void SetColor(TColor color);

  // The background picture; it becomes a 120 x 40 fill of Color at the first
  // paint without one.
  const QImage& BackImage() const { return backImage_; }
  // Copies the picture; a null image is ignored.
  void SetBackImage(const QImage& image);
  // Empties the picture, so that the ticker shows Color.
  void ClearBackImage();

  int ScrollValue() const { return scrollValue_; }
  // Accepts only values above 0; others keep the value in effect.
  void SetScrollValue(int value);

  // The ticker's own enabled state (not that of its parents).
  bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }
  // Enables the control and its ScrollTimer, and repaints.
  void SetEnabled(bool value);

  TZnTimer* ScrollTimer() const { return scrollTimer_; }

  // The x position of the first copy of the text (0 or negative).
  int TextOffset() const { return textOffset_; }
  void SetTextOffset(int value) { textOffset_ = value; }

  // The ScrollTimer's event: moves the text ScrollValue pixels to the left.
  void Tick();

  // Steps of painting up to the copy to the screen: makes the background and
  // its snapshot when the size changed and, when enabled, draws the text into
  // Frame.
  void RenderFrame();
  const QImage& Frame() const { return frame_; }
  // How many times Frame and its background snapshot were rebuilt.
  int FrameRebuilds() const { return frameRebuilds_; }

  // Called on mouse movement over the ticker, before the usual handling: the
  // main window hides the media controller.
  std::function<void(TZnAdvertisePanel* sender)> OnHideMediaController;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void DrawText();

  QString caption_;
  TZnFont font_;
  TColor color_ = DefaultColor;
  QImage backImage_;
  int scrollValue_ = 1;
  int textOffset_ = 0;
  TZnTimer* scrollTimer_ = nullptr;
  QImage frame_;
  QImage frameBackground_;
  int frameRebuilds_ = 0;
};
