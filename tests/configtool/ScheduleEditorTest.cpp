// The schedule editor offscreen on a clinic of its own: slots load, are added,
// moved and deleted with their time fields, saves store exactly the rows shown
// and the on-air flag in one transaction, a failing save leaves every row and
// sends no notice, and the file choice keeps files inside the share folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <functional>

#include "NoticeListener.h"
#include "TestClinic.h"
#include "TestProgram.h"
#include "TestWait.h"
#include "clinicdb/TextHelpers.h"
#include "configtool/app/DMain.h"
#include "configtool/data/SchManager.h"
#include "configtool/data/Sharedir.h"
#include "configtool/data/ZnToolData.h"
#include "configtool/editors/ZnSetFileDig.h"
#include "configtool/editors/frmCustCondiName.h"
#include "configtool/editors/frmSchManage.h"
#include "configtool/widgets/ImageButton.h"
#include "configtool/widgets/ToolMessages.h"
#include "devices/ZnConfig.h"
#include "msgclient/NewMsgClient.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "waitdisplay/WQConfig.h"

namespace {

// Each test gets its own clinic schema seeded with schedules for PANEL1 and OTHER, a temporary
// share folder, and tool data bound to PANEL1; editors are rebuilt through OpenEditor and torn
// down before what they were built on.
class ScheduleEditorTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    clinic_ = std::make_unique<TestClinicSchema>();
    folder_.UseClinic(*clinic_);
    qputenv("ZN_NONINTERACTIVE", "1");
    UseToolConnection(QStringLiteral("KOVAConfigTest"));
    // PANEL1 offers TV channels 7 and 11 and two library mains. Its schedule 1 '아침' is on air
    // (last column 1) with three slots summing 100 + 150 + 15 = 265 s, which the editor shows as
    // 04:25. Schedule 2 '오후' has no slots. OTHER's rows share the ids and must never change.
    Sql("INSERT INTO PCINFO VALUES ('PANEL1','127.0.0.1',0);"
        "INSERT INTO WQOPTION VALUES ('ZADUZU','ZADUZU','ZNPANEL IP0','PANEL1');"
        "INSERT INTO WQOPTION VALUES ('ZADUZU','PANEL1','TV Chal CNT','2'),('ZADUZU','PANEL1','TV Chal0','7'),"
        "('ZADUZU','PANEL1','TV Chal1','11');"
        "INSERT INTO WQLIBMAIN VALUES ('PANEL1',1,'진료안내'),('PANEL1',2,'건강상식');"
        "INSERT INTO WQLIBSUB (PCKEY,WQLMID,WQLSSEQ,WQLSNAME,WQLSPATH,WQLSMIN,WQLSSEC) VALUES "
        "('PANEL1',2,1,'a','KOVA\\1010010130',1,50),('PANEL1',2,2,'b','KOVA\\1010010131',0,40);"
        // A stored schedule in use and another one; another panel's rows stay apart.
        "INSERT INTO WQSCHMAIN VALUES ('PANEL1',1,'아침',1),('PANEL1',2,'오후',0),('OTHER',1,'아침',1);"
        "INSERT INTO WQSCHSUB VALUES ('PANEL1',1,1,'진료안내','채널',0,1,40),('PANEL1',1,2,'7','TV',7,2,30),"
        "('PANEL1',1,3,'clip\\a.mpg','FILE',0,0,15),('OTHER',1,1,'x','TV',5,1,0);");
    ASSERT_TRUE(share_.isValid());
    // The share folder is registered before the tool data is built, and every file-choice test
    // judges paths against share_.path().
    ASSERT_TRUE(TfmDirShare::SaveShareDir(share_.path()));
    data_ = std::make_unique<TDmZnToolData>();
    data_->SetPanelKey(QStringLiteral("PANEL1"));
    ClearShownMessages();
    names_.clear();
    // Answers the name question from names_ in order; once the queue is empty it returns an empty
    // string, which the editor takes as a cancelled question.
    TCustCondiName::SetAnswerer([this](const QString&, const QString&) {
      return names_.isEmpty() ? QString() : names_.takeFirst();
    });
  }
  void TearDown() override {
    // The answerers and the file chooser capture this fixture or a test's locals, so they are
    // reset to empty functions before anything else goes.
    TCustCondiName::SetAnswerer({});
    TZnSetFileDig::SetChooser({});
    SetConfirmationAnswerer({});
    // The editor is destroyed first, since it was built on *data_ and opened with device_ and
    // display_; the clinic goes last, after the tool connection is dropped.
    editor_.reset();
    device_.reset();
    display_.reset();
    data_.reset();
    UseToolConnection(QString());
    clinic_.reset();
  }
  QString Sql(const QString& sql) const { return clinic_->Sql(sql); }
  // The panel's slots as "schedule:seq name mode channel min sec" rows.
  QString Slots() {
    // With no rows, string_agg gives NULL, which the deleting test reads back as an empty string.
    return Sql("SELECT string_agg(WQSMID || ':' || WQSSSEQ || ' ' || WQSSNAME || ' ' || WQSSMODE || ' ' || WQSSCHA || "
               "' ' || WQSSMIN || ' ' || WQSSSEC, ',' ORDER BY WQSMID, WQSSSEQ) FROM WQSCHSUB WHERE PCKEY='PANEL1'");
  }
  QString Mains() {
    // Covers every panel, ordered by key then id, so OTHER's row always comes first and shows it
    // was left alone.
    return Sql("SELECT string_agg(PCKEY || ':' || WQSMID || ' ' || WQSMNAME || ' ' || WQSMUSE, ',' ORDER BY PCKEY, "
               "WQSMID) FROM WQSCHMAIN");
  }
  // A snapshot of all schedules, the slot count across every panel, and PANEL1's slots, compared
  // before and after saves that must change nothing.
  QString Everything() { return Mains() + "|" + Sql("SELECT count(*) FROM WQSCHSUB") + "|" + Slots(); }
  TfrmSch& OpenEditor() {
    // The old editor is dropped before display_ and device_ are replaced, because it was opened
    // with the old ones.
    editor_.reset();
    display_ = std::make_unique<TWQConfig>();
    display_->Load(*data_);
    device_ = std::make_unique<TZnConfig>(*data_);
    notices_.clear();
    // Instead of a message server, the notice callback records each notice in notices_ and reports
    // it as sent.
    editor_ = std::make_unique<TfrmSch>(*data_, [this](const QString& text) {
      notices_ << text;
      return true;
    });
    editor_->Open(device_.get(), display_.get());
    // The layout test measures pixels and geometry, so every editor is shown at this one fixed
    // size.
    editor_->resize(1000, 656);
    editor_->show();
    return *editor_;
  }
  static QStringList Rows(const TfrmSch& e) {
    QStringList rows;
    for (int r = 0; r < e.LViewSch->topLevelItemCount(); ++r) {
      const QTreeWidgetItem* item = e.LViewSch->topLevelItem(r);
      // Columns joined by '|', for example "채널|진료안내|1분 40초".
      rows << item->text(0) + "|" + item->text(1) + "|" + item->text(2);
    }
    return rows;
  }
  static int Selected(const TfrmSch& e) {
    const auto selected = e.LViewSch->selectedItems();
    // Returns -1 when nothing is selected; otherwise the row of the first selected item.
    return selected.isEmpty() ? -1 : e.LViewSch->indexOfTopLevelItem(selected.first());
  }
  static void Select(TfrmSch& e, int row) { e.LViewSch->setCurrentItem(e.LViewSch->topLevelItem(row)); }

  TestProductFolder folder_;
  std::unique_ptr<TestClinicSchema> clinic_;
  std::unique_ptr<TDmZnToolData> data_;
  QTemporaryDir share_;
  std::unique_ptr<TWQConfig> display_;
  std::unique_ptr<TZnConfig> device_;
  std::unique_ptr<TfrmSch> editor_;
  // Notices the current editor sent, cleared by each OpenEditor.
  QStringList notices_;
  // Queue of answers to the schedule-name question, consumed one per question.
  QStringList names_;
};

