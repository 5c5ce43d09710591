// The running panel's screen layout changed from outside, as the screen
// editor of the configuration tool does it (WQOPTION rows, then "CHG*"
// "SCREEN REFRESH"), and by the hand of the staff (the splitter, the mouse
// over the media area, F6). Judged by the screen of a test X server, with a
// real pointer and keyboard on it.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "LivePanel.h"
#include "TestMedia.h"
#include "XInput.h"
#include "platform/IniFile.h"

namespace {

// The screen of the test display and the panel's frames on it with the
// default skin and the title pictures on: the frames sit in a margin of 6
// pixels left and right and below the title bar; the advert strip (105
// high) and a 2 pixel splitter take the bottom; the video window sits 6
// pixels inside the media frame, below its 40 pixel title.
constexpr int kScreenWidth = 1920;
constexpr int kMargin = 6;
constexpr int kContentTop = 52;
constexpr int kContentWidth = kScreenWidth - 2 * kMargin;
constexpr int kAreaHeight = 915;  // media and waiting area
constexpr int kSplitter = 2;

bool Dark(const QColor& c) { return c.red() < 40 && c.green() < 40 && c.blue() < 40; }
// Text, headers, counts: what is neither the white of an empty list nor dark.
bool Ink(const QColor& c) { return !Dark(c) && std::min({c.red(), c.green(), c.blue()}) < 200; }

// Where the waiting area is for a side and width.
QRect WaitingArea(bool left, int width) {
  const int x = left ? kMargin : kMargin + kContentWidth - width;
  return QRect(x, kContentTop, width, kAreaHeight);
}
QRect MediaArea(bool left, int waitWidth) {
  const int x = left ? kMargin + waitWidth + kSplitter : kMargin;
  return QRect(x, kContentTop, kContentWidth - waitWidth - kSplitter, kAreaHeight);
}

// The waiting lists are on the screen in their area: nothing dark covers
// them, and their names, headers and counts show.
QString ListsVisible(const QImage& screen, const QRect& area) {
  int dark = 0, ink = 0, all = 0;
  for (int y = area.top() + 50; y < area.bottom() - 10; y += 3)
    for (int x = area.left() + 6; x < area.right() - 6; x += 3, ++all) {
      const QColor c = screen.pixelColor(x, y);
      dark += Dark(c);
      ink += Ink(c);
    }
  if (all == 0) return QStringLiteral("no waiting area");
  if (dark * 50 > all) return QStringLiteral("%1 of %2 points of the waiting area dark").arg(dark).arg(all);
  if (ink * 200 < all) return QStringLiteral("only %1 of %2 points of the waiting area show the lists").arg(ink).arg(all);
  return QString();
}

// The media area is one surface of what it plays: no column of it shows
// anything but its picture or the dark around it (a gap, the lists, a frame
// left behind), and a picture, when one plays, fills a good part of it.
using Shows = std::function<bool(const QColor&)>;
QString MediaAreaWhole(const QImage& screen, const QRect& area, const Shows& picture) {
  const QRect inner = area.adjusted(20, 60, -20, -20);
  int pictureColumns = 0, columns = 0;
  for (int x = inner.left(); x <= inner.right(); x += 2, ++columns) {
    int shown = 0, inPicture = 0, all = 0;
    for (int y = inner.top(); y <= inner.bottom(); y += 8, ++all) {
      const QColor c = screen.pixelColor(x, y);
      const bool p = picture && picture(c);
      inPicture += p;
      shown += p || Dark(c);
    }
    if (shown * 10 < all * 9)
      return QStringLiteral("column %1 of the media area not its picture (%2 of %3)").arg(x).arg(shown).arg(all);
    pictureColumns += inPicture * 10 >= all * 9;
  }
  if (picture && pictureColumns * 3 < columns)
    return QStringLiteral("the picture in %1 of %2 columns of the media area").arg(pictureColumns).arg(columns);
  return QString();
}

struct Layout {
  const char* name;
  bool left;
  int columns;
  int rows;
  bool titles;  // room names and counts
  int rooms;
};

class LayoutLiveTest : public LivePanelTest {
 protected:
  void SetUp() override {
    LivePanelTest::SetUp();
    if (IsSkipped()) return;
    // An empty media area, the state of a new clinic: no schedule, no
    // playlist; the demo's four rooms.
    db_->Sql(
        "DELETE FROM WQSCHSUB WHERE PCKEY = 'TVPANEL'; DELETE FROM WQSCHMAIN WHERE PCKEY = 'TVPANEL';"
        "DELETE FROM WQLIBSUB WHERE PCKEY = 'TVPANEL'; DELETE FROM WQLIBMAIN WHERE PCKEY = 'TVPANEL';"
        "DELETE FROM WQOPTION WHERE SETUPUSER = 'TVPANEL' AND (SETUPSECT LIKE 'FILELIST%' OR SETUPSECT IN "
        "('LASTMEDIA', 'REPEATFILE', 'W LEFTLIST', 'W COL', 'W ROW', 'W LIST', 'W PERSON'));");
    SetRooms(4);
    TIniFile registry(folder_.System() + "/registry.ini");
    registry.WriteString("SOFTWARE\\Norvel\\KOVA", "ShareDir", share_.path());
  }
  void TearDown() override {
    if (db_ && db_->Running()) SetRooms(4);
    LivePanelTest::TearDown();
  }

