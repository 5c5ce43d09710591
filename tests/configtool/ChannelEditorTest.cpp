// The content channel editor offscreen on a clinic of its own and a share of
// generated packages: loading and the one-time check list, adding with the
// duplicate question, new/save/move/delete against the database, the
// download mark and downloads from a real kovaweb, side emphasis, the
// question before unsaved edits are left, and the preview.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QBuffer>
#include <QApplication>

#include "TestProgram.h"
#include "TestWait.h"
#include "ToolFixture.h"
#include "configtool/app/DMain.h"
#include "configtool/data/ContsList.h"
#include "configtool/data/ContsLstContainer.h"
#include "configtool/data/Sharedir.h"
#include "configtool/data/ZnToolData.h"
#include "configtool/editors/frmCustCondiName.h"
#include "configtool/editors/frmZnNConfig.h"
#include "configtool/service/ContentDownload.h"
#include "configtool/service/ContentService.h"
#include "configtool/widgets/ImageButton.h"
#include "configtool/widgets/ToolMessages.h"
#include "devices/ZnConfig.h"
#include "mediacontrol/ZnFileControl.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

QByteArray Jpeg(QColor colour) {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG");
  return bytes;
}

// The share's packages by code order: two without their video (the maker's
// service has the first one's), a picture and a description on the second.
struct Package {
  const char* folder;
  QByteArray title;
  bool video;
};
const Package kPackages[] = {
    {"1010010130", "\xc4\xa1\xbe\xc6 \xb0\xfc\xb8\xae", false},  // "치아 관리" in CP949
    {"1010020045", "Brushing", true},
    {"2030150905", "Flu season", true},
    {"3070010200", "심장 건강", false},
};

class ChannelEditorTest : public ToolFixture {
 protected:
  void SetUp() override {
    ToolFixture::SetUp();
    if (IsSkipped()) return;
    qputenv("ZN_NONINTERACTIVE", "1");
    Sql("INSERT INTO WQMULTICODE VALUES (1, 0, 1, '치과', 1), (1, 0, 2, '내과', 1), (1, 0, 3, '순환기', 1),"
        "(2, 1, 1, '치아', 1), (2, 2, 3, '독감', 1), (2, 3, 7, '심장', 1);"
        "INSERT INTO WQLIBMAIN VALUES ('PANEL1',1,'진료안내'),('PANEL1',2,'건강상식');"
        "INSERT INTO WQLIBSUB (PCKEY,WQLMID,WQLSSEQ,WQLSNAME,WQLSPATH,WQLSMIN,WQLSSEC) VALUES "
        "('PANEL1',1,1,'Brushing','KOVA\\1010020045',0,45),('PANEL1',1,2,'Flu season','KOVA\\2030150905',9,5),"
        "('PANEL1',2,1,'치아 관리','KOVA\\1010010130',1,30),('PANEL1',2,2,'Brushing','KOVA\\1010020045',0,45);");
    ASSERT_TRUE(share_.isValid() && maker_.isValid());
    for (const Package& p : kPackages) {
      const QString dir = Kova() + "/" + p.folder;
      WriteFile(dir + "/start.swf", "FWS");
      WriteFile(dir + "/TITLE.ini", "[TITLE]\r\nNAME=" + p.title + "\r\n");
      if (p.video) WriteFile(dir + "/start.avi", "RIFF share video");
    }
    WriteFile(Kova() + "/1010020045/img.jpg", Jpeg(Qt::red));
    WriteFile(Kova() + "/1010020045/con01.txt", "Line one\r\nLine two\r\n");
    WriteFile(Kova() + "/MainImg/img.jpg", Jpeg(Qt::green));
    // The maker's copy of the first package's video (a few hundred kilobytes).
    makerVideo_ = QByteArray("RIFF") + QByteArray(300000, 'v');
    WriteFile(maker_.path() + "/1010010130/start.avi", makerVideo_);
    ASSERT_TRUE(TfmDirShare::SaveShareDir(share_.path()));
    WriteFile(Folders::System() + "/KOVA.ini", "[HOSINFO]\r\nYOYANGNUM=11100001\r\n");
    WriteFile(Folders::System() + "/MRO2000.ini", "[ISINTERNET]\r\nDO NOT CHECK INTERNET=1\r\n");

    device_ = std::make_unique<TZnConfig>(*data_);
    service_ = std::make_unique<TContentService>();
    names_.clear();
    questions_.clear();
    answers_.clear();
    TCustCondiName::SetAnswerer([this](const QString&, const QString&) {
      return names_.isEmpty() ? QString() : names_.takeFirst();
    });
    SetConfirmationAnswerer([this](const QString& text) {
      questions_ << text;
      return answers_.isEmpty() ? false : answers_.takeFirst();
    });
  }
  void TearDown() override {
    TCustCondiName::SetAnswerer({});
    SetConfirmationAnswerer({});
    editor_.reset();
    service_.reset();
    device_.reset();
    ToolFixture::TearDown();
  }
  QString Kova() const { return share_.path() + "/KOVA"; }

