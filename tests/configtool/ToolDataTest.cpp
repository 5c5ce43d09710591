/*
 * Tests the tool's data module against a PostgreSQL clinic database set up by ToolFixture. Each
 * test calls Data() methods for channels, schedules, code lists, doctors, panels and the log, then
 * checks both the return values and the stored rows, the latter through raw Sql queries whose
 * columns come back joined by '|' and rows by newlines. Errors the module reports show up in
 * ShownMessages, so most tests end by asserting that list is empty. Tests that expect a failure
 * clear the list first and then compare it exactly.
 */
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>

#include "ToolFixture.h"
#include "clinicdb/DbProvider.h"
#include "clinicdb/OdbcConnection.h"
#include "configtool/data/ToolLog.h"

namespace {

// Adds builders for the two value types the module writes, so each case states its row in a single
// call.
class ToolDataTest : public ToolFixture {
 protected:
  // The path goes through SetStoredPath, and tests read it back with StoredPath() to check that
  // the stored form survives unchanged.
  TAContent Content(const QString& title, const QString& stored, int minutes, int seconds) {
    TAContent c;
    c.Title = title;
    c.SetStoredPath(stored);
    c.Minutes = minutes;
    c.Seconds = seconds;
    return c;
  }
  // ScheduleName selects the schedule that AddScheduleItem writes to. ReplaceScheduleItems takes
  // the schedule name as its own argument, so slots passed there leave the name empty.
  TZnSchedule Slot(const QString& schedule, const QString& item, std::uint8_t mode, int channel, int min, int sec) {
    TZnSchedule s;
    s.ScheduleName = schedule;
    s.ItemName = item;
    s.Mode = mode;
    s.Channel = channel;
    s.Minutes = min;
    s.Seconds = sec;
    return s;
  }
};

}  // namespace

// A new database has no channels. This call also runs a query through the module before its
// connection is inspected.
TEST_F(ToolDataTest, ConnectsThroughTheNativeClientWithTheProgramName) {
  EXPECT_EQ(Data().CountChannels(), 0);
  const TOdbcConnection* c = TtsQuery::Provider()->Connection();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->IsNative());
  EXPECT_EQ(c->Database().driverName(), "QPSQL");
  // The connection string asked for with false must not reveal the clinic's password.
  EXPECT_FALSE(c->ConnectionString(false).contains(clinic_->Password()));
  // pg_stat_activity for this backend's pid gives the application_name, which shows the name the
  // module gave the connection.
  Data().OptionQuery.SQL = QStringList{"SELECT application_name FROM pg_stat_activity WHERE pid = pg_backend_pid()"};
  Data().OptionQuery.OpenQuery();
  EXPECT_EQ(Data().OptionQuery.Fields(0).AsString(), "KOVAConfigTest");
  Data().OptionQuery.Close();
}

