// The KOVAConfig program itself on an X server, driven by a user's clicks:
// the channel editor's preview plays a package's Flash movie (▶ on a
// package, a double click on a channel row) and shows it on the screen,
// with and without the content service's start page before it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "../panel/XInput.h"
#include "TestClinic.h"
#include "TestDisplay.h"
#include "TestMedia.h"
#include "TestProgram.h"
#include "TestWait.h"
#include "configtool/app/DMain.h"
#include "configtool/data/Sharedir.h"
#include "configtool/data/ZnToolData.h"
#include "configtool/editors/frmZnNConfig.h"
#include "configtool/service/ContentService.h"
#include "configtool/widgets/ImageButton.h"
#include "configtool/widgets/frmImagePool.h"
#include "devices/ZnConfig.h"
#include "platform/Registry.h"

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

// Where the tool's controls are on its window, read from the same classes
// the program shows (their layout is fixed; rows follow the font).
struct ToolPlaces {
  QPoint kova;        // the menu button of the channel editor
  QPoint play;        // ▶ under the preview
  QPoint channels;    // the choice of channel
  QPoint channelRow;  // the first row of the channel grid
  QPoint packageRow[4];  // rows 1 to 3 of the package grid
  QPoint stop;        // ■ under the preview
  QRect preview;      // the preview's video area
  QRect download;     // the start page's button to the channel editor
};