  TfrmZnNConfig& Open() {
    editor_ = std::make_unique<TfrmZnNConfig>(*data_, device_.get(), service_.get());
    editor_->resize(1000, 656);
    editor_->show();
    return *editor_;
  }
  // The channel shown by combo index.
  void ShowChannel(int index) {
    editor_->ComboBox1->setCurrentIndex(index);
    editor_->ComboBox1Change();
  }
  static QStringList Column(const QTableWidget& grid, int column) {
    QStringList cells;
    for (int r = 1; r < grid.rowCount(); ++r)
      if (const QTableWidgetItem* item = grid.item(r, column)) cells << item->text();
    return cells;
  }
  QStringList Titles() const { return Column(*editor_->grdConList, 0); }
  QStringList ChannelTitles() const { return Column(*editor_->grdBroadList, 1); }
  QString Rows(const QString& channel) {
    return Sql("SELECT coalesce(string_agg(WQLSSEQ || ':' || WQLSPATH, ',' ORDER BY WQLSSEQ), '') FROM WQLIBSUB "
               "WHERE PCKEY = 'PANEL1' AND WQLMID = (SELECT WQLMID FROM WQLIBMAIN WHERE PCKEY = 'PANEL1' AND "
               "WQLMNAME = '" + QString(channel).replace("'", "''") + "')");
  }
  // kovaweb on the maker's folder; the editor's service points at it.
  std::unique_ptr<Program> StartService(const QStringList& extra = {}) {
    auto web = std::make_unique<Program>(ZN_KOVAWEB_BINARY,
                                         QStringList{"--port", "0", "--quiet", "--content", maker_.path()} + extra,
                                         QProcessEnvironment::systemEnvironment());
    const QString line = web->WaitForLine("listening on");
    EXPECT_FALSE(line.isEmpty()) << web->Output().toStdString();
    service_->SetBaseUrl("http://" + line.mid(line.indexOf("127.0.0.1")));
    return web;
  }
  // The colour under the download mark of channel-grid row (1-based).
  QColor MarkPixel(int row) {
    QTableWidget* grid = editor_->grdBroadList;
    const QImage shot = grid->viewport()->grab().toImage();
    return shot.pixelColor(editor_->DownloadMarkX(), grid->rowViewportPosition(row) + grid->rowHeight(row) / 2);
  }
  static bool IsMark(const QColor& c) { return c.blue() > 150 && c.red() < 80 && c.green() < 100; }
  bool PartFileLeft() const {
    for (const Package& p : kPackages)
      if (QFile::exists(Kova() + "/" + p.folder + "/start.avi.part")) return true;
    return false;
  }

  QTemporaryDir share_, maker_;
  QByteArray makerVideo_;
  std::unique_ptr<TZnConfig> device_;
  std::unique_ptr<TContentService> service_;
  std::unique_ptr<TfrmZnNConfig> editor_;
  QStringList names_, questions_;
  QList<bool> answers_;
};

}  // namespace

