// The broadcast schedule of a panel on real schedule rows: slot timing tick
// by tick, content channels built from the share folder, disease clips, and
// the switch to a newly activated schedule (offscreen, a clinic of its own).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QThread>

#include "TestClinic.h"
#include "TestMedia.h"
#include "TestWait.h"
#include "clinicdb/ZnData.h"
#include "devices/ZnConfig.h"
#include "media/ZnDVDPlayer.h"
#include "media/ZnFilePlayer.h"
#include "media/ZnVideoOutput.h"
#include "mediacontrol/ZnDVDControl.h"
#include "mediacontrol/ZnKOVAControl.h"
#include "mediacontrol/ZnMultiControler.h"
#include "mediacontrol/ZnScheduleRunner.h"
#include "mediacontrol/ZnVideoWindow.h"
#include "platform/ErrorBox.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

namespace {

TestMedia* media = nullptr;
QStringList* warnings = nullptr;

void KeepWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtWarningMsg && warnings) warnings->append(text);
}

class ScheduleTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!TestMedia::Available()) return;
    media = new TestMedia;
    const bool made = media->Mp4("red.mp4", "red", 3) && media->Picture("p.jpg", "lime") &&
                      media->Mp4("clip.mp4", "blue", 0.4);
    ASSERT_TRUE(made) << "ffmpeg could not make the test media";
  }
  static void TearDownTestSuite() {
    delete media;
    media = nullptr;
  }
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    if (!media) GTEST_SKIP() << "no ffmpeg (scripts/setup)";
    qputenv("ZN_AUDIO_SINK", "fakesink sync=true");
    clinic_ = std::make_unique<TestClinicSchema>();
    folder_.UseClinic(*clinic_);
    ASSERT_TRUE(share_.isValid());
    Registry::WriteString(QStringLiteral("SOFTWARE\\Norvel\\KOVA"), QStringLiteral("ShareDir"), share_.path());
    // The share as a clinic fills it: a picture in a sub-folder written in
    // another case, packages and a disease clip.
    QDir(share_.path()).mkpath("media");
    QFile::copy(media->Path("p.jpg"), share_.filePath("media/p.jpg"));
    QFile::copy(media->Path("clip.mp4"), share_.filePath("clip.mp4"));
    Package("1010010001", "감기 예방", true);
    Package("1010010002", "손 씻기", false);  // no start.swf: left out
    QDir(share_.path()).mkpath("KOVA/1010010002");
    QFile::remove(share_.filePath("KOVA/1010010002/start.swf"));
    Package("1010010003", "독감", true);
    ClearShownMessages();
    previous_ = qInstallMessageHandler(KeepWarning);
    warnings = &warnings_;
  }
  void TearDown() override {
    warnings = nullptr;
    if (previous_) qInstallMessageHandler(previous_);
    controler_ = nullptr;
    ErrorBoxes::CloseAll();
  }
  // A package folder under the share's KOVA folder: start.swf (here a
  // placeholder), a video beside it that plays in its place, and TITLE.ini.
  void Package(const QString& name, const QString& title, bool withSwf) {
    const QString folder = share_.filePath("KOVA/" + name);
    QDir().mkpath(folder);
    if (withSwf) {
      QFile swf(folder + "/start.swf");
      ASSERT_TRUE(swf.open(QIODevice::WriteOnly));
      swf.write("FWS");
      QFile::copy(media->Path("red.mp4"), folder + "/start.avi");
    }
    QFile ini(folder + "/TITLE.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[TITLE]\r\nNAME=" + title + "\r\n").toUtf8());
  }
  // The panel's controller, after the rows are in: its settings load the
  // active schedule.
  void Start() {
    data_ = std::make_unique<TDmZnData>();
    data_->SetPanelKey("P1");
    window_.resize(1000, 700);
    video_ = new TZnVideoWindow(&window_);
    video_->setGeometry(0, 0, 800, 600);
    controler_ = new TZnMultiControler(*data_, &window_);
    controler_->SetVideoWindow(video_);
    controler_->LoadSettings("znpanel.ini");
    controler_->KOVABar()->FrameFolder = frames_.path();
    QObject::connect(&controler_->Runner(), &TZnScheduleRunner::SlotDue, [this](int index) {
      due_.append({ticks_, index});
    });
    QObject::connect(controler_->KOVABar(), &TZnFileControl::TitleChanged, [this](const QString& title) {
      if (!title.isEmpty() && (titles_.isEmpty() || titles_.last() != title)) titles_.append(title);
    });
    window_.show();
  }
  // Ticks of the runner, as its timer gives them.
  void Tick(int count) {
    for (int i = 0; i < count; ++i) {
      ++ticks_;
      controler_->Runner().Tick();
    }
  }
  QString FilePlaying() const {
    TZnFileControl* bar = controler_->MediaMode() == ummKOVAMode ? controler_->KOVABar() : controler_->FileBar();
    return bar->FilePlayer && bar->FilePlayer->State == 1 ? bar->FilePlayer->FileName : QString();
  }
  bool Warned(const QString& part) const {
    return std::any_of(warnings_.begin(), warnings_.end(), [&](const QString& w) { return w.contains(part); });
  }

  std::unique_ptr<TestClinicSchema> clinic_;
  TestProductFolder folder_;
  QTemporaryDir share_, frames_;
  std::unique_ptr<TDmZnData> data_;
  QWidget window_;
  TZnVideoWindow* video_ = nullptr;
  TZnMultiControler* controler_ = nullptr;
  QList<std::pair<int, int>> due_;  // (tick, slot)
  int ticks_ = 0;
  QStringList titles_, warnings_;
  QtMessageHandler previous_ = nullptr;
};

