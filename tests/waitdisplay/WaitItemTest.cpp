// Room windows on rendered pixels, with their patients from a clinic of their
// own on the test server and skin pictures of solid colours.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include "TestClinic.h"
#include "clinicdb/TsQuery.h"
#include "clinicdb/ZnData.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "waitdisplay/ZnWaitItem.h"

namespace {

const QColor kOrderMark(255, 128, 0), kTreatmentMark(0, 200, 0), kEmergencyMark(200, 0, 0);

void WritePicture(const QString& folder, const QString& name, QSize size, QColor color) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  ASSERT_TRUE(image.save(folder + "/" + name, "BMP"));
}

// A shared folder whose skin holds solid pictures; the registry points at it.
void MakeSkin(const TestProductFolder& folder, bool withMarks = true) {
  const QString skin = folder.Root() + "/share/skin";
  QDir().mkpath(skin);
  WritePicture(skin, "waitinglist_topimg.bmp", {10, 10}, QColor(220, 235, 245));
  WritePicture(skin, "waitinglist_bottomimg.bmp", {10, 10}, QColor(60, 60, 60));
  if (withMarks) {
    WritePicture(skin, "waitinglist_nember.bmp", {30, 40}, kOrderMark);
    WritePicture(skin, "Waitinglist_Jinryo.BMP", {60, 40}, kTreatmentMark);  // found case-insensitively
    WritePicture(skin, "waitinglist_eunggb.bmp", {60, 40}, kEmergencyMark);
    WritePicture(skin, "waitinglist_kumsa.bmp", {60, 40}, QColor(128, 64, 0));
    WritePicture(skin, "waitinglist_yeyak.bmp", {60, 40}, QColor(0, 0, 200));
    WritePicture(skin, "waitinglist_hold.bmp", {60, 40}, QColor(100, 100, 100));
  }
  Registry::WriteString("SOFTWARE\\Norvel\\KOVA", "ShareDir", Paths::ToWindows(folder.Root() + "/share/"));
}

TZnFont Font(int size, TColor color) {
  TZnFont f;
  f.Name = "굴림";
  f.Size = size;
  f.Color = color;
  f.Bold = true;
  return f;
}

// A room window as the wait panel sets it up: list 18 pt, header 20 pt,
// sub header and footer 16 pt.
void SetUpItem(TZnWaitItem& item, const QString& room) {
  item.SetCaption(room);
  item.ListFont = Font(18, clBlack);
  item.HeaderFont = Font(20, clNavy);
  item.Header2Font = Font(16, 0xFF0000);
  item.FooterFont = Font(16, clRed);
  item.TreatmentColor = clGreen;
  item.EmergencyColor = clRed;
  item.ExamineColor = clMaroon;
  item.ReservationColor = clBlue;
  item.HoldColor = clBlack;
  item.Header2Visible = false;
}

int CountColor(const QImage& image, const QRect& area, const QColor& color) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixelColor(x, y) == color) ++n;
  return n;
}

class WaitItemTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    clinic_ = std::make_unique<TestClinicSchema>();
    folder_.UseClinic(*clinic_);
    MakeSkin(folder_);
    clinic_->Sql("INSERT INTO PCINFO VALUES ('R0','10.0.0.1',1),('R1','10.0.0.2',2)");
    data_ = std::make_unique<TDmZnData>();
  }
  void Patient(int id, const QString& room, const QString& name, const QString& time, int destStat, int waitSect) {
    clinic_->Sql(QStringLiteral("DO $$ BEGIN EXECUTE format('INSERT INTO ROUTEO%s VALUES (%1, %1, ''%3'', "
                                "CURRENT_DATE, CURRENT_DATE + time ''%4'', 2, ''%2'', %5, %6)', "
                                "extract(year FROM CURRENT_DATE)::int); END $$;")
                     .arg(id)
                     .arg(room, name, time)
                     .arg(destStat)
                     .arg(waitSect));
  }
  // A 300-pixel-wide room window whose list area is 100 pixels high.
  std::unique_ptr<TZnWaitItem> Item(const QString& room) {
    auto item = std::make_unique<TZnWaitItem>(data_.get());
    SetUpItem(*item, room);
    item->resize(300, 72 + 100 + 35);
    item->Reload(true);
    return item;
  }
  std::unique_ptr<TestClinicSchema> clinic_;
  TestProductFolder folder_;
  std::unique_ptr<TDmZnData> data_;
};

}  // namespace

