// The tool's editors when things go wrong: a channel save while the database
// server is stopped or hung shows its message and keeps the unsaved channel,
// a screen save on a hung server ends with its message; a huge description
// file is read only as far as it is shown.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "OwnServer.h"
#include "TestClinic.h"
#include "TestWait.h"
#include "configtool/data/Sharedir.h"
#include "configtool/data/WQConfigSave.h"
#include "configtool/data/ZnToolData.h"
#include "configtool/editors/frmCustCondiName.h"
#include "configtool/editors/frmZnNConfig.h"
#include "configtool/service/ContentService.h"
#include "configtool/widgets/ToolMessages.h"
#include "devices/ZnConfig.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "waitdisplay/WQConfig.h"

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

class ChannelEditorFaultTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new OwnServer; }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!server_->Available()) {
      GTEST_SKIP() << "no PostgreSQL server of our own (scripts/setup)";
    }
    if (!server_->Running()) ASSERT_TRUE(server_->Start());
    server_->Thaw();
    qputenv("ZN_NONINTERACTIVE", "1");
    server_->Point(folder_, 2, 2);
    folder_.Use();
    UseToolConnection(QStringLiteral("KOVAConfigFault"));
    data_ = std::make_unique<TDmZnToolData>();
    key_ = UniqueName(QStringLiteral("PK"));
    data_->SetPanelKey(key_);
    ASSERT_TRUE(share_.isValid());
    for (const char* folder : {"1010010130", "1010020045"}) {
      const QString dir = share_.path() + "/KOVA/" + folder;
      WriteFile(dir + "/start.swf", "FWS");
      WriteFile(dir + "/TITLE.ini", QByteArray("[TITLE]\r\nNAME=") + folder + "\r\n");
      WriteFile(dir + "/start.avi", "RIFF share video");
    }
    ASSERT_TRUE(TfmDirShare::SaveShareDir(share_.path()));
    device_ = std::make_unique<TZnConfig>(*data_);
    service_ = std::make_unique<TContentService>();
    TCustCondiName::SetAnswerer([this](const QString&, const QString&) {
      return names_.isEmpty() ? QString() : names_.takeFirst();
    });
    SetConfirmationAnswerer([](const QString&) { return true; });
    ClearShownMessages();
  }
  void TearDown() override {
    TCustCondiName::SetAnswerer({});
    SetConfirmationAnswerer({});
    editor_.reset();
    service_.reset();
    device_.reset();
    data_.reset();
    UseToolConnection(QString());
    if (server_ && server_->Available()) server_->Thaw();
  }
  TfrmZnNConfig& Open() {
    editor_ = std::make_unique<TfrmZnNConfig>(*data_, device_.get(), service_.get());
    editor_->resize(1000, 656);
    editor_->show();
    return *editor_;
  }
  QStringList ChannelTitles() const {
    QStringList cells;
    for (int r = 1; r < editor_->grdBroadList->rowCount(); ++r)
      if (const QTableWidgetItem* item = editor_->grdBroadList->item(r, 1)) cells << item->text();
    return cells;
  }
  QString Rows(const QString& channel) const {
    return server_->Sql(QStringLiteral("SELECT coalesce(string_agg(WQLSSEQ || ':' || WQLSPATH, ',' ORDER BY WQLSSEQ), '') "
                                       "FROM WQLIBSUB s JOIN WQLIBMAIN m USING (PCKEY, WQLMID) WHERE PCKEY = '%1' AND "
                                       "WQLMNAME = '%2'")
                            .arg(key_, channel));
  }
  bool WaitForDatabase() {
    return WaitUntil(
        [&] {
          try {
            data_->CountChannels();
            return true;
          } catch (const EDbError&) {
            QThread::msleep(200);
            return false;
          }
        },
        30000);
  }

  static OwnServer* server_;
  TestProductFolder folder_;
  QTemporaryDir share_;
  std::unique_ptr<TDmZnToolData> data_;
  std::unique_ptr<TZnConfig> device_;
  std::unique_ptr<TContentService> service_;
  std::unique_ptr<TfrmZnNConfig> editor_;
  QStringList names_;
  QString key_;
};

OwnServer* ChannelEditorFaultTest::server_ = nullptr;

}  // namespace

