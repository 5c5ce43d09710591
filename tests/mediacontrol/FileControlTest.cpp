// The file mode's playlist on generated media, with the settings of a panel
// of a clinic of its own (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include "TestClinic.h"
#include "TestMedia.h"
#include "TestWait.h"
#include "clinicdb/ZnData.h"
#include "devices/ZnConfig.h"
#include "media/ZnFilePlayer.h"
#include "media/ZnFlashPlayer.h"
#include "media/ZnFlashView.h"
#include "mediacontrol/ZnFileControl.h"
#include "mediacontrol/ZnImageButton.h"
#include "mediacontrol/ZnSetFile.h"
#include "platform/MessageBox.h"

namespace {

// Shared by every test of the suite; it stays null when ffmpeg is missing, and each SetUp then
// skips.
TestMedia* media = nullptr;

// Each test gets a fresh clinic schema, panel P1 data, a config and a bar attached to a shown
// 320x240 owner; titles_ and status_ collect what the bar signals.
class FileControlTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!TestMedia::Available()) return;
    media = new TestMedia;
    // The && chain stops at the first file that fails; broken.mp4 is garbage and red.swf lasts 1.5
    // seconds.
    const bool made = media->Mp4("a.mp4", "red", 0.4) && media->Mp4("b.mp4", "blue", 0.4) &&
                      media->Picture("p.jpg", "lime") && media->Mp4("movie.avi", "yellow", 0.4) &&
                      media->Mp4("long.mp4", "white", 5) && media->Garbage("broken.mp4") &&
                      media->Flash("red.swf", "red", 1.5);
    ASSERT_TRUE(made) << "ffmpeg could not make the test media";
    // movie.swf gets the garbage bytes: only its sibling movie.avi, with the same base name,
    // matters to the Flash test.
    QFile::copy(media->Path("broken.mp4"), media->Path("movie.swf"));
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
    data_ = std::make_unique<TDmZnData>();
    data_->SetPanelKey("P1");
    config_ = std::make_unique<TZnConfig>(*data_);
    config_->PictureSeconds = 0;  // a picture shows for one second
    owner_.resize(320, 240);
    owner_.show();
    bar_ = std::make_unique<TZnFileControl>();
    bar_->AssignConfig(config_.get());
    // The title comes when the file opens and again when the item starts:
    // one entry per item.
    QObject::connect(bar_.get(), &TZnFileControl::TitleChanged, [this](const QString& t) {
      // last_ tells a repeated title from a new start: "a.mp4" then "a.mp4" gives one entry, but
      // "a.mp4", "", "a.mp4" gives two, since the empty title marks an ended item.
      if (!t.isEmpty() && (titles_.isEmpty() || titles_.last() != t || last_.isEmpty())) titles_.append(t);
      last_ = t;
    });
    QObject::connect(bar_.get(), &TZnFileControl::StatusChanged, [this](const QString& t) {
      if (!t.isEmpty()) status_.append(t);
    });
    bar_->Activate(&owner_);
    // Clears what setup showed, so tests checking ShownMessages see only their own messages.
    ClearShownMessages();
  }
  void TearDown() override {
    // bar_ is still null when SetUp skipped before creating it.
    if (bar_) bar_->Deactivate();
  }
  // Replaces the playlist with full paths in the media folder; the names need not exist, which the
  // skipping tests rely on.
  void Playlist(const QStringList& names) {
    config_->PlayFiles.clear();
    for (const QString& name : names) config_->PlayFiles.append(media->Path(name));
  }
  // Runs the event loop for ms.
  static void Run(int ms) { WaitUntil([] { return false; }, ms); }

  std::unique_ptr<TestClinicSchema> clinic_;
  TestProductFolder folder_;
  std::unique_ptr<TDmZnData> data_;
  std::unique_ptr<TZnConfig> config_;
  QWidget owner_;
  std::unique_ptr<TZnFileControl> bar_;
  QStringList titles_;
  QString last_;  // the last title, empty after an item ended
  QStringList status_;
};

}  // namespace

