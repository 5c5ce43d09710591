// The screen settings editor offscreen on a clinic of its own: its controls
// load and store the display keys, saving is all or nothing, the preview is
// drawn by the panel's own classes, change notices go through a real message
// server.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <functional>

#include "NoticeListener.h"
#include "TestClinic.h"
#include "TestProgram.h"
#include "TestWait.h"
#include "clinicdb/TextHelpers.h"
#include "configtool/app/DMain.h"
#include "configtool/data/Sharedir.h"
#include "configtool/data/WQConfigSave.h"
#include "configtool/data/ZnToolData.h"
#include "configtool/editors/frmViewManage.h"
#include "msgclient/NewMsgClient.h"
#include "platform/Cp949.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "waitdisplay/WQConfig.h"
#include "waitdisplay/WQSkin.h"
#include "waitdisplay/ZnAdvPan.h"
#include "waitdisplay/ZnWaitItem.h"
#include "waitdisplay/ZnWaitPan.h"

namespace {

// Each test gets a fresh clinic schema, a temporary share folder registered as the share
// directory, and a tool data object keyed to PANEL1. OpenEditor rebuilds the editor and its
// settings object from whatever rows the database holds at that moment.
class ScreenEditorTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    clinic_ = std::make_unique<TestClinicSchema>();
    folder_.UseClinic(*clinic_);
    qputenv("ZN_NONINTERACTIVE", "1");
    // The tool connection is opened after the clinic schema exists. TearDown passes an empty name
    // to drop it before the schema goes.
    UseToolConnection(QStringLiteral("KOVAConfigTest"));
    // The panel and three treatment rooms; one doctor.
    Sql("INSERT INTO PCINFO VALUES ('PANEL1','127.0.0.1',0),('ROOMA','10.9.0.11',1),('ROOMB','10.9.0.12',2),"
        "('ROOMC','10.9.0.13',3);"
        "INSERT INTO WQOPTION VALUES ('ZADUZU','ZADUZU','ZNPANEL IP0','PANEL1');"
        "INSERT INTO USERINFO VALUES ('김의사', 1);");
    // The temporary folder must exist before it is saved as the share directory, because the
    // settings loaded later take their ShareFolder from it.
    ASSERT_TRUE(share_.isValid());
    ASSERT_TRUE(TfmDirShare::SaveShareDir(share_.path()));
    data_ = std::make_unique<TDmZnToolData>();
    // Stored, Snapshot and Store all use SETUPUSER 'PANEL1', so the editor must read and write
    // under this same key.
    data_->SetPanelKey(QStringLiteral("PANEL1"));
    // Messages raised while setting up are cleared so that each test counts only its own.
    ClearShownMessages();
  }
  void TearDown() override {
    // The view holds a reference to *data_ and a pointer into config_, so it is destroyed first.
    // The connection is dropped before the schema it points at.
    view_.reset();
    data_.reset();
    UseToolConnection(QString());
    clinic_.reset();
  }
  QString Sql(const QString& sql) const { return clinic_->Sql(sql); }
  // Store only inserts; it never updates an existing row for the same key.
  void Store(const QString& key, const QString& value) {
    Sql(QStringLiteral("INSERT INTO WQOPTION VALUES ('ZADUZU','PANEL1',%1,%2);")
            .arg(QuotedStr(key), QuotedStr(value)));
  }
  // The stored value (bracketed in the query so that blanks at its ends
  // survive psql's output); empty when the key has no row.
  QString Stored(const QString& key) {
    // The value is wrapped as '<value>' so blanks at either end survive the output. Worked
    // example: the value " a " comes back as "< a >", and mid(1, size-2) gives " a " again.
    const QString out =
        Sql(QStringLiteral("SELECT '<' || SETUPVALUE || '>' FROM WQOPTION WHERE SETUPUSER='PANEL1' AND SETUPSECT=%1")
                .arg(QuotedStr(key)));
    return out.isEmpty() ? out : out.mid(1, out.size() - 2);
  }
  QString Snapshot() {
    // All rows of every SETUPUSER are joined in a fixed order. Two snapshots are therefore equal
    // exactly when the table's contents are equal, whatever order the rows are stored in.
    return Sql("SELECT string_agg(SETUPUSER || '|' || SETUPSECT || '=' || SETUPVALUE, ',' ORDER BY SETUPUSER, "
               "SETUPSECT) FROM WQOPTION");
  }
  // The editor on freshly loaded settings, shown offscreen.
  TfrmView& OpenEditor() {
    // The old editor is destroyed before config_ is replaced, since it still points at the old
    // settings object.
    view_.reset();
    config_ = std::make_unique<TWQConfig>();
    // Loading happens on every open, so rows written by Store or by an earlier save show up in the
    // new editor.
    config_->Load(*data_);
    notices_.clear();
    // The notice sender records each text and reports success. Saves are then checked by comparing
    // notices_ with the expected list.
    view_ = std::make_unique<TfrmView>(*data_, [this](const QString& text) {
      notices_ << text;
      return true;
    });
    view_->SetConfig(config_.get());
    // A fixed size and a real show give the preview real geometry, which grab() and the column
    // checks depend on.
    view_->resize(1000, 656);
    view_->show();
    return *view_;
  }

  TestProductFolder folder_;
  std::unique_ptr<TestClinicSchema> clinic_;
  std::unique_ptr<TDmZnToolData> data_;
  // The temporary folder and its skin files are removed when the fixture is destroyed.
  QTemporaryDir share_;
  std::unique_ptr<TWQConfig> config_;
  std::unique_ptr<TfrmView> view_;
  QStringList notices_;
};