TEST_F(ScheduleEditorTest, OpensOnTheScheduleInUse) {
  TfrmSch& e = OpenEditor();
  // Entry 0 is the new-schedule choice. The others are the schedule names, prefixed by "On  " when
  // on air and by six spaces otherwise.
  EXPECT_EQ(e.SchCombo->count(), 3);
  EXPECT_EQ(e.SchCombo->itemText(0), "새로만들기");
  EXPECT_EQ(e.SchCombo->itemText(1), "On  아침");
  EXPECT_EQ(e.SchCombo->itemText(2), "      오후");
  EXPECT_EQ(e.SchCombo->currentIndex(), 1);
  EXPECT_TRUE(e.ckMainSchUse->isChecked());
  EXPECT_EQ(Rows(e), (QStringList{"채널|진료안내|1분 40초", "TV|7|2분 30초", "FILE|clip\\a.mpg|0분 15초"}));
  EXPECT_EQ(e.lblRunTime->text(), "04:25");
  EXPECT_EQ(e.ChalCombo->count(), 2);
  EXPECT_EQ(e.ChalCombo->itemText(0), "진료안내");
  EXPECT_EQ(e.TVCombo->count(), 2);
  EXPECT_EQ(e.TVCombo->itemText(1), "11");
  // Count 2: only PANEL1's two schedules, not OTHER's.
  ASSERT_NE(SchManager(), nullptr);
  EXPECT_EQ(SchManager()->Count(), 2);

  // The other schedule: its (empty) slots, not on air.
  e.SchCombo->setCurrentIndex(2);
  e.SchComboChange();
  EXPECT_TRUE(Rows(e).isEmpty());
  EXPECT_FALSE(e.ckMainSchUse->isChecked());
  EXPECT_EQ(e.lblRunTime->text(), "00:00");
}

