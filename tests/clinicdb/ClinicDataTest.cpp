// The data module's statements on a clinic of its own (a schema and role of
// the test server), so that clinic-wide switches can be changed freely.
#include <gtest/gtest.h>

#include <QDate>

#include "TestClinic.h"
#include "clinicdb/MOption.h"
#include "clinicdb/ZnData.h"

namespace {

// Every statement that filters by room must cope with the quote inside this value.
const QString kRoom = "O'ROOM";  // a PCID holding a quote

class ClinicDataTest : public testing::Test {
 protected:
  // The schema is only created once the test server is known to be present, so skipped tests
  // create nothing.
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    clinic_ = std::make_unique<TestClinicSchema>();
    folder_.UseClinic(*clinic_);
  }
  // Today's reception: id, name, minutes after 09:00, DESTSTAT, WAITSECT and
  // USERWAIT (null: no ROUTEOETC row), in the tables of the given year.
  void Reception(int id, const QString& name, int minutes, int destStat, int waitSect, const QString& userWait,
                 const QString& room = kRoom, const QString& dateExpr = "CURRENT_DATE", int progId = 2,
                 const QString& year = "extract(year FROM CURRENT_DATE)::int") {
    // Placeholders fill as %1 year, %2 id (used twice), %3 name, %4 date expression, %5 minutes,
    // %6 program, %7 room, %8 DESTSTAT and %9 WAITSECT. The %s is left for format, which picks the
    // table of that year. The room's quotes become four because the value sits in a literal nested
    // inside format's own literal. The reception time is the date plus 09:00 plus the minutes,
    // e.g. 10 gives 09:10.
    clinic_->Sql(QStringLiteral("DO $$ BEGIN EXECUTE format('INSERT INTO ROUTEO%s VALUES (%2, %2, ''%3'', %4, %4 + "
                                "time ''09:00'' + interval ''%5 minutes'', %6, ''%7'', %8, %9)', %1); ")
                     .arg(year)
                     .arg(id)
                     .arg(name, dateExpr)
                     .arg(minutes)
                     .arg(progId)
                     .arg(QString(room).replace("'", "''''"))
                     .arg(destStat)
                     .arg(waitSect) +
                 (userWait.isEmpty()
                      ? QString()
                      : QStringLiteral("EXECUTE format('INSERT INTO ROUTEOETC%s VALUES (%2, %3)', %1); ")
                            .arg(year)
                            .arg(id)
                            .arg(userWait)) +
                 QStringLiteral("END $$;"));
  }
  void SetManualOrder(bool on) {
    // Deleting first leaves exactly one order switch per call, holding '1' or '0'.
    clinic_->Sql("DELETE FROM FOPTION WHERE SETUPSECT = 'WAIT PATIENT ORDER';"
                 "INSERT INTO FOPTION VALUES ('ZADUZU','ZADUZU','WAIT PATIENT ORDER','" +
                 QString(on ? "1" : "0") + "')");
  }
  // "id:status" per patient, in list order.
  static QStringList Shown(const TZnWaitPatientList& list) {
    QStringList out;
    for (const TZnWaitPatient& p : list) out << QStringLiteral("%1:%2").arg(p.RouteId).arg(p.Status);
    return out;
  }
  // Created in SetUp; folder_ is then bound to it through UseClinic.
  std::unique_ptr<TestClinicSchema> clinic_;
  TestProductFolder folder_;
};

}  // namespace

