// The tool's main window, start pages, dialogs and change notices: real
// widgets offscreen on a clinic of its own, a real message server.
#include <gtest/gtest.h>

#include <QBitmap>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTableWidget>

#include "NoticeListener.h"
#include "TestClinic.h"
#include "TestProgram.h"
#include "TestWait.h"
#include "configtool/app/DMain.h"
#include "configtool/app/Poly.h"
#include "configtool/data/Sharedir.h"
#include "configtool/data/ZnToolData.h"
#include "configtool/service/ContentService.h"
#include "configtool/service/frmWebPageManage.h"
#include "configtool/widgets/ImageButton.h"
#include "configtool/widgets/ToolMessages.h"
#include "configtool/widgets/frmImagePool.h"
#include "msgclient/NewMsgClient.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

namespace {

// Each test gets its own clinic schema and product folder, and a tool connection named
// KOVAConfigTest. It also gets two panels in PCINFO with their WQOPTION address and number rows,
// and a data module keyed to PANEL1.
class ToolWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    clinic_ = std::make_unique<TestClinicSchema>();
    folder_.UseClinic(*clinic_);
    qputenv("ZN_NONINTERACTIVE", "1");
    UseToolConnection(QStringLiteral("KOVAConfigTest"));
    // Two panels; PANEL1 is this machine's loopback address.
    clinic_->Sql(QStringLiteral(
        "INSERT INTO PCINFO VALUES ('PANEL1','127.0.0.1',0),('PANEL2','10.9.0.2',0);"
        "INSERT INTO WQOPTION VALUES ('ZADUZU','ZADUZU','ZNPANEL IP0','PANEL1'),"
        "('ZADUZU','ZADUZU','ZNPANEL IP1','PANEL2'),('ZADUZU','ZADUZU','ZNPANEL YOYANGNUM0','11100001'),"
        "('ZADUZU','ZADUZU','ZNPANEL YOYANGNUM1','22200002');"));
    // PANEL1 maps through ZNPANEL IP0 to YOYANGNUM0, so its InstitutionNumber is 11100001. PANEL2
    // maps through IP1 to 22200002.
    data_ = std::make_unique<TDmZnToolData>();
    data_->SetPanelKey(QStringLiteral("PANEL1"));
    // Empties the recorded message list, so that ShownMessages in a test holds only what that test
    // caused.
    ClearShownMessages();
  }
  // Undoes SetUp in reverse order. The confirmation answerer is cleared first, because tests
  // install lambdas that capture their own locals by reference. The data module is released before
  // the connection name is reset, and the schema goes last.
  void TearDown() override {
    SetConfirmationAnswerer(nullptr);
    data_.reset();
    UseToolConnection(QString());
    clinic_.reset();
  }
  // Writes the content service URL under the tool's registry key. The tests pass an empty string
  // to run offline.
  void SetService(const QString& url) {
    Registry::WriteString(QString::fromLatin1(kKovaRegistryKey), QStringLiteral("ContentServiceUrl"), url);
  }
  // A main window whose first start page has been shown.
  std::unique_ptr<TfrmDMain> OpenMain(TToolChild* firstPage = nullptr) {
    auto main = std::make_unique<TfrmDMain>(*data_);
    bool shown = false;
    // The callback captures the local flag by reference, so it is removed once the first page has
    // been reported. Later page changes could otherwise write into a dead stack frame.
    main->OnStartPageShown = [&shown, firstPage](TToolChild page) {
      shown = true;
      if (firstPage) *firstPage = page;
    };
    main->show();
    // If the page never shows, the expectation fails but the window is still returned, so the test
    // goes on and reports further failures.
    EXPECT_TRUE(WaitUntil([&] { return shown; }));
    main->OnStartPageShown = nullptr;
    return main;
  }

  TestProductFolder folder_;
  std::unique_ptr<TestClinicSchema> clinic_;
  std::unique_ptr<TDmZnToolData> data_;
};