TEST_F(ScheduleEditorTest, AddHandlersCheckTheirFieldsAndCarryTheSeconds) {
  TfrmSch& e = OpenEditor();
  e.SchCombo->setCurrentIndex(2);
  e.SchComboChange();
  struct Case {
    const char* what;
    std::function<void()> act;
    QString message;   // the message shown, empty for none
    QString lastRow;   // the row added, empty for none
  };
  // The cases run in order on one editor, so each one sees the fields left by the one before. For
  // example, "channel 0 min 75 s" reuses the channel chosen in the case before it, and 75 s shows
  // as 1분 15초.
  const std::vector<Case> cases = {
      {"channel without a channel", [&] { e.edChalMin->setText("1"); e.btnSch1->Click(); }, "채널을 선택하여 주세요.", ""},
      {"channel without a time",
       [&] {
         e.ChalCombo->setCurrentIndex(0);
         e.edChalMin->clear();
         e.edChalSec->clear();
         e.btnSch1->Click();
       },
       "상영시간을 입력해 주세요.", ""},
      {"channel 0 min 75 s",
       [&] {
         e.edChalMin->setText("0");
         e.edChalSec->setText("75");
         e.btnSch1->Click();
       },
       "", "채널|진료안내|1분 15초"},
      {"TV without a channel", [&] { e.edTVSec->setText("5"); e.BtnSch3->Click(); }, "채널을 선택하여 주세요.", ""},
      {"TV 11, 2 min",
       [&] {
         e.TVCombo->setCurrentIndex(1);
         e.edTVMin->setText("2");
         e.edTVSec->clear();
         e.BtnSch3->Click();
       },
       "", "TV|11|2분 0초"},
      {"file without a file", [&] { e.edFileSec->setText("5"); e.BtnSch2->Click(); }, "채널을 선택하여 주세요.", ""},
  };
  int expectedRows = 0;
  for (const Case& c : cases) {
    ClearShownMessages();
    c.act();
    if (c.message.isEmpty())
      EXPECT_TRUE(ShownMessages().isEmpty()) << c.what;
    else
      EXPECT_EQ(ShownMessages(), QStringList{c.message}) << c.what;
    if (!c.lastRow.isEmpty()) ++expectedRows;
    ASSERT_EQ(e.LViewSch->topLevelItemCount(), expectedRows) << c.what;
    if (!c.lastRow.isEmpty()) {
      EXPECT_EQ(Rows(e).last(), c.lastRow) << c.what;
    }
  }
  // The channel edits keep their values; the TV add cleared all six.
  EXPECT_TRUE(e.edChalSec->text().isEmpty());
  // The two added slots: 1:15 + 2:00 = 3:15.
  EXPECT_EQ(e.lblRunTime->text(), "03:15");

  // Choosing a channel fills its run time: the times its packages in the
  // share name (1:30 + 1:31).
  for (const char* folder : {"1010010130", "1010010131"}) {
    // Each package folder named by a library row's WQLSPATH gets a start.swf and a TITLE.ini.
    QDir().mkpath(share_.filePath(QStringLiteral("KOVA/") + folder));
    QFile(share_.filePath(QStringLiteral("KOVA/%1/start.swf").arg(folder))).open(QIODevice::WriteOnly);
    QFile title(share_.filePath(QStringLiteral("KOVA/%1/TITLE.ini").arg(folder)));
    ASSERT_TRUE(title.open(QIODevice::WriteOnly));
    title.write("[TITLE]\r\nNAME=package\r\n");
  }
  // Index 1 is the second library main, 건강상식, whose two rows point at these folders.
  e.ChalCombo->setCurrentIndex(1);
  e.ChalComboChange();
  // Three minutes and one second, the sum 1:30 + 1:31. The stored WQLSMIN/WQLSSEC values (1:50 and
  // 0:40) would give 2:30, so the fields are not taken from them.
  EXPECT_EQ(e.edChalMin->text(), "3");
  EXPECT_EQ(e.edChalSec->text(), "1");
}

TEST_F(ScheduleEditorTest, RowsMoveAndDelete) {
  TfrmSch& e = OpenEditor();
  // Nothing selected: nothing moves.
  e.LViewSch->clearSelection();
  // With no current item, moving up and deleting must leave all three rows.
  e.LViewSch->setCurrentItem(nullptr);
  e.btnBroadUpClick();
  e.btnDelBroadClick();
  ASSERT_EQ(e.LViewSch->topLevelItemCount(), 3);

  struct Step {
    const char* what;
    int select;
    std::function<void()> act;
    QStringList rows;  // first column + second column
    int selected;
  };
  // The steps act in sequence on the same list, and the selection follows the moved row. After a
  // delete, the selection goes to row 0 while rows remain, and to -1 once the list is empty.
  const std::vector<Step> steps = {
      {"first up: no change", 0, [&] { e.btnBroadUp->Click(); }, {"채널 진료안내", "TV 7", "FILE clip\\a.mpg"}, 0},
      {"last down: no change", 2, [&] { e.btnBroadDown->Click(); }, {"채널 진료안내", "TV 7", "FILE clip\\a.mpg"}, 2},
      {"last up", 2, [&] { e.btnBroadUp->Click(); }, {"채널 진료안내", "FILE clip\\a.mpg", "TV 7"}, 1},
      {"first down", 0, [&] { e.btnBroadDown->Click(); }, {"FILE clip\\a.mpg", "채널 진료안내", "TV 7"}, 1},
      {"delete the middle", 1, [&] { e.btnDelBroad->Click(); }, {"FILE clip\\a.mpg", "TV 7"}, 0},
      {"delete the first", 0, [&] { e.btnDelBroad->Click(); }, {"TV 7"}, 0},
      {"delete the only row", 0, [&] { e.btnDelBroad->Click(); }, {}, -1},
  };
  for (const Step& s : steps) {
    // Selecting is skipped on an empty list, where topLevelItem would return null.
    if (e.LViewSch->topLevelItemCount() > 0) Select(e, s.select);
    s.act();
    QStringList rows;
    // Only type and name are compared; the time column is dropped.
    for (const QString& r : Rows(e)) rows << r.section('|', 0, 0) + " " + r.section('|', 1, 1);
    EXPECT_EQ(rows, s.rows) << s.what;
    EXPECT_EQ(Selected(e), s.selected) << s.what;
  }
  EXPECT_EQ(e.lblRunTime->text(), "00:00");
}

