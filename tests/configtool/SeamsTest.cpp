// Where the tool and the panel meet on the same share folder and database:
// packages found in any letter case by both, a channel's run time the same in
// both editors and matching what the panel plays, and a channel that
// schedules still play deleted only after a question that names them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <memory>

#include "OwnServer.h"
#include "TestDisplay.h"
#include "TestMedia.h"
#include "TestProgram.h"
#include "TestWait.h"
#include "ToolFixture.h"
#include "configtool/app/DMain.h"
#include "configtool/data/AContent.h"
#include "configtool/data/ContsList.h"
#include "configtool/data/Sharedir.h"
#include "configtool/data/ToolLog.h"
#include "configtool/editors/frmSchManage.h"
#include "configtool/editors/frmZnNConfig.h"
#include "configtool/service/ContentService.h"
#include "configtool/widgets/ImageButton.h"
#include "configtool/widgets/ToolMessages.h"
#include "devices/ZnConfig.h"
#include "mediacontrol/ZnKOVAControl.h"
#include "msgclient/NewMsgClient.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "waitdisplay/WQConfig.h"

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

class ToolPanelSeams : public ToolFixture {
 protected:
  void SetUp() override {
    ToolFixture::SetUp();
    if (IsSkipped()) return;
    qputenv("ZN_NONINTERACTIVE", "1");
    ASSERT_TRUE(share_.isValid());
    ASSERT_TRUE(TfmDirShare::SaveShareDir(share_.path()));
    WriteFile(Folders::System() + "/MRO2000.ini", "[ISINTERNET]\r\nDO NOT CHECK INTERNET=1\r\n");
    device_ = std::make_unique<TZnConfig>(*data_);
  }
  void TearDown() override {
    SetConfirmationAnswerer({});
    device_.reset();
    ToolFixture::TearDown();
  }
  // The movies the panel's content bar would play for the channel, without
  // the intro and the closing clip, as folder names.
  QStringList PanelPlays(const QString& channel) {
    TZnKOVAControl bar;
    bar.ShareFolder = share_.path();
    bar.AssignConfig(device_.get());
    bar.LoadChannel(channel);
    QStringList folders;
    for (int i = 1; i + 1 < bar.ChannelList.size(); ++i) folders << QFileInfo(bar.ChannelList[i]).dir().dirName();
    return folders;
  }
  QString Rows(int channel) {
    return Sql(QStringLiteral("SELECT coalesce(string_agg(WQLSSEQ || ' ' || WQLSNAME || ' ' || WQLSPATH || ' ' || "
                              "WQLSMIN || ' ' || WQLSSEC, ',' ORDER BY WQLSSEQ), '') FROM WQLIBSUB WHERE "
                              "PCKEY = 'PANEL1' AND WQLMID = %1")
                   .arg(channel));
  }

  QTemporaryDir share_;
  std::unique_ptr<TZnConfig> device_;
};

// Packages copied from Windows PCs name their files in any case; the share's
// content folder itself is "Kova" here.
struct CasePackage {
  const char* folder;
  const char* movie;
  const char* titleFile;
  const char* title;  // the file's text
  const char* name;   // the title it gives
  const char* video;  // nullptr: none
  const char* picture;
  const char* description;
  bool valid;
  // The movie is a link: 1 to a movie elsewhere in the share, 2 to one
  // outside it.
  int link = 0;
};
const CasePackage kCasePackages[] = {
    {"1010010001", "start.swf", "TITLE.ini", "[TITLE]\r\nNAME=Exact\r\n", "Exact", "start.avi", "img.jpg", "con01.txt", true},
    {"1010020002", "START.SWF", "Title.ini", "[TITLE]\r\nNAME=Upper\r\n", "Upper", "START.AVI", "IMG.JPG", "CON01.TXT", true},
    {"1010030003", "Start.Swf", "title.INI", "[title]\r\nname=Lower section\r\n", "Lower section", nullptr, "Img.Jpg", "Con01.Txt",
     true},
    {"1010040004", "start.SWF", "TITLE.INI", "[Title]\r\nName=Mixed\r\n", "Mixed", "Start.Avi", nullptr, nullptr, true},
    // No movie in any case: a package for neither program.
    {"1010050005", "start.swf.bak", "TITLE.ini", "[TITLE]\r\nNAME=No movie\r\n", "No movie", nullptr, nullptr, nullptr, false},
    // A movie linked from the share's common folder serves; one from outside
    // the share does not.
    {"1010060006", "Start.swf", "TITLE.ini", "[TITLE]\r\nNAME=Shared\r\n", "Shared", nullptr, nullptr, nullptr, true, 1},
    {"1010070007", "start.swf", "TITLE.ini", "[TITLE]\r\nNAME=Outside\r\n", "Outside", nullptr, nullptr, nullptr, false, 2},
};