TEST_F(ChannelEditorTest, LoadsPackagesChannelsAndTheOneTimeCheckList) {
  TfrmZnNConfig& e = Open();
  // Packages by code; categories and channels with the new entry first.
  EXPECT_EQ(Titles(), QStringList({"치아 관리", "Brushing", "Flu season", "심장 건강"}));
  EXPECT_EQ(Column(*e.grdConList, 1), QStringList({"01:30", "00:45", "09:05", "02:00"}));
  EXPECT_EQ(e.cbTitle1->itemText(0), QStringLiteral("모두보기"));
  ASSERT_EQ(e.ComboBox1->count(), 3);
  EXPECT_EQ(e.ComboBox1->itemText(0), QStringLiteral("새로만들기"));
  EXPECT_EQ(e.ComboBox1->itemText(1), QStringLiteral("진료안내"));
  EXPECT_EQ(e.MailInstitution, QStringLiteral("11100001"));
  // The first content has no picture of its own: the default one shows.
  EXPECT_EQ(e.ActiveGrid, 0);
  EXPECT_EQ(e.grdConList->currentRow(), 1);
  ASSERT_TRUE(e.ScreenImg->isVisible());
  const QColor shown = e.ScreenImg->pixmap().toImage().pixelColor(e.ScreenImg->pixmap().rect().center());
  EXPECT_GT(shown.green(), 200);
  EXPECT_LT(shown.red(), 60);

  // A second level-1 category narrows the level-2 list and the contents.
  e.cbTitle1->setCurrentIndex(e.cbTitle1->findText("치과"));
  e.cbTitle1Change();
  EXPECT_EQ(Titles(), QStringList({"치아 관리", "Brushing"}));
  e.btnAllClick();
  EXPECT_EQ(Titles().size(), 4);

  // The check list arriving after the editor opened (one entry malformed)
  // restricts the contents once, until the next search.
  Open();
  data_->ContentCheckList = {"203015", "12x456", "101001"};
  editor_->CheckListArrived();
  EXPECT_EQ(Titles(), QStringList({"치아 관리", "Flu season"}));
  EXPECT_TRUE(data_->ContentCheckList.isEmpty());
  editor_->btnSearchContentsClick();
  EXPECT_EQ(Titles().size(), 4);
  // After a search of the user's own, a late list is dropped.
  data_->ContentCheckList = {"203015"};
  editor_->CheckListArrived();
  EXPECT_EQ(Titles().size(), 4);
  EXPECT_TRUE(data_->ContentCheckList.isEmpty());
}

TEST_F(ChannelEditorTest, AddingAsksBeforeASecondCopy) {
  TfrmZnNConfig& e = Open();
  ShowChannel(1);  // 진료안내: Brushing, Flu season
  EXPECT_EQ(ChannelTitles(), QStringList({"Brushing", "Flu season"}));
  EXPECT_EQ(e.lblRunTime->text(), QStringLiteral("09:50"));

  e.grdConList->setCurrentCell(2, 0);  // Brushing
  answers_ = {false};
  e.btnBroadClick();
  ASSERT_EQ(questions_.size(), 1);
  EXPECT_EQ(questions_[0], QStringLiteral("[Brushing] 은(는) 이미 방송편성 된 컨텐츠입니다\r\n\r\n중복하여 추가하시겠습니까?"));
  EXPECT_EQ(ChannelTitles().size(), 2);
  EXPECT_FALSE(e.Modified());
  answers_ = {true};
  e.btnBroadClick();
  EXPECT_EQ(ChannelTitles(), QStringList({"Brushing", "Flu season", "Brushing"}));
  EXPECT_EQ(e.lblRunTime->text(), QStringLiteral("10:35"));
  EXPECT_TRUE(e.Modified());

  // "모두 방송편성" on the new channel, which holds one of the four shown
  // contents: one question; declined, the other three follow it in order.
  ShowChannel(0);
  EXPECT_FALSE(e.BtnDownload->isEnabled());
  e.grdConList->setCurrentCell(3, 0);  // Flu season
  e.btnBroadClick();
  questions_.clear();
  answers_ = {false};
  e.nAllAddBroadClick();
  EXPECT_EQ(questions_.size(), 1);
  EXPECT_EQ(ChannelTitles(), QStringList({"Flu season", "치아 관리", "Brushing", "심장 건강"}));
  EXPECT_EQ(e.lblRunTime->text(), QStringLiteral("13:20"));
  EXPECT_TRUE(e.BtnDownload->isEnabled());  // two of them lack their video
}

