// Content lists, channels and categories on generated content packages and the
// test server.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ToolFixture.h"
#include "clinicdb/TsQuery.h"
#include "configtool/data/CategoryManager.h"
#include "configtool/data/ContsList.h"
#include "configtool/data/ContsLstContainer.h"
#include "configtool/service/ContentService.h"

namespace {

// Writes the bytes to a new or truncated file, and the file is closed when the QFile goes out of
// scope. A failed open ends only this helper: the test is marked failed, but the caller keeps
// going.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

// One folder the Share creates. swf, titleIni and avi decide whether start.swf, TITLE.ini and
// start.avi are written inside it. valid tells whether a scan must list it.
struct Package {
  const char* what;
  QString name;
  bool swf;
  QByteArray titleIni;  // null: no TITLE.ini
  bool avi;
  // A valid package's content code is the first six characters of its name. Its run time is the
  // last four, read as minutes and seconds: "2030150905" gives code 203015 and 09:05.
  bool valid;
};

// Valid packages of several categories and lengths, and every shape that is
// not a content. The title of 1010010130 is CP949.
const std::vector<Package>& Packages() {
  // Static, so it is built once and shared by every test. ScanKeepsOnlyValidPackages builds its
  // expected codes in this vector's order, so the scan must list the valid packages in this order.
  static const std::vector<Package> packages = {
      {"category 101, CP949 title", "1010010130", true, "[TITLE]\r\nNAME=\xc4\xa1\xbe\xc6 \xb0\xfc\xb8\xae\r\n", false,
       true},
      {"category 101", "1010020045", true, "[TITLE]\nNAME=Brushing\n", true, true},
      {"category 203", "2030150905", true, "[TITLE]\nNAME=Flu season\n", true, true},
      {"category 307, UTF-8 title", "3070010200", true, "[TITLE]\nNAME=심장 건강\n", false, true},
      {"nine characters", "101003013", true, "[TITLE]\nNAME=short\n", false, false},
      {"eleven characters", "10100401300", true, "[TITLE]\nNAME=long\n", false, false},
      {"no start.swf", "1010050130", false, "[TITLE]\nNAME=no movie\n", false, false},
      {"TITLE.ini without NAME", "1010060130", true, "[TITLE]\nOTHER=x\n", false, false},
      {"no TITLE.ini", "1010070130", true, QByteArray(), false, false},
      {"non-digit name", "abcdef0130", true, "[TITLE]\nNAME=letters\n", false, false},
      {"frame clips", "001001_system", true, "[TITLE]\nNAME=frames\n", false, false},
      {"default thumbnail", "MainImg", true, "[TITLE]\nNAME=thumb\n", false, false},
      {"frame clips inside a numeric name", "1010080130001001_system", true, "[TITLE]\nNAME=x\n", false, false},
  };
  return packages;
}

// A share whose content folder is spelt "Kova" (as a Windows PC may leave
// it), with every package above and a plain file named like a package.
class Share {
 public:
  // Each ContentListTest builds its own Share before SetUp runs, so the folders exist even when
  // the fixture skips.
  Share() {
    const QString kova = Kova();
    QDir().mkpath(kova);
    for (const Package& p : Packages()) {
      const QString path = kova + "/" + p.name;
      QDir().mkpath(path);
      if (p.swf) WriteFile(path + "/start.swf", "FWS");
      if (!p.titleIni.isNull()) WriteFile(path + "/TITLE.ini", p.titleIni);
      if (p.avi) WriteFile(path + "/start.avi", "RIFF");
    }
    // This plain file has a package-shaped name, but it must never be counted as a content,
    // because the scan expects exactly four items.
    WriteFile(kova + "/1010090130", "a file, not a folder");
  }
  // The share root. LoadChannel and LoadAll get this path and resolve stored "KOVA\..." paths
  // below it.
  QString Path() const { return dir_.path(); }
  // The content folder as spelt on disk. Paths the list returns use this spelling even when it was
  // looked up as "KOVA".
  QString Kova() const { return dir_.path() + "/Kova"; }