TEST_F(ClinicDataTest, WaitingListOrder) {
  // Expected order without a manual order: DESTSTAT 2 (ids 1 and 2) first; then WAITSECT 1 (id 3),
  // 5 (id 4) and the 2/7 sections by time (6 at 09:15 before 5 at 09:25); then waiting patients by
  // time (7, the tied 9 and 10, 15). WAITSECT 8 (id 8) appears only when held ones are asked for.
  Reception(1, "치료응급", 10, 2, 1, "50");
  Reception(2, "치료중", 5, 2, 0, "60");
  Reception(3, "응급", 30, 1, 1, "10");
  Reception(4, "예약", 20, 1, 5, "20");
  Reception(5, "검사칠", 25, 1, 7, "30");
  Reception(6, "검사이", 15, 1, 2, "5");
  Reception(7, "대기", 12, 1, 0, "40");
  Reception(8, "보류", 11, 1, 8, "1");
  Reception(9, "동시일", 40, 1, 0, "70");
  Reception(10, "동시이", 40, 1, 0, "80");
  Reception(15, "순서없음", 45, 1, 3, "");  // no manual order row
  // Not listed: another room, yesterday, another program, finished.
  Reception(11, "다른방", 1, 1, 0, "1", "OTHER");
  Reception(12, "어제", 1, 1, 0, "1", kRoom, "CURRENT_DATE - 1");
  Reception(13, "수납", 1, 1, 0, "1", kRoom, "CURRENT_DATE", 1);
  Reception(14, "완료", 1, 3, 0, "1");

  // Ties of equal reception time may come in either order: compare them as "9|10".
  const auto normalised = [](QStringList shown) {
    // Only an adjacent pair is replaced; if 9 and 10 were split, the list keeps their ids and the
    // comparison fails.
    const qsizetype a = shown.indexOf("9:0"), b = shown.indexOf("10:0");
    if (a >= 0 && b == a + 1) shown.replace(a, "TIE"), shown.replace(b, "TIE");
    if (a >= 0 && b == a - 1) shown.replace(a, "TIE"), shown.replace(b, "TIE");
    return shown;
  };
  const struct {
    bool manual;
    bool held;
    QStringList expected;
  } cases[] = {
      {false, false, {"1:1", "2:1", "3:2", "4:4", "6:3", "5:3", "7:0", "TIE", "TIE", "15:0"}},
      {false, true, {"1:1", "2:1", "3:2", "4:4", "6:3", "5:3", "8:5", "7:0", "TIE", "TIE", "15:0"}},
      // The staff's order ranks above the kind of wait; treatment still first.
      {true, false, {"1:1", "2:1", "6:3", "3:2", "4:4", "5:3", "7:0", "9:0", "10:0"}},
      {true, true, {"1:1", "2:1", "8:5", "6:3", "3:2", "4:4", "5:3", "7:0", "9:0", "10:0"}},
  };
  TDmZnData data;
  TZnWaitPatientList list;
  // The stale entry never appears in any expected list, so each call must clear the list before
  // filling it.
  list.AddPatient(99, "stale", 0, 0);
  for (const auto& c : cases) {
    SetManualOrder(c.manual);
    data.GetWaitPatients(kRoom, list, c.held);
    // Manual order breaks the 9/10 tie through USERWAIT 70 and 80, so those lists are compared as
    // they are.
    const QStringList shown = c.manual ? Shown(list) : normalised(Shown(list));
    EXPECT_EQ(shown, c.expected) << "manual " << c.manual << ", held " << c.held << ": "
                                 << shown.join(' ').toStdString();
  }
  // The rows carry the reception's data.
  SetManualOrder(false);
  data.GetWaitPatients(kRoom, list, false);
  EXPECT_EQ(list.Items(0).PatientName, "치료응급");
  EXPECT_EQ(list.Items(0).Index, 0);
  // Reception 1 was entered at 10 minutes, hence 09:10 today.
  EXPECT_EQ(FromTDateTime(list.Items(0).ReceiptTime), QDateTime(QDate::currentDate(), QTime(9, 10)));
  // A room without patients.
  data.GetWaitPatients("EMPTY", list, true);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(ClinicDataTest, WaitingListReadsTheYearTheDatabaseReturns) {
  // The database says it is 2031 (its YEARS function is replaced for this
  // clinic); the statement must read that year's tables.
  clinic_->Sql("SELECT CREATE_ROUTE_TABLES(2031);"
               "CREATE OR REPLACE FUNCTION YEARS(d date) RETURNS integer LANGUAGE sql AS 'SELECT 2031';");
  // Goes into the current year's tables, which must be ignored once YEARS answers 2031.
  Reception(1, "올해", 1, 1, 0, "1");
  // Goes into the 2031 tables with today's date, the only reception expected in both order modes.
  Reception(2, "새해", 2, 1, 0, "1", kRoom, "CURRENT_DATE", 2, "2031");
  TDmZnData data;
  TZnWaitPatientList list;
  for (bool manual : {false, true}) {
    SetManualOrder(manual);
    data.GetWaitPatients(kRoom, list, false);
    ASSERT_EQ(list.Count(), 1) << manual;
    EXPECT_EQ(list.Items(0).PatientName, "새해");
  }
}

TEST_F(ClinicDataTest, PcListAndMessageServer) {
  // The rows with third values 1, 2 and 6 come back in that order; those with 0 and 7 are left
  // out.
  clinic_->Sql("INSERT INTO PCINFO VALUES ('R2','10.0.0.2',2),('R1','10.0.0.1',1),('DESK','10.0.0.9',0),"
               "('R6','10.0.0.6',6),('X7','10.0.0.7',7)");
  TDmZnData data;
  QStringList rooms = {"stale"};
  // The result has no "stale", so the list is cleared before it is filled.
  data.GetPCList(rooms);
  EXPECT_EQ(rooms, QStringList({"R1", "R2", "R6"}));
}

TEST_F(ClinicDataTest, Schedules) {
  TDmZnData data;
  // The quote in the panel key must be escaped in every statement that filters by it.
  data.SetPanelKey("P'1");
  EXPECT_FALSE(data.HasActiveSchedule());
  EXPECT_EQ(data.GetActiveScheduleId(), 0);
  EXPECT_TRUE(data.GetScheduleNames().isEmpty());

  // WQSCHMAIN rows are panel, id, name and in-use flag; the OTHER rows must never show up for
  // panel P'1.
  clinic_->Sql("INSERT INTO WQSCHMAIN VALUES ('P''1',2,'오후',1),('P''1',1,'아침',0),('OTHER',3,'남의것',1);"
               "INSERT INTO WQSCHSUB VALUES"
               " ('P''1',2,1,'','TV',7,1,0),('P''1',2,2,'','DVD',12,0,45),('P''1',2,3,'clips\\a.mp4','FILE',5,2,5),"
               " ('P''1',2,4,'건강채널','채널',3,10,0),('P''1',2,5,'','(없음)',9,0,10),('P''1',2,6,'x','RADIO',4,0,1),"
               " ('OTHER',2,7,'','TV',1,0,1)");
  EXPECT_TRUE(data.HasActiveSchedule());
  EXPECT_EQ(data.GetActiveScheduleId(), 2);
  // Names come in id order, prefixed "On " when in use and three spaces otherwise.
  EXPECT_EQ(data.GetScheduleNames(), QStringList({"   아침", "On 오후"}));
  // Six items, because the OTHER item under id 2 belongs to another panel.
  EXPECT_EQ(data.CountScheduleItems(2), 6);
  EXPECT_EQ(data.CountScheduleItems(99), 0);

  QString name = "unchanged";
  data.GetScheduleName(99, name);
  EXPECT_EQ(name, "unchanged");
  data.GetScheduleName(1, name);
  EXPECT_EQ(name, "아침");

  const struct {
    int position;
    const char* item;
    int mode, channel, minutes, seconds;
  } rows[] = {
      {1, "", ummTVMode, 7, 1, 0},           {2, "", ummDVDMode, 12, 0, 45},
      {3, "clips\\a.mp4", ummFileMode, 0, 2, 5}, {4, "건강채널", ummKOVAMode, 3, 10, 0},
      {5, "", ummNone, 0, 0, 10},            {6, "x", ummNone, 0, 0, 1},
  };
  TZnScheduleList list;
  for (const auto& s : rows) {
    TZnSchedule slot;
    data.GetScheduleItem(slot, 2, s.position);
    EXPECT_EQ(slot.ScheduleName, "오후");
    EXPECT_EQ(slot.ItemName, QString::fromUtf8(s.item)) << s.position;
    EXPECT_EQ(slot.Mode, s.mode) << s.position;
    EXPECT_EQ(slot.Channel, s.channel) << s.position;
    EXPECT_EQ(slot.Minutes, s.minutes) << s.position;
    EXPECT_EQ(slot.Seconds, s.seconds) << s.position;
    list.Add(slot);
  }
  // Minutes and seconds per item add up to 60, 45, 125, 600, 10 and 1, i.e. 841 seconds.
  EXPECT_EQ(list.TotalSeconds(), 60 + 45 + 125 + 600 + 10 + 1);
  // A missing position leaves the item as it was, but for its schedule name.
  TZnSchedule missing;
  missing.Minutes = 9;
  data.GetScheduleItem(missing, 2, 42);
  EXPECT_EQ(missing.Minutes, 9);
  EXPECT_EQ(missing.ScheduleName, "오후");

  // Turning one on turns the panel's others off; turning it off leaves the others.
  EXPECT_TRUE(data.SetScheduleUse(" 아침 ", 1));
  EXPECT_EQ(data.GetScheduleNames(), QStringList({"On 아침", "   오후"}));
  EXPECT_TRUE(data.SetScheduleUse("아침", 0));
  EXPECT_EQ(data.GetScheduleNames(), QStringList({"   아침", "   오후"}));
  // An unknown name still reports success and changes nothing, so both schedules stay off.
  EXPECT_TRUE(data.SetScheduleUse("없는 편성", 1));
  EXPECT_FALSE(data.HasActiveSchedule());
  // Switching is limited to this panel; the OTHER schedule keeps its flag.
  EXPECT_EQ(clinic_->Sql("SELECT WQSMUSE FROM WQSCHMAIN WHERE PCKEY = 'OTHER'"), "1");
}

TEST_F(ClinicDataTest, ContentChannels) {
  clinic_->Sql("INSERT INTO WQLIBMAIN VALUES ('P''1',3,'건강채널'),('OTHER',4,'건강채널');"
               "INSERT INTO WQLIBSUB (PCKEY,WQLMID,WQLSSEQ,WQLSNAME,WQLSPATH,WQLSMIN,WQLSSEC) VALUES"
               " ('P''1',3,2,'둘','KOVA\\b',1,0),('P''1',3,1,'하나','KOVA\\a',0,30),('OTHER',3,3,'x','KOVA\\x',0,1)");
  TDmZnData data;
  data.SetPanelKey("P'1");
  // The name is trimmed, and the OTHER panel's library 4 of the same name is not picked.
  EXPECT_EQ(data.GetLibraryId(" 건강채널 "), 3);
  EXPECT_EQ(data.GetLibraryId("없음"), 0);
  QStringList files = {"kept"};
  data.GetLibraryFiles(files, 3);
  // Paths are appended after the existing entry in sequence order (1 before 2), and the OTHER row
  // is left out.
  EXPECT_EQ(files, QStringList({"kept", "KOVA\\a", "KOVA\\b"}));
}

TEST_F(ClinicDataTest, DiseaseClips) {
  TDmZnData data;
  // Without the USE DISEAPLAY option row, display is off, and lookups without rows give -1 or an
  // empty name.
  EXPECT_FALSE(data.IsDiseaseDisplayOn());
  EXPECT_EQ(data.GetFirstDiseaseFileId(1), -1);
  EXPECT_EQ(data.GetDiseaseFileName(11), "");
  EXPECT_EQ(data.GetDiseaseFileSeconds(11), -1);

  clinic_->Sql("INSERT INTO FOPTION VALUES ('ZADUZU','ZADUZU','USE DISEAPLAY','1');"
               "INSERT INTO DISEAPLAYFILE VALUES (1,12,'감기.mp4',0,40),(1,11,'독감.mp4',1,30),(2,13,'x.mp4',0,1)");
  EXPECT_TRUE(data.IsDiseaseDisplayOn());
  // Group 1 yields the smaller file id, 11, even though its row comes second.
  EXPECT_EQ(data.GetFirstDiseaseFileId(1), 11);
  EXPECT_EQ(data.GetFirstDiseaseFileId(3), -1);
  EXPECT_EQ(data.GetDiseaseFileName(11), "독감.mp4");
  // The stored 1 minute and 30 seconds give 90.
  EXPECT_EQ(data.GetDiseaseFileSeconds(11), 90);
}

// The message server of the demo clinic (shared clinic tables).
TEST(ClinicData, MessageServerFromClinicOptions) {
  REQUIRE_TEST_SERVER();
  TestProductFolder folder;
  folder.PointAtTestServer();
  folder.Use();
  // Options cached by earlier tests are dropped, so the demo clinic's values are read afresh.
  TMOption::ClearCache();
  TDmZnData data;
  QString address;
  int port = 0;
  EXPECT_TRUE(data.GetMessageServer(address, port));
  EXPECT_EQ(address, "127.0.0.1");
  EXPECT_EQ(port, 7447);
}
