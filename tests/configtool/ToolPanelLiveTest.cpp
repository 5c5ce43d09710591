// The configuration tool and a running panel of the same clinic: changes
// saved in the screen editor (the side of the waiting area, the grid, the
// rooms shown) reach the panel through the message server; a channel
// composed in the channel editor, its video downloaded from the content
// service, put on air by the schedule editor, plays on the panel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include "TestClinic.h"
#include "TestDisplay.h"
#include "TestMedia.h"
#include "TestProgram.h"
#include "TestWait.h"
#include "configtool/app/DMain.h"
#include "configtool/data/Sharedir.h"
#include "configtool/data/ZnToolData.h"
#include "configtool/editors/frmCustCondiName.h"
#include "configtool/editors/frmSchManage.h"
#include "configtool/editors/frmViewManage.h"
#include "configtool/editors/frmZnNConfig.h"
#include "configtool/service/ContentDownload.h"
#include "configtool/service/ContentService.h"
#include "configtool/widgets/ImageButton.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

namespace {

// The programs' environment: this test's product folder, its X display, no sound.
QProcessEnvironment PanelEnvironment(const TestProductFolder& folder, const TestDisplay& display) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("MRO2000_HOME", folder.Base());
  env.insert("ZN_SYSTEM_DIR", folder.System());
  env.insert("XDG_RUNTIME_DIR", folder.Runtime());
  env.insert("ZN_HOST_ADDRESSES", "127.0.0.1");
  env.insert("DISPLAY", display.Display());
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("ZN_AUDIO_SINK", "fakesink sync=true");
  return env;
}

TEST(ToolAndPanel, ASavedScreenChangeReachesTheRunningPanel) {
  REQUIRE_TEST_SERVER();
  TestDisplay display;
  REQUIRE_TEST_DISPLAY(display);
  TestClinicSchema clinic;
  TestProductFolder folder;
  folder.UseClinic(clinic);
  qputenv("ZN_NONINTERACTIVE", "1");
  const int port = FreePort();
  const int year = QDate::currentDate().year();
  // The panel TV1 on this PC shows R1 and R2, two rooms side by side.
  clinic.Sql(QStringLiteral("INSERT INTO PCINFO VALUES ('TV1','127.0.0.1',0),('R1','10.0.0.1',1),('R2','10.0.0.2',2);"
                            "INSERT INTO FOPTION VALUES ('ZADUZU','ZADUZU','Live Service Port','%1');"
                            "INSERT INTO WQOPTION VALUES ('ZADUZU','ZADUZU','ZNPANEL IP0','TV1'),"
                            "('ZADUZU','TV1','TVVIEW PCLIST0','R1'),('ZADUZU','TV1','TVVIEW PCLIST1','R2'),"
                            "('ZADUZU','TV1','W COL','2'),('ZADUZU','TV1','W ROW','1');"
                            "INSERT INTO ROUTEO%2 VALUES (1,1,'홍길동',CURRENT_DATE,CURRENT_DATE + time '09:05',2,'R1',1,0);")
                 .arg(port)
                 .arg(year));
  QTemporaryDir share;
  ASSERT_TRUE(TfmDirShare::SaveShareDir(share.path()));
  Registry::WriteString("SOFTWARE\\Norvel\\KOVA", "ContentServiceUrl", QString());

  const QProcessEnvironment env = PanelEnvironment(folder, display);
  Program server(ZN_ZNMSGD_BINARY, {"--listen", "127.0.0.1", "--port", QString::number(port)}, env);
  ASSERT_TRUE(server.WaitFor("listening")) << server.Output().toStdString();
  Program panel(ZN_PANEL_BINARY, {}, env);
  ASSERT_TRUE(panel.WaitFor("ZnPanel: ready")) << panel.Output().toStdString();
  ASSERT_TRUE(panel.WaitFor("settings applied: rooms R1,R2, 2 x 1, waiting area right")) << panel.Output().toStdString();
  ASSERT_TRUE(server.WaitFor("as 127.0.0.1 (")) << server.Output().toStdString();

  // The tool, as the reception PC runs it, on the same clinic.
  UseToolConnection(QStringLiteral("KOVAConfigTest"));
  {
    TDmZnToolData data;
    data.SetPanelKey(QStringLiteral("TV1"));
    TfrmDMain main(data);
    main.show();
    ASSERT_TRUE(main.MsgClient()->ConnectToServer(QStringLiteral("127.0.0.1"), port));
    ASSERT_TRUE(WaitUntil([&] { return main.MsgClient()->State() == 7; }));
    main.ShowScreenEditor();
    auto* editor = dynamic_cast<TfrmView*>(main.CurrentChild());
    ASSERT_NE(editor, nullptr);
    editor->ChkWaitLocLeft->setChecked(true);
    editor->CBoxWaitRowCount->setCurrentIndex(1);  // two rows
    ASSERT_EQ(editor->LBoxSelect->count(), 2);
    delete editor->LBoxSelect->takeItem(1);  // R2 leaves the panel
    ASSERT_TRUE(editor->BtnOKClick()) << ShownMessages().join('|').toStdString();
    // The tool's own event loop runs while waiting: its client sends then.
    const qsizetype from = panel.Output().size();
    EXPECT_TRUE(WaitUntil(
        [&] { return panel.Output().indexOf("settings applied: rooms R1, 2 x 2, waiting area left", from) >= 0; },
        20000))
        << panel.Output().toStdString() << server.Output().toStdString();
    main.close();
  }
  UseToolConnection(QString());
  EXPECT_TRUE(panel.Terminate());
}