// The new channel and a saved one, saved while the server is stopped and
// while it hangs: the message of the write shows, the channel as edited
// stays in the editor, and a save after the server is back writes it.
TEST_F(ChannelEditorFaultTest, FailedSaveShowsItsMessageAndKeepsTheChannel) {
  struct Case {
    const char* what;
    bool hang;
  };
  for (const Case& c : {Case{"stopped", false}, Case{"hung", true}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WaitForDatabase());
    const QString name = QStringLiteral("채널 ") + c.what;
    TfrmZnNConfig& e = Open();
    ASSERT_EQ(e.ComboBox1->currentIndex(), 0);
    e.grdConList->setCurrentCell(2, 0);
    e.btnBroadClick();
    e.grdConList->setCurrentCell(1, 0);
    e.btnBroadClick();
    ASSERT_EQ(ChannelTitles(), QStringList({"1010020045", "1010010130"}));

    ASSERT_TRUE(c.hang ? server_->Freeze() : server_->Stop());
    ClearShownMessages();
    names_ = {name};
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(e.btnSaveBroadSetClick());
    EXPECT_LT(elapsed.elapsed(), 20000);  // only catches a hang
    EXPECT_TRUE(ShownMessages().contains(QStringLiteral("INSERT ERROR WQLIBMAIN")))
        << ShownMessages().join('|').toStdString();
    EXPECT_FALSE(ShownMessages().contains(QStringLiteral("저장되었습니다")));
    // The unsaved channel is still there to be saved.
    EXPECT_EQ(e.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(ChannelTitles(), QStringList({"1010020045", "1010010130"}));
    EXPECT_TRUE(e.Modified());

    ASSERT_TRUE(c.hang ? server_->Thaw() : server_->Start());
    ASSERT_TRUE(WaitForDatabase());
    ClearShownMessages();
    names_ = {name};
    EXPECT_TRUE(e.btnSaveBroadSetClick()) << ShownMessages().join('|').toStdString();
    EXPECT_EQ(Rows(name), "1:KOVA\\1010020045,2:KOVA\\1010010130");

    // A saved channel changed and saved during an outage.
    e.grdBroadList->setCurrentCell(2, 1);
    e.MoveChannelRow(true);
    ASSERT_TRUE(c.hang ? server_->Freeze() : server_->Stop());
    ClearShownMessages();
    EXPECT_FALSE(e.btnSaveBroadSetClick());
    EXPECT_FALSE(ShownMessages().isEmpty());
    EXPECT_FALSE(ShownMessages().contains(QStringLiteral("저장되었습니다")));
    EXPECT_EQ(ChannelTitles(), QStringList({"1010010130", "1010020045"}));
    ASSERT_TRUE(c.hang ? server_->Thaw() : server_->Start());
    ASSERT_TRUE(WaitForDatabase());
    EXPECT_TRUE(e.btnSaveBroadSetClick()) << ShownMessages().join('|').toStdString();
    EXPECT_EQ(Rows(name), "1:KOVA\\1010010130,2:KOVA\\1010020045");
    editor_.reset();
  }
}

// A description file of 20 MB: the editor shows its first lines and reads
// no more than a few kB of it.
TEST_F(ChannelEditorFaultTest, HugeDescriptionIsReadOnlyAsFarAsNeeded) {
  QByteArray text = "첫째 줄\r\n둘째 줄\r\n";
  const QByteArray line = QByteArray(70, 'a') + "\r\n";
  while (text.size() < 20 * 1024 * 1024) text += line;
  WriteFile(share_.path() + "/KOVA/1010020045/con01.txt", text);
  // One line without a break, cut inside a Hangul syllable at the limit.
  WriteFile(share_.path() + "/KOVA/1010010130/con01.txt", QString(40000, QChar(0xAC00)).toUtf8());
  TfrmZnNConfig& e = Open();
  e.grdConList->setCurrentCell(2, 0);
  e.grdConListClick();
  const QString shown = e.ProgramMemo->toPlainText();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("\n  첫째 줄\n  둘째 줄\n  aaaa"))) << shown.left(40).toStdString();
  EXPECT_LT(shown.size(), 64 * 1024);
  EXPECT_FALSE(shown.endsWith(QStringLiteral("a\n  a"))) << "a line cut in the middle";

  e.grdConList->setCurrentCell(1, 0);
  e.grdConListClick();
  const QString hangul = e.ProgramMemo->toPlainText();
  EXPECT_LT(hangul.size(), 20000);
  EXPECT_GT(hangul.size(), 1000);
  EXPECT_EQ(hangul.trimmed(), QString(hangul.trimmed().size(), QChar(0xAC00)));
}

// The screen settings saved while the server hangs: the save ends within the
// time limits with its message instead of freezing the window, nothing is
// written, and the same save works once the server answers again.
TEST_F(ChannelEditorFaultTest, ScreenSaveOnAHungServerEndsWithItsMessage) {
  ASSERT_TRUE(WaitForDatabase());
  TWQConfig config;
  config.Load(*data_);
  config.AdvText = QStringLiteral("멈춘 서버");
  ASSERT_TRUE(server_->Freeze());
  ClearShownMessages();
  QElapsedTimer elapsed;
  elapsed.start();
  EXPECT_FALSE(SaveWQConfig(config, *data_));
  EXPECT_LT(elapsed.elapsed(), 20000);  // only catches a hang
  ASSERT_EQ(ShownMessages().size(), 1);
  EXPECT_TRUE(ShownMessages()[0].startsWith(QStringLiteral("화면관리를 저장하지 못했습니다."))) << ShownMessages()[0].toStdString();

  ASSERT_TRUE(server_->Thaw());
  ASSERT_TRUE(WaitForDatabase());
  EXPECT_EQ(server_->Sql(QStringLiteral("SELECT count(*) FROM WQOPTION WHERE SETUPUSER = '%1'").arg(key_)), "0");
  EXPECT_TRUE(SaveWQConfig(config, *data_)) << ShownMessages().join('|').toStdString();
  TWQConfig loaded;
  loaded.Load(*data_);
  EXPECT_EQ(loaded.AdvText, QStringLiteral("멈춘 서버"));
}
