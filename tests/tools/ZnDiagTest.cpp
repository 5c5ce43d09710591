// zndiag on a clinic of its own: what it prints and how it fails.
#include <gtest/gtest.h>

#include <QProcess>

#include "TestClinic.h"

namespace {

// Exit code and both output streams of one zndiag run, each decoded as UTF-8 so the Korean names
// compare as text.
struct Result {
  int exitCode;
  QString out, err;
};

// Each test gets a fresh clinic schema, so the rows inserted in SetUp are all that PCINFO,
// WQOPTION, the schedule tables and this year's ROUTEO table hold.
class ZnDiagTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    clinic_ = std::make_unique<TestClinicSchema>();
    folder_.UseClinic(*clinic_);
    // The ROUTEO table name ends in the current year, so the patient rows go into this year's
    // table.
    const int year = QDate::currentDate().year();
    // PCLIST0 names R2 and PCLIST1 names R1, which is why the expected report lists the rooms, and
    // their patients, with R2 first.
    clinic_->Sql(QStringLiteral(
        "INSERT INTO PCINFO VALUES ('TV1','10.1.0.50',0),('R1','10.1.0.11',1),('R2','10.1.0.12',2);"
        "INSERT INTO WQOPTION VALUES ('ZADUZU','TV1','TVVIEW PCLIST0','R2'),('ZADUZU','TV1','TVVIEW PCLIST1','R1');"
        "INSERT INTO ROUTEO%1 VALUES"
        " (1,1,'홍길동',CURRENT_DATE,CURRENT_DATE + time '09:05',2,'R1',2,0),"
        " (2,2,'김보류',CURRENT_DATE,CURRENT_DATE + time '09:10',2,'R1',1,8),"
        " (3,3,'이응급',CURRENT_DATE,CURRENT_DATE + time '13:07',2,'R2',1,1);"
        "INSERT INTO WQSCHMAIN VALUES ('TV1',4,'오전 편성',1);"
        "INSERT INTO WQSCHSUB VALUES ('TV1',4,1,'','TV',11,1,30),('TV1',4,2,'건강','채널',2,10,0)")
                     .arg(year));
  }
  // ZN_HOST_ADDRESSES is a comma-separated list of the addresses the tool takes as this PC's; the
  // tool picks the one that matches a panel in PCINFO.
  Result Run(const QString& addresses, const QStringList& args = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MRO2000_HOME", folder_.Base());
    env.insert("ZN_SYSTEM_DIR", folder_.System());
    env.insert("ZN_HOST_ADDRESSES", addresses);
    p.setProcessEnvironment(env);
    p.start(ZN_ZNDIAG_BINARY, args);
    // Waits at most 30 seconds; both streams are read only after that wait.
    p.waitForFinished(30000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
  }
  std::unique_ptr<TestClinicSchema> clinic_;
  TestProductFolder folder_;
};

}  // namespace

TEST_F(ZnDiagTest, PrintsWhatThePanelShows) {
  // The message server comes from the shared clinic's options (DBA.FOPTION).
  const QString server = Psql("SELECT string_agg(SETUPVALUE, E'\\t' ORDER BY SETUPSECT) FROM FOPTION "
                              "WHERE SETUPROOM = 'ZADUZU' AND SETUPUSER = 'ZADUZU' AND SETUPSECT IN ('ServerIP','ServerPort')");
  const Result r = Run("10.9.9.9,10.1.0.50");
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // ORDER BY SETUPSECT puts ServerIP before ServerPort ('I' sorts before 'P'), so the server reads
  // "ip, tab, port" as the report prints it. Schedule slots print their last two numbers as hh:mm,
  // so 1 and 30 become 01:30, and the slot's text field comes last, empty for slot 1.
  EXPECT_EQ(r.out,
            "panel key\tTV1\n"
            "local IP\t10.1.0.50\n"
            "message server\t" + server + "\n"
            "rooms\tR2\tR1\n"
            "held patients\tlisted\n"
            "R2\t1\t2\t13:07\t이응급\n"
            "R1\t1\t1\t09:05\t홍길동\n"
            "R1\t2\t5\t09:10\t김보류\n"
            "schedule\t4\t오전 편성\n"
            "slot\t1\tTV\t11\t01:30\t\n"
            "slot\t2\t채널\t2\t10:00\t건강\n");
}

// W VIEWHOLD decides whether held patients are listed, and --held and --no-held override it either
// way; an unknown option exits with 64.
TEST_F(ZnDiagTest, HeldPatientsFollowTheSettingUnlessAsked) {
  clinic_->Sql("INSERT INTO WQOPTION VALUES ('ZADUZU','TV1','W VIEWHOLD','0')");
  EXPECT_FALSE(Run("10.1.0.50").out.contains("김보류"));
  EXPECT_TRUE(Run("10.1.0.50", {"--held"}).out.contains("R1\t2\t5\t09:10\t김보류\n"));
  clinic_->Sql("UPDATE WQOPTION SET SETUPVALUE = '1' WHERE SETUPSECT = 'W VIEWHOLD'");
  EXPECT_FALSE(Run("10.1.0.50", {"--no-held"}).out.contains("김보류"));
  EXPECT_EQ(Run("10.1.0.50", {"--bogus"}).exitCode, 64);
}

// An address that matches no PCINFO row gives a nonzero exit, a message on stderr and nothing on
// stdout.
TEST_F(ZnDiagTest, FailsClearlyWhenThePcIsNotAPanel) {
  const Result r = Run("10.9.9.9");
  EXPECT_NE(r.exitCode, 0);
  EXPECT_TRUE(r.err.contains("not a panel")) << r.err.toStdString();
  EXPECT_EQ(r.out, "");
}

// --panel and --address choose the panel directly, so the local IP line is left out. An unknown
// address exits with 2 and names that address, and giving both options exits with 64.
TEST_F(ZnDiagTest, ChecksAnotherPanelByKeyOrAddressFromAnyPc) {
  // From a PC that is no panel at all (the reception's).
  for (const QStringList& args : {QStringList{"--panel", "TV1"}, QStringList{"--address", "10.1.0.50"}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const Result r = Run("10.9.9.9", args);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("panel key\tTV1\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("R2\t1\t2\t13:07\t이응급\n")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("local IP")) << r.out.toStdString();
  }
  const Result unknown = Run("10.9.9.9", {"--address", "10.1.0.99"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_TRUE(unknown.err.contains("10.1.0.99")) << unknown.err.toStdString();
  EXPECT_EQ(Run("10.9.9.9", {"--panel", "TV1", "--address", "10.1.0.50"}).exitCode, 64);
}

// Exit 3 marks a failed live check, yet the database part of the report still follows.
TEST_F(ZnDiagTest, HealthWithoutARunningPanelIsNotHealthy) {
  const Result r = Run("10.1.0.50", {"--health"});
  EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
  EXPECT_TRUE(r.out.startsWith("live\tnot running\n")) << r.out.toStdString();
  // The database's view follows all the same.
  EXPECT_TRUE(r.out.contains("panel key\tTV1\n")) << r.out.toStdString();
}