using Due = QList<std::pair<int, int>>;

// The colour at the centre of the DVD's picture.
bool DvdShows(TZnMultiControler& controler, const QColor& colour) {
  return WaitUntil([&] {
    const TZnDVDPlayer* player = controler.DVDBar()->DVDPlayer;
    if (!player || !player->Output() || player->Output()->CurrentImage().isNull()) return false;
    const QImage& image = player->Output()->CurrentImage();
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    return std::abs(c.red() - colour.red()) < 50 && std::abs(c.green() - colour.green()) < 50 &&
           std::abs(c.blue() - colour.blue()) < 50;
  }, 5000);
}

}  // namespace

TEST_F(ScheduleTest, SlotsFollowTheTicksAndTheListWraps) {
  clinic_->Sql(
      "INSERT INTO WQSCHMAIN VALUES ('P1', 1, '오전', 1);"
      "INSERT INTO WQSCHSUB VALUES ('P1', 1, 1, '', '(없음)', 0, 0, 10),"
      "                            ('P1', 1, 2, 'Media\\P.JPG', 'FILE', 0, 0, 20);");
  Start();
  ASSERT_EQ(controler_->Config().Schedules.TotalSeconds(), 30);
  controler_->StartScheduleIfAny();
  ASSERT_TRUE(controler_->ScheduleRunning());
  EXPECT_TRUE(controler_->Runner().IsRunning());

  Tick(1);  // a second after the start: the first slot, file mode, nothing played
  EXPECT_EQ(controler_->MediaMode(), ummFileMode);
  EXPECT_EQ(FilePlaying(), QString());
  Tick(10);  // the second slot: its file, found whatever the case on the disk
  EXPECT_EQ(FilePlaying(), share_.filePath("media/p.jpg"));
  Tick(62 - 11);
  // Slot 1 covers seconds 0..10, slot 2 11..30; the counter wraps after 30,
  // so a pass after the first lasts 31 ticks.
  EXPECT_EQ(due_, (Due{{1, 0}, {11, 1}, {31, 0}, {42, 1}, {62, 0}}));
}

TEST_F(ScheduleTest, SingleSlotStartsAgainAtEveryPass) {
  clinic_->Sql(
      "INSERT INTO WQSCHMAIN VALUES ('P1', 1, '종일', 1);"
      "INSERT INTO WQSCHSUB VALUES ('P1', 1, 1, 'media/p.jpg', 'FILE', 0, 0, 5);");
  Start();
  controler_->StartScheduleIfAny();
  Tick(20);
  EXPECT_EQ(due_, (Due{{1, 0}, {6, 0}, {12, 0}, {18, 0}}));
  EXPECT_EQ(FilePlaying(), share_.filePath("media/p.jpg"));
}