TEST_F(FileControlTest, PlaysThePlaylistInOrderAndRepeatsOnlyWhenAsked) {
  Playlist({"a.mp4", "p.jpg", "b.mp4"});
  bar_->PlayFromStart();
  // Videos end by themselves, the picture after its time.
  ASSERT_TRUE(WaitUntil([&] { return titles_.size() >= 3; }, 10000));
  // With repeat off nothing follows b.mp4, so the titles stay at three while b.mp4 ends.
  Run(1500);
  EXPECT_EQ(titles_, QStringList({"a.mp4", "p.jpg", "b.mp4"}));
  EXPECT_EQ(bar_->FileIndex, 2);

  titles_.clear();
  bar_->ToggleRepeat();
  EXPECT_TRUE(config_->RepeatFiles);
  bar_->PlayNext();  // from the last item: the first again
  ASSERT_TRUE(WaitUntil([&] { return titles_.size() >= 4; }, 10000));
  // Playback keeps cycling, so only the first four titles are compared.
  EXPECT_EQ(titles_.mid(0, 4), QStringList({"a.mp4", "p.jpg", "b.mp4", "a.mp4"}));
  EXPECT_TRUE(status_.isEmpty()) << status_.join('|').toStdString();
}

TEST_F(FileControlTest, EmptyPlaylistAndTheEndsOfTheListDoNothing) {
  bar_->PlayCurrent();
  bar_->PlayNext();
  bar_->PlayPrevious();
  EXPECT_EQ(bar_->FilePlayer->State, 0);
  // long.mp4 lasts 5 seconds, so it does not end and advance while the calls below run.
  Playlist({"long.mp4", "a.mp4"});
  bar_->PlayFromStart();
  bar_->PlayPrevious();  // at the first item
  EXPECT_EQ(bar_->FileIndex, 0);
  EXPECT_EQ(bar_->FilePlayer->FileName, media->Path("long.mp4"));
  bar_->PlayNext();
  bar_->PlayNext();  // at the last item, repeat off
  EXPECT_EQ(bar_->FileIndex, 1);
}

TEST_F(FileControlTest, MissingAndBrokenItemsAreSkipped) {
  Playlist({"gone.mp4", "a.mp4", "broken.mp4", "b.mp4"});
  bar_->PlayFromStart();
  ASSERT_TRUE(WaitUntil([&] { return titles_.size() >= 2; }, 10000));
  EXPECT_EQ(titles_, QStringList({"a.mp4", "b.mp4"}));
  // One status line per skipped item, in playlist order.
  ASSERT_EQ(status_.size(), 2);
  EXPECT_TRUE(status_[0].contains(media->Path("gone.mp4")));
  EXPECT_TRUE(status_[1].contains(media->Path("broken.mp4")));
  // The playlist keeps them: the share may be back tomorrow.
  EXPECT_EQ(config_->PlayFiles.size(), 4);
  // Skipped items are reported on the status line only, not in a message box.
  EXPECT_TRUE(ShownMessages().isEmpty());
}

TEST_F(FileControlTest, NothingPlayableStopsAfterOnePassAndSaysSoOnce) {
  Playlist({"gone.mp4", "broken.mp4", "gone2.mp4"});
  bar_->ToggleRepeat();  // even with repeat on, no endless round
  bar_->PlayFromStart();
  Run(1500);
  EXPECT_EQ(status_.count("재생 목록에 재생할 수 있는 파일이 없습니다."), 1);
  EXPECT_EQ(bar_->FilePlayer->State, 0);
  // The count is taken after the pass; another 500 ms with no new status shows the playlist is not
  // tried again.
  const qsizetype said = status_.size();
  Run(500);
  EXPECT_EQ(status_.size(), said);
}

TEST_F(FileControlTest, PauseHoldsThePictureAndTheTickCount) {
  Playlist({"p.jpg", "a.mp4"});
  bar_->PlayFromStart();
  // Checked without waiting: the picture's title arrives during PlayFromStart itself.
  ASSERT_EQ(titles_, QStringList({"p.jpg"}));
  bar_->KeyPressed(Qt::Key_Space, Qt::NoModifier);
  // State 3 is the pause here; Space toggles it.
  EXPECT_EQ(bar_->FilePlayer->State, 3);
  // 2.5 s is longer than the picture's one second, so a running clock would have moved on to
  // a.mp4.
  Run(2500);
  EXPECT_EQ(titles_, QStringList({"p.jpg"}));
  bar_->KeyPressed(Qt::Key_Space, Qt::NoModifier);
  // After the second Space the picture's time runs again and a.mp4 follows within 3 s.
  EXPECT_TRUE(WaitUntil([&] { return titles_.size() == 2; }, 3000));
}