TEST_F(ToolDataTest, ChannelsAndTheirContents) {
  // The first channel gets id 1; an existing (trimmed) name gives its id.
  EXPECT_EQ(Data().AddChannel("  뉴스  "), 1);
  // Ids follow the order of creation: the trimmed "뉴스" became 1, so "건강" gets 2.
  EXPECT_EQ(Data().AddChannel("건강"), 2);
  EXPECT_EQ(Data().AddChannel("뉴스"), 1);
  EXPECT_EQ(Data().CountChannels(), 2);
  // The list starts with "stale" to show that GetChannelNames replaces the contents rather than
  // appending.
  QStringList names{"stale"};
  Data().GetChannelNames(names);
  EXPECT_EQ(names, (QStringList{"뉴스", "건강"}));
  EXPECT_FALSE(Data().IsChannelNameFree(" 건강 "));
  EXPECT_TRUE(Data().IsChannelNameFree("없음"));
  // Another panel's channels are not this panel's.
  Sql("INSERT INTO WQLIBMAIN VALUES ('OTHER', 7, '뉴스')");
  EXPECT_EQ(Data().CountChannels(), 2);
  // OTHER already holds id 7, yet the new channel gets 3. Ids are counted only within this panel's
  // rows.
  EXPECT_EQ(Data().AddChannel("새채널"), 3);

  // Contents keep the order they were added in, from position 1.
  ASSERT_TRUE(Data().AddChannelContent(1, Content("첫째", "KOVA\\1010010130", 1, 30)));
  // Positions are given out in order of addition, so the second content lands at position 2.
  ASSERT_TRUE(Data().AddChannelContent(1, Content("둘째", "KOVA\\1010020035", 0, 35)));
  EXPECT_EQ(Sql("SELECT string_agg(WQLSSEQ || ':' || WQLSNAME, ',' ORDER BY WQLSSEQ) FROM WQLIBSUB WHERE WQLMID = 1"),
            "1:첫째,2:둘째");
  EXPECT_EQ(Data().CountChannelContents(1), 2);
  EXPECT_EQ(Data().CountChannelContentsByName("뉴스"), 2);
  EXPECT_EQ(Data().CountChannelContentsByName("건강"), 0);
  TAContent read;
  ASSERT_TRUE(Data().GetChannelContent(read, 1, 2));
  EXPECT_EQ(read.Title, "둘째");
  EXPECT_EQ(read.StoredPath(), "KOVA\\1010020035");
  EXPECT_EQ(read.Minutes, 0);
  EXPECT_EQ(read.Seconds, 35);
  EXPECT_GT(read.ContentId, 0);
  // Position 3 does not exist, so the read reports false.
  EXPECT_FALSE(Data().GetChannelContent(read, 1, 3));

  ASSERT_TRUE(Data().DeleteChannelContents(1));
  EXPECT_EQ(Data().CountChannelContents(1), 0);
  ASSERT_TRUE(Data().AddChannelContent(2, Content("x", "KOVA\\x", 0, 1)));
  // The name is trimmed before matching, so " 건강" finds channel 2.
  ASSERT_TRUE(Data().DeleteChannelContentsByName(" 건강"));
  EXPECT_EQ(Data().CountChannelContents(2), 0);
  ASSERT_TRUE(Data().AddChannelContent(2, Content("y", "KOVA\\y", 0, 1)));
  // Deleting by a padded name removes the contents and the channel row. The count of OTHER's rows
  // afterwards shows the delete touched only this panel.
  ASSERT_TRUE(Data().DeleteChannel("건강 "));
  EXPECT_EQ(Sql("SELECT count(*) FROM WQLIBSUB WHERE PCKEY = 'PANEL1' AND WQLMID = 2"), "0");
  EXPECT_TRUE(Data().IsChannelNameFree("건강"));
  EXPECT_EQ(Sql("SELECT count(*) FROM WQLIBMAIN WHERE PCKEY = 'OTHER'"), "1");
  EXPECT_TRUE(ShownMessages().isEmpty());
}

// Seconds are summed across contents and carried into minutes. For example, 0:60 and 0:65 make 125
// seconds, which is 2:05, and 1:59 plus 2:01 makes 3 minutes and 60 seconds, which is 4:00.
TEST_F(ToolDataTest, ChannelRunTimeCarriesSecondsIntoMinutes) {
  struct Case {
    std::vector<std::pair<int, int>> contents;
    int minutes, seconds;
  };
  const std::vector<Case> cases = {
      {{{0, 60}, {0, 65}}, 2, 5},  // 125 seconds
      {{{0, 30}, {0, 30}}, 1, 0},  // 60 seconds
      {{{1, 59}, {2, 1}}, 4, 0},
      {{{3, 5}}, 3, 5},
  };
  int id = 0;
  for (const Case& c : cases) {
    // id holds the previous channel's id, so the names run "run 1", "run 2" and so on, and each
    // case gets a fresh, empty channel.
    id = Data().AddChannel(QStringLiteral("run %1").arg(id + 1));
    for (auto [m, s] : c.contents) ASSERT_TRUE(Data().AddChannelContent(id, Content("c", "KOVA\\c", m, s)));
    // Both values start at -1, so the check fails unless GetChannelRunTime writes both of them.
    int minutes = -1, seconds = -1;
    Data().GetChannelRunTime(id, minutes, seconds);
    EXPECT_EQ(minutes, c.minutes) << id;
    EXPECT_EQ(seconds, c.seconds) << id;
  }
}

