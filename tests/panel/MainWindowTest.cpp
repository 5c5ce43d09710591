// The main window in this process, on a clinic of its own: settings applied
// to its areas, its one-second tick, the held-patients menu item, the
// splitters' limits and the window layout kept in znpanel.ini.
#include <gtest/gtest.h>

#include <QApplication>

#include "TestClinic.h"
#include "TestWait.h"
#include "alerts/VoiceAlert.h"
#include "clinicdb/ZnData.h"
#include "mediacontrol/ZnMultiControler.h"
#include "mediacontrol/ZnVideoWindow.h"
#include "panel/MdSplit.h"
#include "panel/WQMain.h"
#include "platform/IniFile.h"
#include "waitdisplay/WQControl.h"
#include "waitdisplay/ZnWaitItem.h"
#include "waitdisplay/ZnWaitPan.h"

namespace {

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    clinic_ = std::make_unique<TestClinicSchema>();
    folder_.UseClinic(*clinic_);
    clinic_->Sql(QStringLiteral(
                     "INSERT INTO PCINFO VALUES ('TV1','10.0.0.50',0),('R1','10.0.0.1',1),('R2','10.0.0.2',2),"
                     "('R3','10.0.0.3',3);"
                     "INSERT INTO WQOPTION VALUES ('ZADUZU','TV1','TVVIEW PCLIST0','R1'),"
                     "('ZADUZU','TV1','TVVIEW PCLIST1','R2'),('ZADUZU','TV1','W TOGGLE','1'),"
                     "('ZADUZU','TV1','W TOGGLET','5');"
                     "INSERT INTO ROUTEO%1 VALUES (1,1,'홍길동',CURRENT_DATE,CURRENT_DATE + time '09:05',2,'R1',1,0),"
                     " (2,2,'김보류',CURRENT_DATE,CURRENT_DATE + time '09:06',2,'R1',1,8);")
                     .arg(QDate::currentDate().year()));
    data_ = std::make_unique<TDmZnData>();
    data_->SetPanelKey("TV1");
  }
  std::unique_ptr<TFrmWQMain> Window() {
    auto window = std::make_unique<TFrmWQMain>(*data_);
    window->show();
    QApplication::processEvents();
    return window;
  }
  const TZnWaitItem& Room(const TFrmWQMain& w, int i) { return *w.WaitPanel->WaitItemList()[static_cast<std::size_t>(i)]; }
  std::unique_ptr<TestClinicSchema> clinic_;
  TestProductFolder folder_;
  std::unique_ptr<TDmZnData> data_;
};

}  // namespace

TEST_F(MainWindowTest, SettingsReachTheAreas) {
  auto w = Window();
  ASSERT_EQ(w->WaitPanel->WaitItemList().size(), 2u);
  EXPECT_EQ(Room(*w, 0).Caption(), "R1");
  EXPECT_EQ(Room(*w, 0).Patients().Count(), 2);  // held patients shown by default
  EXPECT_TRUE(w->WaitPanel->Toggled());
  EXPECT_FALSE(w->WaitingAreaLeft());
  EXPECT_GT(w->WaitFrame->x(), w->MediaFrame->x());

  // A changed room list and side show at once when the settings are applied.
  clinic_->Sql("UPDATE WQOPTION SET SETUPVALUE = 'R3' WHERE SETUPSECT = 'TVVIEW PCLIST1';"
               "INSERT INTO WQOPTION VALUES ('ZADUZU','TV1','W LEFTLIST','1')");
  QCoreApplication::postEvent(w.get(), new QEvent(kApplySettingsEvent));
  QApplication::processEvents();
  EXPECT_EQ(Room(*w, 1).Caption(), "R3");
  EXPECT_TRUE(w->WaitingAreaLeft());
  EXPECT_LT(w->WaitFrame->x(), w->MediaFrame->x());
  EXPECT_EQ(w->VSplitter->PrevControl(), w->WaitFrame);
}

TEST_F(MainWindowTest, TickReloadsTogglesAndHidesTheCursor) {
  auto w = Window();
  // "W TOGGLET" 5: the next room every 6 ticks.
  std::vector<int> rooms;
  for (int tick = 1; tick <= 12; ++tick) {
    w->TimerRefreshTimer();
    rooms.push_back(w->WaitPanel->CurrentRoom());
  }
  EXPECT_EQ(rooms, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0}));

  // The eleventh tick reloads the lists.
  clinic_->Sql(QStringLiteral("INSERT INTO ROUTEO%1 VALUES (3,3,'새환자',CURRENT_DATE,CURRENT_DATE + time '09:30',"
                              "2,'R1',1,0)")
                   .arg(QDate::currentDate().year()));
  while (Room(*w, 0).Patients().Count() != 3) {
    static int guard = 0;
    ASSERT_LT(++guard, 12) << "no reload within 11 ticks";
    w->TimerRefreshTimer();
  }

  // A still cursor disappears after more than 15 ticks.
  for (int tick = 0; tick < 17; ++tick) w->TimerRefreshTimer();
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
}