TEST_F(ScreenEditorTest, ControlsShowTheStoredKeys) {
  // W COL is shown as a combo index one lower, so 3 becomes index 2.
  Store("W COL", "3");
  // W TOGGLET is an index: 5 selects the sixth item, whose text is "6".
  Store("W TOGGLET", "5");
  // W FULLNAME is inverted: 0 ticks the hide-names box.
  Store("W FULLNAME", "0");
  Store("W SUBLIST", "1");
  Store("TELL SOUNDFILE", "C:\\elsewhere\\ding.wav");
  Store("TELL WIDTH", "600");
  Store("TELL HEIGHT", "120");
  // The stored text carries quotes and inner blanks. The memo shows it without the quotes and
  // keeps the blanks.
  Store("ADV TEXT", "\"  환영  \"");
  Store("COLOR JINP", "255");
  Store("JINF NAME", "돋움");
  Store("JINF Size", "30");
  Store("TVVIEW PCLIST0", "ROOMB");
  Store("TVVIEW PCLIST1", "ROOMA");
  Store("JINSOUND JIN1", "18");
  // CURJIN 1 selects the second treatment room, ROOMB. JIN1 18 then selects cbType's entry 18.
  Store("JINSOUND CURJIN", "1");
  Store("W SUBTEXT JIN0", "진료중");
  Store("W SUBTEXT JIN2", "원장님 휴진");
  // CURJIN 2 selects ROOMC. Its JIN2 text matches no prepared entry, so the free-entry item is
  // chosen and the edit stays enabled.
  Store("W SUBTEXT CURJIN", "2");
  Store("CALL PATIENT VOLUME", "40");
  TfrmView& v = OpenEditor();

  // Each row reduces a control's state to a string, so one loop can compare values of mixed types.
  struct Row {
    const char* what;
    std::function<QString()> shown;
    QString expected;
  };
  const std::vector<Row> rows = {
      {"W COL: index + 1", [&] { return QString::number(v.CBoxWaitColCount->currentIndex()); }, "2"},
      {"W TOGGLET 5: the sixth item", [&] { return v.CBoxToggleInterval->currentText(); }, "6"},
      {"W FULLNAME off: names hidden", [&] { return QString::number(v.ChkWaitHideName->isChecked()); }, "1"},
      {"W SUBLIST", [&] { return QString::number(v.ChkWaitHeader2->isChecked()); }, "1"},
      {"TELL SOUNDFILE: only the name", [&] { return v.EditAlertSound->text(); }, "ding.wav"},
      {"TELL WIDTH x HEIGHT", [&] { return v.EditAlertSize->text(); }, "600x120"},
      {"ADV TEXT without its quotes", [&] { return v.MemoAdvText->toPlainText(); }, "  환영  "},
      {"COLOR JINP in the preview",
       [&] { return QString::number(v.WaitPanel->StatusColor(TZnWaitPanel::TColorKind::Treatment)); }, "255"},
      {"JINF in the preview", [&] { return v.WaitPanel->HeaderFont().Name + QString::number(v.WaitPanel->HeaderFont().Size); },
       "돋움30"},
      {"TVVIEW PCLIST in order",
       [&] { return v.LBoxSelect->item(0)->text() + ',' + v.LBoxSelect->item(1)->text(); }, "ROOMB,ROOMA"},
      {"all treatment rooms", [&] { return QString::number(v.LBoxList->count()); }, "3"},
      {"JINSOUND CURJIN room", [&] { return v.cbPCVoice->currentText(); }, "ROOMB"},
      {"its phrase", [&] { return v.cbType->currentText(); }, "검사실"},
      {"W SUBTEXT CURJIN room", [&] { return v.cbSubHeader->currentText(); }, "ROOMC"},
      {"its line, no prepared entry: free entry",
       [&] { return v.EditWaitHeader2->text() + '/' + v.cbWaitHeader2->currentText() + '/' +
                    QString::number(v.EditWaitHeader2->isEnabled()); },
       "원장님 휴진/직접입력/1"},
      {"CALL PATIENT VOLUME", [&] { return QString::number(v.FCallVolume->value()); }, "40"},
      {"voice on: sound file controls off", [&] { return QString::number(v.EditAlertSound->isEnabled()); }, "0"},
  };
  // EXPECT rather than ASSERT is used so that every mismatching row is reported, not just the
  // first.
  for (const Row& row : rows) EXPECT_EQ(row.shown(), row.expected) << row.what;
}

