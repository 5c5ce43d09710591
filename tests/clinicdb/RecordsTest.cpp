/*
 * Tests the in-memory record lists for waiting patients, schedule slots and channels. The waiting
 * list numbers each patient by position and compares lists by names and statuses in order. A
 * schedule slot takes a mode by its exact name and then a channel that only some modes keep. The
 * schedule list sums slot lengths and finds the slot for a time. The channel list stays sorted by
 * number with one entry per number.
 */
#include <gtest/gtest.h>

#include "clinicdb/ZnChannelList.h"
#include "clinicdb/ZnScheduleItem.h"
#include "clinicdb/ZnWaitPatient.h"

TEST(WaitPatientList, AppendsInOrderAndComparesNamesAndStatuses) {
  TZnWaitPatientList a, b;
  EXPECT_TRUE(a.SameAs(b));
  a.AddPatient(1, "홍길동", wsTreatment, 46000.5);
  const TZnWaitPatient& second = a.AddPatient(2, "김철수", wsWaiting, 46000.6);
  EXPECT_EQ(second.Index, 1);
  EXPECT_EQ(a.Items(0).Index, 0);

  // Route ids and reception times do not count.
  b.AddPatient(10, "홍길동", wsTreatment, 1.0);
  // Lists of different length differ.
  EXPECT_FALSE(a.SameAs(b));
  b.AddPatient(20, "김철수", wsWaiting, 2.0);
  EXPECT_TRUE(a.SameAs(b));

  TZnWaitPatientList status, name, order;
  status.AddPatient(1, "홍길동", wsTreatment, 0);
  status.AddPatient(2, "김철수", wsHold, 0);
  name.AddPatient(1, "홍길동", wsTreatment, 0);
  name.AddPatient(2, "김철수 ", wsWaiting, 0);
  order.AddPatient(2, "김철수", wsWaiting, 0);
  order.AddPatient(1, "홍길동", wsTreatment, 0);
  // A different status, a trailing space in a name, or a different order each make the lists
  // differ.
  for (const TZnWaitPatientList* other : {&status, &name, &order}) EXPECT_FALSE(a.SameAs(*other));

  a.Clear();
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.AddPatient(3, "x", 0, 0).Index, 0);
}

TEST(ScheduleSlot, SettersInTheirOrder) {
  const struct {
    const char* mode;
    const char* channel;
    int expectedMode;
    int expectedChannel;
  } cases[] = {
      {"TV", "7", ummTVMode, 7},       {"DVD", "1a2", ummDVDMode, 12}, {"채널", " 3 ", ummKOVAMode, 3},
      {"FILE", "5", ummFileMode, 0},   {"(없음)", "9", ummNone, 0},    {"RADIO", "4", ummNone, 0},
      {"tv", "4", ummNone, 0},
  };
  for (const auto& c : cases) {
    TZnSchedule slot;
    slot.SetModeByName(QString::fromUtf8(c.mode));
    // Mode names match exactly, so tv is unknown; the channel text is read loosely, 1a2 as 12, and
    // kept only for the TV, DVD and 채널 modes, which is why the mode is set first.
    slot.SetChannelText(QString::fromUtf8(c.channel));
    EXPECT_EQ(slot.Mode, c.expectedMode) << c.mode;
    EXPECT_EQ(slot.Channel, c.expectedChannel) << c.mode;
  }
  // An unknown text leaves the mode as it was.
  TZnSchedule slot;
  slot.SetModeByName("DVD");
  slot.SetModeByName("VHS");
  EXPECT_EQ(slot.Mode, ummDVDMode);
  EXPECT_EQ(MediaModeNames()[4], "채널");
}

TEST(ScheduleList, TotalSeconds) {
  TZnScheduleList list;
  EXPECT_EQ(list.TotalSeconds(), 0);
  TZnSchedule a;
  a.Minutes = 2;
  a.Seconds = 30;
  TZnSchedule b;
  b.Seconds = 75;
  list.Add(a);
  list.Add(b);
  // 2 min 30 s plus 75 s: 150 + 75 = 225.
  EXPECT_EQ(list.TotalSeconds(), 225);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(ScheduleList, SlotAt) {
  TZnScheduleList list;
  // An empty list has no slot, so the result is -1.
  EXPECT_EQ(list.SlotAt(0), -1);
  for (int seconds : {10, 0, 20}) {
    TZnSchedule slot;
    slot.Seconds = seconds;
    list.Add(slot);
  }
  // Slot 0 covers 0..10, the empty slot 1 is never reached, slot 2 covers 11..30.
  const struct {
    int t, slot;
  } cases[] = {{0, 0}, {1, 0}, {10, 0}, {11, 2}, {30, 2}, {31, 0}, {500, 0}, {-5, 0}};
  // Times past the 30-second total and negative times fall back to slot 0.
  for (const auto& c : cases) EXPECT_EQ(list.SlotAt(c.t), c.slot) << c.t;
}

TEST(ChannelList, KeptSortedByNumber) {
  TZnChannelList list;
  list.AddNumber(7).AudioInput = 1;
  list.AddNumber(3);
  list.AddNumber(5);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.ChannelAt(0).Number, 3);
  EXPECT_EQ(list.ChannelAt(1).Number, 5);
  EXPECT_EQ(list.ChannelAt(2).Number, 7);
  // A new channel starts with both inputs at -1.
  EXPECT_EQ(list.ChannelAt(0).AudioInput, -1);
  EXPECT_EQ(list.ChannelAt(0).VideoInput, -1);

  // An existing number is returned, nothing added.
  EXPECT_EQ(list.AddNumber(7).AudioInput, 1);
  EXPECT_EQ(list.Count(), 3);
  ASSERT_NE(list.FindNumber(5), nullptr);
  EXPECT_EQ(list.FindNumber(4), nullptr);

  list.RemoveNumber(5);
  // Removing a number that is not in the list changes nothing.
  list.RemoveNumber(42);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.FindNumber(5), nullptr);
  EXPECT_EQ(list.ChannelAt(1).Number, 7);
}
