#include "waitdisplay/ZnAdvPan.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <array>
#include <cstring>

#include "waitdisplay/ZnTimer.h"

namespace {

constexpr TColor Rgb(int r, int g, int b) {
  return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

// Values of the Windows system colours (clScrollBar .. clMenuBar) in the
// default scheme, so that a system colour from the settings draws as it did.
constexpr std::array<TColor, 31> kSystemColors = {
    Rgb(200, 200, 200), Rgb(0, 0, 0),       Rgb(153, 180, 209), Rgb(191, 205, 219), Rgb(240, 240, 240),
    Rgb(255, 255, 255), Rgb(100, 100, 100), Rgb(0, 0, 0),       Rgb(0, 0, 0),       Rgb(0, 0, 0),
    Rgb(180, 180, 180), Rgb(244, 247, 252), Rgb(171, 171, 171), Rgb(0, 120, 215),   Rgb(255, 255, 255),
    Rgb(240, 240, 240), Rgb(160, 160, 160), Rgb(109, 109, 109), Rgb(0, 0, 0),       Rgb(0, 0, 0),
    Rgb(255, 255, 255), Rgb(105, 105, 105), Rgb(227, 227, 227), Rgb(0, 0, 0),       Rgb(255, 255, 225),
    Rgb(0, 0, 0),       Rgb(0, 102, 204),   Rgb(185, 209, 234), Rgb(215, 228, 242), Rgb(51, 153, 255),
    Rgb(240, 240, 240),
};

// A system colour ($FF0000nn) becomes its actual value; others keep their
// red, green and blue bytes.
TColor ResolveColor(TColor c) {
  if ((c >> 24) == 0xFF) {
    const TColor index = c & 0xFF;
    return index < kSystemColors.size() ? kSystemColors[index] : clBlack;
  }
  return c & 0xFFFFFF;
}

// round(a * tenths / 10 + b * (10 - tenths) / 10), halves up, in integers so
// that no floating-point error moves a result across a half.
int Blend(int a, int b, int tenths) { return (a * tenths + b * (10 - tenths) + 5) / 10; }

// Width and height of the background filled with Color when there is no picture.
constexpr int kFillWidth = 120;
constexpr int kFillHeight = 40;

}  // namespace

TColor ShadowColor(TColor c) {
  const TColor rgb = ResolveColor(c);
  const int silver = 0xC0;
  TColor shadow = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int channel = static_cast<int>((rgb >> shift) & 0xFF);
    const int mixed = Blend(Blend(channel, 255 - channel, 8), silver, 7);
    shadow |= static_cast<TColor>(mixed) << shift;
  }
  return shadow;
}

TZnAdvertisePanel::TZnAdvertisePanel(QWidget* parent) : QWidget(parent) {
  // The paint step covers every pixel from Frame; nothing is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  // Movement without a pressed button is reported too.
  setMouseTracking(true);
  scrollTimer_ = new TZnTimer(this);
  scrollTimer_->SetEnabled(false);
  scrollTimer_->SetInterval(30);
  scrollTimer_->SetOnTimer([this](TZnTimer*) { Tick(); });
  setEnabled(false);
}

TZnAdvertisePanel::~TZnAdvertisePanel() = default;

void TZnAdvertisePanel::SetCaption(const QString& text) {
  caption_ = text;
  update();
}

void TZnAdvertisePanel::SetFont(const TZnFont& font) {
  font_ = font;
  update();
}

void TZnAdvertisePanel::SetColor(TColor color) {
  color_ = color;
  update();
}

void TZnAdvertisePanel::SetBackImage(const QImage& image) {
  if (image.isNull()) return;
  backImage_ = image;
  frame_ = QImage();  // width 0: the next paint rebuilds Frame and its snapshot
  update();
}

void TZnAdvertisePanel::ClearBackImage() {
  backImage_ = QImage();
  frame_ = QImage();
  update();
}

void TZnAdvertisePanel::SetScrollValue(int value) {
  if (value > 0 && value != scrollValue_) scrollValue_ = value;
}

void TZnAdvertisePanel::SetEnabled(bool value) {
  setEnabled(value);
  scrollTimer_->SetEnabled(Enabled());
  update();
}

void TZnAdvertisePanel::changeEvent(QEvent* event) {
  // Keeps the timer in step when the control is enabled through QWidget directly.
  if (event->type() == QEvent::EnabledChange && scrollTimer_) {
    scrollTimer_->SetEnabled(Enabled());
    update();
  }
  QWidget::changeEvent(event);
}

void TZnAdvertisePanel::Tick() {
  if (width() <= 0) return;
  textOffset_ -= scrollValue_;
  update();
}

void TZnAdvertisePanel::RenderFrame() {
  if (backImage_.isNull()) {
    backImage_ = QImage(kFillWidth, kFillHeight, QImage::Format_RGB32);
    backImage_.fill(ToQColor(ResolveColor(color_)));
  }
  if (frame_.size() != size()) {
    frame_ = QImage(size(), QImage::Format_RGB32);
    if (!frame_.isNull()) {
      QPainter painter(&frame_);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(frame_.rect(), backImage_);
    }
    frameBackground_ = frame_.copy();
    ++frameRebuilds_;
  }
  if (!Enabled() || frame_.isNull()) return;
  // A clean background: the snapshot copied over the same-sized buffer.
  std::memcpy(frame_.bits(), frameBackground_.constBits(), static_cast<std::size_t>(frame_.sizeInBytes()));
  DrawText();
}

void TZnAdvertisePanel::DrawText() {
  if (caption_.isEmpty()) return;
  QPainter painter(&frame_);
  painter.setFont(font_.ToQFont());
  const QFontMetrics metrics = painter.fontMetrics();
  const int w = metrics.horizontalAdvance(caption_);
  // An empty measure would never advance the copies: the background stays alone.
  if (w <= 0) return;
  const int y = (frame_.height() - metrics.height()) / 2;
  if (textOffset_ < -w) textOffset_ += w;  // keeps the offset within one text width

  const int baseline = y + metrics.ascent();
  const QColor textColor = ToQColor(ResolveColor(font_.Color));
  const QColor shadowColor = ToQColor(ShadowColor(font_.Color));
  // Copies lying wholly left of the frame are clipped away entirely; skip them.
  long long x = textOffset_;
  if (x + w <= 0) x += ((-(x + w)) / w + 1) * w;
  for (; x < frame_.width(); x += w) {
    const int left = static_cast<int>(x);
    painter.setClipRect(QRect(left, 0, w, frame_.height()));
    painter.setPen(shadowColor);
    painter.drawText(left - 1, baseline - 1, caption_);
    painter.drawText(left + 1, baseline + 1, caption_);
    painter.setPen(textColor);
    painter.drawText(left, baseline, caption_);
  }
}

void TZnAdvertisePanel::paintEvent(QPaintEvent* event) {
  RenderFrame();
  if (frame_.isNull()) return;
  QPainter painter(this);
  const QRect area = event->rect();
  // Disabled: the stretched background alone, without text.
  painter.drawImage(area, Enabled() ? frame_ : frameBackground_, area);
}

void TZnAdvertisePanel::mouseMoveEvent(QMouseEvent* event) {
  if (OnHideMediaController) OnHideMediaController(this);
  QWidget::mouseMoveEvent(event);
}