TEST_F(ScreenEditorTest, ControlsStoreTheirKeys) {
  // Three stored rooms give the removal row something to renumber and the add row a position 3 to
  // append at.
  Store("TVVIEW PCLIST0", "ROOMA");
  Store("TVVIEW PCLIST1", "ROOMB");
  Store("TVVIEW PCLIST2", "ROOMC");
  struct Row {
    const char* what;
    std::function<void(TfrmView&)> change;
    std::vector<std::pair<QString, QString>> keys;  // key, stored value ("<none>": no row)
  };
  const std::vector<Row> rows = {
      {"row count", [](TfrmView& v) { v.CBoxWaitRowCount->setCurrentIndex(2); }, {{"W ROW", "3"}}},
      {"names hidden", [](TfrmView& v) { v.ChkWaitHideName->setChecked(true); }, {{"W FULLNAME", "0"}}},
      {"toggle interval: the index", [](TfrmView& v) { v.CBoxToggleInterval->setCurrentIndex(5); },
       {{"W TOGGLET", "5"}}},
      {"left list", [](TfrmView& v) { v.ChkWaitLocLeft->setChecked(true); }, {{"W LEFTLIST", "1"}}},
      {"emergency colour",
       [](TfrmView& v) {
         // Row 6 of the font list is the entry behind COLOR EMERP. 0x123456 is stored in decimal:
         // 18·65536 + 52·256 + 86 = 1193046.
         v.LBoxFontList->setCurrentRow(6);
         v.SetSelectedColor(0x123456);
       },
       {{"COLOR EMERP", "1193046"}}},
      {"list font",
       [](TfrmView& v) {
         v.LBoxFontList->setCurrentRow(2);
         // Make takes no underline argument, so Underline is set afterwards. Colour 0x0000FF is
         // stored as 255.
         TZnFont f = TZnFont::Make("돋움", 21, 0x0000FF, true);
         f.Underline = true;
         v.SetSelectedFont(f);
       },
       {{"PATILF NAME", "돋움"}, {"PATILF Size", "21"}, {"PATILF Color", "255"}, {"PATILF Bold", "1"},
        {"PATILF Italic", "0"}, {"PATILF Underline", "1"}}},
      {"sound file: the name only", [](TfrmView& v) { v.EditAlertSound->setText("bell.wav"); },
       {{"TELL SOUNDFILE", "bell.wav"}}},
      {"advert image: the name only", [](TfrmView& v) { v.EditAdvImage->setText("sea.bmp"); },
       {{"ADV BACKIMG", "sea.bmp"}}},
      {"three memo lines in one", [](TfrmView& v) { v.MemoAdvText->setPlainText("가\n나\n다"); },
       {{"ADV TEXT", "가 나 다 "}}},
      {"call volume", [](TfrmView& v) { v.FCallVolume->setValue(70); }, {{"CALL PATIENT VOLUME", "70"}}},
      {"popup size", [](TfrmView& v) { v.SetAlertSize(700, 150); }, {{"TELL WIDTH", "700"}, {"TELL HEIGHT", "150"}}},
      {"a phrase for the second room",
       [](TfrmView& v) {
         // setCurrentIndex does not emit activated, so the signal is emitted by hand for the
         // editor to record the phrase. The first room, never touched, is still written with 0.
         v.cbPCVoice->setCurrentIndex(1);
         v.cbType->setCurrentIndex(7);
         emit v.cbType->activated(7);
       },
       {{"JINSOUND JIN1", "7"}, {"JINSOUND CURJIN", "1"}, {"JINSOUND JIN0", "0"}}},
      {"rooms renumbered after a removal",
       [](TfrmView& v) {
         // Removing ROOMB from ROOMA, ROOMB, ROOMC rewrites the list as PCLIST0 and PCLIST1 and
         // deletes the PCLIST2 row.
         v.LBoxSelect->setCurrentRow(1);
         v.BtnRemoveJin->click();
       },
       {{"TVVIEW PCLIST0", "ROOMA"}, {"TVVIEW PCLIST1", "ROOMC"}, {"TVVIEW PCLIST2", "<none>"}}},
      {"a room added twice",
       [](TfrmView& v) {
         // Adding ROOMA again is accepted and appended as PCLIST3; duplicates are not refused.
         v.LBoxList->setCurrentRow(0);
         v.BtnAddJin->click();
       },
       {{"TVVIEW PCLIST3", "ROOMA"}}},
  };
  for (const Row& row : rows) {
    // Every row gets a new editor on the same database. Saves from earlier rows remain stored,
    // except the room list, which is reset below.
    TfrmView& v = OpenEditor();
    ClearShownMessages();
    row.change(v);
    ASSERT_TRUE(v.BtnOKClick()) << row.what;
    for (const auto& [key, value] : row.keys)
      EXPECT_EQ(Stored(key), value == "<none>" ? QString() : value) << row.what << ": " << key.toStdString();
    // A good save shows exactly one message, the saved notice, and sends exactly one change
    // notice.
    EXPECT_EQ(ShownMessages(), QStringList{QString::fromUtf8(kScreenSavedMessage)}) << row.what;
    EXPECT_EQ(notices_, QStringList{"SCREEN REFRESH"}) << row.what;
    // Put the rooms back for the next row.
    Sql("DELETE FROM WQOPTION WHERE SETUPSECT LIKE 'TVVIEW PCLIST%';"
        "INSERT INTO WQOPTION VALUES ('ZADUZU','PANEL1','TVVIEW PCLIST0','ROOMA'),"
        "('ZADUZU','PANEL1','TVVIEW PCLIST1','ROOMB'),('ZADUZU','PANEL1','TVVIEW PCLIST2','ROOMC');");
  }
}