// The share of this PC's panel with one package whose video is not here;
// the content service (kovaweb) has it, a lime clip.
TEST(ToolAndPanel, AChannelComposedDownloadedAndPutOnAirPlaysOnThePanel) {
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
                            "INSERT INTO WQOPTION VALUES ('ZADUZU','ZADUZU','ZNPANEL IP0','TV1');")
                 .arg(port));
  QTemporaryDir share, maker;
  const QString package = share.path() + "/KOVA/1010010130";
  QDir().mkpath(package);
  QDir().mkpath(maker.path() + "/1010010130");
  QFile swf(package + "/start.swf");
  ASSERT_TRUE(swf.open(QIODevice::WriteOnly));
  swf.write("FWS");
  swf.close();
  QFile title(package + "/TITLE.ini");
  ASSERT_TRUE(title.open(QIODevice::WriteOnly));
  title.write("[TITLE]\r\nNAME=Brushing\r\n");
  title.close();
  ASSERT_TRUE(QFile::copy(media.Path("lime.mp4"), maker.path() + "/1010010130/start.avi"));
  ASSERT_TRUE(TfmDirShare::SaveShareDir(share.path()));
  QFile internet(folder.System() + "/MRO2000.ini");
  ASSERT_TRUE(internet.open(QIODevice::Append));
  internet.write("[ISINTERNET]\nDO NOT CHECK INTERNET=1\n");
  internet.close();

  const QProcessEnvironment env = PanelEnvironment(folder, display);
  Program web(ZN_KOVAWEB_BINARY, {"--port", "0", "--quiet", "--content", maker.path()}, env);
  const QString line = web.WaitForLine("listening on");
  ASSERT_FALSE(line.isEmpty()) << web.Output().toStdString();
  Registry::WriteString("SOFTWARE\\Norvel\\KOVA", "ContentServiceUrl", "http://" + line.mid(line.indexOf("127.0.0.1")));
  Program server(ZN_ZNMSGD_BINARY, {"--listen", "127.0.0.1", "--port", QString::number(port)}, env);
  ASSERT_TRUE(server.WaitFor("listening")) << server.Output().toStdString();
  Program panel(ZN_PANEL_BINARY, {}, env);
  ASSERT_TRUE(panel.WaitFor("ZnPanel: ready")) << panel.Output().toStdString();
  ASSERT_TRUE(server.WaitFor("as 127.0.0.1 (")) << server.Output().toStdString();

  UseToolConnection(QStringLiteral("KOVAConfigTest"));
  QStringList names{"아침 채널", "오전 방송"};
  TCustCondiName::SetAnswerer([&names](const QString&, const QString&) { return names.takeFirst(); });
  {
    TDmZnToolData data;
    data.SetPanelKey(QStringLiteral("TV1"));
    TfrmDMain main(data);
    main.show();
    ASSERT_TRUE(main.MsgClient()->ConnectToServer(QStringLiteral("127.0.0.1"), port));
    ASSERT_TRUE(WaitUntil([&] { return main.MsgClient()->State() == 7; }));

    // A new channel with the package, its video fetched, saved.
    main.imgKova->Click();
    auto* channels = dynamic_cast<TfrmZnNConfig*>(main.CurrentChild());
    ASSERT_NE(channels, nullptr);
    channels->btnNewBroadSetClick();
    ASSERT_EQ(channels->ComboBox1->currentText(), QStringLiteral("아침 채널"));
    channels->grdConList->setCurrentCell(1, 0);
    channels->btnBroadClick();
    ASSERT_TRUE(channels->BtnDownload->isEnabled());
    channels->btnDownloadClick();
    ASSERT_TRUE(WaitUntil([&] { return !channels->Downloading(); }, 30000));
    ASSERT_TRUE(QFile::exists(package + "/start.avi")) << channels->lblDownload->text().toStdString();
    ASSERT_TRUE(channels->btnSaveBroadSetClick());

    // A schedule of that channel, on air.
    main.imgSched->Click();
    auto* schedules = dynamic_cast<TfrmSch*>(main.CurrentChild());
    ASSERT_NE(schedules, nullptr);
    schedules->SchCombo->setCurrentIndex(0);
    schedules->SchComboChange();
    schedules->ChalCombo->setCurrentIndex(schedules->ChalCombo->findText("아침 채널"));
    schedules->edChalMin->setText("5");
    schedules->btnSch1Click();
    schedules->ckMainSchUse->setChecked(true);
    ASSERT_TRUE(schedules->btnSaveBroadSetClick()) << ShownMessages().join('|').toStdString();
    const qsizetype from = panel.Output().size();
    EXPECT_TRUE(WaitUntil(
        [&] { return panel.Output().indexOf(QStringLiteral("schedule slot 1 of 1: 채널 아침 채널"), from) >= 0; }, 20000))
        << panel.Output().toStdString();
    main.close();
  }
  TCustCondiName::SetAnswerer({});
  UseToolConnection(QString());

  // The downloaded video on the screen: a good part of the left of the
  // screen (the media area) is lime.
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
  EXPECT_TRUE(panel.Terminate());
}

}  // namespace
