/*
 * Builds one room window per treatment room as a child of the panel and keeps every window's
 * display settings equal to the panel's own. ApplyTo copies fonts, colours, flags and the sub
 * header list pointer into a room; each setter stores its value and then calls ApplyToAll, which
 * copies to all rooms, lays them out again and repaints. Arrange places the rooms stacked when
 * toggled, or else in a grid of colCount by rowCount cells, hiding rooms that do not fit. A single
 * timer steps the scroll of every room, and its interval stands for the speed 1 to 5.
 */
#include "waitdisplay/ZnWaitPan.h"

#include <algorithm>

#include "clinicdb/ZnData.h"
#include "waitdisplay/ZnWaitItem.h"

namespace {

// Scroll speed 1 to 5 and its timer interval.
constexpr int kSpeedIntervals[] = {80, 40, 20, 10, 5};

}  // namespace

TZnWaitPanel::TZnWaitPanel(TDmZnData* data, QWidget* parent)
    : QWidget(parent),
      data_(data),
      listFont_(TZnFont::Make(QStringLiteral("굴림"), 18, 0x505020, true)),
      headerFont_(TZnFont::Make(QStringLiteral("굴림"), 20, 0x505060, true)),
      footerFont_(TZnFont::Make(QStringLiteral("굴림"), 16, 0x505000, true)),
      header2Font_(TZnFont::Make(QStringLiteral("굴림"), 16, 0x505060, true)) {
  // 20 ms is speed 3 in kSpeedIntervals, so ScrollPatientSpeed reports 3 before any speed is set.
  scrollTimer_.setTimerType(Qt::PreciseTimer);
  scrollTimer_.setInterval(20);
  connect(&scrollTimer_, &QTimer::timeout, this, [this] {
    // One tick advances every room, including rooms stacked behind the one in front.
    for (TZnWaitItem* item : items_) item->ScrollStep();
  });
}

TZnWaitPanel::~TZnWaitPanel() = default;

// The sub header pointer is shared, not copied, so every room reads the same list that the panel
// was given.
void TZnWaitPanel::ApplyTo(TZnWaitItem& item) const {
  item.Color = color_;
  item.ListFont = listFont_;
  item.HeaderFont = headerFont_;
  item.FooterFont = footerFont_;
  item.Header2Font = header2Font_;
  item.TreatmentColor = treatmentColor_;
  item.ExamineColor = examineColor_;
  item.EmergencyColor = emergencyColor_;
  item.ReservationColor = reservationColor_;
  item.HoldColor = holdColor_;
  item.HeaderVisible = headerVisible_;
  item.FooterVisible = footerVisible_;
  item.Header2Visible = header2Visible_;
  item.DisplayOrder = displayOrder_;
  item.DisplayType = displayType_;
  item.DisplayTime = displayTime_;
  item.DisplayPatient = displayPatient_;
  item.DisplayFullName = displayFullName_;
  item.SubHeaderText = subHeaderText_;
}

void TZnWaitPanel::ApplyToAll() {
  for (TZnWaitItem* item : items_) {
    ApplyTo(*item);
    // Layout comes before update because the rectangles depend on the fonts and flags just copied.
    item->Layout();
    item->update();
  }
  update();
}

void TZnWaitPanel::AddRoom(const QString& roomId) {
  // The panel is the parent, so the window is destroyed along with the panel; AddRoom applies the
  // current settings before it is arranged.
  auto* item = new TZnWaitItem(data_, this);
  item->SetCaption(roomId);
  ApplyTo(*item);
  items_.push_back(item);
  Arrange();
}

void TZnWaitPanel::ClearRooms() {
  // Deleting a child widget also detaches it from the panel, so no stale child is left behind.
  for (TZnWaitItem* item : items_) delete item;
  items_.clear();
  Arrange();
}

void TZnWaitPanel::RefreshPatients() {
  // The PC list once for all rooms that show their sub header line.
  QStringList pcList;
  // The PC list is read only when sub header lines are shown and there is a room; otherwise every
  // room gets an empty list.
  if (data_ && header2Visible_ && !items_.empty()) data_->GetPCList(pcList);
  for (TZnWaitItem* item : items_) item->Reload(ShowHeld, &pcList);
}

void TZnWaitPanel::ShowRoom(int index) {
  if (!toggled_ || items_.empty()) return;
  const int count = static_cast<int>(items_.size());
  // Example: with 3 rooms and currentRoom_ 2, ShowRoom(-1) picks (2 + 1) % 3 = 0, the first room.
  currentRoom_ = index >= 0 && index < count ? index : (currentRoom_ + 1) % count;
  items_[currentRoom_]->raise();
}