TEST_F(ScreenEditorTest, SubHeaderLinesFollowTheirRooms) {
  TfrmView& v = OpenEditor();
  // cbSubHeader picks the room whose line the edit shows. Switching rooms keeps each room's typed
  // text separately, and all of them are written on save.
  v.cbSubHeader->setCurrentIndex(0);
  v.EditWaitHeader2->setText("A의 줄");
  v.cbSubHeader->setCurrentIndex(1);
  v.EditWaitHeader2->setText("B의 줄");
  // A prepared entry disables free entry and is copied into the edit.
  v.cbSubHeader->setCurrentIndex(2);
  v.cbWaitHeader2->setCurrentIndex(v.cbWaitHeader2->findText("진료의:김의사"));
  // As with cbType, the signal is emitted by hand. A prepared entry copies its text into the edit
  // and disables the edit.
  emit v.cbWaitHeader2->activated(v.cbWaitHeader2->currentIndex());
  EXPECT_FALSE(v.EditWaitHeader2->isEnabled());
  ASSERT_TRUE(v.BtnOKClick());
  EXPECT_EQ(Stored("W SUBTEXT JIN0"), "A의 줄");
  EXPECT_EQ(Stored("W SUBTEXT JIN1"), "B의 줄");
  EXPECT_EQ(Stored("W SUBTEXT JIN2"), "진료의:김의사");
  // CURJIN stores the index of the room last selected in cbSubHeader.
  EXPECT_EQ(Stored("W SUBTEXT CURJIN"), "2");
  // Shown again, the prepared entry is selected.
  TfrmView& again = OpenEditor();
  // The stored line equals a prepared entry, so reopening selects that entry rather than free
  // entry.
  EXPECT_EQ(again.cbWaitHeader2->currentText(), "진료의:김의사");
  EXPECT_FALSE(again.EditWaitHeader2->isEnabled());
}

