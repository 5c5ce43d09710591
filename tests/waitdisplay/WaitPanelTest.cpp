/*
 * Checks how the wait panel arranges its room windows in a grid, keeps them when counts repeat,
 * cycles through them one at a time when toggled, maps scroll speeds to timer intervals and passes
 * its settings on to each room window. Rooms are added through AddRoom and reached by index
 * through WaitItemList, so the order of addition is the order of the list. Geometry after a resize
 * or a count change shows that the panel lays out again on those events.
 */
#include <gtest/gtest.h>

#include <climits>

#include "waitdisplay/ZnWaitItem.h"
#include "waitdisplay/ZnWaitPan.h"

namespace {

// Rooms are named R0, R1, … in order; a fresh panel uses a one-by-one grid, so rooms after the
// first start hidden.
std::unique_ptr<TZnWaitPanel> Panel(int width, int height, int rooms) {
  auto panel = std::make_unique<TZnWaitPanel>(nullptr);
  panel->resize(width, height);
  panel->show();
  for (int i = 0; i < rooms; ++i) panel->AddRoom(QStringLiteral("R%1").arg(i));
  return panel;
}

QRect Geometry(const TZnWaitPanel& panel, int i) { return panel.WaitItemList()[static_cast<std::size_t>(i)]->geometry(); }

}  // namespace

TEST(WaitPanel, GridArrangement) {
  // One column of three rooms in 100 pixels: H = 32, the last one takes the rest.
  auto column = Panel(50, 100, 0);
  // Counts are set before adding rooms here, so each AddRoom lays out against the final grid.
  column->SetRowCount(3);
  for (int i = 0; i < 3; ++i) column->AddRoom(QStringLiteral("R%1").arg(i));
  // Row height is (100 - 2 gaps of 1) / 3 = 32; rows start at 0, 33 and 66, and the last row gets
  // 100 - 66 = 34.
  EXPECT_EQ(Geometry(*column, 0), QRect(0, 0, 50, 32));
  EXPECT_EQ(Geometry(*column, 1), QRect(0, 33, 50, 32));
  EXPECT_EQ(Geometry(*column, 2), QRect(0, 66, 50, 34));

  // 2 x 2 with 3 rooms: the right column's only room spans its whole height.
  auto grid = Panel(200, 200, 0);
  grid->SetColCount(2);
  grid->SetRowCount(2);
  for (int i = 0; i < 3; ++i) grid->AddRoom(QStringLiteral("R%1").arg(i));
  // Rooms fill row by row: rooms 0 and 1 share the first row and room 2 starts the second, each 99
  // wide with a 1-pixel gap.
  EXPECT_EQ(Geometry(*grid, 0), QRect(0, 0, 99, 99));
  EXPECT_EQ(Geometry(*grid, 1), QRect(100, 0, 99, 200));
  EXPECT_EQ(Geometry(*grid, 2), QRect(0, 100, 99, 100));

  // The arrangement follows the panel's size.
  grid->resize(301, 101);
  // At 301 by 101 the cells become (301 - 1) / 2 = 150 wide and (101 - 1) / 2 = 50 high.
  EXPECT_EQ(Geometry(*grid, 0), QRect(0, 0, 150, 50));
  EXPECT_EQ(Geometry(*grid, 2), QRect(0, 51, 150, 50));
}

TEST(WaitPanel, RoomsBeyondTheGridAreHidden) {
  auto panel = Panel(100, 100, 3);
  const auto& items = panel->WaitItemList();
  EXPECT_FALSE(items[0]->isHidden());
  EXPECT_TRUE(items[1]->isHidden());
  EXPECT_TRUE(items[2]->isHidden());
  EXPECT_EQ(Geometry(*panel, 0), QRect(0, 0, 100, 100));
  // RefreshPatients also reaches the hidden rooms; with no data source they stay at zero patients.
  panel->RefreshPatients();  // hidden rooms reload too; without data they stay empty
  EXPECT_EQ(items[2]->Patients().Count(), 0);
  panel->ClearRooms();
  EXPECT_TRUE(panel->WaitItemList().empty());
}

TEST(WaitPanel, CountsBelowOneOrHugeNeverBreakTheLayout) {
  auto panel = Panel(120, 90, 4);
  // Zero, negative and extreme counts are tried in turn on both axes; only visible rooms are
  // checked.
  for (int cols : {0, -5, INT_MAX, INT_MIN}) {
    panel->SetColCount(cols);
    panel->SetRowCount(cols);
    for (TZnWaitItem* item : panel->WaitItemList()) {
      if (item->isHidden()) continue;
      EXPECT_GE(item->width(), 0) << cols;
      EXPECT_LE(item->x(), 120) << cols;
    }
  }
  panel->SetColCount(0);
  panel->SetRowCount(1);
  EXPECT_EQ(Geometry(*panel, 0), QRect(0, 0, 120, 90));  // 0 columns count as one
}