TEST_F(ScheduleEditorTest, SaveThenReloadGivesTheSameRows) {
  TfrmSch& e = OpenEditor();
  EXPECT_FALSE(e.Modified());  // loading is no edit
  // Edit the schedule in use: drop the TV slot, add a file slot, move it up.
  Select(e, 1);
  // Row 1 is the TV slot, and deleting it is the first edit that makes Modified() true.
  e.btnDelBroadClick();
  EXPECT_TRUE(e.Modified());
  const QString file = share_.filePath("clip/b.jpg");
  QDir().mkpath(share_.filePath("clip"));
  // An empty file is enough, since only its path and extension are used.
  QFile(file).open(QIODevice::WriteOnly);
  TZnSetFileDig::SetChooser([&](const QString&) { return file; });
  e.btnFileOpenClick();
  EXPECT_EQ(e.EdSelectFile->text(), "clip\\b.jpg");
  // Choosing a picture sets the seconds to 3; videos leave the field as it was (see the
  // file-choice test).
  EXPECT_EQ(e.edFileSec->text(), "3");  // a picture
  e.BtnSch2Click();
  // The new file slot was appended as row 2; moving it up puts it between the channel and the old
  // file.
  Select(e, 2);
  e.btnBroadUpClick();
  const QStringList shown = Rows(e);
  ASSERT_EQ(shown, (QStringList{"채널|진료안내|1분 40초", "FILE|clip\\b.jpg|0분 3초", "FILE|clip\\a.mpg|0분 15초"}));

  ClearShownMessages();
  ASSERT_TRUE(e.btnSaveBroadSetClick());
  EXPECT_FALSE(e.Modified());
  EXPECT_EQ(ShownMessages(), QStringList{"저장되었습니다"});
  EXPECT_EQ(notices_, QStringList{"SCHEDULE REFRESH"});
  // Positions renumbered from 1 in the order shown; the other panel untouched.
  EXPECT_EQ(Slots(), "1:1 진료안내 채널 0 1 40,1:2 clip\\b.jpg FILE 0 0 3,1:3 clip\\a.mpg FILE 0 0 15");
  EXPECT_EQ(Sql("SELECT count(*) FROM WQSCHSUB WHERE PCKEY='OTHER'"), "1");
  // The device's schedule list now holds the three saved slots.
  EXPECT_EQ(device_->Schedules.Count(), 3);

  TfrmSch& reopened = OpenEditor();
  EXPECT_EQ(Rows(reopened), shown);
  EXPECT_EQ(reopened.SchCombo->currentText(), "On  아침");
}

TEST_F(ScheduleEditorTest, OnAirMarksExactlyOneSchedule) {
  TfrmSch& e = OpenEditor();
  // A new schedule through "새로만들기" with a TV slot, put on air.
  e.SchCombo->setCurrentIndex(0);
  e.SchComboChange();
  // TV index 0 is channel 7, so the slot is named "7", as the query below shows.
  e.TVCombo->setCurrentIndex(0);
  e.edTVMin->setText("3");
  e.BtnSch3Click();
  e.ckMainSchUse->click();
  names_ << "  저녁  ";
  ASSERT_TRUE(e.btnSaveBroadSetClick());
  // Saving the new schedule as on air turned 아침 off, so exactly one PANEL1 schedule has flag 1.
  // The answer "  저녁  " is stored trimmed with the next id, 3. OTHER's flag stays 1.
  EXPECT_EQ(Mains(), "OTHER:1 아침 1,PANEL1:1 아침 0,PANEL1:2 오후 0,PANEL1:3 저녁 1");
  EXPECT_EQ(Sql("SELECT string_agg(WQSSNAME || ' ' || WQSSMODE || ' ' || WQSSCHA || ' ' || WQSSMIN, ',') FROM WQSCHSUB "
                "WHERE PCKEY='PANEL1' AND WQSMID=3"),
            "7 TV 7 3");
  EXPECT_EQ(e.SchCombo->currentText(), "On  저녁");

  // A name already used is refused.
  e.SchCombo->setCurrentIndex(0);
  e.SchComboChange();
  names_ << "오후";
  ClearShownMessages();
  // The refused save returns false and shows only the name-in-use message.
  EXPECT_FALSE(e.btnSaveBroadSetClick());
  EXPECT_EQ(ShownMessages(), QStringList{"입력하신 스케쥴 명이 이미 존재 합니다. 다시 입력 하십시오."});

  // "오후" on air instead.
  e.SchCombo->setCurrentIndex(2);
  e.SchComboChange();
  e.ckMainSchUse->click();
  ASSERT_TRUE(e.btnSaveBroadSetClick());
  EXPECT_EQ(Mains(), "OTHER:1 아침 1,PANEL1:1 아침 0,PANEL1:2 오후 1,PANEL1:3 저녁 0");
  // Unticked and saved: none on air.
  e.ckMainSchUse->click();
  ASSERT_TRUE(e.btnSaveBroadSetClick());
  EXPECT_EQ(Mains(), "OTHER:1 아침 1,PANEL1:1 아침 0,PANEL1:2 오후 0,PANEL1:3 저녁 0");
}

TEST_F(ScheduleEditorTest, NewScheduleButtonWritesTheTrimmedName) {
  TfrmSch& e = OpenEditor();
  names_ << "  점심 ";
  e.btnNewBroadSetClick();
  // The combo shows the answer untrimmed behind the six-space off-air prefix, while the stored row
  // holds the trimmed "점심".
  EXPECT_EQ(e.SchCombo->currentText(), "        점심 ");
  EXPECT_FALSE(e.ckMainSchUse->isChecked());
  EXPECT_TRUE(Rows(e).isEmpty());
  EXPECT_EQ(Mains(), "OTHER:1 아침 1,PANEL1:1 아침 1,PANEL1:2 오후 0,PANEL1:3 점심 0");
  // Cancelled: nothing.
  e.btnNewBroadSetClick();
  EXPECT_EQ(e.SchCombo->count(), 4);
}