TEST_F(ToolDataTest, SchedulesAndTheirSlots) {
  // The name is trimmed before it is stored, so this schedule is saved as "오전" and gets id 1.
  EXPECT_EQ(Data().AddSchedule(" 오전 ", false), 1);
  EXPECT_EQ(Data().AddSchedule("오후", true), 2);
  // A name in use (after trimming) gives 0 and writes nothing.
  EXPECT_EQ(Data().AddSchedule("오전  ", true), 0);
  EXPECT_EQ(Sql("SELECT count(*) FROM WQSCHMAIN WHERE PCKEY = 'PANEL1'"), "2");
  EXPECT_EQ(Data().GetScheduleId("오후"), 2);
  EXPECT_EQ(Data().GetScheduleId("없음"), 0);
  EXPECT_FALSE(Data().IsScheduleNameFree(" 오후"));
  EXPECT_TRUE(Data().IsScheduleNameFree("저녁"));

  TSchManager manager;
  // The stale entry shows that LoadSchedules clears the manager before filling it.
  manager.Add(99, "stale", false);
  Data().LoadSchedules(manager);
  ASSERT_EQ(manager.Count(), 2);
  EXPECT_EQ(manager.GetId(0), 1);
  EXPECT_EQ(manager.GetName(0), "오전");
  EXPECT_FALSE(manager.GetInUse(0));
  EXPECT_TRUE(manager.GetInUse(1));
  // Only "오후" was added as in use, and it sits at index 1.
  EXPECT_EQ(manager.IndexOfInUse(), 1);

  struct SlotCase {
    TZnSchedule slot;
    QString row;
  };
  // Each mode is stored as text: TV, FILE, 채널, DVD or (없음). The padded name "오전 " still finds
  // schedule 1, and positions run 1 to 5 in order of addition.
  const std::vector<SlotCase> slotRows = {
      {Slot("오전 ", "", ummTVMode, 9, 5, 0), "1||TV|9|5|0"},
      {Slot("오전", "D:\\media\\a b.avi", ummFileMode, 0, 0, 30), "2|D:\\media\\a b.avi|FILE|0|0|30"},
      {Slot("오전", "뉴스", ummKOVAMode, 1, 10, 0), "3|뉴스|채널|1|10|0"},
      {Slot("오전", "", ummDVDMode, 2, 1, 1), "4||DVD|2|1|1"},
      {Slot("오전", "", ummNone, 0, 0, 10), "5||(없음)|0|0|10"},
  };
  for (const SlotCase& c : slotRows) ASSERT_TRUE(Data().AddScheduleItem(c.slot));
  QStringList expected;
  for (const SlotCase& c : slotRows) expected << c.row;
  EXPECT_EQ(Sql("SELECT WQSSSEQ, WQSSNAME, WQSSMODE, WQSSCHA, WQSSMIN, WQSSSEC FROM WQSCHSUB WHERE PCKEY = 'PANEL1' "
                "AND WQSMID = 1 ORDER BY WQSSSEQ"),
            expected.join('\n'));
  EXPECT_EQ(Data().CountScheduleItems(1), 5);
  // A slot of a schedule that does not exist is not written.
  EXPECT_FALSE(Data().AddScheduleItem(Slot("없음", "", ummTVMode, 1, 1, 0)));
  // The first slot of a schedule has position 1.
  ASSERT_TRUE(Data().AddScheduleItem(Slot("오후", "", ummTVMode, 7, 1, 0)));
  EXPECT_EQ(Sql("SELECT WQSSSEQ FROM WQSCHSUB WHERE PCKEY = 'PANEL1' AND WQSMID = 2"), "1");

  // The five slots are replaced by two, and numbering restarts at 1.
  ASSERT_TRUE(Data().ReplaceScheduleItems("오전", {Slot("", "", ummTVMode, 11, 2, 0), Slot("", "", ummTVMode, 12, 3, 0)}));
  EXPECT_EQ(Sql("SELECT string_agg(WQSSSEQ || ':' || WQSSCHA, ',' ORDER BY WQSSSEQ) FROM WQSCHSUB WHERE PCKEY = "
                "'PANEL1' AND WQSMID = 1"),
            "1:11,2:12");
  EXPECT_FALSE(Data().ReplaceScheduleItems("없음", {}));

  ASSERT_TRUE(Data().DeleteScheduleItems(2));
  EXPECT_EQ(Data().CountScheduleItems(2), 0);
  // The padded name is trimmed. The schedule's slots go with it, leaving only "오후", whose slots
  // were already deleted.
  ASSERT_TRUE(Data().DeleteSchedule(" 오전"));
  EXPECT_EQ(Sql("SELECT count(*) FROM WQSCHSUB WHERE PCKEY = 'PANEL1'"), "0");
  EXPECT_EQ(Sql("SELECT string_agg(WQSMNAME, ',') FROM WQSCHMAIN WHERE PCKEY = 'PANEL1'"), "오후");
  EXPECT_TRUE(ShownMessages().isEmpty());
}