bool IsMagenta(const QColor& c) { return c.red() > 200 && c.blue() > 200 && c.green() < 60; }
bool IsCyan(const QColor& c) { return c.green() > 200 && c.blue() > 200 && c.red() < 60; }
bool IsLime(const QColor& c) { return c.green() > 200 && c.red() < 60 && c.blue() < 60; }
bool IsRed(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
bool IsWhite(const QColor& c) { return c.red() == 255 && c.green() == 255 && c.blue() == 255; }
bool IsDark(const QColor& c) { return c.red() < 80 && c.green() < 80 && c.blue() < 80; }
bool IsOrange(const QColor& c) { return c.red() > 180 && c.green() > 70 && c.green() < 160 && c.blue() < 80; }

// The share of the test: two Flash packages (magenta and cyan) without a
// video beside them; the channel "안내" holds the cyan one.
class ToolPreview : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    if (!display_.Available()) GTEST_SKIP() << "no Xvfb: install it (scripts/setup)";
    ASSERT_TRUE(input_.Available()) << "no XTEST on the test display";
    clinic_ = std::make_unique<TestClinicSchema>();
    folder_.UseClinic(*clinic_);
    qputenv("ZN_NONINTERACTIVE", "1");
    port_ = FreePort();
    clinic_->Sql(QStringLiteral("INSERT INTO PCINFO VALUES ('TV1','127.0.0.1',0);"
                               "INSERT INTO FOPTION VALUES ('ZADUZU','ZADUZU','Live Service Port','%1');"
                               "INSERT INTO WQOPTION VALUES ('ZADUZU','ZADUZU','ZNPANEL IP0','TV1'),"
                               "('ZADUZU','ZADUZU','ZNPANEL YOYANGNUM0','11100001');"
                               "INSERT INTO WQLIBMAIN VALUES ('TV1',1,'안내');"
                               "INSERT INTO WQLIBSUB (PCKEY,WQLMID,WQLSSEQ,WQLSNAME,WQLSPATH,WQLSMIN,WQLSSEC) VALUES "
                               "('TV1',1,1,'Cyan','KOVA\\2030150905',0,30);")
                    .arg(port_));
    ASSERT_TRUE(share_.isValid() && media_.Flash("magenta.swf", "magenta", 30) && media_.Flash("cyan.swf", "cyan", 30));
    const QString kova = share_.path() + "/KOVA";
    ASSERT_TRUE(QDir().mkpath(kova + "/1010010130") && QDir().mkpath(kova + "/2030150905"));
    ASSERT_TRUE(QFile::copy(media_.Path("magenta.swf"), kova + "/1010010130/start.swf"));
    ASSERT_TRUE(QFile::copy(media_.Path("cyan.swf"), kova + "/2030150905/start.swf"));
    WriteFile(kova + "/1010010130/TITLE.ini", "[TITLE]\r\nNAME=Magenta\r\n");
    WriteFile(kova + "/2030150905/TITLE.ini", "[TITLE]\r\nNAME=Cyan\r\n");
    ASSERT_TRUE(TfmDirShare::SaveShareDir(share_.path()));
    WriteFile(folder_.System() + "/MRO2000.ini", "[ISINTERNET]\r\nDO NOT CHECK INTERNET=1\r\n");
    WriteFile(folder_.System() + "/KOVA.ini", "[HOSINFO]\r\nYOYANGNUM=11100001\r\n");

    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("MRO2000_HOME", folder_.Base());
    env_.insert("ZN_SYSTEM_DIR", folder_.System());
    env_.insert("XDG_RUNTIME_DIR", folder_.Runtime());
    env_.insert("ZN_HOST_ADDRESSES", "127.0.0.1");
    env_.insert("ZN_NONINTERACTIVE", "1");
    env_.insert("DISPLAY", display_.Display());
    env_.insert("QT_QPA_PLATFORM", "xcb");
    env_.insert("ZN_AUDIO_SINK", "fakesink sync=true");
  }
  void TearDown() override { Registry::WriteString("SOFTWARE\\Norvel\\KOVA", "ContentServiceUrl", QString()); }

  // The places of the controls, from the tool's classes in this process.
  ToolPlaces Places() {
    ToolPlaces places;
    UseToolConnection(QStringLiteral("KOVAConfigTest"));
    {
      TDmZnToolData data;
      data.SetPanelKey(QStringLiteral("TV1"));
      TfrmDMain main(data);
      places.kova = main.imgKova->geometry().center();
      // At the lower right of the work area, 16 pixels in.
      const QSize button = TImagePool::Instance().Picture(QStringLiteral("FChalgoBtn")).size();
      places.download = QRect(QPoint(8 + 1000 - button.width() - 16, 104 + 656 - button.height() - 16), button);
      TZnConfig device(data);
      TContentService service;
      TfrmZnNConfig editor(data, &device, &service);
      editor.resize(1000, 656);
      editor.show();
      const QPoint work(8, 104);  // the work area on the window
      places.play = work + editor.btnPlay->geometry().center();
      places.stop = work + editor.btnStop->geometry().center();
      QTableWidget* packages = editor.grdConList;
      for (int r = 1; r <= 3; ++r)
        places.packageRow[r] = work + packages->viewport()->mapTo(&editor, QPoint(60, packages->rowViewportPosition(1) +
                                                                                    packages->rowHeight(1) * (r - 1) +
                                                                                    packages->rowHeight(1) / 2));
      places.channels = work + editor.ComboBox1->geometry().center();
      QTableWidget* grid = editor.grdBroadList;
      const QPoint row(grid->columnViewportPosition(1) + 20, grid->rowViewportPosition(1) + grid->rowHeight(1) / 2);
      places.channelRow = work + grid->viewport()->mapTo(&editor, row);
      places.preview = QRect(work + editor.PanVideo->mapTo(&editor, QPoint(0, 0)), editor.PanVideo->size());
    }
    UseToolConnection(QString());
    return places;
  }
  // The window's place on the screen: the tool centres itself.
  QPoint Origin(const QSize& screen) const {
    return QPoint((screen.width() - 1) / 2 - (TfrmDMain::ClientWidth - 1) / 2,
                  (screen.height() - 1) / 2 - (TfrmDMain::ClientHeight - 1) / 2);
  }
  // A picture of the screen (kept in ZN_SAVE_SHOTS when set).
  QImage Screen(const QString& name) {
    const QString keep = qEnvironmentVariable("ZN_SAVE_SHOTS");
    return GrabScreen(ZN_ZNGRAB_BINARY, env_, (keep.isEmpty() ? folder_.Root() : keep) + "/" + name);
  }
  void Click(QPoint at, int times = 1) {
    input_.MoveTo(at.x(), at.y());
    for (int i = 0; i < times; ++i) {
      input_.Button(1, true);
      QThread::msleep(30);
      input_.Button(1, false);
      QThread::msleep(60);
    }
  }
  // Most of the preview's area (on the screen) in the colour.
  bool Shows(const QRect& area, bool (*colour)(const QColor&), const QString& shot, int percent = 80) {
    return Share(Screen(shot), area, colour) >= percent;
  }
  // The percentage of area (its edges left out) in the colour.
  static int Share(const QImage& screen, const QRect& area, bool (*colour)(const QColor&)) {
    int hits = 0, all = 0;
    const int edge = std::min(10, area.height() / 4);
    for (int y = area.top() + edge; y < area.bottom() - edge; y += 4)
      for (int x = area.left() + edge; x < area.right() - edge; x += 4) {
        ++all;
        if (colour(screen.pixelColor(x, y))) ++hits;
      }
    return all > 0 ? hits * 100 / all : 0;
  }

  TestDisplay display_{1280, 900};
  XInput input_{display_.Display()};
  std::unique_ptr<TestClinicSchema> clinic_;
  TestProductFolder folder_;
  TestMedia media_;
  QTemporaryDir share_;
  QProcessEnvironment env_;
  int port_ = 0;
};