TEST_F(ToolPanelSeams, PackagesInAnyLetterCaseAreTheSameForToolAndPanel) {
  const QString kova = share_.path() + "/Kova";
  QTemporaryDir outside;
  WriteFile(share_.path() + "/common/movie.swf", "FWS");
  WriteFile(outside.path() + "/movie.swf", "FWS");
  QStringList validFolders;
  QString rows, refusedRows;
  int seq = 0;
  for (const CasePackage& p : kCasePackages) {
    const QString dir = kova + "/" + p.folder;
    if (p.link == 0) {
      WriteFile(dir + "/" + p.movie, "FWS");
    } else {
      QDir().mkpath(dir);
      const QString target = p.link == 1 ? "../../common/movie.swf" : outside.path() + "/movie.swf";
      ASSERT_TRUE(QFile::link(target, dir + "/" + p.movie));
    }
    WriteFile(dir + "/" + p.titleFile, p.title);
    if (p.video) WriteFile(dir + "/" + p.video, "RIFF");
    if (p.picture) WriteFile(dir + "/" + p.picture, "JPEG");
    if (p.description) WriteFile(dir + "/" + p.description, "text");
    if (p.valid) {
      validFolders << p.folder;
      // Stored as the tool writes them: the times the folder name gives.
      rows += QStringLiteral("%1('PANEL1',1,%2,'%3','KOVA\\%4',0,%5)")
                  .arg(rows.isEmpty() ? "" : ",")
                  .arg(++seq)
                  .arg(p.name, p.folder)
                  .arg(QString(p.folder).right(2).toInt());
    } else {
      refusedRows += QStringLiteral("%1('PANEL1',2,%2,'x','KOVA\\%3',0,5)")
                         .arg(refusedRows.isEmpty() ? "" : ",")
                         .arg(refusedRows.count('(') + 1)
                         .arg(p.folder);
    }
  }
  Sql("INSERT INTO WQLIBMAIN VALUES ('PANEL1',1,'대소문자'),('PANEL1',2,'영상 없음');"
      "INSERT INTO WQLIBSUB (PCKEY,WQLMID,WQLSSEQ,WQLSNAME,WQLSPATH,WQLSMIN,WQLSSEC) VALUES " + rows + ";"
      "INSERT INTO WQLIBSUB (PCKEY,WQLMID,WQLSSEQ,WQLSNAME,WQLSPATH,WQLSMIN,WQLSSEC) VALUES " + refusedRows + ";");

  // One package at a time: accepted or not, and its optional files found.
  for (const CasePackage& p : kCasePackages) {
    SCOPED_TRACE(p.folder);
    TAContent content;
    ASSERT_EQ(content.LoadFromFolder(kova + "/" + p.folder), p.valid);
    if (!p.valid) continue;
    EXPECT_EQ(content.Title, p.name);
    EXPECT_EQ(content.HasVideo, p.video != nullptr);
    EXPECT_TRUE(QFileInfo(content.GetMovieFile()).isFile());
    EXPECT_EQ(QFileInfo(content.GetDescriptionFile()).isFile(), p.description != nullptr);
    const QString thumbnail = content.GetThumbnailFile("default.jpg");
    if (p.picture)
      EXPECT_EQ(QFileInfo(thumbnail).fileName(), p.picture);
    else
      EXPECT_EQ(thumbnail, "default.jpg");
  }

  // The tool's package list and channel, and the panel's channel: the same set.
  TContsList packages(Data());
  ASSERT_TRUE(packages.LoadFromFolder(share_.path() + "\\KOVA"));
  QStringList listed;
  for (const auto& c : packages.Items) listed << QFileInfo(c->Path).fileName();
  EXPECT_EQ(listed, validFolders);
  EXPECT_EQ(PanelPlays("대소문자"), validFolders);
  EXPECT_TRUE(PanelPlays("영상 없음").isEmpty());

  // Loading and saving the channel keeps every row.
  const QString before = Rows(1);
  TContsList channel(Data());
  ASSERT_TRUE(channel.LoadChannel("대소문자", share_.path() + "\\"));
  EXPECT_EQ(channel.Count(), validFolders.size());
  ASSERT_TRUE(channel.SaveChannel(false));
  EXPECT_EQ(Rows(1), before);
  EXPECT_EQ(Sql("SELECT count(*) FROM WQLIBSUB WHERE PCKEY='PANEL1' AND WQLMID=1"), QString::number(seq));
}