 private:
  // Removed with its contents when the fixture is destroyed, so packages written by one test never
  // reach another.
  QTemporaryDir dir_;
};

// Filter marks the items it shows as Selected, so the default lists only what is shown. Pass false
// to list every scanned item in scan order.
QStringList Codes(const TContsList& list, bool selectedOnly = true) {
  QStringList codes;
  for (const auto& c : list.Items)
    if (!selectedOnly || c->Selected) codes << c->ContentCode;
  return codes;
}

}  // namespace

class ContentListTest : public ToolFixture {
 protected:
  // A class 2 row's code is its middle code followed by its sub code in two digits, so (2, 2, 3,
  // '독감') becomes category 203. A last column of 0 keeps the row out of the category lists.
  void SetUp() override {
    ToolFixture::SetUp();
    if (IsSkipped()) return;
    // Class 1: level-1 categories; class 2: middle code + two-digit sub code.
    Sql("INSERT INTO WQMULTICODE VALUES (1, 0, 1, '치과', 1), (1, 0, 2, '내과', 1), (1, 0, 3, '순환기', 1),"
        "(2, 1, 1, '치아', 1), (2, 2, 3, '독감', 1), (2, 2, 4, '감기', 1), (2, 3, 7, '심장', 1), (2, 3, 8, '숨김', 0)");
  }
  // A scanned and unfiltered content list of the share.
  std::unique_ptr<TContsList> Scan() {
    // The path asks for "KOVA" while the folder is "Kova", so the load must find the folder
    // whatever its case. EXPECT rather than ASSERT lets a failed load still return its (empty)
    // list.
    auto list = std::make_unique<TContsList>(Data());
    EXPECT_TRUE(list->LoadFromFolder(share_.Path() + "/KOVA"));
    return list;
  }
  // A channel list holding copies of the share's contents with these codes.
  std::unique_ptr<TContsList> Channel(const QStringList& codes) {
    // Each call scans again. The outer loop runs over codes, so the channel follows the order of
    // the argument, not the scan. A code the scan lacks adds nothing and raises no error.
    auto scanned = Scan();
    auto channel = std::make_unique<TContsList>(Data());
    for (const QString& code : codes)
      for (const auto& c : scanned->Items) {
        if (c->ContentCode == code) {
          EXPECT_TRUE(channel->AddCopy(*c));
        }
      }
    return channel;
  }
  QString Rows(const QString& channel) {
    // Returns "seq:path" pairs of PANEL1's rows for the named channel, sorted by sequence. Quotes
    // are doubled so names such as "아침 '방송'" fit the literal. coalesce turns "no rows" into "".
    return Sql("SELECT coalesce(string_agg(WQLSSEQ || ':' || WQLSPATH, ',' ORDER BY WQLSSEQ), '') FROM WQLIBSUB "
               "WHERE PCKEY = 'PANEL1' AND WQLMID = (SELECT WQLMID FROM WQLIBMAIN WHERE WQLMNAME = '" +
               QString(channel).replace("'", "''") + "')");
  }
  Share share_;
};

TEST_F(ContentListTest, ScanKeepsOnlyValidPackages) {
  auto list = Scan();
  QStringList expected;
  for (const Package& p : Packages())
    if (p.valid) expected << p.name.left(6);
  EXPECT_EQ(Codes(*list, false), expected);  // by code
  struct Case {
    QString code;
    QString title;
    QString runTime;
    bool video;
  };
  // Titles come from TITLE.ini's NAME and run times from the name's last four digits. HasVideo is
  // true only where start.avi was written.
  for (const Case& c : std::vector<Case>{{"101001", "치아 관리", "01:30", false},
                                         {"101002", "Brushing", "00:45", true},
                                         {"203015", "Flu season", "09:05", true},
                                         {"307001", "심장 건강", "02:00", false}}) {
    auto it = std::find_if(list->Items.begin(), list->Items.end(),
                           [&](const auto& item) { return item->ContentCode == c.code; });
    ASSERT_NE(it, list->Items.end()) << c.code.toStdString();
    EXPECT_EQ((*it)->Title, c.title) << c.code.toStdString();
    EXPECT_EQ((*it)->GetRunTimeText(), c.runTime) << c.code.toStdString();
    EXPECT_EQ((*it)->HasVideo, c.video) << c.code.toStdString();
    EXPECT_FALSE((*it)->Selected);
  }
  EXPECT_EQ(list->Count(), 4);
  EXPECT_EQ(list->SelectedCount(), 0);
  // True because 101001 and 307001 have no start.avi.
  EXPECT_TRUE(list->AnyWithoutVideo());

  // A second scan replaces the first; a missing folder fails with an empty list.
  EXPECT_TRUE(list->LoadFromFolder(share_.Kova()));
  EXPECT_EQ(list->Count(), 4);
  // A load of a missing folder returns false and also empties the list it had.
  EXPECT_FALSE(list->LoadFromFolder(share_.Path() + "/missing"));
  EXPECT_EQ(list->Count(), 0);
}