class ToolPreviewTest : public ToolPreview, public testing::WithParamInterface<bool> {};

int Count(const QString& text, const QString& part) { return static_cast<int>(text.count(part)); }

}  // namespace

// ▶ on the first package shows its magenta movie in the preview; a double
// click on the channel's row shows the cyan one; the program's output has
// no line of a view that cannot draw, neither at once nor a while later.
TEST_P(ToolPreviewTest, TheChannelEditorsPreviewShowsAFlashPackageOnTheScreen) {
  const bool startPage = GetParam();
  std::unique_ptr<Program> web;
  if (startPage) {
    // The content service answers: the start page is the service's web page.
    QTemporaryDir maker;
    web = std::make_unique<Program>(ZN_KOVAWEB_BINARY, QStringList{"--port", "0", "--quiet", "--content", maker.path()}, env_);
    const QString line = web->WaitForLine("listening on");
    ASSERT_FALSE(line.isEmpty()) << web->Output().toStdString();
    Registry::WriteString("SOFTWARE\\Norvel\\KOVA", "ContentServiceUrl", "http://" + line.mid(line.indexOf("127.0.0.1")));
  } else {
    Registry::WriteString("SOFTWARE\\Norvel\\KOVA", "ContentServiceUrl", "http://127.0.0.1:9");
  }
  const ToolPlaces places = Places();
  Program server(ZN_ZNMSGD_BINARY, {"--listen", "127.0.0.1", "--port", QString::number(port_)}, env_);
  ASSERT_TRUE(server.WaitFor("listening")) << server.Output().toStdString();
  Program tool(ZN_TOOL_BINARY, {"TV1"}, env_);
  ASSERT_TRUE(tool.WaitFor("KOVAConfig: ready")) << tool.Output().toStdString();
  const QString startShown = startPage ? "showing the web start page" : "showing the start picture";
  ASSERT_TRUE(tool.WaitFor(startShown)) << tool.Output().toStdString();
  const QPoint origin = Origin(Screen("start.png").size());
  if (startPage) {
    // The page drawn over the whole work area (its title; its white, not the
    // area's grey, down to the bottom) and, over it, the button to the
    // channel editor.
    const QRect page = QRect(8, 104, 1000, 656).translated(origin);
    const QRect heading(page.left() + 10, page.top() + 20, 400, 40);  // the page's title
    const QRect besideButton(page.left(), places.download.translated(origin).top(), 400, places.download.height());
    EXPECT_TRUE(WaitUntil(
        [&] {
          const QImage screen = Screen("start.png");
          return Share(screen, heading, IsDark) > 3 && Share(screen, besideButton, IsWhite) > 95 &&
                 Share(screen, places.download.translated(origin), IsOrange) > 50;
        },
        10000))
        << tool.Output().toStdString();
  }
  Click(origin + places.kova);
  ASSERT_TRUE(tool.WaitFor("showing the content channel editor")) << tool.Output().toStdString();
  QThread::msleep(300);

  const QRect preview = places.preview.translated(origin);
  Click(origin + places.play);
  EXPECT_TRUE(WaitUntil([&] { return Shows(preview, IsMagenta, "play.png"); }, 20000))
      << tool.Output().toStdString();

  // The channel "안내" chosen (the entry after "새로만들기"), its row double clicked.
  Click(origin + places.channels);
  QThread::msleep(300);
  input_.Key(0xFF54);  // Down
  input_.Key(0xFF0D);  // Return
  QThread::msleep(300);
  Click(origin + places.channelRow, 2);
  EXPECT_TRUE(WaitUntil([&] { return Shows(preview, IsCyan, "channel.png"); }, 20000))
      << tool.Output().toStdString();

  // A while of playing: the movie still shows and nothing repeats a failure.
  QThread::msleep(3000);
  EXPECT_TRUE(Shows(preview, IsCyan, "later.png"));
  const QString out = tool.Output();
  EXPECT_EQ(Count(out, "QRhiGles2"), 0) << out.toStdString();
  EXPECT_LE(Count(out, "make context current"), 1) << out.toStdString();
  EXPECT_TRUE(tool.Terminate(20000));
}