  // The first n of the demo's rooms R01..R04, as the screen editor stores them.
  void SetRooms(int n) {
    db_->Sql("DELETE FROM WQOPTION WHERE SETUPUSER = 'TVPANEL' AND SETUPSECT LIKE 'TVVIEW PCLIST%'");
    for (int i = 0; i < n; ++i) SetPanelOption(QStringLiteral("TVVIEW PCLIST%1").arg(i), QStringLiteral("R0%1").arg(i + 1));
  }

  void Store(const Layout& layout) {
    SetPanelOption("W LEFTLIST", layout.left ? "1" : "0");
    SetPanelOption("W COL", QString::number(layout.columns));
    SetPanelOption("W ROW", QString::number(layout.rows));
    SetPanelOption("W LIST", layout.titles ? "1" : "0");
    SetPanelOption("W PERSON", layout.titles ? "1" : "0");
    SetRooms(layout.rooms);
  }

  // The screen editor's notice; true when the panel applied the settings.
  bool ScreenRefresh(Program& panel) {
    const qsizetype from = panel.Output().size();
    if (Zncall({"notify", "--to", kPanelIp, "SCREEN REFRESH"}) != 0) return false;
    return panel.WaitForAfter("settings applied", from);
  }

  // Waits until the screen shows the lists in their area and the media area
  // whole (what a user sees once the panel has drawn); the last finding
  // otherwise.
  std::string LayoutShown(bool left, int waitWidth, int ms = 8000,
                          const Shows& plays = nullptr) {
    QElapsedTimer t;
    t.start();
    QString why;
    do {
      const QImage screen = Screenshot();
      if (screen.isNull()) {
        why = QStringLiteral("no screenshot");
      } else {
        why = ListsVisible(screen, WaitingArea(left, waitWidth));
        if (why.isEmpty()) why = MediaAreaWhole(screen, MediaArea(left, waitWidth), plays);
        if (why.isEmpty()) return std::string();
      }
      QThread::msleep(300);
    } while (t.elapsed() < ms);
    const QString kept = QDir::temp().filePath(QStringLiteral("panellayout-failed.png"));
    Screenshot().save(kept);
    return (why + QStringLiteral(" (screen in %1)").arg(kept)).toStdString();
  }

  QTemporaryDir share_;
  TestMedia media_;
};

TEST_F(LayoutLiveTest, EveryLayoutOfTheScreenEditorKeepsTheListsVisible) {
  const Layout layouts[] = {
      {"left, 2 x 2", true, 2, 2, true, 4},
      {"right, 2 x 2", false, 2, 2, true, 4},
      {"left, 1 column", true, 1, 1, true, 4},
      {"left, 3 columns, no titles", true, 3, 1, false, 4},
      {"right, 4 columns", false, 4, 1, true, 4},
      {"left, 4 columns, no titles", true, 4, 1, false, 4},
      {"left, one room", true, 1, 1, true, 1},
      {"right, two rooms, no titles", false, 2, 1, false, 2},
      {"left, three rooms", true, 3, 1, true, 3},
  };
  auto server = StartMessageServer();
  auto panel = StartPanel(*server);
  ASSERT_EQ(LayoutShown(false, 200), "") << "at the start";
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    Store(layout);
    ASSERT_TRUE(ScreenRefresh(*panel)) << panel->Output().toStdString();
    EXPECT_EQ(LayoutShown(layout.left, 200), "");
  }
  EXPECT_TRUE(panel->Running());
}