TEST_F(ScheduleTest, ContentChannelPlaysItsPackagesAndSkipsWhatIsNotThere) {
  clinic_->Sql(
      "INSERT INTO WQSCHMAIN VALUES ('P1', 1, '오전', 1);"
      "INSERT INTO WQSCHSUB VALUES ('P1', 1, 1, '건강채널', '채널', 0, 1, 0),"
      "                            ('P1', 1, 2, '..\\secret.jpg', 'FILE', 0, 0, 5);"
      "INSERT INTO WQLIBMAIN VALUES ('P1', 3, '건강채널');"
      "INSERT INTO WQLIBSUB (PCKEY, WQLMID, WQLSSEQ, WQLSNAME, WQLSPATH) VALUES"
      " ('P1', 3, 1, '손 씻기', 'KOVA\\1010010002'),"
      " ('P1', 3, 2, '감기 예방', 'KOVA\\1010010001'),"
      " ('P1', 3, 3, '밖', '..\\..\\etc'),"
      " ('P1', 3, 4, '절대', '/etc'),"
      " ('P1', 3, 5, '독감', 'kova\\1010010003');");
  QFile secret(share_.path() + "/../secret.jpg");
  Start();
  // A minute of channel holds its intro and closing too: 60 + 6 + 3.
  ASSERT_EQ(controler_->Config().Schedules.Items(0).LengthSeconds(), 69);
  controler_->StartScheduleIfAny();
  Tick(1);
  EXPECT_EQ(controler_->MediaMode(), ummKOVAMode);
  const QStringList& list = controler_->KOVABar()->ChannelList;
  ASSERT_EQ(list.size(), 4) << list.join('|').toStdString();
  EXPECT_EQ(list[0], frames_.path() + "/intro.swf");
  EXPECT_TRUE(list[1].startsWith(share_.filePath("KOVA/1010010001/start.")));
  EXPECT_TRUE(list[2].startsWith(share_.filePath("KOVA/1010010003/start.")));
  EXPECT_EQ(list[3], frames_.path() + "/end.swf");
  for (const QString& left : {"KOVA\\1010010002", "..\\..\\etc", "/etc"})
    EXPECT_TRUE(Warned(QString("content \"%1\" of channel").arg(left))) << left.toStdString();

  // The intro is missing: the first package plays at once, the video beside
  // its movie in its place, with the package's title.
  ASSERT_TRUE(WaitUntil([&] { return !FilePlaying().isEmpty(); }, 5000));
  EXPECT_EQ(FilePlaying(), share_.filePath("KOVA/1010010001/start.avi"));
  EXPECT_EQ(titles_, QStringList({"감기 예방"}));
  Tick(69);  // the file slot with ".." is refused, and the channel stops
  EXPECT_EQ(due_.last(), std::make_pair(70, 1));
  EXPECT_EQ(controler_->MediaMode(), ummFileMode);
  EXPECT_EQ(FilePlaying(), QString());
  EXPECT_TRUE(Warned("schedule file \"..\\secret.jpg\" not played"));
  Tick(5);
  EXPECT_EQ(due_.last(), std::make_pair(75, 0));  // and the schedule goes on
}

TEST_F(ScheduleTest, DiseaseClipGoesAfterThePackageAndDelaysTheNextSlot) {
  clinic_->Sql(
      "INSERT INTO WQSCHMAIN VALUES ('P1', 1, '오전', 1);"
      "INSERT INTO WQSCHSUB VALUES ('P1', 1, 1, '건강채널', '채널', 0, 1, 0),"
      "                            ('P1', 1, 2, 'media/p.jpg', 'FILE', 0, 0, 5);"
      "INSERT INTO WQLIBMAIN VALUES ('P1', 3, '건강채널');"
      "INSERT INTO WQLIBSUB (PCKEY, WQLMID, WQLSSEQ, WQLSNAME, WQLSPATH) VALUES"
      " ('P1', 3, 1, '감기 예방', 'KOVA\\1010010001');"
      "INSERT INTO DISEAPLAYFILE VALUES (7, 12, 'later.mp4', 0, 10), (7, 11, 'clip.mp4', 0, 45),"
      " (8, 13, 'gone.mp4', 0, 30), (9, 14, '../clip.mp4', 0, 30);");
  Start();
  controler_->InsertDiseaseContent(7);  // not in content mode: nothing
  EXPECT_EQ(controler_->KOVABar()->ChannelList.size(), 0);
  controler_->StartScheduleIfAny();
  Tick(1);
  TZnKOVAControl& bar = *controler_->KOVABar();
  ASSERT_EQ(bar.ChannelList.size(), 3);
  // Asked for during the intro: the clip (the play's first file) comes next.
  controler_->InsertDiseaseContent(7);
  ASSERT_EQ(bar.ChannelList.size(), 4);
  EXPECT_EQ(bar.ChannelList[bar.FileIndex + 1], share_.filePath("clip.mp4"));
  // A clip that is missing or outside the share adds nothing.
  controler_->InsertDiseaseContent(8);
  controler_->InsertDiseaseContent(9);
  EXPECT_EQ(bar.ChannelList.size(), 4);
  EXPECT_TRUE(Warned("disease clip 9"));
  Tick(69 + 45);
  EXPECT_EQ(due_, (Due{{1, 0}, {115, 1}}));

  // Without a share folder there is no place to take a clip from.
  Registry::WriteString(QStringLiteral("SOFTWARE\\Norvel\\KOVA"), QStringLiteral("ShareDir"), QString());
  bar.ChannelList = {share_.filePath("KOVA/1010010001/start.avi")};
  bar.FileIndex = 0;
  EXPECT_EQ(bar.InsertDiseaseClip(7), 0);
  EXPECT_EQ(bar.ChannelList.size(), 1);
}