TEST_F(ScheduleEditorTest, AFailingSaveLeavesEveryRowAndSendsNothing) {
  // A trigger fails the nth statement on the slot and schedule tables.
  Sql("CREATE SEQUENCE sch_n; CREATE TABLE sch_failat (n integer); INSERT INTO sch_failat VALUES (0);"
      "CREATE FUNCTION sch_fail() RETURNS trigger AS $$ BEGIN "
      "IF nextval('sch_n') = (SELECT n FROM sch_failat) THEN RAISE EXCEPTION 'test failure'; END IF; "
      "RETURN COALESCE(NEW, OLD); END $$ LANGUAGE plpgsql;"
      "CREATE TRIGGER sch_fail BEFORE INSERT OR UPDATE OR DELETE ON WQSCHSUB FOR EACH ROW EXECUTE FUNCTION sch_fail();"
      "CREATE TRIGGER sch_fail BEFORE INSERT OR UPDATE OR DELETE ON WQSCHMAIN FOR EACH ROW EXECUTE FUNCTION sch_fail();");
  const QString before = Everything();
  // Statements counted per row: 3 deletes, 4 inserts, then the flag updates (2 off, 1 on).
  for (const int failAt : {1, 3, 4, 6, 7, 8, 9, 10}) {
    // setval(..., 1, false) makes the next nextval return 1, so the count restarts for each save.
    // For example, with failAt 6 the third of the four slot inserts fails.
    Sql(QStringLiteral("UPDATE sch_failat SET n = %1; SELECT setval('sch_n', 1, false);").arg(failAt));
    TfrmSch& e = OpenEditor();
    e.SchCombo->setCurrentIndex(2);
    e.SchComboChange();
    // Ticking 오후 before going back to 아침 makes the save write the on-air flags as well as the
    // slots, so failures at 8 to 10 are reached.
    e.ckMainSchUse->click();  // "오후" on air
    e.SchCombo->setCurrentIndex(1);
    e.SchComboChange();
    e.TVCombo->setCurrentIndex(1);
    e.edTVSec->setText("30");
    e.BtnSch3Click();
    ClearShownMessages();
    EXPECT_FALSE(e.btnSaveBroadSetClick()) << failAt;
    // Whatever statement failed, the whole save is rolled back: every row stays as it was, exactly
    // one message is shown, and no notice is sent.
    EXPECT_EQ(Everything(), before) << failAt;
    ASSERT_EQ(ShownMessages().size(), 1) << failAt << ShownMessages().join("/").toStdString();
    EXPECT_TRUE(notices_.isEmpty()) << failAt;
  }
  // A new schedule whose slot fails to be written leaves no schedule row.
  Sql("UPDATE sch_failat SET n = 2; SELECT setval('sch_n', 1, false);");
  {
    TfrmSch& e = OpenEditor();
    e.SchCombo->setCurrentIndex(0);  // "새로만들기"
    e.SchComboChange();
    e.TVCombo->setCurrentIndex(1);
    e.edTVSec->setText("30");
    e.BtnSch3Click();
    names_ << QStringLiteral("저녁");
    ClearShownMessages();
    EXPECT_FALSE(e.btnSaveBroadSetClick());
    EXPECT_EQ(Everything(), before);
    EXPECT_EQ(ShownMessages().size(), 1) << ShownMessages().join("/").toStdString();
    EXPECT_TRUE(notices_.isEmpty());
  }
  // Without a failure the same save goes through.
  Sql("UPDATE sch_failat SET n = 0;");
  TfrmSch& e = OpenEditor();
  e.TVCombo->setCurrentIndex(1);
  e.edTVSec->setText("30");
  e.BtnSch3Click();
  ASSERT_TRUE(e.btnSaveBroadSetClick());
  // Three stored slots plus the added TV slot.
  EXPECT_EQ(Sql("SELECT count(*) FROM WQSCHSUB WHERE PCKEY='PANEL1' AND WQSMID=1"), "4");
  EXPECT_EQ(notices_, QStringList{"SCHEDULE REFRESH"});
}

TEST_F(ScheduleEditorTest, FileChoiceKeepsFilesInsideTheShareFolder) {
  TfrmSch& e = OpenEditor();
  QTemporaryDir outside;
  const QString outsideFile = outside.filePath("v.mpg");
  QFile(outsideFile).open(QIODevice::WriteOnly);
  // A sibling folder whose name starts like the share's.
  const QString sibling = share_.path() + "x/v.mpg";
  QDir().mkpath(share_.path() + "x");
  QFile(sibling).open(QIODevice::WriteOnly);
  const QString inside = share_.filePath("movies/Clip 1.MPG");
  QDir().mkpath(share_.filePath("movies"));
  QFile(inside).open(QIODevice::WriteOnly);
  // Clearing the last folder makes the first choice start in the share.
  Registry::WriteString(QStringLiteral("SOFTWARE\\Norvel\\KOVA"), QStringLiteral("SchFileDir"), QString());

  const QString refusal = "컨텐츠 공유디렉토리 안의 파일이 아닙니다.\r\n\r\n컨텐츠 공유디렉토리는 " +
                          display_->ShareFolder + " 입니다.";
  struct Case {
    const char* what;
    QString chosen;
    QStringList messages;
    QString selected;  // EdSelectFile afterwards
  };
  const std::vector<Case> cases = {
      {"cancelled", QString(), {}, ""},
      {"outside", outsideFile, {refusal}, ""},
      {"a sibling folder", sibling, {refusal}, ""},
      {"inside", inside, {}, "movies\\Clip 1.MPG"},
  };
  QString initial;
  TZnSetFileDig::SetChooser([&](const QString& dir) {
    initial = dir;
    return QString();
  });
  for (const Case& c : cases) {
    // Each chooser captures the current case by reference and records the folder the dialog would
    // open in.
    TZnSetFileDig::SetChooser([&](const QString& dir) {
      initial = dir;
      return c.chosen;
    });
    ClearShownMessages();
    // The seconds are set before each choice, and a video must leave them at 9.
    e.edFileSec->setText("9");
    e.btnFileOpenClick();
    EXPECT_EQ(ShownMessages(), c.messages) << c.what;
    EXPECT_EQ(e.EdSelectFile->text(), c.selected) << c.what;
    // The path box is enabled only when a file was accepted.
    EXPECT_EQ(e.EdSelectFile->isEnabled(), !c.selected.isEmpty()) << c.what;
    EXPECT_EQ(e.edFileSec->text(), "9") << c.what;  // videos leave the seconds
  }
  // After the accepted choice, its folder is stored both in the registry and through
  // ReadSchFileDirectory.
  EXPECT_EQ(Registry::ReadString(QStringLiteral("SOFTWARE\\Norvel\\KOVA"), QStringLiteral("SchFileDir")),
            share_.filePath("movies"));
  EXPECT_EQ(ReadSchFileDirectory(), share_.filePath("movies"));
  // The next choice starts in the last folder.
  e.btnFileOpenClick();
  EXPECT_EQ(initial, share_.filePath("movies"));

  e.edFileMin->setText("1");
  e.BtnSch2Click();
  // The slot takes the share-relative path with backslashes and 1 min + 9 s.
  EXPECT_EQ(Rows(e).last(), "FILE|movies\\Clip 1.MPG|1분 9초");
  // The image check ignores the case of the extension.
  EXPECT_TRUE(TZnSetFileDig::IsImageFile("a.JpEg"));
  EXPECT_FALSE(TZnSetFileDig::IsImageFile("a.mpg"));
}