// GetDisplayName prefixes an in-use schedule with "On  " and any other with six spaces. The plain
// form gives the bare name, and an index past the end gives the prefix alone.
TEST(SchManagerTest, DisplayNamesAndIndexes) {
  TSchManager m;
  EXPECT_EQ(m.IndexOfInUse(), -1);
  m.Add(3, "아침", false);
  m.Add(5, "점심", true);
  struct Case {
    int index;
    bool plain;
    QString text;
  };
  for (const Case& c : std::vector<Case>{{0, false, "      아침"}, {1, false, "On  점심"}, {1, true, "점심"}, {2, false, "      "}})
    EXPECT_EQ(m.GetDisplayName(c.index, c.plain), c.text) << c.index;
  EXPECT_EQ(m.GetId(1), 5);
  // An id asked for past the end comes back as 0.
  EXPECT_EQ(m.GetId(7), 0);
  m.SetInUse(9, true);  // outside: nothing
  m.SetInUse(1, false);
  // After in-use moves from index 1 to index 0, IndexOfInUse follows it.
  m.SetInUse(0, true);
  EXPECT_EQ(m.IndexOfInUse(), 0);
  m.Clear();
  EXPECT_EQ(m.Count(), 0);
}

TEST_F(ToolDataTest, CategoryCodes) {
  // The last column decides listing: the row '숨김' with 0 is never listed. The other values combine
  // into codes as the cases show, for example (2,3,7,'내과') as 내과=307 and (1,2,3,'혼합') as 혼합=23.
  Sql("INSERT INTO WQMULTICODE VALUES (2, 3, 7, '내과', 1), (2, 1, 15, '외과', 1), (2, 0, 4, '기타', 1),"
      "(2, 5, 5, '숨김', 0), (1, 0, 7, '분류', 1), (1, 2, 3, '혼합', 1)");
  struct Case {
    int classId;
    QStringList entries;
  };
  for (const Case& c : std::vector<Case>{{2, {"내과=307", "외과=115", "기타=4"}}, {1, {"분류=7", "혼합=23"}}, {3, {}}}) {
    QStringList list{"stale"};
    Data().GetCodeList(list, c.classId);
    // Both lists are sorted before comparing, so only the set of entries is checked, not their
    // order.
    list.sort();
    QStringList expected = c.entries;
    expected.sort();
    EXPECT_EQ(list, expected) << c.classId;
  }
  QStringList found{"kept"};
  // The padded " 과 " matches the names that contain 과, namely 내과 and 외과. Their codes are appended
  // after the existing "kept".
  Data().FindCodes(" 과 ", found);
  EXPECT_EQ(found, (QStringList{"kept", "307", "115"}));
  QStringList none;
  Data().FindCodes("없는이름", none);
  EXPECT_TRUE(none.isEmpty());
}