TEST_F(ChannelEditorTest, NewSaveMoveAndDeleteChannels) {
  TfrmZnNConfig& e = Open();
  // A new channel is stored at once, empty, and shown.
  names_ = {"오후 채널"};
  e.btnNewBroadSetClick();
  EXPECT_EQ(Sql("SELECT count(*) FROM WQLIBMAIN WHERE PCKEY = 'PANEL1' AND WQLMNAME = '오후 채널'"), "1");
  EXPECT_EQ(e.ComboBox1->currentText(), QStringLiteral("오후 채널"));
  EXPECT_EQ(e.ComboBox1->currentIndex(), e.ComboBox1->count() - 1);
  EXPECT_TRUE(ChannelTitles().isEmpty());
  EXPECT_TRUE(ShownMessages().contains(QString::fromUtf8(kChannelAddedMessage)));
  // A name in use is refused with the message and nothing written.
  names_ = {"진료안내"};
  e.btnNewBroadSetClick();
  EXPECT_TRUE(ShownMessages().contains("입력하신 스케쥴 명이 이미 존재 합니다. 다시 입력 하십시오."));
  EXPECT_EQ(Sql("SELECT count(*) FROM WQLIBMAIN WHERE PCKEY = 'PANEL1'"), "3");
  // A quote in a name goes through the database unchanged.
  names_ = {"it's 채널"};
  e.btnNewBroadSetClick();
  EXPECT_EQ(Sql("SELECT count(*) FROM WQLIBMAIN WHERE WQLMNAME = 'it''s 채널'"), "1");

  // Moving the second content to the top and saving stores the new order.
  ShowChannel(1);
  e.grdBroadList->setCurrentCell(2, 1);
  e.MoveChannelRow(true);
  EXPECT_EQ(e.grdBroadList->currentRow(), 1);
  EXPECT_TRUE(e.Modified());
  ClearShownMessages();
  EXPECT_TRUE(e.btnSaveBroadSetClick());
  EXPECT_EQ(Rows("진료안내"), "1:KOVA\\2030150905,2:KOVA\\1010020045");
  EXPECT_EQ(ShownMessages(), QStringList({"저장되었습니다"}));
  EXPECT_FALSE(e.Modified());

  // The new entry with contents, saved under a name asked for then.
  ShowChannel(0);
  e.grdConList->setCurrentCell(3, 0);
  e.btnBroadClick();
  e.grdConList->setCurrentCell(1, 0);
  e.btnBroadClick();
  names_ = {"아침"};
  EXPECT_TRUE(e.btnSaveBroadSetClick());
  EXPECT_EQ(Rows("아침"), "1:KOVA\\2030150905,2:KOVA\\1010010130");
  EXPECT_EQ(e.ComboBox1->currentText(), QStringLiteral("아침"));
  EXPECT_EQ(ChannelTitles(), QStringList({"Flu season", "치아 관리"}));
  // Without a name nothing is written and no message shows.
  ShowChannel(0);
  ClearShownMessages();
  EXPECT_FALSE(e.btnSaveBroadSetClick());
  EXPECT_TRUE(ShownMessages().isEmpty());

  // Deleting "새로만들기" does nothing even when confirmed.
  const QString before = Sql("SELECT count(*) FROM WQLIBMAIN WHERE PCKEY = 'PANEL1'");
  answers_ = {true};
  e.btnDelBroadSetClick();
  EXPECT_EQ(Sql("SELECT count(*) FROM WQLIBMAIN WHERE PCKEY = 'PANEL1'"), before);
  // Declined, the channel stays; confirmed, the question names it, its rows
  // go and the entry before it is shown.
  ShowChannel(2);
  answers_ = {false};
  e.btnDelBroadSetClick();
  EXPECT_EQ(Rows("건강상식"), "1:KOVA\\1010010130,2:KOVA\\1010020045");
  questions_.clear();
  answers_ = {true};
  e.btnDelBroadSetClick();
  ASSERT_EQ(questions_.size(), 1);
  EXPECT_TRUE(questions_[0].startsWith("[건강상식]"));
  EXPECT_TRUE(questions_[0].endsWith("삭제하시겠습니까?"));
  EXPECT_EQ(Sql("SELECT count(*) FROM WQLIBMAIN WHERE WQLMNAME = '건강상식'"), "0");
  EXPECT_EQ(Sql("SELECT count(*) FROM WQLIBSUB WHERE PCKEY = 'PANEL1' AND WQLMID = 2"), "0");
  EXPECT_EQ(e.ComboBox1->currentText(), QStringLiteral("진료안내"));
}