TEST_F(ScreenEditorTest, SaveThenLoadGivesTheSameValues) {
  TfrmView& v = OpenEditor();
  // Index 3 means four columns, checked below as ColCount 4.
  v.CBoxWaitColCount->setCurrentIndex(3);
  v.ChkWaitTime->setChecked(true);
  v.ChkWaitScroll->setChecked(false);
  v.TBarWaitScrollSpeed->setValue(5);
  v.ChkWaitToggled->setChecked(true);
  // A slider at its lowest value must still round-trip.
  v.TBarAlertTime->setValue(0);
  v.ChkVoiceAlert->setChecked(false);
  v.TBarAdvSpeed->setValue(4);
  v.MemoAdvText->setPlainText("오늘도 건강하세요");
  v.TFlashVolume->setValue(33);
  v.FBkModeVolume->setValue(22);
  v.LBoxList->setCurrentRow(2);
  v.BtnAddJin->click();
  // Row 4 of the font list is the advert font, checked below as AdvFont.Size 40.
  v.LBoxFontList->setCurrentRow(4);
  v.SetSelectedFont(TZnFont::Make("돋움", 40, 0x00FF00, false));
  ASSERT_TRUE(v.BtnOKClick());
  // The editor's in-memory settings after saving are compared with a fresh load, so untouched
  // fields must round-trip too.
  const TWQConfig& saved = *v.Config();

  TWQConfig loaded;
  loaded.Load(*data_);
  EXPECT_EQ(loaded.ColCount, 4);
  EXPECT_EQ(loaded.ColCount, saved.ColCount);
  EXPECT_EQ(loaded.RowCount, saved.RowCount);
  EXPECT_EQ(loaded.DisplayTime, saved.DisplayTime);
  EXPECT_EQ(loaded.ScrollPatient, saved.ScrollPatient);
  EXPECT_EQ(loaded.ScrollPatientSpeed, saved.ScrollPatientSpeed);
  EXPECT_EQ(loaded.Toggled, saved.Toggled);
  EXPECT_EQ(loaded.ToggleTime, saved.ToggleTime);
  EXPECT_EQ(loaded.ShowHeld, saved.ShowHeld);
  EXPECT_EQ(loaded.TellTime, saved.TellTime);
  EXPECT_EQ(loaded.TellSize, saved.TellSize);
  EXPECT_EQ(loaded.TellWidth, saved.TellWidth);
  EXPECT_EQ(loaded.TellHeight, saved.TellHeight);
  EXPECT_EQ(loaded.TellSound, saved.TellSound);
  EXPECT_EQ(loaded.TellSoundFile, saved.TellSoundFile);
  EXPECT_EQ(loaded.AdvBackImage, saved.AdvBackImage);
  EXPECT_EQ(loaded.AdvText, saved.AdvText);
  EXPECT_EQ(loaded.AdvScrollSpeed, saved.AdvScrollSpeed);
  // No rooms were stored before, and row 2 of the room list is ROOMC, so ROOMC is the only saved
  // room.
  EXPECT_EQ(loaded.WaitRooms, (QStringList{"ROOMC"}));
  EXPECT_EQ(loaded.SubHeaderTexts, saved.SubHeaderTexts);
  EXPECT_EQ(loaded.RoomPhrases, saved.RoomPhrases);
  EXPECT_EQ(loaded.FlashVolume, 33);
  EXPECT_EQ(loaded.BkContentsVolume, 22);
  EXPECT_EQ(loaded.CallPatientVolume, saved.CallPatientVolume);
  EXPECT_EQ(loaded.ShareFolder, saved.ShareFolder);
  EXPECT_EQ(loaded.AdvFont, saved.AdvFont);
  EXPECT_EQ(loaded.AdvFont.Size, 40);
  EXPECT_EQ(loaded.HeaderFont, saved.HeaderFont);
  EXPECT_EQ(loaded.Header2Font, saved.Header2Font);
  EXPECT_EQ(loaded.ListFont, saved.ListFont);
  EXPECT_EQ(loaded.FooterFont, saved.FooterFont);
  EXPECT_EQ(loaded.TreatmentColor, saved.TreatmentColor);
  EXPECT_EQ(loaded.EmergencyColor, saved.EmergencyColor);
  EXPECT_EQ(loaded.ExamineColor, saved.ExamineColor);
  EXPECT_EQ(loaded.ReservationColor, saved.ReservationColor);
  EXPECT_EQ(loaded.HoldColor, saved.HoldColor);
}