// Extending the running slot, whichever it is, delays every later slot by the
// extension and brings no earlier slot back (the count is not wound back).
TEST(ScheduleRunner, AnExtendedSlotDelaysTheLaterSlotsOnly) {
  TZnScheduleList list;
  for (int i = 0; i < 3; ++i) {
    TZnSchedule slot;
    slot.Seconds = 20;
    list.Add(slot);
  }
  const auto run = [&list](int extendAt) {
    TZnScheduleRunner runner(list);
    Due due;
    int tick = 0;
    QObject::connect(&runner, &TZnScheduleRunner::SlotDue, [&](int index) { due.append({tick, index}); });
    for (tick = 1; tick <= 150; ++tick) {
      runner.Tick();
      if (tick == extendAt) runner.Extend(30);
    }
    return due;
  };
  const Due plain = run(-1);
  for (const int at : {10, 30, 50}) {  // in slot 0, 1 and 2
    Due expected;
    for (const auto& [tick, slot] : plain)
      if (tick + (tick > at ? 30 : 0) <= 150) expected.append({tick + (tick > at ? 30 : 0), slot});
    EXPECT_EQ(run(at), expected) << "extended at tick " << at;
  }
}

TEST_F(ScheduleTest, RefreshAndTheMenuSwitchToTheActiveSchedule) {
  Start();
  controler_->ToggleSchedule();  // no schedule: said, nothing runs
  EXPECT_FALSE(controler_->ScheduleRunning());
  EXPECT_TRUE(ShownMessages().join('|').contains("스케줄이 등록되어있지 않습니다."));

  clinic_->Sql(
      "INSERT INTO WQSCHMAIN VALUES ('P1', 1, '오전', 0), ('P1', 2, '오후', 0);"
      "INSERT INTO WQSCHSUB VALUES ('P1', 1, 1, 'media/p.jpg', 'FILE', 0, 0, 10),"
      "                            ('P1', 2, 1, '', 'TV', 5, 0, 20), ('P1', 2, 2, '', 'DVD', 1, 0, 20);"
      "UPDATE WQSCHMAIN SET WQSMUSE = 1 WHERE WQSMID = 1;");
  controler_->ReloadSchedule();  // "SCHEDULE REFRESH"
  ASSERT_TRUE(controler_->ScheduleRunning());
  EXPECT_EQ(controler_->Config().Schedules.Count(), 1);
  Tick(3);
  EXPECT_EQ(FilePlaying(), share_.filePath("media/p.jpg"));

  clinic_->Sql("UPDATE WQSCHMAIN SET WQSMUSE = 0; UPDATE WQSCHMAIN SET WQSMUSE = 1 WHERE WQSMID = 2;");
  controler_->ReloadSchedule();  // during playback: the new schedule from its start
  ASSERT_TRUE(controler_->ScheduleRunning());
  EXPECT_EQ(controler_->Config().Schedules.TotalSeconds(), 40);
  EXPECT_EQ(controler_->Runner().Seconds, 0);
  EXPECT_EQ(FilePlaying(), QString());
  Tick(1);
  EXPECT_EQ(controler_->MediaMode(), ummTVMode);

  // The menu marks the schedule in use; choosing another puts it on air.
  controler_->BuildScheduleMenu();
  QStringList captions;
  for (QAction* action : controler_->ScheduleMenu().actions()) captions << action->text();
  EXPECT_EQ(captions, QStringList({"   오전", "On 오후"}));
  controler_->ScheduleMenu().actions()[0]->trigger();
  EXPECT_EQ(clinic_->Sql("SELECT WQSMID FROM WQSCHMAIN WHERE WQSMUSE = 1"), "1");
  ASSERT_TRUE(controler_->ScheduleRunning());
  EXPECT_EQ(controler_->Config().Schedules.Count(), 1);

  // A mode button takes the media area out of the schedule.
  controler_->ModeButtonClick(ummTVMode);
  EXPECT_FALSE(controler_->ScheduleRunning());
  EXPECT_FALSE(controler_->Runner().IsRunning());
}