TEST_F(ScheduleEditorTest, DeletingAScheduleRemovesItsSlotsAndNotifies) {
  TfrmSch& e = OpenEditor();
  // Only the delete question is answered yes.
  SetConfirmationAnswerer([](const QString& text) { return text == "현재 스케쥴을 삭제하시겠습니까?"; });
  e.btnDelBroadSetClick();
  // Schedule 1 and all its slots are gone. 오후 had no slots, so PANEL1 has none left, and the combo
  // keeps only the new entry and 오후.
  EXPECT_EQ(Mains(), "OTHER:1 아침 1,PANEL1:2 오후 0");
  EXPECT_EQ(Slots(), "");
  EXPECT_EQ(e.SchCombo->count(), 2);
  EXPECT_EQ(e.SchCombo->currentIndex(), 0);
  EXPECT_EQ(notices_, QStringList{"SCHEDULE REFRESH"});
}

// Through the main window: its menu opens this editor and a save reaches the
// panel through the message server.
TEST_F(ScheduleEditorTest, UnsavedSlotsAskBeforeTheEditorIsLeft) {
  Registry::WriteString(QStringLiteral("SOFTWARE\\Norvel\\KOVA"), QStringLiteral("ContentServiceUrl"), QString());
  QStringList questions;
  bool answer = false;
  // Records every question and gives the current answer, so one run can try both declining and
  // confirming.
  SetConfirmationAnswerer([&](const QString& text) {
    questions << text;
    return answer;
  });
  TfrmDMain main(*data_);
  main.show();
  main.imgSched->Click();
  auto* e = dynamic_cast<TfrmSch*>(main.CurrentChild());
  ASSERT_NE(e, nullptr);
  Select(*e, 0);
  // Deleting a row leaves the editor with unsaved changes.
  e->btnDelBroadClick();
  // Declined: the editor keeps its rows; confirmed: the screen editor opens.
  main.imgView->Click();
  // Leaving asks exactly once. Declining keeps this editor as the current child, with the row
  // still deleted.
  ASSERT_EQ(questions, QStringList{QString::fromUtf8(kSchLeaveQuestion)});
  EXPECT_EQ(main.CurrentChild(), e);
  EXPECT_EQ(e->LViewSch->topLevelItemCount(), 2);
  answer = true;
  main.imgView->Click();
  EXPECT_EQ(main.CurrentKind(), TToolChild::Screen);
  // Nothing edited since: no question on the way back and out again.
  questions.clear();
  // Reopening the editor and leaving without an edit asks nothing.
  main.imgSched->Click();
  main.imgView->Click();
  EXPECT_TRUE(questions.isEmpty());
  main.close();
}

TEST_F(ScheduleEditorTest, MainWindowEditorNotifiesThePanel) {
  Registry::WriteString(QStringLiteral("SOFTWARE\\Norvel\\KOVA"), QStringLiteral("ContentServiceUrl"), QString());
  // The listener registers its port in FOPTION through the clinic's Sql before the main window
  // connects.
  TNoticeListener listener([this](const QString& sql) { Sql(sql); });
  ASSERT_TRUE(listener.Ready()) << listener.Server.Output().toStdString();
  const QStringList& received = listener.Received;
  Program& server = listener.Server;

  TfrmDMain main(*data_);
  main.show();
  // The main window's own message client joins the same server, so notices go to the panel client
  // through it.
  ASSERT_TRUE(listener.Connect(*main.MsgClient()));
  main.ShowScheduleEditor();
  auto* e = dynamic_cast<TfrmSch*>(main.CurrentChild());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->SchCombo->currentText(), "On  아침");
  ASSERT_TRUE(e->btnSaveBroadSetClick());
  ASSERT_TRUE(main.SendChangeNotice("SCREEN REFRESH"));
  // Both notices arrive at the panel in the order they were sent: the save's notice first, then
  // the explicit one.
  ASSERT_TRUE(WaitUntil([&] { return received.size() >= 2; })) << server.Output().toStdString();
  EXPECT_EQ(received, (QStringList{"SCHEDULE REFRESH", "SCREEN REFRESH"}));
  main.close();
}