TEST_F(ScreenEditorTest, AFailedWriteLeavesEveryKey) {
  Store("W COL", "2");
  Store("TVVIEW PCLIST0", "ROOMA");
  Store("TVVIEW PCLIST1", "ROOMB");
  // The first save stores every key; the statements of a second are counted
  // by a trigger that fails the nth of them.
  OpenEditor();
  // This first save writes every key. The trigger created next then counts only the row statements
  // of later saves.
  ASSERT_TRUE(view_->BtnOKClick());
  // Every row change on WQOPTION takes the next sequence number. The change whose number equals
  // wq_failat.n raises an error, while n = 0 fails none.
  Sql("CREATE SEQUENCE wq_n; CREATE TABLE wq_failat (n integer); INSERT INTO wq_failat VALUES (0);"
      "CREATE FUNCTION wq_fail() RETURNS trigger AS $$ BEGIN "
      "IF nextval('wq_n') = (SELECT n FROM wq_failat) THEN RAISE EXCEPTION 'test failure'; END IF; "
      "RETURN COALESCE(NEW, OLD); END $$ LANGUAGE plpgsql;"
      "CREATE TRIGGER wq_fail BEFORE INSERT OR UPDATE OR DELETE ON WQOPTION FOR EACH ROW EXECUTE FUNCTION wq_fail();");
  const QString before = Snapshot();
  for (const int failAt : {1, 2, 30, 60}) {
    // setval with false makes the next nextval return 1. failAt 1 therefore fails the save's first
    // row change, 2 its second, and so on. For failure to be expected, each count must fall within
    // the statements a single save issues.
    Sql(QStringLiteral("UPDATE wq_failat SET n = %1; SELECT setval('wq_n', 1, false);").arg(failAt));
    TfrmView& v = OpenEditor();
    // Index 4 means five columns. Together with removing ROOMA and a new advert text, this makes
    // the save update, delete and write rows.
    v.CBoxWaitColCount->setCurrentIndex(4);
    v.LBoxSelect->setCurrentRow(0);
    v.BtnRemoveJin->click();
    v.MemoAdvText->setPlainText("바뀐 문구");
    ClearShownMessages();
    EXPECT_FALSE(v.BtnOKClick()) << failAt;
    // The unchanged snapshot shows that the changes made before the failing one were undone too.
    EXPECT_EQ(Snapshot(), before) << failAt;
    ASSERT_EQ(ShownMessages().size(), 1) << failAt;
    // The single message carries the database's error text.
    EXPECT_TRUE(ShownMessages()[0].contains("test failure")) << ShownMessages()[0].toStdString();
    EXPECT_TRUE(notices_.isEmpty()) << failAt;
    // The settings object keeps what is stored.
    EXPECT_EQ(v.Config()->ColCount, 2);
  }
}