TEST(WaitItemMeasures, FromFontsAndMarks) {
  TestProductFolder folder;
  folder.Use();
  MakeSkin(folder);
  TZnWaitItem item(nullptr);
  SetUpItem(item, "R1");
  item.show();
  EXPECT_EQ(item.RowHeight(), 40);
  EXPECT_EQ(item.TextOffset(), 8);
  EXPECT_EQ(item.TimeWidth(), 40);
  EXPECT_EQ(item.OrderWidth(), 30);
  EXPECT_EQ(item.StatusWidth(), 60);
  item.DisplayOrder = item.DisplayType = item.DisplayTime = false;
  EXPECT_EQ(item.OrderWidth() + item.StatusWidth() + item.TimeWidth(), 0);

  // Layout: header 27 + 45, both headers 27 + 21 + 45, footer 21 * 17 / 10.
  item.resize(200, 300);
  EXPECT_EQ(item.HeaderRect(), QRect(0, 0, 200, 72));
  EXPECT_EQ(item.ListRect(), QRect(0, 72, 200, 300 - 72 - 35));
  EXPECT_EQ(item.FooterRect(), QRect(0, 265, 200, 35));
  item.Header2Visible = true;
  item.Layout();
  EXPECT_EQ(item.HeaderRect(), QRect(0, 0, 200, 93));
  item.DisplayPatient = false;  // the footer moves up under the header
  item.Layout();
  EXPECT_EQ(item.FooterRect(), QRect(0, 93, 200, 35));
  EXPECT_EQ(item.ListRect().height(), 0);
}

TEST(WaitItemMeasures, MissingMarkPicturesRemoveTheirColumns) {
  TestProductFolder folder;
  folder.Use();
  MakeSkin(folder, false);
  TZnWaitItem item(nullptr);
  SetUpItem(item, "R1");
  EXPECT_EQ(item.OrderWidth(), 0);
  EXPECT_EQ(item.StatusWidth(), 0);
}

TEST(WaitItemText, MaskedNamesAndTimes) {
  EXPECT_EQ(TZnWaitItem::MaskedName("홍길동"), "홍길＊");
  EXPECT_EQ(TZnWaitItem::MaskedName("홍"), "＊");
  EXPECT_EQ(TZnWaitItem::MaskedName("AB"), "＊");
  EXPECT_EQ(TZnWaitItem::MaskedName("Kim"), "K＊");
  // A cut that would split a Hangul syllable drops the whole syllable.
  EXPECT_EQ(TZnWaitItem::MaskedName("김A"), "＊");
  const struct {
    int h, m;
    const char* noon;
    const char* clock;
  } times[] = {{12, 30, "오전", "12:30"}, {13, 5, "오후", "01:05"}, {12, 0, "오전", "12:00"},
               {0, 10, "오전", "00:10"},  {23, 59, "오후", "11:59"}};
  for (const auto& t : times) {
    const auto [noon, clock] = TZnWaitItem::TimeLines(t.h, t.m);
    EXPECT_EQ(noon, QString::fromUtf8(t.noon));
    EXPECT_EQ(clock, QString::fromUtf8(t.clock));
  }
}

TEST_F(WaitItemTest, RowsColumnsAndEndlessScroll) {
  Patient(1, "R1", "홍길동", "09:05", 2, 0);
  Patient(2, "R1", "김철수", "12:30", 1, 1);
  Patient(3, "R1", "이영희", "13:05", 1, 0);
  auto item = Item("R1");
  ASSERT_EQ(item->Patients().Count(), 3);
  EXPECT_EQ(item->ContentHeight(), 120);

  const QImage first = item->grab().toImage();
  const int top = 72;
  // Row 1: order mark, the treatment mark, and the name in the treatment colour.
  EXPECT_EQ(first.pixelColor(3 + 2, top + 2), kOrderMark);
  EXPECT_EQ(first.pixelColor(3 + 30 + 2, top + 2), kTreatmentMark);
  EXPECT_GT(CountColor(first, QRect(3 + 130, top, 150, 40), ToQColor(clGreen)), 20);
  // The list's side borders.
  EXPECT_EQ(first.pixelColor(1, top + 50), QColor(0xE9, 0xE9, 0xE9));
  EXPECT_EQ(first.pixelColor(298, top + 50), QColor(0xE9, 0xE9, 0xE9));

  // 40 steps bring the second patient (an emergency) to the top ...
  for (int i = 0; i < 40; ++i) item->ScrollStep();
  EXPECT_EQ(item->ScrollOffset(), -40);
  const QImage scrolled = item->grab().toImage();
  EXPECT_EQ(scrolled.pixelColor(3 + 30 + 2, top + 2), kEmergencyMark);
  EXPECT_GT(CountColor(scrolled, QRect(3 + 130, top, 150, 40), ToQColor(clRed)), 20);
  // ... and after ContentHeight steps the list is back where it started.
  for (int i = 0; i < 80; ++i) item->ScrollStep();
  EXPECT_EQ(item->ScrollOffset(), 0);
  EXPECT_EQ(item->grab().toImage(), first);
  // A changed setting shows in the scrolling rows at the next step.
  item->DisplayFullName = false;
  item->ScrollStep();
  for (int i = 0; i < 119; ++i) item->ScrollStep();
  EXPECT_NE(item->grab().toImage(), first);
}