TEST_F(ScheduleTest, DvdSlotPlaysItsChapterAndTheBarDrivesTheDisc) {
  if (!TestMedia::DvdToolsAvailable()) GTEST_SKIP() << "no dvdauthor (scripts/setup)";
  // Chapters red, lime and blue.
  TestMedia disc;
  ASSERT_TRUE(disc.DvdFolder("disc"));
  TIniFile(folder_.System() + "/znpanel.ini").WriteString("장치설정", "DVD 장치", disc.Path("disc"));
  clinic_->Sql(
      "INSERT INTO WQSCHMAIN VALUES ('P1', 1, '오전', 1);"
      "INSERT INTO WQSCHSUB VALUES ('P1', 1, 1, '', 'DVD', 2, 0, 10),"
      "                            ('P1', 1, 2, 'media/p.jpg', 'FILE', 0, 0, 10);");
  Start();
  QStringList titles;
  QObject::connect(controler_->DVDBar(), &TZnDVDControl::TitleChanged, [&](const QString& t) { titles << t; });
  controler_->StartScheduleIfAny();
  Tick(1);
  ASSERT_EQ(controler_->MediaMode(), ummDVDMode);
  EXPECT_TRUE(DvdShows(*controler_, Qt::green)) << "chapter 2";

  // The DVD's keys reach the disc through the bar.
  TZnDVDControl& bar = *controler_->DVDBar();
  bar.KeyPressed(Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(DvdShows(*controler_, Qt::blue)) << "next chapter";
  bar.KeyPressed(Qt::Key_B, Qt::ControlModifier);
  EXPECT_TRUE(DvdShows(*controler_, Qt::green)) << "previous chapter";
  bar.KeyPressed(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(bar.StatusLabel.text(), "2배속");
  EXPECT_TRUE(titles.contains("2배속"));
  bar.KeyPressed(Qt::Key_S, Qt::NoModifier);  // S without Ctrl: nothing
  EXPECT_EQ(bar.DVDPlayer->State, 1);
  bar.KeyPressed(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(bar.DVDPlayer->State, 2);
  EXPECT_TRUE(ShownMessages().isEmpty()) << ShownMessages().join('|').toStdString();

  // The next slot closes the disc.
  Tick(10);
  EXPECT_EQ(controler_->MediaMode(), ummFileMode);
  EXPECT_EQ(bar.DVDPlayer, nullptr);
}

TEST_F(ScheduleTest, TicksTheTimerDroppedAreMadeUpAndOnlyTheLastSlotStarts) {
  clinic_->Sql(
      "INSERT INTO WQSCHMAIN VALUES ('P1', 1, '오전', 1);"
      "INSERT INTO WQSCHSUB VALUES ('P1', 1, 1, 'media/p.jpg', 'FILE', 0, 0, 1),"
      "                            ('P1', 1, 2, 'media/p.jpg', 'FILE', 0, 0, 1),"
      "                            ('P1', 1, 3, 'media/p.jpg', 'FILE', 0, 0, 10);");
  Start();
  controler_->Runner().SetTickMs(100);
  controler_->StartScheduleIfAny();
  // The program is busy for three and a half ticks: the first tick it gets
  // counts all three, and of the slots they passed only the third starts.
  QThread::msleep(350);
  ASSERT_TRUE(WaitUntil([&] { return !due_.isEmpty(); }, 3000));
  EXPECT_GE(controler_->Runner().Seconds, 3);
  EXPECT_EQ(due_, (Due{{0, 2}}));
}