TEST_F(ContentListTest, FilterByCategoryAndTitle) {
  auto list = Scan();
  struct Case {
    QString search;
    QString categoryName;
    QString categoryCode;
    QStringList shown;
  };
  // Each case passes a category's name together with its code; "모두보기" with "0" places no category
  // restriction. Search text must appear in the title as written.
  const std::vector<Case> cases = {
      {"", "모두보기", "0", {"101001", "101002", "203015", "307001"}},
      {"", "치아", "101", {"101001", "101002"}},
      {"", "독감", "203", {"203015"}},
      {"", "감", "203", {"203015"}},  // every code whose name holds the text
      {"Flu", "모두보기", "0", {"203015"}},
      {"flu", "모두보기", "0", {}},  // case-sensitive
      {"Brush", "치아", "101", {"101002"}},
      {"Flu", "치아", "101", {}},
      {"건강", "모두보기", "0", {"307001"}},
      {"nothing", "모두보기", "0", {}},
  };
  for (const Case& c : cases) {
    // Every Filter call returns true, even when it shows nothing.
    ASSERT_TRUE(list->Filter(c.search, c.categoryName, c.categoryCode));
    EXPECT_EQ(Codes(*list), c.shown) << c.search.toStdString() << "/" << c.categoryName.toStdString();
    EXPECT_EQ(list->SelectedCount(), c.shown.size());
    EXPECT_EQ(list->ContentRows().size(), c.shown.size());
  }
  ASSERT_TRUE(list->Filter("", "독감", "203"));
  EXPECT_EQ(list->ContentRows(), (QList<QStringList>{{"Flu season", "09:05"}}));
  // The index counts only the shown items, so after this filter 0 is 203015 and 1 is past the end,
  // giving "". The description path is built from the folder: con01.txt was never written, yet its
  // path is returned.
  EXPECT_EQ(list->GetMovie(0), share_.Kova() + "/2030150905/start.swf");
  EXPECT_EQ(list->GetDescription(0), share_.Kova() + "/2030150905/con01.txt");
  // No thumbnail file exists, so the given default comes back. An index of -1 gives "".
  EXPECT_EQ(list->GetThumbnail(0, "default.jpg"), "default.jpg");
  EXPECT_EQ(list->GetMovie(1), "");
  EXPECT_EQ(list->GetThumbnail(-1), "");
  EXPECT_TRUE(list->ContainsSelectedCode("203015"));
  EXPECT_FALSE(list->ContainsSelectedCode("101001"));
}

TEST_F(ContentListTest, CheckListRestrictsTheFirstFilterOnly) {
  struct Case {
    const char* what;
    QString reply;
    QStringList firstShown;
  };
  const std::vector<Case> cases = {
      {"two codes, category chosen", "101002|307001|", {"101002", "307001"}},
      {"entries not of six digits ignored", "101002|12345|abcdef|1010020|../101", {"101002"}},
      {"only invalid entries: no restriction", "abc|1234567|", {"203015"}},
      {"no entries", "", {"203015"}},
  };
  for (const Case& c : cases) {
    auto list = Scan();
    // The check list lives on the shared data object, and the next Filter reads it. ParseCheckList
    // keeps only the six-digit entries between '|' separators:
    // "101002|12345|abcdef|1010020|../101" gives just 101002.
    Data().ContentCheckList = KovaWeb::ParseCheckList(c.reply);
    ASSERT_TRUE(list->Filter("", "독감", "203")) << c.what;
    EXPECT_EQ(Codes(*list), c.firstShown) << c.what;
    // Filter empties the check list once it has used it. That is why the second Filter below falls
    // back to category 203 alone.
    EXPECT_TRUE(Data().ContentCheckList.isEmpty()) << c.what;
    ASSERT_TRUE(list->Filter("", "독감", "203")) << c.what;
    EXPECT_EQ(Codes(*list), QStringList{"203015"}) << c.what;
  }
  // The check list wins over the search text too.
  auto list = Scan();
  // With the list, "Flu" would have shown 203015 alone; the check list's 307001 replaces both text
  // and category.
  Data().ContentCheckList = QStringList{"307001"};
  ASSERT_TRUE(list->Filter("Flu", "모두보기", "0"));
  EXPECT_EQ(Codes(*list), QStringList{"307001"});
}