TEST_F(WaitItemTest, MaskedNameIsDrawnAsTheMaskedText) {
  Patient(1, "R1", "홍길동", "09:05", 2, 0);
  Patient(2, "R0", "홍길＊", "09:05", 2, 0);
  auto masked = Item("R1");
  masked->DisplayFullName = false;
  auto literal = Item("R0");
  const QRect list(0, 72, 300, 40);
  EXPECT_EQ(masked->grab(list).toImage(), literal->grab(list).toImage());
  masked->DisplayFullName = true;
  EXPECT_NE(masked->grab(list).toImage(), literal->grab(list).toImage());
}

TEST_F(WaitItemTest, EmptyListShowsWhiteAreaAndZero) {
  auto item = Item("EMPTY");
  const QImage image = item->grab().toImage();
  EXPECT_EQ(CountColor(image, QRect(3, 72, 294, 100), Qt::white), 294 * 100);
  // The count "0" in the footer, its right edge at 78 % of the width.
  const QRect footer(0, 172, 300, 35);
  EXPECT_GT(CountColor(image, QRect(180, 172, 54, 35), Qt::red), 5);
  EXPECT_EQ(CountColor(image, QRect(236, 172, 64, 35), Qt::red), 0);
  EXPECT_EQ(image.pixelColor(290, 180), QColor(60, 60, 60));  // the footer picture
}

TEST_F(WaitItemTest, UnchangedReloadPaintsNothing) {
  Patient(1, "R1", "홍길동", "09:05", 1, 0);
  auto item = Item("R1");
  item->show();
  QApplication::processEvents();
  const int paints = item->ListPaints();
  ASSERT_GT(paints, 0);
  // A changed reception time alone is no change.
  clinic_->Sql("DO $$ BEGIN EXECUTE format('UPDATE ROUTEO%s SET JSTIME = JSTIME + interval ''1 minute''', "
               "extract(year FROM CURRENT_DATE)::int); END $$;");
  item->Reload(true);
  QApplication::processEvents();
  EXPECT_EQ(item->ListPaints(), paints);

  Patient(2, "R1", "김철수", "09:10", 1, 0);
  item->Reload(true);
  QApplication::processEvents();
  EXPECT_GT(item->ListPaints(), paints);
  EXPECT_EQ(item->Patients().Count(), 2);
}

TEST_F(WaitItemTest, SubHeaderLineOfTheRoomsPosition) {
  const QStringList lines = {"가정의학과", ""};  // R0 has a line, R1 an empty one
  const QStringList none;
  const QRect header(0, 0, 300, 66);
  const auto subHeaderInk = [&](const QString& room, const QStringList& text) {
    auto item = Item(room);
    item->HeaderVisible = false;
    item->Header2Visible = true;
    item->SubHeaderText = &text;
    item->Layout();
    item->Reload(true);  // the room's position is found with the list
    // Painting runs no statement: a server that is away cannot fail it.
    const long long statements = TtsQuery::StatementCount();
    const int ink = CountColor(item->grab().toImage(), header, QColor(0, 0, 255));
    EXPECT_EQ(TtsQuery::StatementCount(), statements);
    return ink;
  };
  EXPECT_GT(subHeaderInk("R0", lines), 10);
  EXPECT_EQ(subHeaderInk("R1", lines), 0);
  // A room that is no treatment room shows the first line.
  EXPECT_GT(subHeaderInk("NOT A ROOM", lines), 10);
  // No line for the room's position: no text, no fault.
  EXPECT_EQ(subHeaderInk("R1", none), 0);
}

TEST_F(WaitItemTest, MissingFramePicturesLeaveNothingOfWhatWasThereBefore) {
  // The room window draws over what it showed before (it erases nothing
  // first): without header and footer pictures their areas still get a
  // colour, or an old count shows through the new one.
  QFile::remove(folder_.Root() + "/share/skin/waitinglist_topimg.bmp");
  QFile::remove(folder_.Root() + "/share/skin/waitinglist_bottomimg.bmp");
  auto item = Item("EMPTY");
  QImage image(item->size(), QImage::Format_RGB32);
  image.fill(Qt::magenta);
  item->render(&image);
  EXPECT_EQ(CountColor(image, image.rect(), Qt::magenta), 0);
  EXPECT_GT(CountColor(image, QRect(180, 172, 54, 35), Qt::red), 5);  // the count "0"
}
