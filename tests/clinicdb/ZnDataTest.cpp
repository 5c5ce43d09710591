/*
 * Tests TDmZnData against the test server: panel options stored in WQOPTION under the key given to
 * SetPanelKey and a setup user, and address lookups in PCINFO. Each test gets its own user name
 * from UniqueName. TearDown deletes that user's WQOPTION rows and the PCINFO rows whose PCID
 * starts with it, then clears ZN_HOST_ADDRESSES. Rows reads WQOPTION directly through psql, so
 * tests can tell an update from a second insert.
 */
#include <gtest/gtest.h>

#include "TestClinic.h"
#include "clinicdb/ZnData.h"

namespace {

class ZnDataTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    folder_.PointAtTestServer();
    folder_.Use();
    user_ = UniqueName("P");
  }
  void TearDown() override {
    if (!user_.isEmpty()) {
      Psql(QStringLiteral("DELETE FROM WQOPTION WHERE SETUPUSER = '%1'").arg(user_));
      // Matches PCIDs that start with the user, such as the 'A' and 'B' rows inserted in
      // IdentityFromTheLastRegisteredAddress.
      Psql(QStringLiteral("DELETE FROM PCINFO WHERE PCID LIKE '%1%%'").arg(user_));
    }
    qunsetenv("ZN_HOST_ADDRESSES");
  }
  int Rows(const QString& sect) {
    // Quotes in the section name are doubled for the literal, so a name like "it's" can be
    // counted.
    return Psql(QStringLiteral("SELECT count(*) FROM WQOPTION WHERE SETUPUSER = '%1' AND SETUPSECT = '%2'")
                    .arg(user_, QString(sect).replace("'", "''")))
        .toInt();
  }
  TestProductFolder folder_;
  QString user_;
};

}  // namespace

TEST_F(ZnDataTest, OptionValuesRoundTripUnchanged) {
  TDmZnData data;
  data.SetPanelKey(user_);
  // Quotes, backslashes, SQL comments, LIKE wildcards, placeholders, escapes and Hangul must all
  // come back byte for byte.
  const QStringList values = {
      "O'Neil",     "''",          "a\\b",   "C:\\KOVA\\",   "--comment", "x'; DROP TABLE WQOPTION; --",
      "1;2;3",      "홍길동 진료실", "\\'",    "{fn NOW()}",   "?",         "50% off_now",
      "tab\there",  "$$quoted$$",  "/* c */", "E'\\x41'",
  };
  for (int i = 0; i < values.size(); ++i) {
    const QString sect = QStringLiteral("ROUND TRIP %1").arg(i);
    data.SetPanelOption(sect, values[i], user_);
    EXPECT_EQ(data.GetPanelOption(sect, "default"), values[i]) << values[i].toStdString();
  }
  // Names with quotes work as keys too.
  data.SetPanelOption("it's", "v", user_);
  EXPECT_EQ(data.GetPanelOption("it's", ""), "v");
}

TEST_F(ZnDataTest, InsertThenUpdateOneRow) {
  TDmZnData data;
  data.SetPanelKey(user_);
  data.SetPanelOption("W COLS", "2", user_);
  // New rows carry ZADUZU in SETUPROOM, the same value the rows in ReadingDefaults are inserted
  // with.
  EXPECT_EQ(Psql(QStringLiteral("SELECT SETUPROOM FROM WQOPTION WHERE SETUPUSER = '%1'").arg(user_)), "ZADUZU");
  data.SetPanelOptionInt("W COLS", 3, user_);
  // Writing an existing section updates its row, so there is still one row and it now reads "3".
  EXPECT_EQ(Rows("W COLS"), 1);
  EXPECT_EQ(data.GetPanelOption("W COLS", ""), "3");
  data.SetPanelOptionBool("W FLAG", true, user_);
  EXPECT_TRUE(data.GetPanelOptionBool("W FLAG", false));
  data.SetPanelOptionBool("W FLAG", false, user_);
  EXPECT_FALSE(data.GetPanelOptionBool("W FLAG", true));

  data.DeletePanelOption("W COLS", user_);
  EXPECT_EQ(Rows("W COLS"), 0);
  EXPECT_EQ(data.GetPanelOption("W COLS", "1"), "1");
}