TEST_F(ScreenEditorTest, ARegisteredShareFolderWithBlanksIsKept) {
  const QString key = QStringLiteral("SOFTWARE\\Norvel\\KOVA");
  Registry::WriteString(key, "ShareDir", "D:\\clinic share\\");
  TfrmView& v = OpenEditor();
  // The edit shows the registered path with its blank removed. Saving still leaves the registered
  // value exactly as written, blank included.
  EXPECT_EQ(v.EditShareDir->text(), "D:\\clinicshare\\");
  ASSERT_TRUE(v.BtnOKClick());
  EXPECT_EQ(Registry::ReadString(key, "ShareDir"), "D:\\clinic share\\");
}

TEST_F(ScreenEditorTest, PreviewPixelsFollowTheSettings) {
  TfrmView& v = OpenEditor();
  // No room chosen: two sample rooms.
  ASSERT_EQ(v.WaitPanel->WaitItemList().size(), 2u);
  // Counts only pixels that are exactly pure red in a grab of the preview panel.
  const auto redPixels = [&] {
    const QImage image = v.WaitPanel->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == QColor(255, 0, 0)) ++n;
    return n;
  };
  const int before = redPixels();
  v.LBoxFontList->setCurrentRow(0);
  TZnFont header = v.WaitPanel->HeaderFont();
  // The low byte of a colour is red here, which is why 0x0000FF adds pure red pixels to the
  // header.
  header.Color = 0x0000FF;  // red
  v.SetSelectedFont(header);
  // Only an increase is asserted, so the starting count may be any number.
  EXPECT_GT(redPixels(), before);

  // The rooms stand side by side with two columns.
  const QImage oneColumn = v.WaitPanel->grab().toImage();
  // Index 1 means two columns, and the two sample rooms are then laid out in one row.
  v.CBoxWaitColCount->setCurrentIndex(1);
  const auto items = v.WaitPanel->WaitItemList();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->geometry().top(), items[1]->geometry().top());
  EXPECT_GT(items[1]->geometry().left(), items[0]->geometry().left());
  EXPECT_NE(v.WaitPanel->grab().toImage(), oneColumn);

  // The saved rooms replace the samples.
  v.LBoxList->setCurrentRow(0);
  v.BtnAddJin->click();
  // The room list is checked only after the save, when ROOMA has been stored as the single room.
  ASSERT_TRUE(v.BtnOKClick());
  EXPECT_EQ(v.WaitPanel->WaitItemList().size(), 1u);
}

TEST_F(ScreenEditorTest, SkinFilesRoundTripInCodePage949) {
  TfrmView& v = OpenEditor();
  // Row 5 of the font list is the treatment colour, written to the file as 1122867 (0x112233).
  v.LBoxFontList->setCurrentRow(5);
  v.SetSelectedColor(0x112233);
  v.LBoxFontList->setCurrentRow(2);
  v.SetSelectedFont(TZnFont::Make("돋움", 25, 0x445566, true));
  const QString file = share_.path() + "/test.skn";
  ASSERT_TRUE(v.SaveSkin(file));
  QFile raw(file);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  const QByteArray bytes = raw.readAll();
  // The file is written in code page 949, so its sections and keys are searched for as that
  // encoding's bytes rather than UTF-8.
  EXPECT_TRUE(bytes.contains(Cp949::Encode("[색깔 설정]")));
  EXPECT_TRUE(bytes.contains(Cp949::Encode("진료환자 글꼴색=1122867")));
  EXPECT_TRUE(bytes.contains(Cp949::Encode("[환자목록 글꼴]")));

  // Loaded into a fresh editor, the preview takes the file's fonts and colours.
  TfrmView& other = OpenEditor();
  // LoadSkin's result is not checked. The test only compares the preview's colour and font with
  // what was saved.
  other.LoadSkin(file);
  EXPECT_EQ(other.WaitPanel->StatusColor(TZnWaitPanel::TColorKind::Treatment), 0x112233u);
  EXPECT_EQ(other.WaitPanel->ListFont().Size, 25);
  EXPECT_EQ(other.WaitPanel->ListFont().Name, "돋움");
  EXPECT_TRUE(other.WaitPanel->ListFont().Bold);
}

