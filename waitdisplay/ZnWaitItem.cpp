/*
 * Draws one room's waiting board: a header with the room name and an optional sub header line, a
 * patient list that scrolls upward when it overflows, and a footer with the patient count. The
 * constructor finds the skin folder and loads the pictures. Reload fetches the room's patients
 * through data_ and, when they changed, bumps revision_, recomputes the content height and
 * restarts the scroll. ScrollStep then moves the list one pixel per call and repaints only the
 * list. paintEvent hands each part of the repainted region to PaintHeader, PaintList or
 * PaintFooter, and the list reuses a cached strip while StripKey is unchanged.
 */
#include "waitdisplay/ZnWaitItem.h"

#include <QFileInfo>
#include <QPaintEvent>
#include <QPainter>
#include <cstdlib>

#include "clinicdb/TextHelpers.h"
#include "clinicdb/ZnData.h"
#include "platform/Cp949.h"
#include "platform/DateTime.h"
#include "platform/Folders.h"
#include "platform/Paths.h"
#include "waitdisplay/ZnWaitPatient.h"

namespace {

// LoadSkin puts entry i into pictures_[i], so this order defines the picture indices; StatusMark
// needs the status pictures consecutive from picTreatment in status order.
const char* const kPictureFiles[] = {
    "waitinglist_topimg.bmp", "waitinglist_bottomimg.bmp", "waitinglist_nember.bmp", "waitinglist_jinryo.bmp",
    "waitinglist_eunggb.bmp", "waitinglist_kumsa.bmp",     "waitinglist_yeyak.bmp",  "waitinglist_hold.bmp",
};

// Colour of the 3-pixel lines drawn down both sides of the list.
constexpr TColor kListBorder = 0xE9E9E9;
// Longer lists are drawn row by row at each step instead of from a strip.
constexpr int kMaxStripHeight = 8192;

// Rectangles follow the Windows convention here: right and bottom exclusive.
int Right(const QRect& r) { return r.x() + r.width(); }
int Bottom(const QRect& r) { return r.y() + r.height(); }
// Builds a rectangle from exclusive edges: Span(10, 0, 30, 5) is 20 x 5.
QRect Span(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

// The font's full line height, used to stack header lines upward from the bottom.
int TextHeight(const TZnFont& font) { return QFontMetrics(font.ToQFont()).height(); }

// Draws text with its cell's top-left corner at (x, y).
void TextOut(QPainter& p, int x, int y, const QString& text) {
  // drawText at a point takes the baseline, so adding the ascent turns the cell's top into it.
  p.drawText(QPoint(x, y + p.fontMetrics().ascent()), text);
}

}  // namespace

TZnWaitItem::TZnWaitItem(TDmZnData* data, QWidget* parent) : QWidget(parent), data_(data) {
  // Every visible pixel is drawn by paintEvent: no background erase.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The shared content folder, else the program's, without blanks.
  QString share = ReadShareDirectory();
  // The folder must be known before LoadSkin, which builds every picture path from it.
  skinFolder_ = share.isEmpty() ? Folders::Executable() + QLatin1Char('/') : Paths::FromWindows(share);
  skinFolder_ = RemoveSpaces(skinFolder_);
  // A trailing slash lets "skin/" be appended as a subfolder.
  if (!skinFolder_.endsWith(QLatin1Char('/'))) skinFolder_ += QLatin1Char('/');
  LoadSkin();
}

void TZnWaitItem::LoadSkin() {
  for (int i = 0; i < PictureCount; ++i) {
    const QString file = Paths::Resolve(skinFolder_ + QStringLiteral("skin/") + QLatin1String(kPictureFiles[i]));
    // A missing file leaves a null image, which DrawFrame, StatusMark and the width helpers treat
    // as no picture.
    pictures_[i] = QFileInfo(file).isFile() ? QImage(file) : QImage();
  }
}

// The caption is also the room key for Reload and RoomPosition; the widget repaints even when it
// is unchanged.
void TZnWaitItem::SetCaption(const QString& caption) {
  if (caption != caption_) {
    caption_ = caption;
    setWindowTitle(caption);
  }
  update();
}

// 1.7 times the list font's pixel height, truncated: 20 px gives 34; abs gives a negative pixel
// height the same result.
int TZnWaitItem::RowHeight() const { return std::abs(ListFont.PixelHeight() * 17) / 10; }
// Centres the font in the row: (34 - 20) / 2 = 7.
int TZnWaitItem::TextOffset() const { return (RowHeight() - ListFont.PixelHeight()) / 2; }

// The order mark scaled to the row height with its aspect kept: a 40 x 30 picture and 34 px rows
// give 40 * 34 / 30 = 45; 0 when turned off or the picture has no height.
int TZnWaitItem::OrderWidth() const {
  const QImage& mark = pictures_[picOrder];
  return DisplayOrder && mark.height() > 0 ? mark.width() * RowHeight() / mark.height() : 0;
}

// Every status mark takes the width scaled from the treatment picture.
int TZnWaitItem::StatusWidth() const {
  const QImage& mark = pictures_[picTreatment];
  return DisplayType && mark.height() > 0 ? mark.width() * RowHeight() / mark.height() : 0;
}

// A square cell, as wide as a row is high.
int TZnWaitItem::TimeWidth() const { return DisplayTime ? RowHeight() : 0; }

// Header from the top, footer at the bottom and list between them; with a zero width the previous
// rectangles stay.
void TZnWaitItem::Layout() {
  if (width() <= 0) return;
  const QRect client = rect();
  listRect_ = client;
  int headerBottom = -1;
  if (HeaderVisible && Header2Visible)
    headerBottom = std::abs(HeaderFont.PixelHeight() + Header2Font.PixelHeight()) + 45;
  else if (HeaderVisible)
    headerBottom = HeaderFont.PixelHeight() + 45;
  else if (Header2Visible)
    headerBottom = Header2Font.PixelHeight() + 45;
  // -1 marks that neither header line is shown, so the list keeps the top; both lines with fonts
  // of 24 and 16 px give a header ending at 85.
  if (headerBottom >= 0) {
    headerRect_ = Span(client.left(), client.top(), Right(client), headerBottom);
    listRect_.setTop(headerBottom);
  }
  // A 20 px footer font gives a 34 px footer, and the list ends where it starts.
  if (FooterVisible) {
    const int footerHeight = std::abs(FooterFont.PixelHeight() * 17) / 10;
    footerRect_ = Span(client.left(), Bottom(client) - footerHeight, Right(client), Bottom(client));
    listRect_ = Span(listRect_.left(), listRect_.top(), Right(listRect_), footerRect_.top());
  }
  // With patients hidden, the list collapses to zero height at its top and the footer moves up by
  // the old list height, right under the header; paintEvent fills the area left below it.
  if (!DisplayPatient) {
    const int listHeight = Bottom(listRect_) - listRect_.top();
    footerRect_.translate(0, -listHeight);
    listRect_ = Span(listRect_.left(), listRect_.top(), Right(listRect_), listRect_.top());
  }
}

// Content height is rows times row height (12 patients at 34 px give 408), and the scroll restarts
// at the top.
void TZnWaitItem::RecomputeContent() {
  Layout();
  contentHeight_ = RowHeight() * patients_.Count();
  scrollOffset_ = 0;
}

// The header repaints only when the room position changes, the list and footer only when the
// patients differ; an unchanged list keeps its scroll offset.
void TZnWaitItem::Reload(bool includeHeld, const QStringList* pcList) {
  TZnWaitPatientList fresh;
  int position = roomPosition_;
  if (data_) {
    if (Header2Visible) {
      QStringList own;
      // Without a given list the room's own is fetched; own outlives its only use below.
      if (pcList == nullptr) {
        data_->GetPCList(own);
        pcList = &own;
      }
      position = RoomPosition(*pcList);
    }
    LoadForRoom(fresh, *data_, caption_, includeHeld);
  }
  // Without data_ or the sub header line the position stays as it was.
  if (position != roomPosition_) {
    roomPosition_ = position;
    update(headerRect_);
  }
  if (fresh.SameAs(patients_)) {
    Layout();
    return;
  }
  patients_ = std::move(fresh);
  // A new revision changes StripKey, so the cached strip is redrawn at the next paint.
  ++revision_;
  RecomputeContent();
  update(listRect_);
  update(footerRect_);
}

// Nothing moves while the list fits. With 408 px of content the offset reaches -408 after 408
// steps and returns to 0, where the second copy stood, so the wrap shows no jump.
void TZnWaitItem::ScrollStep() {
  if (Bottom(listRect_) - listRect_.top() >= contentHeight_) return;
  --scrollOffset_;
  if (std::abs(scrollOffset_) >= contentHeight_) scrollOffset_ = 0;
  // Painted in the same pass of the event loop; the steps of all rooms of
  // one timer tick reach the screen together.
  update(listRect_);
}

void TZnWaitItem::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

// Drops the last two CP949 bytes and appends the star: a 6-byte name keeps its first 4 bytes, and
// a name of 2 bytes or fewer becomes the star alone.
QString TZnWaitItem::MaskedName(const QString& name) {
  const int bytes = Cp949::ByteLength(name);
  return (bytes <= 2 ? QString() : Cp949::TruncateBytes(name, bytes - 2)) + QStringLiteral("＊");
}

// Hour 12 still takes the first label and prints 12; 14:05 takes the second and prints "02:05".
QPair<QString, QString> TZnWaitItem::TimeLines(int hour, int minute) {
  const bool morning = hour <= 12;
  return {morning ? QStringLiteral("오전") : QStringLiteral("오후"),
          QStringLiteral("%1:%2")
              .arg(morning ? hour : hour - 12, 2, 10, QLatin1Char('0'))
              .arg(minute, 2, 10, QLatin1Char('0'))};
}

// A waiting patient takes the list font's colour; an unknown status is drawn in yellow.
TColor TZnWaitItem::StatusColor(int status) const {
  switch (status) {
    case wsWaiting: return ListFont.Color;
    case wsTreatment: return TreatmentColor;
    case wsEmergency: return EmergencyColor;
    case wsExamination: return ExamineColor;
    case wsReservation: return ReservationColor;
    case wsHold: return HoldColor;
    default: return clYellow;
  }
}

// Waiting, unknown statuses and missing pictures get no mark; the status's distance from
// wsTreatment selects the picture.
const QImage* TZnWaitItem::StatusMark(int status) const {
  if (status < wsTreatment || status > wsHold) return nullptr;
  const QImage& mark = pictures_[picTreatment + (status - wsTreatment)];
  return mark.isNull() ? nullptr : &mark;
}

// Cells from left to right: order mark with the row number, status mark, time on two lines, then
// the name in the rest of the row.
void TZnWaitItem::PaintRow(QPainter& p, const QRect& row, const QRect& clip, const TZnWaitPatient& patient,
                           int number) {
  const int o = OrderWidth(), s = StatusWidth(), m = TimeWidth();
  const int left = row.left(), top = row.top(), bottom = Bottom(row);
  const TZnFont half = ListFont.WithSize(ListFont.Size / 2);

  if (o > 0) {
    p.drawImage(Span(left, top, left + o, bottom), pictures_[picOrder]);
    p.setFont(half.ToQFont());
    p.setPen(ToQColor(clWhite));
    const QString digits = QString::number(number);
    // The number ends at 60% of the mark: o = 45 puts its right edge 27 px from the row's left.
    const int textRight = left + o * 60 / 100;
    TextOut(p, textRight - p.fontMetrics().horizontalAdvance(digits), top + (row.height() - p.fontMetrics().height()) / 2,
            digits);
  }
  if (s > 0)
    if (const QImage* mark = StatusMark(patient.Status)) p.drawImage(Span(left + o, top, left + o + s, bottom), *mark);
  // The two time lines sit just above and just below the row's middle, 2 px apart.
  if (m > 0) {
    const QTime time = FromTDateTime(patient.ReceiptTime).time();
    const auto [noon, clock] = TimeLines(time.hour(), time.minute());
    p.setFont(half.ToQFont());
    p.setPen(ToQColor(ListFont.Color));
    const QFontMetrics fm = p.fontMetrics();
    const int cellLeft = left + o + s, middle = top + row.height() / 2;
    TextOut(p, cellLeft + (m - fm.horizontalAdvance(noon)) / 2, middle - 1 - fm.height(), noon);
    TextOut(p, cellLeft + (m - fm.horizontalAdvance(clock)) / 2, middle + 1, clock);
  }
  // The name on a solid white background, clipped to its part of the row.
  const QRect nameRect = Span(left + o + s + m, std::max(top, clip.top()), Right(row), std::min(bottom, Bottom(clip)));
  // A row wholly outside the clip draws no name.
  if (nameRect.width() <= 0 || nameRect.height() <= 0) return;
  p.save();
  p.setClipRect(nameRect);
  p.setFont(ListFont.ToQFont());
  p.setPen(ToQColor(StatusColor(patient.Status)));
  // Opaque mode paints white behind the glyphs, so the name covers what lies under it in the
  // buffer or strip.
  p.setBackgroundMode(Qt::OpaqueMode);
  p.setBackground(Qt::white);
  TextOut(p, nameRect.left(), top + TextOffset(), DisplayFullName ? patient.PatientName : MaskedName(patient.PatientName));
  p.restore();
}

// Collects every setting the strip depends on; a difference in any of them makes Strip redraw.
TZnWaitItem::TStripKey TZnWaitItem::StripKey(int width) const {
  TStripKey key;
  key.Width = width;
  key.Revision = revision_;
  key.Font = ListFont;
  const TColor colors[6] = {TreatmentColor, EmergencyColor, ExamineColor, ReservationColor, HoldColor, Color};
  std::copy(std::begin(colors), std::end(colors), key.Colors);
  key.Order = DisplayOrder;
  key.Type = DisplayType;
  key.Time = DisplayTime;
  key.FullName = DisplayFullName;
  return key;
}

// One image of all rows, width by contentHeight_, redrawn only when the key or a null strip
// requires it.
const QImage& TZnWaitItem::Strip(int width) {
  const TStripKey key = StripKey(width);
  if (key == stripKey_ && !strip_.isNull()) return strip_;
  stripKey_ = key;
  strip_ = QImage(width, contentHeight_, QImage::Format_RGB32);
  strip_.fill(Qt::white);
  QPainter p(&strip_);
  const int r = RowHeight();
  // The clip is the whole strip, so no name is cut off.
  for (int i = 0; i < patients_.Count(); ++i) PaintRow(p, QRect(0, i * r, width, r), strip_.rect(), patients_.Items(i), i + 1);
  return strip_;
}

// The list's width loses 3 px on each side to the border lines.
void TZnWaitItem::PaintList(QPainter& window) {
  const int height = Bottom(listRect_) - listRect_.top();
  const int width = listRect_.width() - 6;
  if (height <= 0 || width <= 0) return;
  ++listPaints_;
  QPen border(ToQColor(kListBorder));
  border.setWidth(3);
  window.setPen(border);
  // A 3 px pen centred one pixel in covers the first three columns; the right line covers the last
  // three, so rows start at left + 3.
  window.drawLine(listRect_.left() + 1, listRect_.top(), listRect_.left() + 1, Bottom(listRect_));
  window.drawLine(Right(listRect_) - 2, listRect_.top(), Right(listRect_) - 2, Bottom(listRect_));

  const QRect canvas(0, 0, width, height);
  const int r = RowHeight();
  const int count = patients_.Count();
  // Height 300 with 408 px of content uses the strip: at offset -200 the first copy shows rows
  // from 200 to 408 and the second copy, placed contentHeight_ lower, fills the last 92 px.
  if (count > 0 && r > 0 && height < contentHeight_ && contentHeight_ <= kMaxStripHeight) {
    // Overflowing: the list twice in a row, so the scroll wraps without a
    // gap. The rows come from the strip drawn once, copied straight into the
    // window (it is already composed off screen).
    const QImage& strip = Strip(width);
    window.save();
    window.setClipRect(QRect(listRect_.left() + 3, listRect_.top(), width, height));
    window.drawImage(listRect_.left() + 3, listRect_.top() + scrollOffset_, strip);
    window.drawImage(listRect_.left() + 3, listRect_.top() + scrollOffset_ + contentHeight_, strip);
    window.restore();
    return;
  }
  // The buffer is kept while its size is unchanged and whitened before each paint.
  if (listBuffer_.size() != QSize(width, height)) listBuffer_ = QImage(width, height, QImage::Format_RGB32);
  listBuffer_.fill(Qt::white);
  {
    QPainter p(&listBuffer_);
    if (count > 0 && r > 0 && height < contentHeight_) {
      // Too long for a strip: the rows are drawn at every step.
      int top = scrollOffset_;
      // Two passes over the list from the scroll offset: rows ending above the buffer are skipped,
      // and drawing stops after the first row reaching its bottom.
      for (int i = 0; i < 2 * count; ++i, top += r) {
        const QRect row(0, top, width, r);
        if (top + r < 0) continue;
        PaintRow(p, row, canvas, patients_.Items(i % count), i % count + 1);
        if (top + r >= height) break;
      }
    } else {
      // A list that fits is drawn once from the top, stopping at the first row reaching the
      // bottom.
      for (int i = 0; i < count && r > 0; ++i) {
        const QRect row(0, i * r, width, r);
        PaintRow(p, row, canvas, patients_.Items(i), i + 1);
        if (Bottom(row) >= height) break;
      }
    }
  }
  window.drawImage(listRect_.left() + 3, listRect_.top(), listBuffer_);
}

// The last entry naming this room wins among duplicates; an absent room takes position 0.
int TZnWaitItem::RoomPosition(const QStringList& pcList) const {
  const qsizetype last = pcList.lastIndexOf(caption_);
  return last < 0 ? 0 : static_cast<int>(last);
}

// The picture is stretched over the whole rectangle.
void TZnWaitItem::DrawFrame(QPainter& p, const QRect& rect, const QImage& picture) const {
  // Nothing is erased before painting: without its picture the area takes
  // the window colour, or what was there before shows through.
  if (picture.isNull())
    p.fillRect(rect, ToQColor(Color));
  else
    p.drawImage(rect, picture);
}

// With both lines, the sub line sits 22 px above the bottom after " - " and the room name 2 px
// above it: bottom 85 and fonts of 16 and 24 px put them at 47 and 21.
void TZnWaitItem::PaintHeader(QPainter& p) {
  if (!HeaderVisible && !Header2Visible) return;
  DrawFrame(p, headerRect_, pictures_[picHeader]);
  p.save();
  p.setClipRect(headerRect_);
  // No line for this room: no sub header text rather than a line of another.
  QString subLine;
  if (Header2Visible) {
    // A null list or a position past its end leaves the sub line empty.
    if (SubHeaderText && roomPosition_ < SubHeaderText->size()) subLine = SubHeaderText->at(roomPosition_);
  }
  const int bottom = Bottom(headerRect_);
  if (HeaderVisible && Header2Visible) {
    p.setFont(Header2Font.ToQFont());
    p.setPen(ToQColor(Header2Font.Color));
    const int y2 = bottom - TextHeight(Header2Font) - 22;
    TextOut(p, 20, y2, QStringLiteral(" - ") + subLine);
    p.setFont(HeaderFont.ToQFont());
    p.setPen(ToQColor(HeaderFont.Color));
    TextOut(p, 10, y2 - TextHeight(HeaderFont) - 2, caption_);
  } else {
    const TZnFont& font = HeaderVisible ? HeaderFont : Header2Font;
    p.setFont(font.ToQFont());
    p.setPen(ToQColor(font.Color));
    TextOut(p, 10, bottom - TextHeight(font) - 22, HeaderVisible ? caption_ : subLine);
  }
  p.restore();
}

// The count ends at 78% of the footer's width (390 of 500) and is centred vertically.
void TZnWaitItem::PaintFooter(QPainter& p) {
  if (!FooterVisible) return;
  DrawFrame(p, footerRect_, pictures_[picFooter]);
  p.setFont(FooterFont.ToQFont());
  p.setPen(ToQColor(FooterFont.Color));
  const QString count = QString::number(patients_.Count());
  const QFontMetrics fm = p.fontMetrics();
  TextOut(p, footerRect_.left() + footerRect_.width() * 78 / 100 - fm.horizontalAdvance(count),
          footerRect_.top() + (footerRect_.height() - fm.height()) / 2, count);
}

void TZnWaitItem::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  // Parts outside the header, list and footer (none in a normal layout, the
  // area below a raised footer otherwise) take the window colour.
  const QRegion rest = event->region() - QRegion(headerRect_) - QRegion(listRect_) - QRegion(footerRect_);
  // Parts of the region outside all three rectangles, such as the area below a raised footer, take
  // the window colour.
  for (const QRect& r : rest) p.fillRect(r, ToQColor(Color));
  // A list-only repaint (the scroll) leaves header and footer alone.
  if ((HeaderVisible || Header2Visible) && event->region().intersects(headerRect_)) PaintHeader(p);
  if (event->region().intersects(listRect_)) PaintList(p);
  if (FooterVisible && event->region().intersects(footerRect_)) PaintFooter(p);
}