// Counts the direct widget children of MPanel that are visible. The menu tests use this count to
// prove that only one hosted page is shown at a time.
int VisibleChildren(const TfrmDMain& main) {
  int n = 0;
  for (QObject* o : main.MPanel->children())
    if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible()) ++n;
  return n;
}

}  // namespace

TEST_F(ToolWindowTest, WindowShapeMenuAndStartPage) {
  SetService(QString());  // offline
  // Starts as StartWeb, so the check below passes only if the callback actually reported
  // StartStatic.
  TToolChild first = TToolChild::StartWeb;
  auto main = OpenMain(&first);

  // Borderless, 1016 x 768, rounded corners cut from the window's shape.
  EXPECT_EQ(main->size(), QSize(1016, 768));
  EXPECT_TRUE(main->windowFlags() & Qt::FramelessWindowHint);
  // The three corner pixels lie outside the window's shape. A point 4 pixels along the top edge
  // and the centre (508, 384) lie inside it.
  const QRegion mask = main->mask();
  EXPECT_FALSE(mask.contains(QPoint(0, 0)));
  EXPECT_FALSE(mask.contains(QPoint(1015, 0)));
  EXPECT_FALSE(mask.contains(QPoint(0, 767)));
  EXPECT_TRUE(mask.contains(QPoint(4, 0)));
  EXPECT_TRUE(mask.contains(QPoint(508, 384)));
  EXPECT_EQ(main->windowTitle(), QStringLiteral("ZnPanel환경설정"));

  // No service: the fixed start picture fills the work area.
  EXPECT_EQ(first, TToolChild::StartStatic);
  auto* page = dynamic_cast<TfrmMain*>(main->CurrentChild());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->size(), main->MPanel->size());
  EXPECT_FALSE(page->imgStart->pixmap().isNull());

  // The menu hosts one child at a time; children are kept, not made again.
  main->imgSched->Click();
  EXPECT_EQ(main->CurrentKind(), TToolChild::Schedules);
  EXPECT_EQ(VisibleChildren(*main), 1);
  QWidget* schedules = main->CurrentChild();
  main->imgView->Click();
  EXPECT_EQ(main->CurrentKind(), TToolChild::Screen);
  EXPECT_EQ(VisibleChildren(*main), 1);
  EXPECT_FALSE(schedules->isVisible());
  main->imgKova->Click();
  EXPECT_EQ(main->CurrentKind(), TToolChild::Channels);
  main->imgSched->Click();
  EXPECT_EQ(main->CurrentChild(), schedules);
  EXPECT_EQ(VisibleChildren(*main), 1);
  // Four kept children: the start page plus Schedules, Screen and Channels. Revisiting Schedules
  // created none.
  EXPECT_EQ(main->ChildCount(), 4);

  // Every button has its normal and hover picture from the pool.
  for (TImageButton* b : {main->imgMain, main->imgKova, main->imgSched, main->imgView, main->imgEnd,
                          main->imgHelp, main->imgPeloLnk, main->imgMinimize, main->imgClose}) {
    EXPECT_FALSE(b->Picture.isNull()) << b->objectName().toStdString();
    EXPECT_FALSE(b->PictureOver.isNull()) << b->objectName().toStdString();
    // The normal and hover pictures must also differ, so a button that loaded the same picture
    // twice fails.
    EXPECT_NE(b->Picture.toImage(), b->PictureOver.toImage()) << b->objectName().toStdString();
  }

  // The end button asks first; "No" keeps the window open.
  QStringList asked;
  // Records each question and answers "No", so the end button must leave the window open.
  SetConfirmationAnswerer([&asked](const QString& text) {
    asked << text;
    return false;
  });
  main->imgEnd->Click();
  EXPECT_TRUE(main->isVisible());
  EXPECT_EQ(asked, QStringList{QStringLiteral("미르온Media환경설정을 종료하시겠습니까?")});
}