// A stored slot without a name (a TV channel, a DVD chapter, as the demo's
// schedules hold them) and a channel slot with a number: a save without
// edits writes every row back as it was loaded.
TEST_F(ScheduleEditorTest, SlotsNotEditedAreWrittenBackAsLoaded) {
  // Schedule 2 gets slots as a demo stores them: TV and DVD rows with empty names, a channel row
  // with channel number 1, and a '(없음)' row.
  Sql("INSERT INTO WQSCHSUB VALUES ('PANEL1',2,1,'건강상식','채널',1,0,12),('PANEL1',2,2,'','TV',9,0,10),"
      "('PANEL1',2,3,'','DVD',3,10,0),('PANEL1',2,4,'','(없음)',0,0,30),('PANEL1',2,5,'clip\\a.mpg','FILE',0,0,15);");
  const QString before = Slots();
  TfrmSch& e = OpenEditor();
  e.SchCombo->setCurrentIndex(2);
  e.SchComboChange();
  // TV and DVD rows with empty names show their channel number; the '(없음)' row shows nothing.
  EXPECT_EQ(Rows(e), (QStringList{"채널|건강상식|0분 12초", "TV|9|0분 10초", "DVD|3|10분 0초", "(없음)||0분 30초",
                                  "FILE|clip\\a.mpg|0분 15초"}));
  ASSERT_TRUE(e.btnSaveBroadSetClick());
  // A save with no edits writes every row back exactly as it was loaded, including the empty
  // names.
  EXPECT_EQ(Slots(), before);

  // Moved rows keep their slots; an added TV slot takes the chosen channel.
  Select(e, 1);
  // TV moves below DVD. Both keep their empty names and their channels, and only their positions
  // are renumbered.
  e.btnBroadDownClick();
  e.TVCombo->setCurrentIndex(e.TVCombo->findText("11"));
  e.edTVSec->setText("20");
  // The added TV slot is appended as position 6, with the channel number as its name.
  e.BtnSch3Click();
  ASSERT_TRUE(e.btnSaveBroadSetClick());
  EXPECT_EQ(Sql("SELECT string_agg(WQSSSEQ || ' ' || WQSSNAME || ' ' || WQSSMODE || ' ' || WQSSCHA || ' ' || WQSSMIN || "
                "' ' || WQSSSEC, ',' ORDER BY WQSSSEQ) FROM WQSCHSUB WHERE PCKEY='PANEL1' AND WQSMID=2"),
            "1 건강상식 채널 1 0 12,2  DVD 3 10 0,3  TV 9 0 10,4  (없음) 0 0 30,5 clip\\a.mpg FILE 0 0 15,6 11 TV 11 0 20");
}

// The TV channels offered are those the panel's device settings hold: the
// stored numbers, each once, in order, a missing one read as 11.
TEST_F(ScheduleEditorTest, TVChannelsAreThePanelsDeviceChannels) {
  // Four channels are counted but only three are stored: 11, 9, 11. The missing fourth is read as
  // 11, so after duplicates go and the numbers are put in order the list is {9, 11}.
  Sql("DELETE FROM WQOPTION WHERE SETUPUSER='PANEL1' AND SETUPSECT LIKE 'TV Chal%';"
      "INSERT INTO WQOPTION VALUES ('ZADUZU','PANEL1','TV Chal CNT','4'),('ZADUZU','PANEL1','TV Chal0','11'),"
      "('ZADUZU','PANEL1','TV Chal1','9'),('ZADUZU','PANEL1','TV Chal2','11');");
  TZnConfig panel(*data_);
  panel.SetIniFileName(QStringLiteral("znpanel.ini"));
  panel.LoadDevices();
  QStringList panelChannels;
  for (const TZnChannel& channel : panel.Channels) panelChannels << QString::number(channel.Number);
  ASSERT_EQ(panelChannels, (QStringList{"9", "11"}));

  TfrmSch& e = OpenEditor();
  QStringList offered;
  for (int i = 0; i < e.TVCombo->count(); ++i) offered << e.TVCombo->itemText(i);
  EXPECT_EQ(offered, panelChannels);
}

// A new schedule whose row cannot be written: the write error alone, not
// also the message about a name in use.
TEST_F(ScheduleEditorTest, ANewScheduleThatCannotBeWrittenShowsOneMessage) {
  // Every insert into WQSCHMAIN fails, so no new schedule can be written.
  Sql("CREATE FUNCTION sch_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'test failure'; END $$ "
      "LANGUAGE plpgsql;"
      "CREATE TRIGGER sch_refuse BEFORE INSERT ON WQSCHMAIN FOR EACH ROW EXECUTE FUNCTION sch_refuse();");
  const QString before = Everything();
  TfrmSch& e = OpenEditor();
  const int entries = e.SchCombo->count();
  struct Case {
    const char* what;
    std::function<void()> act;
    QString name;
    QString message;
  };
  // The cases share one editor. A name that differs from a stored one only by spaces, " 오후", still
  // counts as taken and is refused before any insert. After the failed save as new, the editor
  // stays on the new entry for the last case.
  const std::vector<Case> cases = {
      {"new schedule button", [&] { e.btnNewBroadSetClick(); }, "저녁", "INSERT ERROR WQSCHMAIN"},
      {"new schedule button, name in use", [&] { e.btnNewBroadSetClick(); }, " 오후", QString::fromUtf8(kSchNameTakenMessage)},
      {"save as new",
       [&] {
         e.SchCombo->setCurrentIndex(0);
         e.SchComboChange();
         e.TVCombo->setCurrentIndex(0);
         e.edTVSec->setText("30");
         e.BtnSch3Click();
         EXPECT_FALSE(e.btnSaveBroadSetClick());
       },
       "저녁", "INSERT ERROR WQSCHMAIN"},
      {"save as new, name in use", [&] { EXPECT_FALSE(e.btnSaveBroadSetClick()); }, "아침", QString::fromUtf8(kSchNameTakenMessage)},
  };
  for (const Case& c : cases) {
    names_ << c.name;
    ClearShownMessages();
    c.act();
    EXPECT_EQ(ShownMessages(), QStringList{c.message}) << c.what;
    EXPECT_EQ(Everything(), before) << c.what;
    // No combo entry is added for a schedule that was not written.
    EXPECT_EQ(e.SchCombo->count(), entries) << c.what;
  }
}