TEST_F(ChannelEditorTest, MarksAndDownloadsMissingVideos) {
  TfrmZnNConfig& e = Open();
  auto web = StartService();
  // Every video present: no mark, the button off.
  ShowChannel(1);
  EXPECT_FALSE(e.BtnDownload->isEnabled());
  EXPECT_FALSE(IsMark(MarkPixel(1)));
  // 건강상식 lacks the first one's video: the mark is drawn in its title cell.
  ShowChannel(2);
  EXPECT_TRUE(e.BtnDownload->isEnabled());
  EXPECT_TRUE(IsMark(MarkPixel(1))) << MarkPixel(1).name().toStdString();
  EXPECT_FALSE(IsMark(MarkPixel(2)));

  // A release away from the mark downloads nothing.
  const int y = e.grdBroadList->rowViewportPosition(1) + 4;
  e.BroadListMouseUp(QPoint(40, y));
  EXPECT_FALSE(e.Downloading());
  // On the mark: the maker's video arrives in the package folder of the share.
  ClearShownMessages();
  e.BroadListMouseUp(QPoint(e.DownloadMarkX() + 5, y));
  EXPECT_TRUE(e.Downloading());
  EXPECT_TRUE(e.pbDownload->isVisible());
  EXPECT_FALSE(e.BtnDownload->isEnabled());
  ASSERT_TRUE(WaitUntil([&] { return !e.Downloading(); }, 20000));
  QFile video(Kova() + "/1010010130/start.avi");
  ASSERT_TRUE(video.open(QIODevice::ReadOnly));
  EXPECT_EQ(video.readAll(), makerVideo_);
  EXPECT_FALSE(PartFileLeft());
  EXPECT_FALSE(e.BtnDownload->isEnabled());
  EXPECT_FALSE(e.pbDownload->isVisible());
  EXPECT_FALSE(IsMark(MarkPixel(1)));
  // The scanned list knows it too: a copy added now has its video.
  EXPECT_TRUE(e.ContentList().GetSelected(0)->HasVideo);
  EXPECT_TRUE(WaitUntil([] { return ShownMessages().contains(QString::fromUtf8(kDownloadDoneMessage)); }));

  // A video the service does not have: the failure is named on the status
  // line, the mark stays, and no completion message.
  e.grdConList->setCurrentCell(4, 0);  // 심장 건강
  e.btnBroadClick();
  ClearShownMessages();
  e.btnDownloadClick();
  ASSERT_TRUE(WaitUntil([&] { return !e.Downloading(); }, 20000));
  EXPECT_TRUE(e.lblDownload->text().contains("3070010200")) << e.lblDownload->text().toStdString();
  EXPECT_TRUE(e.lblDownload->text().contains("다운로드 실패"));
  EXPECT_TRUE(IsMark(MarkPixel(3)));
  EXPECT_TRUE(e.BtnDownload->isEnabled());
  WaitUntil([] { return false; }, 100);
  EXPECT_TRUE(ShownMessages().isEmpty()) << ShownMessages().join('|').toStdString();
  EXPECT_FALSE(QFile::exists(Kova() + "/3070010200/start.avi"));
  EXPECT_FALSE(PartFileLeft());
}

TEST_F(ChannelEditorTest, CancelStopsADownloadAndLeavesNothing) {
  TfrmZnNConfig& e = Open();
  auto web = StartService({"--mode", "slow", "--delay-ms", "5000"});
  ShowChannel(2);
  e.btnDownloadClick();
  ASSERT_TRUE(e.Downloading());
  EXPECT_TRUE(e.btnCancelDownload->isVisible());
  WaitUntil([] { return false; }, 300);
  e.btnCancelDownload->click();
  EXPECT_TRUE(WaitUntil([&] { return !e.Downloading(); }, 5000));
  EXPECT_EQ(e.lblDownload->text(), QStringLiteral("다운로드를 취소했습니다."));
  EXPECT_FALSE(QFile::exists(Kova() + "/1010010130/start.avi"));
  EXPECT_FALSE(PartFileLeft());
  EXPECT_TRUE(e.BtnDownload->isEnabled());
  EXPECT_FALSE(e.btnCancelDownload->isVisible());
}

TEST_F(ChannelEditorTest, SidesFollowTheControlsInUse) {
  TfrmZnNConfig& e = Open();
  EXPECT_EQ(e.ActiveSide(), 0);
  EXPECT_EQ(e.lblRunTime->palette().color(QPalette::Window), QColor(0xDA, 0xDA, 0xDA));
  ShowChannel(1);
  e.grdBroadList->setCurrentCell(1, 1);
  e.grdBroadListClick();
  EXPECT_EQ(e.ActiveSide(), 1);
  EXPECT_EQ(e.ActiveGrid, 1);
  EXPECT_EQ(e.lblRunTime->palette().color(QPalette::Window), QColor(Qt::black));
  EXPECT_EQ(e.lblRunTime->palette().color(QPalette::WindowText), QColor(0xCD, 0xCD, 0xCD));
  // The background shows the side in use: the right third lit now.
  const QImage right = e.grab().toImage();
  e.btnSearchContentsClick();
  EXPECT_EQ(e.ActiveSide(), 0);
  const QImage left = e.grab().toImage();
  EXPECT_NE(right.pixelColor(8, 640), left.pixelColor(8, 640));
  // Entering the channel combo selects the channel side again.
  e.activateWindow();
  e.ComboBox1->setFocus();
  QApplication::processEvents();
  if (e.ComboBox1->hasFocus()) EXPECT_EQ(e.ActiveSide(), 1);
}