TEST_F(ToolWindowTest, UnreachableServiceGivesTheFixedPicture) {
  // A port nobody listens on.
  SetService(QStringLiteral("http://127.0.0.1:%1").arg(FreePort()));
  TToolChild first = TToolChild::StartWeb;
  auto main = OpenMain(&first);
  EXPECT_EQ(first, TToolChild::StartStatic);
  EXPECT_NE(dynamic_cast<TfrmMain*>(main->CurrentChild()), nullptr);
  EXPECT_EQ(main->InstitutionNumber, QStringLiteral("11100001"));
}

TEST_F(ToolWindowTest, StartPageFollowsTheServicesAnswer) {
  // The content service stand-in in each of its ways of answering.
  const struct {
    QStringList args;
    TToolChild page;
  } cases[] = {
      {{}, TToolChild::StartWeb},                                        // the page of 11100001
      {{"--mode", "err"}, TToolChild::StartStatic},                      // "@ERR"
      {{"--mode", "http500"}, TToolChild::StartStatic},
      {{"--cuid", "99999999"}, TToolChild::StartStatic},                 // not this clinic: "@ERR"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    // Port 0 lets the system pick a port. The real address is taken from the "listening on" line,
    // starting at its 127.0.0.1.
    Program web(ZN_KOVAWEB_BINARY, QStringList{"--port", "0", "--quiet"} + c.args,
                QProcessEnvironment::systemEnvironment());
    const QString line = web.WaitForLine("listening on");
    ASSERT_FALSE(line.isEmpty()) << web.Output().toStdString();
    SetService(QStringLiteral("http://") + line.mid(line.indexOf("127.0.0.1")));
    TToolChild first = TToolChild::StartStatic;
    auto main = OpenMain(&first);
    EXPECT_EQ(first, c.page);
    main->close();
  }
}

TEST_F(ToolWindowTest, PanelSwitchAndChoiceDialog) {
  SetService(QString());
  {
    auto main = OpenMain();
    // Two panels: the switch shows both, the configured one selected.
    ASSERT_TRUE(main->cbPoly->isVisible());
    EXPECT_EQ(main->cbPoly->count(), 2);
    EXPECT_EQ(main->cbPoly->currentText(), QStringLiteral("PANEL1"));
    // Declining keeps the panel and the selection.
    SetConfirmationAnswerer([](const QString&) { return false; });
    main->cbPoly->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // test emits it by hand with the new index.
    emit main->cbPoly->activated(1);
    EXPECT_EQ(data_->PanelKey, QStringLiteral("PANEL1"));
    EXPECT_EQ(main->cbPoly->currentText(), QStringLiteral("PANEL1"));
    // Accepting switches and forgets the children.
    main->imgView->Click();
    SetConfirmationAnswerer([](const QString&) { return true; });
    main->cbPoly->setCurrentIndex(1);
    emit main->cbPoly->activated(1);
    EXPECT_EQ(data_->PanelKey, QStringLiteral("PANEL2"));
    EXPECT_EQ(main->InstitutionNumber, QStringLiteral("22200002"));
    EXPECT_EQ(main->Child(TToolChild::Screen), nullptr);
  }

  // The choice dialog lists every panel with its address and number, and
  // returns the chosen row's PCID.
  data_->SetPanelKey(QString());
  TPloyForm form(*data_);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("미르온 Media PC를 선택하세요"));
  ASSERT_EQ(form.grdPCList->rowCount(), 2);
  EXPECT_EQ(form.grdPCList->horizontalHeaderItem(0)->text(), QStringLiteral("PC이름"));
  EXPECT_EQ(form.grdPCList->item(1, 0)->text(), QStringLiteral("PANEL2"));
  EXPECT_EQ(form.grdPCList->item(1, 1)->text(), QStringLiteral("10.9.0.2"));
  EXPECT_EQ(form.grdPCList->item(1, 2)->text(), QStringLiteral("22200002"));
  form.grdPCList->selectRow(1);
  form.BtnEnter->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(data_->PanelKey, QStringLiteral("PANEL2"));
}