// The file choice starts in the share folder unless a last folder is
// registered, and its first entry shows the formats the panel plays.
TEST_F(ScheduleEditorTest, FileChoiceStartsInTheShareAndShowsThePanelsFormats) {
  Registry::WriteString(QStringLiteral("SOFTWARE\\Norvel\\KOVA"), QStringLiteral("SchFileDir"), QString());
  QString initial;
  TZnSetFileDig::SetChooser([&](const QString& dir) {
    initial = dir;
    return QString();
  });
  OpenEditor().btnFileOpenClick();
  // Comparing as QDir ignores differences in how the same folder is written.
  EXPECT_EQ(QDir(initial), QDir(share_.path()));
  QDir().mkpath(share_.filePath("clinic"));
  Registry::WriteString(QStringLiteral("SOFTWARE\\Norvel\\KOVA"), QStringLiteral("SchFileDir"),
                        share_.filePath("clinic"));
  OpenEditor().btnFileOpenClick();
  EXPECT_EQ(initial, share_.filePath("clinic"));

  // The entries of the filter: the first gains the panel's formats, the
  // others stay as they were.
  const QStringList filters = TZnSetFileDig::QtFilter().split(";;");
  // Six filter entries, separated by ";;".
  ASSERT_EQ(filters.size(), 6);
  EXPECT_EQ(filters[0], "미디어 파일(모든 유형) (*.mpeg *.mpg *.avi *.wmv *.asf *.wma *.bmp *.jpg *.gif *.swf *.mp4 "
                        "*.m4v *.mkv *.mov *.webm *.png *.jpeg)");
  EXPECT_EQ(filters.mid(1), (QStringList{"동영상 파일(MPEG) (*.mpeg *.mpg)", "비디오 파일(AVI) (*.avi *.wmv)",
                                         "윈도우 미디어 (*.asf *.wma *.wmv)", "플래시 파일 (*.swf)",
                                         "이미지 파일 (*.bmp *.jpg *.gif)"}));
  // A clinic's own folder of videos and pictures is not empty under it.
  const QStringList files = {"a.mp4", "b.M4V", "c.mkv", "d.mov", "e.webm", "f.png", "g.jpeg", "h.mpg", "notes.txt"};
  for (const QString& f : files) QFile(share_.filePath("clinic/" + f)).open(QIODevice::WriteOnly);
  const QString first = filters[0];
  // The ") " after "(모든 유형)" is found first. The next '(' opens the pattern list, and chopped(1)
  // drops its closing ')'.
  const QStringList patterns = first.mid(first.indexOf('(', first.indexOf(") ")) + 1).chopped(1).split(' ');
  QStringList shown = QDir(share_.filePath("clinic")).entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase);
  // The first eight names match the patterns, whatever the case of their extensions; notes.txt
  // does not.
  EXPECT_EQ(shown, files.mid(0, 8));
  // A PNG is a picture the panel shows for its picture time.
  EXPECT_TRUE(TZnSetFileDig::IsImageFile("f.png"));
}

// The add rows as drawn: "열기" is not covered, and every time box has its
// unit beside it.
TEST_F(ScheduleEditorTest, AddRowsShowTheirUnitsAndNothingCoversTheOpenButton) {
  TfrmSch& e = OpenEditor();
  // The editor's window shot and the button's own image must match at the button's place. Any
  // pixel that differs means something is drawn over the button. This holds only while the
  // button's geometry is in the editor's own coordinates.
  const QImage shot = e.grab().toImage();
  const QImage button = e.btnFileOpen->grab().toImage();
  const QRect at = e.btnFileOpen->geometry();
  int differing = 0;
  for (int y = 0; y < at.height(); ++y)
    for (int x = 0; x < at.width(); ++x)
      if (shot.pixel(at.x() + x, at.y() + y) != button.pixel(x, y)) ++differing;
  EXPECT_EQ(differing, 0) << "pixels of the open button drawn over";

  struct Row {
    QWidget* choice;
    QLineEdit *min, *sec;
    QLabel *minUnit, *secUnit;
    QWidget* add;
  };
  const std::vector<Row> rows = {
      {e.ChalCombo, e.edChalMin, e.edChalSec, e.lblChalMin, e.lblChalSec, e.btnSch1},
      {e.btnFileOpen, e.edFileMin, e.edFileSec, e.lblFileMin, e.lblFileSec, e.BtnSch2},
      {e.TVCombo, e.edTVMin, e.edTVSec, e.lblTVMin, e.lblTVSec, e.BtnSch3},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.minUnit->text(), "분");
    EXPECT_EQ(r.secUnit->text(), "초");
    // Left to right, side by side, none over another.
    const std::vector<QWidget*> order = {r.choice, r.min, r.minUnit, r.sec, r.secUnit, r.add};
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
      // QRect::right() is left + width - 1, so widgets that touch pass, while any overlap fails.
      EXPECT_LE(order[i]->geometry().right(), order[i + 1]->geometry().left()) << i;
      EXPECT_TRUE(order[i + 1]->isVisible());
    }
    // The unit is drawn: dark letter pixels in its place.
    const QRect unit = r.minUnit->geometry();
    int dark = 0;
    // More than five pixels with gray below 100 inside the minute unit's box are taken as its
    // letter being drawn.
    for (int y = unit.top(); y <= unit.bottom(); ++y)
      for (int x = unit.left(); x <= unit.right(); ++x)
        if (qGray(shot.pixel(x, y)) < 100) ++dark;
    EXPECT_GT(dark, 5);
  }
  // The path box ends before the open button begins.
  EXPECT_LE(e.EdSelectFile->geometry().right(), e.btnFileOpen->geometry().left());
}

}  // namespace