TEST(WaitPanel, SameCountDoesNotRearrange) {
  auto panel = Panel(100, 100, 1);
  TZnWaitItem* item = panel->WaitItemList()[0];
  // A hand-set geometry survives setters that repeat the current values, which shows they do not
  // lay out again.
  item->setGeometry(5, 5, 10, 10);
  panel->SetColCount(1);
  panel->SetRowCount(1);
  panel->SetToggled(false);
  EXPECT_EQ(item->geometry(), QRect(5, 5, 10, 10));
  panel->SetColCount(2);
  // Two columns in 100 pixels give (100 - 1) / 2 = 49 per column.
  EXPECT_EQ(item->geometry(), QRect(0, 0, 49, 100));
}

TEST(WaitPanel, ToggledShowsOneRoomAtATime) {
  // Added to a 1 x 1 grid, so rooms 1 and 2 start hidden.
  auto panel = Panel(80, 60, 3);
  panel->ShowRoom(1);  // not toggled: nothing happens
  EXPECT_EQ(panel->CurrentRoom(), 0);
  panel->SetToggled(true);
  for (int i = 0; i < 3; ++i) {
    // In toggled mode every room covers the whole panel and is visible, stacked on top of each
    // other.
    EXPECT_EQ(Geometry(*panel, i), QRect(0, 0, 80, 60));
    EXPECT_TRUE(panel->WaitItemList()[static_cast<std::size_t>(i)]->isVisible()) << i;
  }

  std::vector<int> shown;
  panel->ShowRoom(0);
  shown.push_back(panel->CurrentRoom());
  // -1 moves on to the next room and wraps after the last; 7, past the end, also steps from room 0
  // to room 1 here.
  for (int i : {-1, -1, -1, 7}) {
    panel->ShowRoom(i);
    shown.push_back(panel->CurrentRoom());
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0, 1}));
  // The current room is the one in front.
  EXPECT_EQ(panel->childAt(40, 30), panel->WaitItemList()[1]);

  // An empty panel accepts toggling, stepping and refreshing, and its current room stays 0.
  auto empty = Panel(80, 60, 0);
  empty->SetToggled(true);
  empty->ShowRoom(-1);
  empty->RefreshPatients();
  EXPECT_EQ(empty->CurrentRoom(), 0);
}

TEST(WaitPanel, ScrollSpeedTable) {
  auto panel = Panel(10, 10, 0);
  EXPECT_EQ(panel->ScrollPatientSpeed(), 3);
  EXPECT_EQ(panel->ScrollInterval(), 20);
  // Each speed step from 1 to 5 halves the interval.
  const int intervals[] = {80, 40, 20, 10, 5};
  for (int speed = 1; speed <= 5; ++speed) {
    panel->SetScrollPatientSpeed(speed);
    EXPECT_EQ(panel->ScrollInterval(), intervals[speed - 1]);
    EXPECT_EQ(panel->ScrollPatientSpeed(), speed);
  }
  // Neither 0 nor 6 moves the interval away from the 5 set for speed 5.
  panel->SetScrollPatientSpeed(0);
  panel->SetScrollPatientSpeed(6);
  EXPECT_EQ(panel->ScrollInterval(), 5);
  EXPECT_FALSE(panel->ScrollPatient());
  panel->SetScrollPatient(true);
  EXPECT_TRUE(panel->ScrollPatient());
}

TEST(WaitPanel, SettingsReachEveryRoomWindow) {
  auto panel = Panel(100, 100, 2);
  TZnFont list;
  list.Name = "돋움";
  list.Size = 22;
  list.Color = 0x123456;
  panel->SetListFont(list);
  panel->SetStatusColor(TZnWaitPanel::TColorKind::Hold, 0x00AA00);
  panel->SetFlag(TZnWaitPanel::TFlag::DisplayTime, false);
  const QStringList lines = {"첫째 방", "둘째 방"};
  panel->SetSubHeaderText(&lines);
  panel->AddRoom("LATE");  // a room added later gets the same settings
  for (TZnWaitItem* item : panel->WaitItemList()) {
    EXPECT_EQ(item->ListFont, list);
    EXPECT_EQ(item->HoldColor, 0x00AA00u);
    EXPECT_FALSE(item->DisplayTime);
    // The sub-header lines are shared by pointer, not copied, so the list must outlive the panel's
    // rooms.
    EXPECT_EQ(item->SubHeaderText, &lines);
  }
  EXPECT_EQ(panel->WaitItemList()[2]->Caption(), "LATE");
}