TEST_F(ToolDataTest, DoctorNames) {
  // Only users whose second column is 1 are doctors. The doubled quote is SQL escaping, and the
  // name comes back as O'Brien.
  Sql("INSERT INTO USERINFO VALUES ('김의사', 1), ('이간호', 0), ('O''Brien', 1)");
  QStringList names = Data().GetDoctorNames();
  names.sort();
  EXPECT_EQ(names, (QStringList{"O'Brien", "김의사"}));
}

TEST_F(ToolDataTest, AddressAndInstitutionNumber) {
  // Each ZNPANEL IPn option places a panel at slot n, and the number is read from YOYANGNUMn of
  // the same n. TV1 sits at slot 3, so it gets 12345678. TV2 at slot 4 has a NULL address and no
  // YOYANGNUM4, so both of its values are empty. TV0 at slot 0 has no PCINFO row, so its address
  // is empty while its number is still found.
  Sql("INSERT INTO PCINFO VALUES ('TV1', '10.1.1.5', 0), ('TV2', NULL, 0);"
      "INSERT INTO WQOPTION VALUES ('ZADUZU','ZADUZU','ZNPANEL IP0','TV0'), ('ZADUZU','ZADUZU','ZNPANEL IP3','TV1'),"
      "('ZADUZU','ZADUZU','ZNPANEL YOYANGNUM3','12345678'), ('ZADUZU','ZADUZU','ZNPANEL IP4','TV2'),"
      "('ZADUZU','ZADUZU','ZNPANEL YOYANGNUM0','11110000')");
  struct Case {
    QString pcId, address, number;
  };
  for (const Case& c : std::vector<Case>{{"TV1", "10.1.1.5", "12345678"},
                                         {"TV2", "", ""},  // no YOYANGNUM4
                                         {"TV0", "", "11110000"},
                                         {"NOPE", "", ""}}) {
    EXPECT_EQ(Data().GetPcAddress(c.pcId), c.address) << c.pcId.toStdString();
    EXPECT_EQ(Data().GetInstitutionNumber(c.pcId), c.number) << c.pcId.toStdString();
  }
  // There are three IPn options, so three panels are counted, although only two of them have
  // PCINFO rows.
  EXPECT_EQ(Data().CountPanels(), 3);
  EXPECT_EQ(Data().GetPanelList().size(), 3);
  const std::vector<TPanelChoice> choices = Data().GetPanelChoices();
  ASSERT_EQ(choices.size(), 3u);
  for (const TPanelChoice& c : choices) {
    if (c.PcId == "TV1") EXPECT_EQ(c.Address + "/" + c.InstitutionNumber, "10.1.1.5/12345678");
  }
}