TEST_F(LayoutLiveTest, WhatTheMediaAreaPlaysMovesWithItAndLeavesTheListsVisible) {
  if (!TestMedia::Available()) GTEST_SKIP() << "no ffmpeg (scripts/setup)";
  // A picture (drawn by Qt into the video surface) and a Flash movie (a web
  // view's window embedded in the media area).
  struct Media {
    const char* name;
    std::function<bool(TestMedia&)> make;
    const char* file;
    Shows plays;
  };
  const Media kinds[] = {
      {"picture", [](TestMedia& m) { return m.Picture("blue.png", "blue"); }, "blue.png",
       [](const QColor& c) { return c.blue() > 150 && c.red() < 80 && c.green() < 80; }},
      {"Flash movie", [](TestMedia& m) { return m.Flash("green.swf", "lime", 600); }, "green.swf",
       [](const QColor& c) { return c.green() > 150 && c.red() < 80 && c.blue() < 80; }},
  };
  env_.insert("ZN_RUFFLE_DIR", QFileInfo(QStringLiteral(ZN_PANEL_BINARY)).absolutePath() + "/ruffle");
  auto server = StartMessageServer();
  for (const Media& media : kinds) {
    SCOPED_TRACE(media.name);
    ASSERT_TRUE(media.make(media_));
    SetPanelOption("FILELIST FILE0", media_.Path(media.file));
    SetPanelOption("LASTMEDIA", "3");
    SetPanelOption("REPEATFILE", "1");
    SetPanelOption("W LEFTLIST", "0");
    auto panel = StartPanel(*server);
    ASSERT_EQ(LayoutShown(false, 200, 30000, media.plays), "") << panel->Output().toStdString();
    for (const bool left : {true, false, true}) {
      SetPanelOption("W LEFTLIST", left ? "1" : "0");
      ASSERT_TRUE(ScreenRefresh(*panel)) << panel->Output().toStdString();
      EXPECT_EQ(LayoutShown(left, 200, 8000, media.plays), "") << (left ? "left" : "right");
    }
    EXPECT_TRUE(panel->Terminate());
  }
}

TEST_F(LayoutLiveTest, AWiderWaitingAreaKeepsItsListsOnBothSides) {
  XInput input(display_.Display());
  if (!input.Available()) GTEST_SKIP() << "no XTEST on the test display";
  Store({"left", true, 2, 2, true, 4});
  auto server = StartMessageServer();
  auto panel = StartPanel(*server);
  ASSERT_EQ(LayoutShown(true, 200), "");
  // The splitter right of the waiting area, dragged 200 pixels to the right.
  const int splitterX = kMargin + 200 + kSplitter / 2;
  input.MoveTo(splitterX, 500);
  input.Button(1, true);
  input.MoveTo(splitterX + 100, 500);
  input.MoveTo(splitterX + 200, 500);
  input.Button(1, false);
  input.MoveTo(splitterX + 200, 30);  // off the media area
  EXPECT_EQ(LayoutShown(true, 400), "");
  // The wider area changes sides, and back.
  for (const bool left : {false, true}) {
    SCOPED_TRACE(left ? "left" : "right");
    SetPanelOption("W LEFTLIST", left ? "1" : "0");
    ASSERT_TRUE(ScreenRefresh(*panel)) << panel->Output().toStdString();
    EXPECT_EQ(LayoutShown(left, 400), "");
  }
  // The width is kept for the next start.
  ASSERT_TRUE(panel->Terminate());
  EXPECT_EQ(TIniFile(folder_.System() + "/znpanel.ini").ReadInteger("화면저장", "대기창 크기", -1), 400);
}

// The controller over the media area, as the mouse shows and hides it.
class ControllerLiveTest : public LayoutLiveTest {
 protected:
  // Waiting area right, 200 wide: the video window and the controller
  // (524 x 224) at the bottom centre of it.
  static QRect VideoWindow() {
    const QRect media = MediaArea(false, 200);
    return media.adjusted(6, 40, -6, -10);
  }
  static QRect Controller() {
    const QRect video = VideoWindow();
    return QRect(video.left() + (video.width() - 524) / 2, video.bottom() + 1 - 224, 524, 224);
  }
  // The share of the controller's place that shows it (not the dark media).
  double ControllerShare() {
    const QImage screen = Screenshot();
    const QRect place = Controller().adjusted(10, 10, -10, -10);
    int shown = 0, all = 0;
    for (int y = place.top(); y < place.bottom(); y += 4)
      for (int x = place.left(); x < place.right(); x += 4, ++all) shown += !Dark(screen.pixelColor(x, y));
    return all ? double(shown) / all : 0;
  }
  bool ControllerShown(bool shown, int ms = 6000) {
    QElapsedTimer t;
    t.start();
    do {
      const double share = ControllerShare();
      if (shown ? share > 0.5 : share < 0.05) return true;
      QThread::msleep(200);
    } while (t.elapsed() < ms);
    return false;
  }
};