TEST_F(ToolWindowTest, ShareDirectoryDialogWritesShareDir) {
  TfmDirShare dialog;
  EXPECT_EQ(dialog.size(), QSize(427, 334));
  dialog.SetDirectory(folder_.Root());
  EXPECT_EQ(dialog.lblTitle->text(), QStringLiteral("디렉토리 설정 - ") + folder_.Root());
  ASSERT_TRUE(TfmDirShare::SaveShareDir(dialog.Directory()));
  QString expected = folder_.Root();
  // The stored value uses backslashes and ends with one. For example, /tmp/x is stored as \tmp\x\.
  expected.replace(QLatin1Char('/'), QLatin1Char('\\'));
  EXPECT_EQ(Registry::ReadString(QString::fromLatin1(kKovaRegistryKey), QStringLiteral("ShareDir")),
            expected + QLatin1Char('\\'));
  // A folder with a blank is refused, the value stays.
  EXPECT_FALSE(TfmDirShare::SaveShareDir(QStringLiteral("/tmp/a folder")));
  EXPECT_TRUE(ShownMessages().contains(QString::fromUtf8(kShareDirBlankMessage)));
  EXPECT_EQ(Registry::ReadString(QString::fromLatin1(kKovaRegistryKey), QStringLiteral("ShareDir")),
            expected + QLatin1Char('\\'));
}

TEST_F(ToolWindowTest, NoticesReachTheMessageServer) {
  SetService(QString());
  // The clients reach the server on the clinic's live service port; the
  // panel PANEL1 (127.0.0.1) listens for change notices.
  TNoticeListener listener([this](const QString& sql) { clinic_->Sql(sql); });
  ASSERT_TRUE(listener.Ready()) << listener.Server.Output().toStdString();
  const QStringList& received = listener.Received;
  Program& server = listener.Server;

  auto main = OpenMain();
  ASSERT_TRUE(listener.Connect(*main->MsgClient()));
  ASSERT_TRUE(main->SendChangeNotice(QStringLiteral("SCREEN REFRESH")));
  ASSERT_TRUE(WaitUntil([&] { return received.contains(QStringLiteral("SCREEN REFRESH")); }))
      << server.Output().toStdString();
  ASSERT_TRUE(main->SendChangeNotice(QStringLiteral("SCHEDULE REFRESH")));
  EXPECT_TRUE(WaitUntil([&] { return received.contains(QStringLiteral("SCHEDULE REFRESH")); }))
      << server.Output().toStdString();

  // A panel without an address gets nothing.
  data_->SetPanelKey(QStringLiteral("NOPC"));
  EXPECT_FALSE(main->SendChangeNotice(QStringLiteral("SCREEN REFRESH")));
}

TEST(ContentServiceText, CheckListAndPaths) {
  // The last field is dropped unless a '|' follows it. Three fields give two entries, a trailing
  // '|' gives three, and a single field gives none.
  EXPECT_EQ(KovaWeb::ParseCheckList(QStringLiteral("101001|202003|303004")),
            (QStringList{QStringLiteral("101001"), QStringLiteral("202003")}));
  EXPECT_EQ(KovaWeb::ParseCheckList(QStringLiteral("101001|202003|303004|")).size(), 3);
  EXPECT_TRUE(KovaWeb::ParseCheckList(QStringLiteral("101001")).isEmpty());
  // A reply counts as a failure when @ERR appears anywhere in it, not only at its start.
  EXPECT_TRUE(KovaWeb::IsFailureReply(QStringLiteral("xx@ERRyy")));
  EXPECT_EQ(KovaWeb::StartPagePath(QStringLiteral("12")), QStringLiteral("/kova/kova_main.aspx?cuid=12"));
  EXPECT_EQ(KovaWeb::ContentCheckPath(QStringLiteral("12")),
            QStringLiteral("/kova/kova_contents_check.aspx?cuid=12"));
}