TEST_F(ToolDataTest, SelectPanelByTheNumberOfPanels) {
  struct Case {
    int panels;
    bool chooserCalled, result;
    QString key;
  };
  // With no panels, SelectPanel fails and leaves the key empty. With one panel it picks TV0
  // without calling the chooser. With two panels it calls the chooser, whose own choice, TV1, is
  // kept.
  for (const Case& c : std::vector<Case>{{0, false, false, ""}, {1, false, true, "TV0"}, {2, true, true, "TV1"}}) {
    // Each case starts from an empty option table, so panels from the previous case do not carry
    // over.
    Sql("DELETE FROM WQOPTION");
    for (int i = 0; i < c.panels; ++i)
      Sql(QStringLiteral("INSERT INTO WQOPTION VALUES ('ZADUZU','ZADUZU','ZNPANEL IP%1','TV%1')").arg(i));
    Data().SetPanelKey("");
    bool called = false;
    const bool result = Data().SelectPanel([&](TDmZnToolData& d) {
      called = true;
      d.SetPanelKey("TV1");
    });
    EXPECT_EQ(called, c.chooserCalled) << c.panels;
    EXPECT_EQ(result, c.result) << c.panels;
    EXPECT_EQ(Data().GetPanelKey(), c.key) << c.panels;
  }
}

TEST_F(ToolDataTest, ValuesRoundTripUnchanged) {
  // The texts cover quotes, backslashes, SQL fragments, LIKE wildcards, dollar quoting and escape
  // strings. Each must be stored and read back exactly as given.
  const QStringList texts = {"O'Neil", "''", "a\\b", "C:\\KOVA\\", "x'; DROP TABLE WQLIBMAIN; --",
                             "홍길동 진료실", "\\'", "50% off_now", "$$q$$", "E'\\x41'"};
  for (const QString& text : texts) {
    const int id = Data().AddChannel(text);
    ASSERT_GT(id, 0) << text.toStdString();
    EXPECT_EQ(Data().AddChannel(text), id);
    EXPECT_FALSE(Data().IsChannelNameFree(text));
    ASSERT_TRUE(Data().AddChannelContent(id, Content(text, text, 0, 1)));
    EXPECT_EQ(Data().CountChannelContentsByName(text), 1);
    TAContent c;
    ASSERT_TRUE(Data().GetChannelContent(c, id, 1));
    EXPECT_EQ(c.Title, text);
    EXPECT_EQ(c.StoredPath(), text);

    const int sch = Data().AddSchedule(text, false);
    ASSERT_GT(sch, 0) << text.toStdString();
    EXPECT_EQ(Data().GetScheduleId(text), sch);
    ASSERT_TRUE(Data().AddScheduleItem(Slot(text, text, ummFileMode, 0, 0, 1)));
    TZnSchedule slot;
    Data().GetScheduleItem(slot, sch, 1);
    EXPECT_EQ(slot.ItemName, text);
  }
  QStringList names;
  Data().GetChannelNames(names);
  // The names come back in creation order and unchanged, which is every text listed in the list's
  // own order.
  EXPECT_EQ(names, texts);
  for (const QString& text : texts) {
    ASSERT_TRUE(Data().DeleteChannel(text));
    ASSERT_TRUE(Data().DeleteSchedule(text));
  }
  // The total of 0 shows that each delete also removed every content and slot row attached to its
  // channel or schedule.
  EXPECT_EQ(Sql("SELECT (SELECT count(*) FROM WQLIBMAIN) + (SELECT count(*) FROM WQLIBSUB) + (SELECT count(*) FROM "
                "WQSCHMAIN) + (SELECT count(*) FROM WQSCHSUB)"),
            "0");
}