TEST_F(ControllerLiveTest, TheMouseShowsTheControllerAndLeavingOverTheAdvertStripHidesIt) {
  XInput input(display_.Display());
  if (!input.Available()) GTEST_SKIP() << "no XTEST on the test display";
  auto server = StartMessageServer();
  auto panel = StartPanel(*server);
  ASSERT_EQ(LayoutShown(false, 200), "");
  const QRect place = Controller();
  input.MoveTo(place.center().x(), 300);
  ASSERT_TRUE(ControllerShown(false)) << "shown before the mouse came";
  // Into its place from above: it shows over the video, and stays while the
  // mouse is on it.
  input.MoveTo(place.center().x(), place.top() + 60);
  ASSERT_TRUE(ControllerShown(true)) << "the mouse at its place does not show the controller";
  QThread::msleep(3000);
  EXPECT_TRUE(ControllerShown(true, 0)) << "hidden while the mouse is on it";
  // Out downwards, over the advert strip: hidden.
  input.MoveTo(place.center().x(), place.bottom() + 40, 4);
  input.MoveTo(place.center().x() + 30, place.bottom() + 60, 4);
  EXPECT_TRUE(ControllerShown(false)) << "stays over the advert strip";
  // In again, and out upwards over the video: hidden as well.
  input.MoveTo(place.center().x(), place.top() + 60);
  ASSERT_TRUE(ControllerShown(true));
  input.MoveTo(place.center().x(), place.top() - 200);
  EXPECT_TRUE(ControllerShown(false)) << "stays after the mouse went up over the video";
  // After the waiting area changed sides it is found at its new place.
  SetPanelOption("W LEFTLIST", "1");
  ASSERT_TRUE(ScreenRefresh(*panel)) << panel->Output().toStdString();
  ASSERT_EQ(LayoutShown(true, 200), "");
  const int shift = kMargin + 200 + kSplitter - kMargin;
  input.MoveTo(place.center().x() + shift, place.top() + 60);
  input.MoveTo(place.center().x() + shift + 10, place.top() + 70, 2);
  const QImage screen = Screenshot();
  int shown = 0;
  for (int x = place.left() + shift + 20; x < place.right() + shift - 20; x += 4)
    shown += !Dark(screen.pixelColor(x, place.center().y()));
  EXPECT_GT(shown * 4, place.width() / 2) << "not shown at the new place of the media area";
}

TEST_F(ControllerLiveTest, F6ReadsTheSchedulesAgain) {
  if (!TestMedia::Available()) GTEST_SKIP() << "no ffmpeg (scripts/setup)";
  XInput input(display_.Display());
  if (!input.Available()) GTEST_SKIP() << "no XTEST on the test display";
  ASSERT_TRUE(media_.Picture("p.png", "blue"));
  QDir(share_.path()).mkpath("pics");
  ASSERT_TRUE(QFile::copy(media_.Path("p.png"), share_.filePath("pics/p.png")));
  auto server = StartMessageServer();
  auto panel = StartPanel(*server);
  ASSERT_EQ(LayoutShown(false, 200), "");
  // A schedule saved while no notice reached the panel (the message server
  // was away): the media area stays empty until F6.
  db_->Sql(
      "INSERT INTO WQSCHMAIN VALUES ('TVPANEL', 1, '종일', 1);"
      "INSERT INTO WQSCHSUB VALUES ('TVPANEL', 1, 1, 'pics\\p.png', 'FILE', 0, 1, 0);");
  // A click on the waiting area makes the panel the window keys go to.
  input.MoveTo(kScreenWidth - 100, 500);
  input.Button(1, true);
  input.Button(1, false);
  QThread::msleep(300);
  const qsizetype from = panel->Output().size();
  input.Key(0xFFC3);  // F6
  ASSERT_TRUE(panel->WaitForAfter("schedule reloaded", from, 10000)) << panel->Output().toStdString();
  QElapsedTimer t;
  t.start();
  bool blue = false;
  while (!blue && t.elapsed() < 15000) {
    const QImage screen = Screenshot();
    const QColor c = screen.pixelColor(VideoWindow().center());
    blue = c.blue() > 150 && c.red() < 80 && c.green() < 80;
    if (!blue) QThread::msleep(300);
  }
  EXPECT_TRUE(blue) << panel->Output().toStdString();
}

}  // namespace