TEST_F(ScreenEditorTest, VoiceTestSaysTheSampleNameAndThePhrase) {
  TfrmView& v = OpenEditor();
  // How long the play list is depends on the chosen phrase: five files for entry 18, four for
  // entry 2.
  v.cbType->setCurrentIndex(18);
  const QStringList files = v.VoiceTestPlayList();
  ASSERT_EQ(files.size(), 5);
  // Every file path is built from the share folder plus "Wave\\".
  const QString wave = v.Config()->ShareFolder + "Wave\\";
  EXPECT_EQ(files[3], wave + "B4D004.wav");
  EXPECT_EQ(files[4], wave + "023.WAV");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(files[i].startsWith(wave)) << files[i].toStdString();
  v.cbType->setCurrentIndex(2);
  EXPECT_EQ(v.VoiceTestPlayList().size(), 4);
}

// Through the main window: its menu opens this editor, and a saved change
// reaches the panel through the message server; a failed save sends nothing.
TEST_F(ScreenEditorTest, MainWindowEditorNotifiesThePanel) {
  Registry::WriteString(QStringLiteral("SOFTWARE\\Norvel\\KOVA"), QStringLiteral("ContentServiceUrl"), QString());
  // The listener runs its setup SQL through the fixture's connection.
  TNoticeListener listener([this](const QString& sql) { Sql(sql); });
  ASSERT_TRUE(listener.Ready()) << listener.Server.Output().toStdString();
  const QStringList& received = listener.Received;
  Program& server = listener.Server;

  TfrmDMain main(*data_);
  main.show();
  // The listener is attached to the main window's own message client, so notices sent by the
  // editor reach it.
  ASSERT_TRUE(listener.Connect(*main.MsgClient()));
  main.ShowScreenEditor();
  auto* v = dynamic_cast<TfrmView*>(main.CurrentChild());
  ASSERT_NE(v, nullptr);
  // The editor works on the main window's settings object itself, not on a separate copy.
  EXPECT_EQ(v->Config(), &main.WQConfig());

  // A failing save first, then a good one: only the good one's notice comes.
  Sql("CREATE FUNCTION wq_fail() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'test failure'; END $$ "
      "LANGUAGE plpgsql; CREATE TRIGGER wq_fail BEFORE INSERT ON WQOPTION FOR EACH ROW EXECUTE FUNCTION wq_fail();");
  v->ChkWaitLocLeft->setChecked(true);
  EXPECT_FALSE(v->BtnOKClick());
  // After the failed save the shared settings keep the stored value. A change reaches them only
  // through a successful save.
  EXPECT_FALSE(main.WQConfig().LeftList);
  // Only the trigger is dropped. The function stays, unused.
  Sql("DROP TRIGGER wq_fail ON WQOPTION;");
  v->CBoxWaitRowCount->setCurrentIndex(1);
  ASSERT_TRUE(v->BtnOKClick());
  // The left-list tick from the failed attempt is still set in the editor, so it is stored with
  // the second save.
  EXPECT_EQ(Stored("W LEFTLIST"), "1");
  EXPECT_EQ(Stored("W ROW"), "2");
  ASSERT_TRUE(WaitUntil([&] { return !received.isEmpty(); })) << server.Output().toStdString();
  // A second notice marks the end of what was sent.
  ASSERT_TRUE(main.SendChangeNotice("SCHEDULE REFRESH"));
  ASSERT_TRUE(WaitUntil([&] { return received.size() >= 2; }));
  // The order matters: the screen notice must come before the one sent directly through the main
  // window.
  EXPECT_EQ(received, (QStringList{"SCREEN REFRESH", "SCHEDULE REFRESH"}));
  main.close();
}

}  // namespace