// The demo's channel: its rows say 0:04, 0:04 and 4:05, its folders name
// 0:01 and 0:02, and the third package is not in this clinic's share.
TEST_F(ToolPanelSeams, BothEditorsGiveAChannelTheRunTimeOfWhatThePanelPlays) {
  for (const char* folder : {"1010010001", "1010020002"}) {
    WriteFile(share_.path() + "/KOVA/" + folder + "/start.swf", "FWS");
    WriteFile(share_.path() + "/KOVA/" + folder + "/TITLE.ini", "[TITLE]\r\nNAME=package\r\n");
  }
  Sql("INSERT INTO PCINFO VALUES ('PANEL1','127.0.0.1',0);"
      "INSERT INTO WQLIBMAIN VALUES ('PANEL1',1,'건강정보');"
      "INSERT INTO WQLIBSUB (PCKEY,WQLMID,WQLSSEQ,WQLSNAME,WQLSPATH,WQLSMIN,WQLSSEC) VALUES "
      "('PANEL1',1,1,'손 씻기','KOVA\\1010010001',0,4),('PANEL1',1,2,'독감 예방','KOVA\\1010020002',0,4),"
      "('PANEL1',1,3,'올바른 양치','KOVA\\2020030003',4,5);");
  EXPECT_EQ(PanelPlays("건강정보"), QStringList({"1010010001", "1010020002"}));

  // The channel editor.
  TContentService service;
  TfrmZnNConfig channels(Data(), device_.get(), &service);
  channels.resize(1000, 656);
  channels.show();
  channels.ComboBox1->setCurrentIndex(1);
  channels.ComboBox1Change();
  EXPECT_EQ(channels.lblRunTime->text(), "00:03");

  // The schedule editor fills in the same time, and the slot it adds has it.
  TWQConfig display;
  display.Load(Data());
  TfrmSch schedules(Data(), {});
  schedules.Open(device_.get(), &display);
  schedules.resize(1000, 656);
  schedules.show();
  schedules.SchCombo->setCurrentIndex(0);
  schedules.SchComboChange();
  schedules.ChalCombo->setCurrentIndex(0);
  schedules.ChalComboChange();
  EXPECT_EQ(schedules.edChalMin->text(), "0");
  EXPECT_EQ(schedules.edChalSec->text(), "3");
  schedules.btnSch1Click();
  EXPECT_EQ(schedules.lblRunTime->text(), "00:03");
}

