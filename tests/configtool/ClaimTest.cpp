#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "ToolFixture.h"

namespace {

class ClaimTest : public ToolFixture {
 protected:
  void SetUp() override {
    ToolFixture::SetUp();
    if (IsSkipped()) return;
    Sql("INSERT INTO PCINFO VALUES ('PC-A', '10.9.0.1', 0), ('PC-B', '10.9.0.2', 0), ('PC-C', '10.9.0.3', 0),"
        "('PC-D', '10.9.0.4', 0)");
  }
  // The PC this process runs on, as the tool's start finds it.
  QString ThisPc(const QString& address) {
    qputenv("ZN_HOST_ADDRESSES", address.toUtf8());
    return Data().GetPCIDByIP(Data().GetLocalIP());
  }
  QString ClaimRows() {
    return Sql("SELECT string_agg(SETUPROOM || '|' || SETUPUSER || '|' || SETUPVALUE, ',') FROM WQOPTION WHERE "
               "SETUPSECT = 'ZNPANEL CURRENT USER'");
  }
};

}  // namespace

TEST_F(ClaimTest, SecondToolOnAnotherPcIsRefused) {
  const QString a = ThisPc("127.0.0.1,10.9.0.1");
  ASSERT_EQ(a, "PC-A");
  EXPECT_EQ(Data().GetCurrentUser(), "");
  TClaimResult r = Data().ClaimTool(a);
  EXPECT_EQ(r.State, TClaimState::Claimed);
  EXPECT_EQ(ClaimRows(), "ZADUZU|ZADUZU|PC-A");

  const QString b = ThisPc("10.9.0.2");
  ASSERT_EQ(b, "PC-B");
  r = Data().ClaimTool(b);
  EXPECT_EQ(r.State, TClaimState::InUse);
  EXPECT_EQ(r.Holder, "PC-A");
  EXPECT_EQ(ClaimRows(), "ZADUZU|ZADUZU|PC-A");
  // The claim's own PC (a claim left by a crash) claims again.
  r = Data().ClaimTool(a);
  EXPECT_EQ(r.State, TClaimState::Claimed);
  EXPECT_EQ(ClaimRows(), "ZADUZU|ZADUZU|PC-A");
}

TEST_F(ClaimTest, StaleClaimIsTakenOverAfterConfirmation) {
  Sql("INSERT INTO WQOPTION VALUES ('ZADUZU','ZADUZU','ZNPANEL CURRENT USER','PC-A')");  // left by a killed tool
  const QString b = ThisPc("10.9.0.2");
  TClaimResult r = Data().ClaimTool(b);
  ASSERT_EQ(r.State, TClaimState::InUse);
  ASSERT_EQ(r.Holder, "PC-A");
  // The user confirmed taking it over from PC-A.
  r = Data().TakeOverClaim(b, r.Holder);
  EXPECT_EQ(r.State, TClaimState::Claimed);
  EXPECT_EQ(Data().GetCurrentUser(), "PC-B");
  EXPECT_EQ(ClaimRows(), "ZADUZU|ZADUZU|PC-B");

  // Confirmed for PC-A, but PC-B holds it by now: asked again, nothing written.
  r = Data().TakeOverClaim("PC-C", "PC-A");
  EXPECT_EQ(r.State, TClaimState::InUse);
  EXPECT_EQ(r.Holder, "PC-B");
  EXPECT_EQ(ClaimRows(), "ZADUZU|ZADUZU|PC-B");

  // PC-A's tool ends: the claim PC-B took over stays; PC-B's end removes it.
  EXPECT_TRUE(Data().ReleaseClaim("PC-A"));
  EXPECT_EQ(Data().GetCurrentUser(), "PC-B");
  EXPECT_TRUE(Data().ReleaseClaim("PC-B"));
  EXPECT_EQ(Data().GetCurrentUser(), "");
}

TEST_F(ClaimTest, ReadAndRemoveUseTheSameRow) {
  // A panel's own option of that name is not the claim.
  Sql("INSERT INTO WQOPTION VALUES ('ZADUZU','PANEL1','ZNPANEL CURRENT USER','PC-X')");
  EXPECT_EQ(Data().GetCurrentUser(), "");
  EXPECT_EQ(Data().ClaimTool("PC-A").State, TClaimState::Claimed);
  Data().SetCurrentUser("PC-B");
  EXPECT_EQ(Data().GetCurrentUser(), "PC-B");
  Data().RemoveCurrentUser();
  EXPECT_EQ(Data().GetCurrentUser(), "");
  EXPECT_EQ(ClaimRows(), "ZADUZU|PANEL1|PC-X");
}

TEST_F(ClaimTest, ClaimsAtTheSameMomentOnlyOneWins) {
  QTemporaryDir dir;
  const QString go = dir.filePath("go");
  const QStringList addresses = {"10.9.0.1", "10.9.0.2", "10.9.0.3", "10.9.0.4"};
  std::vector<std::unique_ptr<QProcess>> tools;
  for (const QString& address : addresses) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZN_HOST_ADDRESSES", address);
    p->setProcessEnvironment(env);
    p->start(ZN_CLAIM_PROGRAM, {go});
    tools.push_back(std::move(p));
  }
  // Every tool is connected and knows its PC before any claims.
  for (auto& p : tools) {
    while (!p->canReadLine()) ASSERT_TRUE(p->waitForReadyRead(30000)) << p->readAllStandardError().toStdString();
    EXPECT_TRUE(p->readLine().startsWith("ready PC-"));
  }
  QFile(go).open(QIODevice::WriteOnly);
  QStringList winners, refusedBy;
  for (auto& p : tools) {
    ASSERT_TRUE(p->waitForFinished(30000));
    const QString line = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
    if (line.startsWith("Claimed ")) winners << line.mid(8);
    else if (line.startsWith("InUse ")) refusedBy << line.mid(6);
    else ADD_FAILURE() << line.toStdString();
  }
  ASSERT_EQ(winners.size(), 1) << winners.join(',').toStdString();
  EXPECT_EQ(refusedBy, QStringList(3, winners[0]));
  EXPECT_EQ(ClaimRows(), "ZADUZU|ZADUZU|" + winners[0]);
}

// Another PC took the claim over while this tool still runs: its next save is
// refused with a message naming that PC, and nothing of it is written.
TEST_F(ClaimTest, TakenOverClaimRefusesTheFirstToolsNextSave) {
  ASSERT_EQ(Data().ClaimTool("PC-A").State, TClaimState::Claimed);
  EXPECT_EQ(Data().AddSchedule("first", false), 1);
  Sql("UPDATE WQOPTION SET SETUPVALUE = 'PC-B' WHERE SETUPSECT = 'ZNPANEL CURRENT USER'");
  ClearShownMessages();

  EXPECT_EQ(Data().AddSchedule("second", false), 0);
  ASSERT_EQ(ShownMessages().size(), 1);
  EXPECT_EQ(ShownMessages()[0], ClaimTakenOverMessage("PC-B"));
  EXPECT_TRUE(ShownMessages()[0].contains("PC-B"));
  EXPECT_THROW(TToolTransaction transaction, EClaimTakenOver);
  EXPECT_FALSE(TtsQuery::InTransaction());
  EXPECT_EQ(Sql("SELECT string_agg(WQSMNAME, ',') FROM WQSCHMAIN"), "first");

  // Its end leaves the claim of the PC that took it over.
  EXPECT_TRUE(Data().ReleaseClaim("PC-A"));
  EXPECT_EQ(ClaimRows(), "ZADUZU|ZADUZU|PC-B");
}