TEST_F(ZnDataTest, WildcardNamesAreStored) {
  TDmZnData data;
  data.SetPanelKey(user_);
  // Rows whose names the wildcards of another name would match.
  data.SetPanelOption("ADVXTEXT", "other", user_);
  data.SetPanelOption("SKIN NAME", "other", user_);
  // Here _ and % are LIKE wildcards: ADV_TEXT would match ADVXTEXT and SKIN% would match SKIN
  // NAME. The reads below must still hit only the exact names.
  data.SetPanelOption("ADV_TEXT", "mine", user_);
  data.SetPanelOption("SKIN%", "mine", user_);
  EXPECT_EQ(data.GetPanelOption("ADV_TEXT", ""), "mine");
  EXPECT_EQ(data.GetPanelOption("SKIN%", ""), "mine");
  EXPECT_EQ(data.GetPanelOption("ADVXTEXT", ""), "other");
  EXPECT_EQ(data.GetPanelOption("SKIN NAME", ""), "other");
  // And a second write updates instead of adding a row.
  data.SetPanelOption("ADV_TEXT", "again", user_);
  EXPECT_EQ(Rows("ADV_TEXT"), 1);
  // CountPanelOptions does treat its argument as a pattern: "ADV%" counts ADVXTEXT and ADV_TEXT,
  // giving 2.
  EXPECT_EQ(data.CountPanelOptions("ADV%", user_), 2);
}

TEST_F(ZnDataTest, ReadingDefaults) {
  TDmZnData data;
  data.SetPanelKey(user_);
  Psql(QStringLiteral("INSERT INTO WQOPTION VALUES ('ZADUZU','%1','EMPTY',''),('ZADUZU','%1','ONE',' 1 '),"
                      "('ZADUZU','%1','YES','yes'),('ZADUZU','%1','ZERO','0')")
           .arg(user_));
  // An empty stored value gives the default, just like a missing row.
  EXPECT_EQ(data.GetPanelOption("EMPTY", "dflt"), "dflt");
  EXPECT_EQ(data.GetPanelOption("NOT THERE", "dflt"), "dflt");
  // " 1 " reads as true and "0" as false. "yes" yields the caller's default either way, as the two
  // calls below show.
  EXPECT_TRUE(data.GetPanelOptionBool("ONE", false));
  EXPECT_TRUE(data.GetPanelOptionBool("YES", true));
  EXPECT_FALSE(data.GetPanelOptionBool("YES", false));
  EXPECT_FALSE(data.GetPanelOptionBool("ZERO", true));
  EXPECT_EQ(data.CountPanelOptions("NOT THERE", user_), 0);
}

TEST_F(ZnDataTest, IdentityFromTheLastRegisteredAddress) {
  const QString a = UniqueAddress(), b = UniqueAddress(), unknown = UniqueAddress();
  Psql(QStringLiteral("INSERT INTO PCINFO VALUES ('%1A','%2',0),('%1B','%3',0)").arg(user_, a, b));
  TDmZnData data;
  // GetLocalIP returns the last address in ZN_HOST_ADDRESSES that PCINFO registers. "a,b" gives b
  // and "b,unknown,a" gives a; a list with none registered, or an empty one, gives "".
  const struct {
    QString addresses;
    QString ip;
  } cases[] = {
      {a + "," + b, b},
      {b + "," + unknown + "," + a, a},
      {unknown + "," + b, b},
      {unknown, ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    qputenv("ZN_HOST_ADDRESSES", c.addresses.toUtf8());
    EXPECT_EQ(data.GetLocalIP(), c.ip) << c.addresses.toStdString();
  }
  // Surrounding spaces are ignored; a text full of quotes matches no address.
  EXPECT_EQ(data.GetPCIDByIP("  " + a + " "), user_ + "A");
  EXPECT_EQ(data.GetPCIDByIP(unknown), "");
  EXPECT_EQ(data.GetPCIDByIP("' OR ''='"), "");
}

TEST_F(ZnDataTest, PanelTablesCheck) {
  {
    TDmZnData data;
    EXPECT_TRUE(data.CheckPanelTables());
  }
  // A clinic whose database lacks one panel table.
  TestClinicSchema partial({"WQMULTICODE"});
  // Logs in as the role of a schema without WQMULTICODE, and Use applies that login before the
  // next TDmZnData.
  folder_.WriteLogins(partial.Role(), partial.Password(), "", "");
  folder_.Use();
  TDmZnData data;
  EXPECT_FALSE(data.CheckPanelTables());
}