TEST_F(ChannelEditorTest, PreviewShowsPictureDescriptionAndPlaysTheMovie) {
  TfrmZnNConfig& e = Open();
  e.grdConList->setCurrentCell(2, 0);  // Brushing: its own picture and description
  e.grdConListClick();
  const QImage picture = e.ScreenImg->pixmap().toImage();
  EXPECT_GT(picture.pixelColor(picture.rect().center()).red(), 200);
  EXPECT_EQ(e.ProgramMemo->toPlainText(), QStringLiteral("\n  Line one\n  Line two\n  "));
  e.grdConList->setCurrentCell(3, 0);  // no description
  e.grdConListClick();
  EXPECT_TRUE(e.ProgramMemo->toPlainText().isEmpty());

  // Play: the package's movie through the file control, which takes the
  // package's video in place of the Flash movie.
  e.grdConList->setCurrentCell(2, 0);
  e.btnPlayClick();
  ASSERT_NE(e.Preview(), nullptr);
  EXPECT_EQ(QFileInfo(e.Preview()->CurrentFile).absolutePath(), QFileInfo(Kova() + "/1010020045").absoluteFilePath());
  EXPECT_TRUE(e.Preview()->CurrentFile.endsWith("start.avi"));
  EXPECT_FALSE(e.ScreenImg->isVisible());
  // Next and previous move the row and play it; not past either end.
  e.PlayNeighbour(true);
  EXPECT_EQ(e.grdConList->currentRow(), 3);
  EXPECT_TRUE(e.Preview()->CurrentFile.contains("2030150905"));
  e.grdConList->setCurrentCell(4, 0);
  e.PlayNeighbour(true);
  EXPECT_EQ(e.grdConList->currentRow(), 4);
  e.grdConList->setCurrentCell(1, 0);
  e.PlayNeighbour(false);
  EXPECT_EQ(e.grdConList->currentRow(), 1);
  // Stop brings the picture back; hiding the editor releases the players.
  e.btnStopClick();
  EXPECT_TRUE(e.ScreenImg->isVisible());
  e.hide();
  EXPECT_EQ(e.Preview()->Player, nullptr);
  // The inquiry page carries the institution number.
  service_->SetBaseUrl("http://127.0.0.1:9");
  e.btnUrlClick();
  EXPECT_EQ(e.LastOpenedUrl, QStringLiteral("http://127.0.0.1:9/kova/Mail_Send.aspx?yoyangNum=11100001"));
}

TEST_F(ChannelEditorTest, UnsavedEditsAskBeforeTheEditorIsLeft) {
  Registry::WriteString(QString::fromLatin1(kKovaRegistryKey), QStringLiteral("ContentServiceUrl"), QString());
  auto main = std::make_unique<TfrmDMain>(*data_);
  main->show();
  main->imgKova->Click();
  auto* editor = dynamic_cast<TfrmZnNConfig*>(main->CurrentChild());
  ASSERT_NE(editor, nullptr);
  // Nothing edited: no question.
  main->imgSched->Click();
  EXPECT_TRUE(questions_.isEmpty());
  EXPECT_EQ(main->CurrentKind(), TToolChild::Schedules);
  main->imgKova->Click();
  editor->grdConList->setCurrentCell(1, 0);
  editor->btnBroadClick();
  ASSERT_TRUE(editor->Modified());
  // Declined: the editor stays with its edit.
  answers_ = {false};
  main->imgView->Click();
  ASSERT_EQ(questions_.size(), 1);
  EXPECT_EQ(questions_[0], QString::fromUtf8(kChannelLeaveQuestion));
  EXPECT_EQ(main->CurrentChild(), editor);
  EXPECT_EQ(editor->ChannelList->Count(), 1);
  // Confirmed: the other editor opens.
  answers_ = {true};
  main->imgView->Click();
  EXPECT_EQ(main->CurrentKind(), TToolChild::Screen);
  main->close();
}