TEST_F(ToolPanelSeams, DeletingAChannelThatSchedulesPlayNamesThemAndIsLogged) {
  Sql("INSERT INTO WQLIBMAIN VALUES ('PANEL1',1,'진료안내'),('PANEL1',2,'건강상식');"
      "INSERT INTO WQSCHMAIN VALUES ('PANEL1',1,'아침',1),('PANEL1',2,'오후',0),('PANEL1',3,'저녁',0),"
      "('OTHER',1,'다른 패널',1);"
      // Two schedules play the channel; a file slot of the same name and
      // another panel's schedule do not count.
      "INSERT INTO WQSCHSUB VALUES ('PANEL1',1,1,'건강상식','채널',0,1,0),('PANEL1',2,1,'건강상식','FILE',0,0,10),"
      "('PANEL1',3,1,'진료안내','채널',0,1,0),('PANEL1',3,2,' 건강상식 ','채널',0,2,0),"
      "('OTHER',1,1,'건강상식','채널',0,1,0);");
  QStringList questions;
  bool answer = false;
  SetConfirmationAnswerer([&](const QString& text) {
    questions << text;
    return answer;
  });
  // The tool's one log keeps the log folder of its first use in this
  // process, which an earlier test may have removed.
  const QString logFile = ToolLog().FileName();
  const QString logFolder = QFileInfo(logFile).absolutePath();
  const bool madeLogFolder = !QDir(logFolder).exists() && QDir().mkpath(logFolder);
  const auto logged = [&] {
    QFile f(logFile);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  const QString logBefore = logged();

  TContentService service;
  TfrmZnNConfig editor(Data(), device_.get(), &service);
  editor.resize(1000, 656);
  editor.show();
  ASSERT_EQ(editor.ComboBox1->itemText(2), "건강상식");
  editor.ComboBox1->setCurrentIndex(2);
  editor.ComboBox1Change();
  editor.btnDelBroadSetClick();
  ASSERT_EQ(questions.size(), 1);
  EXPECT_TRUE(questions[0].contains("[아침], [저녁]")) << questions[0].toStdString();
  EXPECT_FALSE(questions[0].contains("오후"));
  EXPECT_FALSE(questions[0].contains("다른 패널"));
  EXPECT_TRUE(questions[0].endsWith("삭제하시겠습니까?"));
  // Declined: nothing deleted, nothing logged.
  EXPECT_EQ(Sql("SELECT count(*) FROM WQLIBMAIN WHERE PCKEY='PANEL1'"), "2");
  EXPECT_EQ(logged(), logBefore);

  answer = true;
  editor.ComboBox1->setCurrentIndex(2);
  editor.ComboBox1Change();
  editor.btnDelBroadSetClick();
  EXPECT_EQ(Sql("SELECT string_agg(WQLMNAME, ',') FROM WQLIBMAIN WHERE PCKEY='PANEL1'"), "진료안내");
  const QString added = logged().mid(logBefore.size());
  EXPECT_TRUE(added.contains("[건강상식] in 아침, 저녁")) << added.toStdString();

  // A channel no schedule plays: the plain question, no log line.
  questions.clear();
  editor.ComboBox1->setCurrentIndex(1);
  editor.ComboBox1Change();
  Sql("DELETE FROM WQSCHSUB WHERE PCKEY='PANEL1' AND WQSMID=3");
  const QString logMiddle = logged();
  editor.btnDelBroadSetClick();
  EXPECT_EQ(questions, QStringList{"[진료안내]\r\n\r\n삭제하시겠습니까?"});
  EXPECT_EQ(Sql("SELECT count(*) FROM WQLIBMAIN WHERE PCKEY='PANEL1'"), "0");
  EXPECT_EQ(logged(), logMiddle);
  if (madeLogFolder) QDir(logFolder).removeRecursively();
}

// The real panel and the tool on one share: a channel whose package was
// copied from Windows ("START.SWF", "Title.ini", and the video beside the
// movie) is saved again in the channel editor, its schedule saved in the
// schedule editor, and the running panel plays it.
TEST(ToolAndPanelSeams, AChannelOfAPackageNamedInCapitalsStaysAndPlaysAfterTheToolSavesIt) {
  REQUIRE_TEST_SERVER();
  TestDisplay display;
  REQUIRE_TEST_DISPLAY(display);
  if (!TestMedia::Available()) GTEST_SKIP() << "no ffmpeg (scripts/setup)";
  TestMedia media;
  ASSERT_TRUE(media.Mp4("lime.mp4", "lime", 30));
  TestClinicSchema clinic;
  TestProductFolder folder;
  folder.UseClinic(clinic);
  qputenv("ZN_NONINTERACTIVE", "1");
  const int port = FreePort();
  clinic.Sql(QStringLiteral("INSERT INTO PCINFO VALUES ('TV1','127.0.0.1',0);"
                            "INSERT INTO FOPTION VALUES ('ZADUZU','ZADUZU','Live Service Port','%1');"
                            "INSERT INTO WQOPTION VALUES ('ZADUZU','ZADUZU','ZNPANEL IP0','TV1');"
                            "INSERT INTO WQLIBMAIN VALUES ('TV1',1,'건강정보');"
                            "INSERT INTO WQLIBSUB (PCKEY,WQLMID,WQLSSEQ,WQLSNAME,WQLSPATH,WQLSMIN,WQLSSEC) VALUES "
                            "('TV1',1,1,'Brushing','KOVA\\1010010130',1,30);"
                            "INSERT INTO WQSCHMAIN VALUES ('TV1',1,'오전 편성',1);"
                            "INSERT INTO WQSCHSUB VALUES ('TV1',1,1,'건강정보','채널',0,5,0);")
                 .arg(port));
  QTemporaryDir share;
  const QString package = share.path() + "/KOVA/1010010130";
  WriteFile(package + "/START.SWF", "FWS");
  WriteFile(package + "/Title.ini", "[TITLE]\r\nNAME=Brushing\r\n");
  // The panel plays the video named as its movie, with the ".avi" extension.
  ASSERT_TRUE(QFile::copy(media.Path("lime.mp4"), package + "/START.avi"));
  ASSERT_TRUE(TfmDirShare::SaveShareDir(share.path()));
  Registry::WriteString("SOFTWARE\\Norvel\\KOVA", "ContentServiceUrl", QString());
  WriteFile(folder.System() + "/MRO2000.ini", "[ISINTERNET]\r\nDO NOT CHECK INTERNET=1\r\n");
  const QString rows = QStringLiteral(
      "SELECT coalesce(string_agg(WQLSSEQ || ' ' || WQLSNAME || ' ' || WQLSPATH || ' ' || WQLSMIN || ' ' || WQLSSEC, "
      "','), '') FROM WQLIBSUB WHERE PCKEY = 'TV1'");
  const QString before = clinic.Sql(rows);

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("MRO2000_HOME", folder.Base());
  env.insert("ZN_SYSTEM_DIR", folder.System());
  env.insert("XDG_RUNTIME_DIR", folder.Runtime());
  env.insert("ZN_HOST_ADDRESSES", "127.0.0.1");
  env.insert("DISPLAY", display.Display());
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("ZN_AUDIO_SINK", "fakesink sync=true");
  Program server(ZN_ZNMSGD_BINARY, {"--listen", "127.0.0.1", "--port", QString::number(port)}, env);
  ASSERT_TRUE(server.WaitFor("listening")) << server.Output().toStdString();
  Program panel(ZN_PANEL_BINARY, {}, env);
  ASSERT_TRUE(panel.WaitFor("ZnPanel: ready")) << panel.Output().toStdString();
  ASSERT_TRUE(server.WaitFor("as 127.0.0.1 (")) << server.Output().toStdString();

  UseToolConnection(QStringLiteral("KOVAConfigTest"));
  {
    TDmZnToolData data;
    data.SetPanelKey(QStringLiteral("TV1"));
    TfrmDMain main(data);
    main.show();
    ASSERT_TRUE(main.MsgClient()->ConnectToServer(QStringLiteral("127.0.0.1"), port));
    ASSERT_TRUE(WaitUntil([&] { return main.MsgClient()->State() == 7; }));

    // The channel editor shows the package and saves the channel as it is.
    main.imgKova->Click();
    auto* channels = dynamic_cast<TfrmZnNConfig*>(main.CurrentChild());
    ASSERT_NE(channels, nullptr);
    channels->ComboBox1->setCurrentIndex(channels->ComboBox1->findText("건강정보"));
    channels->ComboBox1Change();
    EXPECT_EQ(channels->lblRunTime->text(), "01:30");
    ClearShownMessages();
    ASSERT_TRUE(channels->btnSaveBroadSetClick());
    EXPECT_EQ(clinic.Sql(rows), before);

    // The schedule saved again: the panel reloads it and plays the channel.
    main.imgSched->Click();
    auto* schedules = dynamic_cast<TfrmSch*>(main.CurrentChild());
    ASSERT_NE(schedules, nullptr);
    const qsizetype from = panel.Output().size();
    ASSERT_TRUE(schedules->btnSaveBroadSetClick()) << ShownMessages().join('|').toStdString();
    EXPECT_TRUE(WaitUntil(
        [&] { return panel.Output().indexOf(QStringLiteral("schedule slot 1 of 1: 채널 건강정보"), from) >= 0; }, 20000))
        << panel.Output().toStdString();
    main.close();
  }
  UseToolConnection(QString());

  // The package's video on the screen: a good part of the media area is lime.
  const auto limeShown = [&] {
    const QImage screen = GrabScreen(ZN_ZNGRAB_BINARY, env, folder.Root() + "/screen.png");
    int lime = 0, all = 0;
    for (int y = 150; y < screen.height() - 200; y += 20)
      for (int x = 40; x < screen.width() / 2; x += 20) {
        const QColor c = screen.pixelColor(x, y);
        ++all;
        if (c.green() > 200 && c.red() < 60 && c.blue() < 60) ++lime;
      }
    return all > 0 && lime * 5 > all;
  };
  EXPECT_TRUE(WaitUntil(limeShown, 15000)) << panel.Output().toStdString();
  EXPECT_EQ(clinic.Sql(rows), before);
  EXPECT_TRUE(panel.Terminate());
}

// The demo clinic as a clinic's technician sees it: both schedules of its
// panel opened and saved again without an edit keep every slot (the TV
// slots' channels 9 and 11, the DVD chapter, the channel slot's number).
TEST(DemoClinicSeams, SchedulesSavedWithoutAnEditKeepEverySlot) {
  OwnServer server;
  if (!server.Available()) GTEST_SKIP() << "no PostgreSQL server of our own (scripts/setup)";
  ASSERT_TRUE(server.Start());
  TestProductFolder folder;
  server.Point(folder);
  folder.Use();
  qputenv("ZN_NONINTERACTIVE", "1");
  UseToolConnection(QStringLiteral("KOVAConfigTest"));
  const QString slotRows = QStringLiteral(
      "SELECT string_agg(WQSMID || ':' || WQSSSEQ || ' ' || WQSSNAME || ' ' || WQSSMODE || ' ' || WQSSCHA || ' ' || "
      "WQSSMIN || ' ' || WQSSSEC, ',' ORDER BY WQSMID, WQSSSEQ) FROM WQSCHSUB WHERE PCKEY = 'TVPANEL'");
  const QString before = server.Sql(slotRows);
  ASSERT_TRUE(before.contains("2:2  TV 9 0 10")) << before.toStdString();
  {
    TDmZnToolData data;
    data.SetPanelKey(QStringLiteral("TVPANEL"));
    TZnConfig device(data);
    TWQConfig display;
    display.Load(data);
    TfrmSch editor(data, {});
    editor.Open(&device, &display);
    editor.resize(1000, 656);
    editor.show();
    ASSERT_EQ(editor.SchCombo->currentText(), "On  오후 편성");
    for (const QString& schedule : {QStringLiteral("On  오후 편성"), QStringLiteral("      오전 편성")}) {
      editor.SchCombo->setCurrentIndex(editor.SchCombo->findText(schedule));
      editor.SchComboChange();
      ClearShownMessages();
      ASSERT_TRUE(editor.btnSaveBroadSetClick()) << ShownMessages().join('|').toStdString();
      EXPECT_EQ(server.Sql(slotRows), before) << schedule.toStdString();
    }
  }
  UseToolConnection(QString());
}

}  // namespace