void TZnWaitPanel::Arrange() {
  if (toggled_) {
    // Stacked: every room window covers the panel and the one in front is
    // seen. All are shown, or rooms hidden by an earlier grid would never
    // come to the front.
    for (TZnWaitItem* item : items_) {
      item->setGeometry(rect());
      item->show();
    }
    return;
  }
  // Counts below 1 count as 1; 64-bit arithmetic keeps huge counts harmless.
  const long long cols = std::max(1, colCount_), rows = std::max(1, rowCount_);
  // One pixel separates neighbouring cells: width 302 with 3 columns gives (302 - 2) / 3 = 100,
  // placing the cells at x 0, 101 and 202; the max with 0 keeps sizes from going negative on a
  // tiny panel.
  const int w = static_cast<int>(std::max(0LL, (width() - (cols - 1)) / cols));
  const int h = static_cast<int>(std::max(0LL, (height() - (rows - 1)) / rows));
  const long long cells = cols * rows;
  for (std::size_t j = 0; j < items_.size(); ++j) {
    TZnWaitItem* item = items_[j];
    // Rooms past cols * rows are hidden; a 2 by 2 grid with 5 rooms hides the fifth.
    if (static_cast<long long>(j) >= cells) {
      item->hide();
      continue;
    }
    // Cells fill row by row: index j takes column j % cols and row j / cols.
    const int c = static_cast<int>(static_cast<long long>(j) % cols);
    const int r = static_cast<int>(static_cast<long long>(j) / cols);
    item->setGeometry(c * w + c, r * h + r, w, h);
    item->show();
  }
  // A room window with no room window directly below it reaches the bottom.
  for (std::size_t j = 0; j < items_.size(); ++j) {
    TZnWaitItem* item = items_[j];
    if (item->isHidden()) continue;
    const QRect g = item->geometry();
    // Only later rooms are searched because filling is row by row, so the room directly below has
    // a higher index; it sits exactly at g.top() + g.height() + 1, the next row's top. With 5
    // rooms in 3 by 2, room 2 has none below and stretches to the bottom, as does every room in
    // the last row, which also absorbs pixels left over by the division.
    const bool below = std::any_of(items_.begin() + static_cast<long>(j) + 1, items_.end(), [&](TZnWaitItem* other) {
      return other->geometry().left() == g.left() && other->geometry().top() == g.top() + g.height() + 1;
    });
    if (!below) item->setGeometry(g.left(), g.top(), g.width(), height() - g.top());
  }
}

void TZnWaitPanel::SetColCount(int value) {
  // Equal values return early and skip the relayout.
  if (value == colCount_) return;
  colCount_ = value;
  Arrange();
}

void TZnWaitPanel::SetRowCount(int value) {
  if (value == rowCount_) return;
  rowCount_ = value;
  Arrange();
}

void TZnWaitPanel::SetToggled(bool value) {
  if (value == toggled_) return;
  toggled_ = value;
  Arrange();
}

void TZnWaitPanel::SetListFont(const TZnFont& font) {
  listFont_ = font;
  ApplyToAll();
}
void TZnWaitPanel::SetHeaderFont(const TZnFont& font) {
  headerFont_ = font;
  ApplyToAll();
}
void TZnWaitPanel::SetFooterFont(const TZnFont& font) {
  footerFont_ = font;
  ApplyToAll();
}
void TZnWaitPanel::SetHeader2Font(const TZnFont& font) {
  header2Font_ = font;
  ApplyToAll();
}

void TZnWaitPanel::SetSubHeaderText(const QStringList* lines) {
  // A null list falls back to the panel's own empty list, so rooms never receive a null pointer.
  subHeaderText_ = lines ? lines : &emptySubHeader_;
  ApplyToAll();
}

TColor TZnWaitPanel::StatusColor(TColorKind kind) const {
  switch (kind) {
    case TColorKind::Treatment: return treatmentColor_;
    case TColorKind::Examine: return examineColor_;
    case TColorKind::Emergency: return emergencyColor_;
    case TColorKind::Reservation: return reservationColor_;
    case TColorKind::Hold: return holdColor_;
  }
  // Reached only for a value outside the enumeration.
  return clBlack;
}

void TZnWaitPanel::SetStatusColor(TColorKind kind, TColor color) {
  switch (kind) {
    case TColorKind::Treatment: treatmentColor_ = color; break;
    case TColorKind::Examine: examineColor_ = color; break;
    case TColorKind::Emergency: emergencyColor_ = color; break;
    case TColorKind::Reservation: reservationColor_ = color; break;
    case TColorKind::Hold: holdColor_ = color; break;
  }
  ApplyToAll();
}

bool TZnWaitPanel::Flag(TFlag flag) const {
  switch (flag) {
    case TFlag::HeaderVisible: return headerVisible_;
    case TFlag::FooterVisible: return footerVisible_;
    case TFlag::Header2Visible: return header2Visible_;
    case TFlag::DisplayPatient: return displayPatient_;
    case TFlag::DisplayOrder: return displayOrder_;
    case TFlag::DisplayType: return displayType_;
    case TFlag::DisplayTime: return displayTime_;
    case TFlag::DisplayFullName: return displayFullName_;
  }
  return false;
}

void TZnWaitPanel::SetFlag(TFlag flag, bool value) {
  switch (flag) {
    case TFlag::HeaderVisible: headerVisible_ = value; break;
    case TFlag::FooterVisible: footerVisible_ = value; break;
    case TFlag::Header2Visible: header2Visible_ = value; break;
    case TFlag::DisplayPatient: displayPatient_ = value; break;
    case TFlag::DisplayOrder: displayOrder_ = value; break;
    case TFlag::DisplayType: displayType_ = value; break;
    case TFlag::DisplayTime: displayTime_ = value; break;
    case TFlag::DisplayFullName: displayFullName_ = value; break;
  }
  ApplyToAll();
}

void TZnWaitPanel::SetColor(TColor color) {
  color_ = color;
  ApplyToAll();
}

void TZnWaitPanel::SetScrollPatient(bool on) {
  // Whether scrolling is on is read back from the timer itself, through isActive in ScrollPatient.
  if (on)
    scrollTimer_.start();
  else
    scrollTimer_.stop();
}

int TZnWaitPanel::ScrollPatientSpeed() const {
  // Maps the interval back to its speed; an interval missing from the table reports 3.
  for (int speed = 1; speed <= 5; ++speed)
    if (kSpeedIntervals[speed - 1] == scrollTimer_.interval()) return speed;
  return 3;
}

void TZnWaitPanel::SetScrollPatientSpeed(int speed) {
  // Speeds outside 1 to 5 leave the interval unchanged.
  if (speed >= 1 && speed <= 5) scrollTimer_.setInterval(kSpeedIntervals[speed - 1]);
}

void TZnWaitPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The base handler runs first, and the new size is then used for the layout.
  Arrange();
}