// A write that fails part way leaves every row as it was.
TEST_F(ToolDataTest, FailedWritesChangeNothing) {
  // Raises on the third insert into the table.
  const auto failOnThirdInsert = [&](const QString& table) {
    // Each table gets its own sequence, and the trigger raises on the third insert after the
    // trigger is created. Rows added earlier are therefore not counted.
    Sql(QStringLiteral("CREATE SEQUENCE %1_n; CREATE FUNCTION %1_fail() RETURNS trigger AS $$ BEGIN "
                       "IF nextval('%1_n') = 3 THEN RAISE EXCEPTION 'test failure'; END IF; RETURN NEW; END $$ "
                       "LANGUAGE plpgsql; CREATE TRIGGER %1_fail BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION "
                       "%1_fail();")
            .arg(table));
  };
  const int id = Data().AddChannel("뉴스");
  ASSERT_TRUE(Data().AddChannelContent(id, Content("old1", "KOVA\\1", 0, 1)));
  ASSERT_TRUE(Data().AddChannelContent(id, Content("old2", "KOVA\\2", 0, 2)));
  ASSERT_EQ(Data().AddSchedule("오전", true), 1);
  ASSERT_TRUE(Data().AddScheduleItem(Slot("오전", "a", ummTVMode, 1, 1, 0)));
  const QString snapshot = "SELECT (SELECT string_agg(WQLSSEQ || WQLSNAME, ',' ORDER BY WQLSSEQ) FROM WQLIBSUB) || '/' "
                           "|| (SELECT string_agg(WQSSSEQ || WQSSNAME, ',' ORDER BY WQSSSEQ) FROM WQSCHSUB) || '/' || "
                           "(SELECT string_agg(WQLMNAME, ',') FROM WQLIBMAIN)";
  const QString before = Sql(snapshot);
  failOnThirdInsert("WQLIBSUB");  // the two adds above are done: counting starts now
  failOnThirdInsert("WQSCHSUB");

  struct Case {
    const char* what;
    std::function<bool()> write;
    QString message;
  };
  const std::vector<TAContent> contents = {Content("n1", "KOVA\\n1", 0, 1), Content("n2", "KOVA\\n2", 0, 1),
                                           Content("n3", "KOVA\\n3", 0, 1)};
  const std::vector<TZnSchedule> slotRows = {Slot("", "s1", ummTVMode, 1, 0, 1), Slot("", "s2", ummTVMode, 2, 0, 1),
                                          Slot("", "s3", ummTVMode, 3, 0, 1)};
  const std::vector<Case> cases = {
      {"channel contents", [&] { return Data().ReplaceChannelContents(id, contents); }, "INSERT ERROR WQLIBSUB"},
      {"schedule slotRows", [&] { return Data().ReplaceScheduleItems("오전", slotRows); }, "INSERT ERROR WQSCHSUB"},
  };
  for (const Case& c : cases) {
    ClearShownMessages();
    // Writing three rows reaches the failing third insert. The module reports "INSERT ERROR" with
    // the table name, and the snapshot shows the old rows are still in place.
    EXPECT_FALSE(c.write()) << c.what;
    EXPECT_EQ(ShownMessages(), QStringList{c.message}) << c.what;
    EXPECT_EQ(Sql(snapshot), before) << c.what;
  }
  // The module is usable afterwards.
  EXPECT_EQ(Data().CountChannelContents(id), 2);

  // A delete of the channel whose second statement fails keeps the contents.
  Sql("CREATE FUNCTION nodelete() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'no delete'; END $$ LANGUAGE plpgsql;"
      "CREATE TRIGGER nodelete BEFORE DELETE ON WQLIBMAIN FOR EACH ROW EXECUTE FUNCTION nodelete();");
  ClearShownMessages();
  EXPECT_FALSE(Data().DeleteChannel("뉴스"));
  // The failed delete on the main table is reported by table name, and the snapshot shows the
  // channel's contents were not removed.
  EXPECT_EQ(ShownMessages(), QStringList{"DELETE ERROR WQLIBMAIN"});
  EXPECT_EQ(Sql(snapshot), before);

  // Operations inside the caller's transaction: one failure, nothing written.
  ClearShownMessages();
  {
    TToolTransaction transaction;
    // Inside the caller's transaction the new schedule does get id 2. The failure that follows
    // makes Commit throw, and the add is not kept.
    EXPECT_EQ(Data().AddSchedule("저녁", false), 2);
    EXPECT_FALSE(Data().DeleteChannel("뉴스"));
    EXPECT_THROW(transaction.Commit(), EDbError);
  }
  // Leaving the scope ends the transaction, so no transaction stays open for later calls.
  EXPECT_FALSE(TtsQuery::InTransaction());
  EXPECT_EQ(Data().GetScheduleId("저녁"), 0);
  EXPECT_EQ(Sql(snapshot), before);
}