TEST_F(ContentListTest, MovesDeletesAndRunTimes) {
  auto channel = Channel({"101001", "101002", "203015", "307001"});
  EXPECT_EQ(channel->SelectedCount(), 4);
  EXPECT_EQ(channel->RunTimeText(), "13:20");  // 12 min + 80 s
  struct Case {
    const char* what;
    std::function<bool()> op;
    bool result;
    QStringList order;
  };
  // The cases run in sequence on one channel, so each order builds on the one before. Moves at the
  // ends, and out-of-range moves and deletes, return false and leave the order as it was.
  const std::vector<Case> cases = {
      {"up of the first", [&] { return channel->MoveUp(0); }, false, {"101001", "101002", "203015", "307001"}},
      {"down of the last", [&] { return channel->MoveDown(3); }, false, {"101001", "101002", "203015", "307001"}},
      {"up of the third", [&] { return channel->MoveUp(2); }, true, {"101001", "203015", "101002", "307001"}},
      {"down of the first", [&] { return channel->MoveDown(0); }, true, {"203015", "101001", "101002", "307001"}},
      {"up outside", [&] { return channel->MoveUp(4); }, false, {"203015", "101001", "101002", "307001"}},
      {"down outside", [&] { return channel->MoveDown(-1); }, false, {"203015", "101001", "101002", "307001"}},
      {"delete outside", [&] { return channel->Delete(4); }, false, {"203015", "101001", "101002", "307001"}},
      {"delete the first", [&] { return channel->Delete(0); }, true, {"101001", "101002", "307001"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.op(), c.result) << c.what;
    EXPECT_EQ(Codes(*channel), c.order) << c.what;
  }
  // Rows are numbered from 1 in the current order. The run time left is 1:30 + 0:45 + 2:00 =
  // 04:15.
  EXPECT_EQ(channel->ChannelRows(),
            (QList<QStringList>{{"1", "치아 관리", "01:30"}, {"2", "Brushing", "00:45"}, {"3", "심장 건강", "02:00"}}));
  EXPECT_EQ(channel->RunTimeText(), "04:15");

  struct Total {
    std::vector<std::pair<int, int>> times;
    QString text;
  };
  // Seconds carry into minutes, and minutes have no upper limit. 99:59 + 0:59 is 99 min 118 s,
  // which is 100:58. An empty list gives 00:00.
  for (const Total& t : std::vector<Total>{{{}, "00:00"},
                                           {{{0, 45}, {0, 30}}, "01:15"},
                                           {{{0, 59}, {0, 1}}, "01:00"},
                                           {{{99, 59}, {0, 59}}, "100:58"}}) {
    // Items are pushed straight into Items with only Minutes and Seconds set, with no scan and no
    // AddCopy.
    TContsList list(Data());
    for (auto [m, s] : t.times) {
      auto c = std::make_unique<TAContent>();
      c->Minutes = m;
      c->Seconds = s;
      list.Items.push_back(std::move(c));
    }
    EXPECT_EQ(list.RunTimeText(), t.text);
  }
}

TEST_F(ContentListTest, CopiesAreIndependent) {
  auto scanned = Scan();
  ASSERT_TRUE(scanned->Filter("", "모두보기", "0"));
  TContsList channel(Data());
  // After the "all" filter, the second shown item is 101002.
  ASSERT_TRUE(channel.AddCopy(*scanned->GetSelected(1)));
  TAContent notAFolder;
  // MainImg holds start.swf and TITLE.ini, yet AddCopy refuses it because its folder name is not a
  // content name.
  notAFolder.Path = share_.Kova() + "/MainImg";
  EXPECT_FALSE(channel.AddCopy(notAFolder));
  // Clearing the scanned list leaves the copy whole, so AddCopy gives the channel its own item.
  // The copy arrives Selected.
  scanned->Clear();
  ASSERT_EQ(channel.Count(), 1);
  EXPECT_EQ(channel.Items[0]->ContentCode, "101002");
  EXPECT_TRUE(channel.Items[0]->Selected);
  EXPECT_FALSE(channel.AnyWithoutVideo());
}

TEST_F(ContentListTest, ChannelSaveAndLoadRoundTrip) {
  // The quote in the name checks that saving and Rows both handle it.
  const QString name = "아침 '방송'";
  auto channel = Channel({"203015", "101001", "307001"});
  ASSERT_TRUE(channel->SaveChannel(true, name));
  EXPECT_EQ(channel->Name, name);
  // Each stored path is "KOVA\" plus the package folder, numbered from 1 in the channel's order,
  // not the scan's.
  EXPECT_EQ(Rows(name), "1:KOVA\\2030150905,2:KOVA\\1010010130,3:KOVA\\3070010200");

  TContsList loaded(Data());
  ASSERT_TRUE(loaded.LoadChannel(name, share_.Path()));
  EXPECT_EQ(Codes(loaded), (QStringList{"203015", "101001", "307001"}));
  EXPECT_EQ(loaded.SelectedCount(), 3);
  // 9:05 + 1:30 + 2:00 = 12:35.
  EXPECT_EQ(loaded.RunTimeText(), "12:35");

  // The name is taken for a new channel.
  ClearShownMessages();
  auto other = Channel({"101002"});
  // A new channel under a name already in use is refused with a message, and the old rows stay.
  EXPECT_FALSE(other->SaveChannel(true, name));
  EXPECT_EQ(ShownMessages(), QStringList{"입력하신 스케쥴 명이 이미 존재 합니다. 다시 입력 하십시오."});
  EXPECT_EQ(Rows(name), "1:KOVA\\2030150905,2:KOVA\\1010010130,3:KOVA\\3070010200");

  // Saving the existing channel replaces its contents in the new order.
  ASSERT_TRUE(loaded.MoveDown(0));
  ASSERT_TRUE(loaded.Delete(2));
  ASSERT_TRUE(loaded.SaveChannel(false));
  EXPECT_EQ(Rows(name), "1:KOVA\\1010010130,2:KOVA\\2030150905");
  EXPECT_EQ(Sql("SELECT count(*) FROM WQLIBMAIN"), "1");

  // A list without a name is never written.
  EXPECT_FALSE(Channel({"101002"})->SaveChannel(false));
  EXPECT_EQ(Sql("SELECT count(*) FROM WQLIBMAIN"), "1");

  // A channel without contents does not load.
  TContsList none(Data());
  EXPECT_FALSE(none.LoadChannel("없는 채널", share_.Path()));
}

TEST_F(ContentListTest, LoadingAChannelReadsItsRowsInOneQuery) {
  // The statements of a load do not grow with the channel's rows.
  const auto statementsToLoad = [&](const QString& name, const QStringList& codes) {
    EXPECT_TRUE(Channel(codes)->SaveChannel(true, name));
    TContsList loaded(Data());
    // StatementCount is process-wide, so only the difference around LoadChannel is compared. A
    // load of one row and a load of three must take the same number of statements.
    const long long start = TtsQuery::StatementCount();
    EXPECT_TRUE(loaded.LoadChannel(name, share_.Path()));
    const long long statements = TtsQuery::StatementCount() - start;
    EXPECT_EQ(Codes(loaded), codes) << name.toStdString();
    return statements;
  };
  EXPECT_EQ(statementsToLoad("하나", {"203015"}), statementsToLoad("셋", {"203015", "101001", "307001"}));
}

TEST_F(ContentListTest, ChannelsTakeTheirPackagesFromTheScan) {
  ASSERT_TRUE(Channel({"203015", "101002"})->SaveChannel(true, "뉴스"));
  const auto scanned = Scan();
  // A title changed on disk after the scan: the channels loaded with the scan
  // show the package as scanned (its folder is not read again); a load
  // without the scan reads the folder.
  WriteFile(share_.Kova() + "/2030150905/TITLE.ini", "[TITLE]\nNAME=Changed\n");
  const auto titles = [](const TContsList& list) {
    QStringList t;
    for (const auto& c : list.Items) t << c->Title + "|" + c->StoredPath() + "|" + (c->ContentId > 0 ? "id" : "no id");
    return t;
  };
  TContsLstContainer container(Data());
  // Given the scan, LoadAll takes each channel item from the scanned package rather than reading
  // its folder again. Paths still get a ContentId from the database row.
  ASSERT_TRUE(container.LoadAll(share_.Path(), scanned.get()));
  ASSERT_EQ(container.Channels.size(), 1u);
  const TContsList& channel = *container.Channels[0];
  EXPECT_EQ(titles(channel), (QStringList{"Flu season|KOVA\\2030150905|id", "Brushing|KOVA\\1010020045|id"}));
  EXPECT_EQ(Codes(channel), (QStringList{"203015", "101002"}));
  // Scan order is 101001, 101002, 203015, 307001, so index 2 is the channel's first item.
  EXPECT_EQ(channel.Items[0]->Path, scanned->Items[2]->Path);
  EXPECT_TRUE(channel.Items[0]->HasVideo);

  TContsList fresh(Data());
  ASSERT_TRUE(fresh.LoadChannel("뉴스", share_.Path()));
  // Without the scan, LoadChannel reads TITLE.ini again and sees the new title.
  EXPECT_EQ(titles(fresh), (QStringList{"Changed|KOVA\\2030150905|id", "Brushing|KOVA\\1010020045|id"}));
}

TEST_F(ContentListTest, MissingFoldersLeaveTheChannel) {
  const int id = Data().AddChannel("뉴스");
  // An ASSERT failure here leaves only the lambda; the test keeps running.
  const auto row = [&](const QString& stored, int m, int s) {
    TAContent c;
    c.Title = stored;
    c.SetStoredPath(stored);
    c.Minutes = m;
    c.Seconds = s;
    ASSERT_TRUE(Data().AddChannelContent(id, c));
  };
  row("KOVA\\1010010130", 1, 30);
  row("KOVA\\1010990130", 1, 30);  // no such folder
  row("KOVA\\1010060130", 1, 30);  // a folder, but no content
  row("KOVA\\2030150905", 9, 5);
  TContsList loaded(Data());
  ASSERT_TRUE(loaded.LoadChannel("뉴스", share_.Path()));
  EXPECT_EQ(Codes(loaded), (QStringList{"101001", "203015"}));
  // Only the two loaded rows count: 1:30 + 9:05 = 10:35.
  EXPECT_EQ(loaded.RunTimeText(), "10:35");
  // The next save leaves the missing ones out of the database too.
  ASSERT_TRUE(loaded.SaveChannel(false));
  EXPECT_EQ(Rows("뉴스"), "1:KOVA\\1010010130,2:KOVA\\2030150905");
}

// A path is accepted only as a "KOVA" prefix in any case, one backslash, and a ten-digit folder
// name. The package under x must never be reached through "..", a drive or a leading separator.
TEST_F(ContentListTest, StoredPathShapes) {
  // A package outside the share's content folder that escaping paths would reach.
  QDir().mkpath(share_.Path() + "/x/1010010130");
  WriteFile(share_.Path() + "/x/1010010130/start.swf", "FWS");
  WriteFile(share_.Path() + "/x/1010010130/TITLE.ini", "[TITLE]\nNAME=outside\n");
  struct Case {
    QString stored;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"KOVA\\1010010130", true},
      {"kova\\1010010130", true},
      {"Kova\\2030150905", true},
      {"..\\..\\x\\1010010130", false},
      {"KOVA\\..\\x\\1010010130", false},
      {"x\\1010010130", false},
      {"KOVA/1010010130", false},
      {"KOVA\\1010010130\\", false},
      {"\\KOVA\\1010010130", false},
      {"C:\\KOVA\\1010010130", false},
      {"KOVA\\101001013", false},
      {"KOVA\\10100101300", false},
      {"KOVA\\abcdef0130", false},
      {"KOVA\\001001_system", false},
      {"KOVA\\MainImg", false},
      {"KOVA\\", false},
      {"", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own channel, under a numbered name.
    const QString name = QString("채널%1").arg(++n);
    const int id = Data().AddChannel(name);
    TAContent content;
    content.Title = "t";
    content.SetStoredPath(c.stored);
    ASSERT_TRUE(Data().AddChannelContent(id, content));
    EXPECT_EQ(IsValidStoredPath(c.stored), c.accepted) << c.stored.toStdString();
    TContsList loaded(Data());
    // The return value is not checked; only how many items loaded matters.
    loaded.LoadChannel(name, share_.Path());
    EXPECT_EQ(loaded.Count(), c.accepted ? 1 : 0) << c.stored.toStdString();
    if (loaded.Count() == 1) {
      // "kova\" and "Kova\" both resolve to the folder's real spelling under Kova().
      EXPECT_TRUE(loaded.Items[0]->Path.startsWith(share_.Kova() + "/")) << c.stored.toStdString();
    }
  }
}

TEST_F(ContentListTest, FailedSavesChangeNothing) {
  const QString name = "뉴스";
  auto channel = Channel({"101001", "101002"});
  ASSERT_TRUE(channel->SaveChannel(true, name));
  const QString snapshot =
      "SELECT (SELECT string_agg(WQLMID || WQLMNAME, ',' ORDER BY WQLMID) FROM WQLIBMAIN) || '/' || "
      "(SELECT string_agg(WQLMID || ':' || WQLSSEQ || ':' || WQLSPATH, ',' ORDER BY WQLMID, WQLSSEQ) FROM WQLIBSUB)";
  const QString before = Sql(snapshot);
  // The second content insert of a save fails; a new channel's row always fails.
  Sql("CREATE SEQUENCE cl_sub_n; CREATE FUNCTION cl_sub_fail() RETURNS trigger AS $$ BEGIN "
      "IF nextval('cl_sub_n') % 2 = 0 THEN RAISE EXCEPTION 'test failure'; END IF; RETURN NEW; END $$ "
      "LANGUAGE plpgsql; CREATE TRIGGER cl_sub_fail BEFORE INSERT ON WQLIBSUB FOR EACH ROW EXECUTE FUNCTION "
      "cl_sub_fail();"
      "CREATE FUNCTION cl_main_fail() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'test failure'; END $$ "
      "LANGUAGE plpgsql; CREATE TRIGGER cl_main_fail BEFORE INSERT ON WQLIBMAIN FOR EACH ROW EXECUTE FUNCTION "
      "cl_main_fail();");
  struct Case {
    const char* what;
    std::function<bool()> save;
    QString message;
  };
  auto reordered = Channel({"307001", "203015", "101001"});
  auto fresh = Channel({"203015"});
  const std::vector<Case> cases = {
      {"existing channel, second insert fails", [&] { return reordered->SaveChannel(false, name); },
       "INSERT ERROR WQLIBSUB"},
      {"new channel, its row fails", [&] { return fresh->SaveChannel(true, "새 채널"); }, "INSERT ERROR WQLIBMAIN"},
  };
  for (const Case& c : cases) {
    Sql("SELECT setval('cl_sub_n', 1, false)");
    ClearShownMessages();
    EXPECT_FALSE(c.save()) << c.what;
    EXPECT_EQ(ShownMessages(), QStringList{c.message}) << c.what;
    // The whole snapshot must match: a failed save may leave neither new rows nor gaps in the
    // channel's old rows.
    EXPECT_EQ(Sql(snapshot), before) << c.what;
  }
}

TEST_F(ContentListTest, ContainerOfChannels) {
  TContsLstContainer container(Data());
  // With no channels LoadAll returns false, yet NamesText still holds the "새로만들기" entry for index
  // 0.
  EXPECT_FALSE(container.LoadAll(share_.Path()));  // no channel yet
  EXPECT_EQ(container.NamesText(), "새로만들기\n");
  ASSERT_TRUE(Channel({"101001"})->SaveChannel(true, "첫째"));
  ASSERT_TRUE(Channel({"203015", "307001"})->SaveChannel(true, "둘째"));
  ASSERT_TRUE(container.LoadAll(share_.Path()));
  EXPECT_EQ(container.NamesText(), "새로만들기\n첫째\n둘째\n");
  struct Case {
    int index;
    QString name;
    QStringList codes;
  };
  for (const Case& c : std::vector<Case>{{1, "첫째", {"101001"}}, {2, "둘째", {"203015", "307001"}}}) {
    TContsList* list = container.Get(c.index);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Name, c.name);
    EXPECT_EQ(Codes(*list), c.codes);
  }
  container.Scratch.AddCopy(*container.Get(1)->Items[0]);
  EXPECT_EQ(container.Scratch.Count(), 1);
  // Index 0 is the scratch list, and Get(0) empties it each time. Indexes from 1 on are channels
  // in load order, and past the end Get gives nullptr.
  EXPECT_EQ(container.Get(0), &container.Scratch);
  EXPECT_EQ(container.Scratch.Count(), 0);  // emptied on every call
  EXPECT_EQ(container.Get(3), nullptr);

  // A channel saved from the scratch list joins the container.
  ASSERT_TRUE(Channel({"101002"})->SaveChannel(true, "셋째"));
  // AddNew loads the channel already saved under that name and appends it to the container.
  ASSERT_TRUE(container.AddNew(share_.Path(), "셋째"));
  EXPECT_EQ(container.NamesText(), "새로만들기\n첫째\n둘째\n셋째\n");
  EXPECT_EQ(Codes(*container.Get(3)), QStringList{"101002"});
  EXPECT_EQ(Sql("SELECT count(*) FROM WQLIBMAIN"), "3");

  // Deleting removes the channel's WQLIBMAIN row and its WQLIBSUB rows. The two rows left are
  // those of 첫째 and 셋째.
  ASSERT_TRUE(container.Delete(2));
  EXPECT_EQ(container.NamesText(), "새로만들기\n첫째\n셋째\n");
  EXPECT_EQ(Sql("SELECT string_agg(WQLMNAME, ',' ORDER BY WQLMID) FROM WQLIBMAIN"), "첫째,셋째");
  EXPECT_EQ(Rows("둘째"), "");
  EXPECT_EQ(Sql("SELECT count(*) FROM WQLIBSUB"), "2");
  // Index 0, the scratch list, cannot be deleted. After the delete, 3 is past the end.
  EXPECT_FALSE(container.Delete(0));
  EXPECT_FALSE(container.Delete(3));
  container.Clear();
  EXPECT_EQ(container.NamesText(), "새로만들기\n");
}