TEST_F(FileControlTest, FlashMovieWithAVideoBesideItPlaysTheVideo) {
  Playlist({"movie.swf"});
  bar_->PlayFromStart();
  // movie.swf is not playable, but movie.avi beside it is opened instead, and the playlist entry
  // itself is rewritten to that path.
  EXPECT_EQ(bar_->FilePlayer->FileName, media->Path("movie.avi"));
  EXPECT_EQ(config_->PlayFiles[0], media->Path("movie.avi"));
  // The title keeps the movie's name.
  EXPECT_EQ(last_, "movie.swf");

  // A package copied from Windows names its video in capitals.
  ASSERT_TRUE(QFile::copy(media->Path("movie.avi"), media->Path("PKG.AVI")));
  QFile::copy(media->Path("broken.mp4"), media->Path("pkg.swf"));
  Playlist({"pkg.swf"});
  bar_->PlayFromStart();
  // The sibling is found though both base name and extension differ in case: pkg.swf finds
  // PKG.AVI.
  EXPECT_EQ(bar_->FilePlayer->FileName, media->Path("PKG.AVI"));
}

TEST_F(FileControlTest, FlashMoviesPlayInTheListAndEndByThemselves) {
  QString why;
  // Without a working Flash view the test skips, with why holding the reason.
  if (!TZnFlashView::Available(&why)) GTEST_SKIP() << qPrintable(why);
  Playlist({"red.swf", "gone.swf", "a.mp4"});
  bar_->PlayFromStart();
  // The movie's title comes as soon as it starts, without waiting.
  EXPECT_EQ(titles_, QStringList({"red.swf"}));
  // Drawn by the view's process (its pixels are the Flash player's tests').
  EXPECT_TRUE(WaitUntil([&] { return bar_->FlashPlayer->View() && bar_->FlashPlayer->View()->Revealed(); }, 30000));
  // Its frames played, the missing movie is skipped and the video plays.
  ASSERT_TRUE(WaitUntil([&] { return titles_.size() == 2; }, 10000));
  EXPECT_EQ(titles_, QStringList({"red.swf", "a.mp4"}));
  EXPECT_TRUE(status_.join('\n').contains("gone.swf")) << qPrintable(status_.join('\n'));
  EXPECT_FALSE(bar_->FlashPlayer->Started);

  // Stopping a movie stops it; a single movie does not advance.
  bar_->PlaySingle(media->Path("red.swf"));
  EXPECT_TRUE(bar_->FlashPlayer->IsPlaying());
  // 2.5 s outlasts the 1.5-second movie, which then counts as finished while its title stays last,
  // since a single movie does not advance.
  Run(2500);
  EXPECT_TRUE(bar_->FlashPlayer->Finished());
  EXPECT_EQ(titles_.last(), "red.swf");
  bar_->KeyPressed(Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(bar_->FlashPlayer->Started);
}

TEST_F(FileControlTest, SingleFileDoesNotAdvanceAndKeysWork) {
  Playlist({"a.mp4", "b.mp4"});
  // b.mp4 is played on its own, outside the playlist's order.
  bar_->PlaySingle(media->Path("b.mp4"));
  Run(1500);
  EXPECT_EQ(titles_, QStringList({"b.mp4"}));
  EXPECT_EQ(bar_->FilePlayer->State, 2);  // ended, not advanced

  QList<bool> repeats;
  QObject::connect(bar_.get(), &TZnFileControl::RepeatChanged, [&](bool on) { repeats.append(on); });
  bar_->KeyPressed(Qt::Key_T, Qt::ControlModifier);
  bar_->KeyPressed(Qt::Key_T, Qt::ControlModifier);
  // Only Ctrl+T toggles repeat; each toggle emits RepeatChanged with the new state.
  bar_->KeyPressed(Qt::Key_T, Qt::NoModifier);  // without Ctrl: nothing
  EXPECT_EQ(repeats, QList<bool>({true, false}));
  bar_->KeyPressed(Qt::Key_P, Qt::ControlModifier);
  // Ctrl+P plays the playlist item a.mp4, so PlaySingle did not move the list's position off its
  // first item.
  EXPECT_EQ(bar_->FilePlayer->FileName, media->Path("a.mp4"));
  bar_->KeyPressed(Qt::Key_S, Qt::ControlModifier);
  // Ctrl+S stops: State 0, as with an empty playlist.
  EXPECT_EQ(bar_->FilePlayer->State, 0);
}

TEST_F(FileControlTest, VolumeLevelIsKeptInTheOptions) {
  // The level tops out at 30, so 40 becomes 30.
  bar_->SetVolumeLevel(40);  // clamped
  EXPECT_EQ(bar_->VolumeLevel, 30);
  bar_->SetVolumeLevel(12);
  bar_->Deactivate();
  // Deactivate writes the level as text to the FILEVOLUME row of WQOPTION, and Activate reads it
  // back.
  EXPECT_EQ(clinic_->Sql("SELECT SETUPVALUE FROM WQOPTION WHERE SETUPSECT = 'FILEVOLUME'"), "12");
  bar_->Activate(&owner_);
  EXPECT_EQ(bar_->VolumeLevel, 12);
  // 12 of 30 is 0.4; 1000·log10(0.4) = −397.9, rounded down to −398.
  EXPECT_EQ(bar_->FilePlayer->Volume, -398);  // VolumeToAttenuation(0, 30, 12)
}

TEST_F(FileControlTest, BarIsDrawnWithTheDefaultSkin) {
  // The generated pictures beside the program: teal keys on a dark bar.
  bar_->show();
  const QImage shot = bar_->grab().toImage();
  // Setting ZN_SAVE_SHOTS to a folder saves the shot there, to look at by eye.
  if (!qEnvironmentVariableIsEmpty("ZN_SAVE_SHOTS")) shot.save(qEnvironmentVariable("ZN_SAVE_SHOTS") + "/filebar.png");
  ASSERT_EQ(shot.size(), QSize(104, 117));
  // Sampled 20 right and 8 down from the play button's top-left corner.
  const QColor key = shot.pixelColor(bar_->PlayButton->geometry().topLeft() + QPoint(20, 8));
  // Teal means green well above red; the background near the bottom-left must be dark, with an HSV
  // value under 90.
  EXPECT_GT(key.green(), key.red() + 40) << key.name().toStdString();  // teal
  const QColor back = shot.pixelColor(3, 110);
  EXPECT_LT(back.value(), 90) << back.name().toStdString();
  EXPECT_TRUE(bar_->PlayButton->toolTip() == "재생(Ctrl+P)");
}

TEST_F(FileControlTest, PlaylistEditorRemovesPlaysAndKeepsUnreachableEntries) {
  Playlist({"a.mp4", "gone.mp4", "b.mp4"});
  bar_->FileIndex = 2;
  // The editor is modal: the test works it from inside its event loop.
  const auto whileOpen = [](std::function<void(TZnSetFile&)> work) {
    QTimer::singleShot(0, [work] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<QDialog*>(w); form && form->isVisible() && form->windowTitle() == "재생 목록")
          work(*form->parent()->findChild<TZnSetFile*>());
    });
  };
  QStringList played;
  whileOpen([&](TZnSetFile& editor) {
    ASSERT_EQ(editor.FileListView->topLevelItemCount(), 3);
    // The missing gone.mp4 stays in the list, its third column showing UNKNOWN.
    EXPECT_EQ(editor.FileListView->topLevelItem(1)->text(2), "UNKNOWN");  // kept, marked
    QObject::connect(&editor, &TZnSetFile::Play, [&](const QString& p) { played.append(p); });
    editor.FileListView->topLevelItem(2)->setSelected(true);
    // Play emits the selected entry's full path and leaves the editor open for the steps below.
    editor.PlayFileButton->click();
    editor.FileListView->clearSelection();
    editor.FileListView->topLevelItem(0)->setSelected(true);
    editor.DeleteButton->click();
    // Deleting a.mp4 and pressing OK writes the two remaining entries back to PlayFiles.
    editor.OKButton->click();
  });
  bar_->EditPlaylist();
  EXPECT_EQ(played, QStringList({media->Path("b.mp4")}));
  EXPECT_EQ(config_->PlayFiles, QStringList({media->Path("gone.mp4"), media->Path("b.mp4")}));
  EXPECT_EQ(bar_->FileIndex, 0);
  EXPECT_TRUE(config_->PlayFileDir.isEmpty());  // nothing was added

  // Cancel leaves the list as it was.
  whileOpen([](TZnSetFile& editor) {
    editor.FileListView->topLevelItem(0)->setSelected(true);
    editor.DeleteButton->click();
    editor.CancelButton->click();
  });
  // A position set before opening must survive a cancelled edit.
  bar_->FileIndex = 1;
  bar_->EditPlaylist();
  EXPECT_EQ(config_->PlayFiles.size(), 2);
  EXPECT_EQ(bar_->FileIndex, 1);
}