TEST_F(ToolDataTest, LogLinesAreAppendedToTheFileOfTheDay) {
  // The log is rooted in the fixture's folder, so its file name and content are isolated from
  // other tests.
  const TToolLog log(folder_.Root());
  log.Write("first", "detail 1");
  log.Write("", "two\r\nlines");
  // The file name carries today's date in yyyyMMdd form.
  EXPECT_TRUE(log.FileName().endsWith("QueryErrorErrLog" + QDate::currentDate().toString("yyyyMMdd") + ".log"));
  const QStringList lines = ReadText(log.FileName()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d => first : detail 1$").match(lines[0]).hasMatch()) << lines[0].toStdString();
  // An empty title leaves two spaces between "=>" and ":", and the CR LF in the detail becomes a
  // single space, so one entry never spans two lines.
  EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d =>  : two lines$").match(lines[1]).hasMatch()) << lines[1].toStdString();
}

TEST_F(ToolDataTest, ReplacingRowsReadsTheNextPositionOnce) {
  // A channel's contents and a schedule's slots are written in one
  // transaction: the next position is read once, so each further row costs
  // its insert alone, and the rows are numbered from 1 in order.
  const int channel = Data().AddChannel("뉴스");
  ASSERT_GT(channel, 0);
  ASSERT_EQ(Data().AddSchedule("오전", true), 1);
  // The position and the seconds both follow i, so content i is stored as "ci" at position i.
  const auto contents = [this](int n) {
    std::vector<TAContent> rows;
    for (int i = 1; i <= n; ++i)
      rows.push_back(Content(QStringLiteral("c%1").arg(i), QStringLiteral("KOVA\\%1").arg(i), 0, i));
    return rows;
  };
  const auto slotRows = [this](int n) {
    std::vector<TZnSchedule> rows;
    for (int i = 1; i <= n; ++i) rows.push_back(Slot("", QStringLiteral("s%1").arg(i), ummTVMode, i, 0, i));
    return rows;
  };
  struct Case {
    const char* what;
    std::function<bool(int rows)> write;
    QString rows;  // the query of the written rows, position and name
    QString expected;
  };
  const std::vector<Case> cases = {
      {"channel contents", [&](int n) { return Data().ReplaceChannelContents(channel, contents(n)); },
       QStringLiteral("SELECT string_agg(WQLSSEQ || WQLSNAME, ',' ORDER BY WQLSSEQ) FROM WQLIBSUB WHERE WQLMID = %1")
           .arg(channel),
       "1c1,2c2,3c3,4c4,5c5,6c6"},
      {"schedule slots", [&](int n) { return Data().ReplaceScheduleItems("오전", slotRows(n)); },
       "SELECT string_agg(WQSSSEQ || WQSSNAME, ',' ORDER BY WQSSSEQ) FROM WQSCHSUB WHERE WQSMID = 1",
       "1s1,2s2,3s3,4s4,5s5,6s6"},
  };
  for (const Case& c : cases) {
    // StatementCount is read around each write. If writing one row costs k statements, writing six
    // must cost k plus 5.
    const long long start = TtsQuery::StatementCount();
    ASSERT_TRUE(c.write(1)) << c.what;
    const long long middle = TtsQuery::StatementCount();
    // The second write replaces the single row from the first, so the final rows are exactly six,
    // numbered 1 to 6.
    ASSERT_TRUE(c.write(6)) << c.what;
    const long long end = TtsQuery::StatementCount();
    // Five rows more: five statements more.
    EXPECT_EQ((end - middle) - (middle - start), 5) << c.what;
    EXPECT_EQ(Sql(c.rows), c.expected) << c.what;
  }
  EXPECT_TRUE(ShownMessages().isEmpty());
}