TEST_F(ContentListTest, CategoryLists) {
  // Current points to the live manager only while one exists, and it goes back to nullptr when
  // that manager is destroyed.
  EXPECT_EQ(TCateManager::Current(), nullptr);
  {
    TCateManager m(Data());
    EXPECT_EQ(TCateManager::Current(), &m);
    EXPECT_EQ(m.Level1, (QStringList{"모두보기=0", "치과=1", "내과=2", "순환기=3"}));
    // Each level-2 entry is its name and the code built from the middle and sub codes. The hidden
    // 숨김 row is left out, so Level2Code gives "" for it.
    EXPECT_EQ(m.Level2, (QStringList{"모두보기=0", "치아=101", "독감=203", "감기=204", "심장=307"}));
    // Level-1 names end without a newline; level-2 names end each line with one. A level-1 code
    // with no children, such as "9", gives "".
    EXPECT_EQ(m.Level1NamesText(), "모두보기\n치과\n내과\n순환기");
    struct Case {
      QString level1;
      QString names;
    };
    for (const Case& c : std::vector<Case>{{"0", "모두보기\n치아\n독감\n감기\n심장\n"},
                                           {"1", "치아\n"},
                                           {"2", "독감\n감기\n"},
                                           {"3", "심장\n"},
                                           {"9", ""}})
      EXPECT_EQ(m.Level2NamesText(c.level1), c.names) << c.level1.toStdString();
    EXPECT_EQ(m.Level1Code("내과"), "2");
    EXPECT_EQ(m.Level1Code("모두보기"), "0");
    EXPECT_EQ(m.Level2Code("심장"), "307");
    EXPECT_EQ(m.Level2Code("숨김"), "");
  }
  EXPECT_EQ(TCateManager::Current(), nullptr);
  Sql("DELETE FROM WQMULTICODE");
  TCateManager empty(Data());
  EXPECT_EQ(empty.Level1NamesText(), "");
  // With the table empty, level 1 lists nothing, but level 2 under "0" still offers "모두보기".
  EXPECT_EQ(empty.Level2NamesText("0"), "모두보기\n");
}