TEST_F(MainWindowTest, UntickingHeldPatientsHidesThemAndStoresIt) {
  auto w = Window();
  ASSERT_TRUE(w->MenuViewHold->isChecked());
  w->MenuViewHold->trigger();
  EXPECT_FALSE(w->MenuViewHold->isChecked());
  EXPECT_EQ(Room(*w, 0).Patients().Count(), 1);
  EXPECT_EQ(clinic_->Sql("SELECT SETUPVALUE FROM WQOPTION WHERE SETUPUSER = 'TV1' AND SETUPSECT = 'W VIEWHOLD'"), "0");
}

TEST_F(MainWindowTest, SplittersKeepTheMinimumSizes) {
  auto w = Window();
  w->resize(1000, 700);
  QApplication::processEvents();
  // Waiting area on the right: it is the splitter's next control.
  EXPECT_EQ(w->VSplitter->ClampOffset(100000), w->WaitFrame->width() - 1);
  EXPECT_EQ(w->HSplitter->ClampOffset(-100000), 48 - w->MediaFrame->height());
  w->VSplitter->OnMoved(w->VSplitter, w->VSplitter->ClampOffset(100000));
  EXPECT_EQ(w->WaitFrame->width(), 1);
  w->HSplitter->OnMoved(w->HSplitter, w->HSplitter->ClampOffset(-100000));
  EXPECT_EQ(w->MediaFrame->height(), 48);
}

TEST_F(MainWindowTest, LayoutIsKeptInTheIniFile) {
  {
    auto w = Window();
    EXPECT_TRUE(w->Maximised());
    w->SetMaximised(false);
    w->move(40, 30);
    w->VSplitter->OnMoved(w->VSplitter, -60);  // the waiting area 60 pixels wider
    w->close();
  }
  const TIniFile ini(folder_.System() + "/znpanel.ini");
  EXPECT_EQ(ini.ReadInteger("화면저장", "대기창 크기", 0), 260);
  EXPECT_EQ(ini.ReadInteger("화면저장", "광고창 크기", 0), 105);
  EXPECT_EQ(ini.ReadInteger("화면저장", "폼위치 좌", -1), 40);
  EXPECT_EQ(ini.ReadInteger("화면저장", "폼위치 위", -1), 30);
  EXPECT_TRUE(ini.ReadBool("화면배열", "전체창 타이틀", false));
  // The next start uses the stored sizes and still opens maximised.
  auto w = Window();
  EXPECT_TRUE(w->Maximised());
  EXPECT_EQ(w->WaitWidth(), 260);
}

TEST_F(MainWindowTest, MediaAreaStartsInItsLastModeAndACallLowersItsVolume) {
  clinic_->Sql("INSERT INTO WQOPTION VALUES ('ZADUZU','TV1','LASTMEDIA','2'),('ZADUZU','TV1','FILEVOLUME','20'),"
               "('ZADUZU','TV1','BK CONTENTS VOLUME','50')");
  qputenv("ZN_AUDIO_SINK", "fakesink sync=true");
  {
    auto w = Window();
    ASSERT_NE(w->MediaControler, nullptr);
    // The video window fills the media area's centre; the controller hides.
    EXPECT_TRUE(w->MediaFrame->geometry().contains(w->VideoWindow->geometry().translated(w->MediaFrame->pos())));
    EXPECT_FALSE(w->MediaControler->isVisible());
    EXPECT_EQ(w->MediaControler->MediaMode(), ummDVDMode);  // 2 mod 3
    w->MediaControler->SwitchMode(ummFileMode);
    ASSERT_TRUE(w->HasMediaArea());
    EXPECT_EQ(w->MediaVolume(), 20);  // FILEVOLUME

    // During the spoken call the media plays at half its volume, then at its own again.
    QList<int> during;
    w->ShowCall(QStringLiteral("가나"), QStringLiteral("R1"));
    TfrmVoiceAlert* voice = TfrmVoiceAlert::Instance();
    ASSERT_NE(voice, nullptr);
    bool ended = false;
    voice->OnFilePlaying = [&](const QString&) { during.append(w->MediaVolume()); };
    voice->OnCallEnded = [&](const TAlertInfo&) { ended = true; };
    ASSERT_TRUE(WaitUntil([&] { return ended; }, 30000));
    ASSERT_FALSE(during.isEmpty());
    for (int v : during) EXPECT_EQ(v, 10);
    EXPECT_EQ(w->MediaVolume(), 20);
    w->close();
  }
  // The mode chosen and the volume are kept.
  EXPECT_EQ(clinic_->Sql("SELECT SETUPVALUE FROM WQOPTION WHERE SETUPUSER = 'TV1' AND SETUPSECT = 'LASTMEDIA'"), "2");
  EXPECT_EQ(clinic_->Sql("SELECT SETUPVALUE FROM WQOPTION WHERE SETUPUSER = 'TV1' AND SETUPSECT = 'FILEVOLUME'"), "20");
}
