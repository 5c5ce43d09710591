// The configuration tool and a running panel of the same clinic: changes
// saved in the screen editor (the side of the waiting area, the grid, the
// rooms shown) reach the panel through the message server.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QTemporaryDir>

#include "TestClinic.h"
#include "TestDisplay.h"
#include "TestProgram.h"
#include "TestWait.h"
#include "configtool/DMain.h"
#include "configtool/Sharedir.h"
#include "configtool/ZnToolData.h"
#include "configtool/frmViewManage.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

namespace {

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

}  // namespace