// A package with its video and picture beside a Flash one: the picture when
// the package is chosen, the video on ▶, the picture again on ■, then a
// Flash movie and the video again, each over the one before.
TEST_F(ToolPreview, VideoPictureAndFlashMovieTakeTurnsInThePreview) {
  if (!TestMedia::Available()) GTEST_SKIP() << "no ffmpeg (scripts/setup)";
  const QString package = share_.path() + "/KOVA/3070010200";
  ASSERT_TRUE(QDir().mkpath(package));
  ASSERT_TRUE(media_.Mp4("lime.mp4", "lime", 30) && media_.Picture("red.jpg", "red"));
  ASSERT_TRUE(QFile::copy(media_.Path("magenta.swf"), package + "/start.swf"));
  ASSERT_TRUE(QFile::copy(media_.Path("lime.mp4"), package + "/start.avi"));
  ASSERT_TRUE(QFile::copy(media_.Path("red.jpg"), package + "/img.jpg"));
  WriteFile(package + "/TITLE.ini", "[TITLE]\r\nNAME=Lime\r\n");
  Registry::WriteString("SOFTWARE\\Norvel\\KOVA", "ContentServiceUrl", "http://127.0.0.1:9");
  const ToolPlaces places = Places();
  Program server(ZN_ZNMSGD_BINARY, {"--listen", "127.0.0.1", "--port", QString::number(port_)}, env_);
  ASSERT_TRUE(server.WaitFor("listening")) << server.Output().toStdString();
  Program tool(ZN_TOOL_BINARY, {"TV1"}, env_);
  ASSERT_TRUE(tool.WaitFor("showing the start picture")) << tool.Output().toStdString();
  const QPoint origin = Origin(Screen("start.png").size());
  Click(origin + places.kova);
  ASSERT_TRUE(tool.WaitFor("showing the content channel editor")) << tool.Output().toStdString();
  QThread::msleep(300);
  const QRect preview = places.preview.translated(origin);

  const struct {
    const char* step;
    QPoint click;
    bool (*colour)(const QColor&);
  } steps[] = {
      {"the package chosen: its picture", places.packageRow[3], IsRed},
      {"▶: its video", places.play, IsLime},
      {"■: its picture again", places.stop, IsRed},
      {"another package's Flash movie", places.packageRow[1], nullptr},
      {"", places.play, IsMagenta},
      {"the video again", places.packageRow[3], nullptr},
      {"", places.play, IsLime},
  };
  int shot = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    Click(origin + s.click);
    QThread::msleep(200);
    if (!s.colour) continue;
    const QString name = QStringLiteral("turn%1.png").arg(++shot);
    EXPECT_TRUE(WaitUntil([&] { return Shows(preview, s.colour, name); }, 20000)) << tool.Output().toStdString();
  }
  EXPECT_EQ(Count(tool.Output(), "QRhiGles2"), 0) << tool.Output().toStdString();
  EXPECT_TRUE(tool.Terminate(20000));
}

INSTANTIATE_TEST_SUITE_P(StartPage, ToolPreviewTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("AfterTheWebStartPage") : std::string("AfterTheStartPicture");
                         });
