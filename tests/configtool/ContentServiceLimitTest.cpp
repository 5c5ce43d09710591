// Replies of the content service that would not fit in memory or never end:
// the request fails instead, and the reply's bytes are not kept.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "RawHttpServer.h"
#include "TestClinic.h"
#include "TestWait.h"
#include "configtool/service/ContentService.h"
#include "platform/Folders.h"

namespace {

class ContentServiceLimitTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_.Use();
    QDir().mkpath(Folders::System());
    QFile ini(Folders::System() + "/MRO2000.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[ISINTERNET]\r\nDO NOT CHECK INTERNET=1\r\n");
  }
  struct Result {
    int Done = 0;
    bool Ok = false;
    QString Text;
  };
  // One GET of the check page from the server; waits for its report.
  Result Get(TContentService& service, const RawHttpServer& server, int boundMs = 20000) {
    Result r;
    service.SetBaseUrl(server.Base());
    service.Get(QStringLiteral("/kova/kova_contents_check.aspx?cuid=1"), [&r](bool ok, const QString& text) {
      ++r.Done;
      r.Ok = ok;
      r.Text = text;
    });
    EXPECT_TRUE(WaitUntil([&] { return r.Done > 0; }, boundMs));
    WaitUntil([] { return false; }, 100);  // a second report would show now
    EXPECT_EQ(r.Done, 1);
    EXPECT_FALSE(service.Busy());
    return r;
  }
  TestProductFolder folder_;
};

TEST_F(ContentServiceLimitTest, RepliesBeyondTheLimitFail) {
  constexpr qint64 limit = 64 * 1024;
  using B = RawHttpServer::Body;
  const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: text/plain";
  struct Case {
    const char* what;
    RawHttpServer::Reply reply;
    bool succeeds;
    qint64 maxSent;  // the service stops reading: the server cannot send much more (0: not checked)
  };
  const std::vector<Case> cases = {
      {"within the limit", {ok + "\r\nContent-Length: 14", "101001|203015|", B::Fixed}, true, 0},
      {"within the limit, no length", {ok, "101001|203015|", B::Fixed}, true, 0},
      {"4 GB announced", {ok + "\r\nContent-Length: 4294967296", {}, B::Endless}, false, 0},
      {"one byte too many", {ok + "\r\nContent-Length: 65537", QByteArray(limit + 1, 'x'), B::Fixed}, false, 0},
      {"one byte too many, no length", {ok, QByteArray(limit + 1, 'x'), B::Fixed}, false, 0},
      {"endless, no length", {ok, {}, B::Endless}, false, 64 * 1024 * 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawHttpServer server(c.reply);
    TContentService service;
    service.SetLimits(limit, 60000);
    const Result r = Get(service, server);
    EXPECT_EQ(r.Ok, c.succeeds) << r.Text.left(80).toStdString();
    if (c.succeeds) {
      EXPECT_EQ(r.Text, "101001|203015|");
    } else {
      EXPECT_TRUE(r.Text.isEmpty());
    }
    if (c.maxSent > 0) {
      EXPECT_LT(server.Sent(), c.maxSent);
    }
  }
}

// A trickle moves a byte before every read timeout: the whole reply has a
// time limit of its own.
TEST_F(ContentServiceLimitTest, TrickleEndsAtTheTotalTimeLimit) {
  RawHttpServer server({"HTTP/1.1 200 OK\r\nContent-Type: text/plain", {}, RawHttpServer::Body::Trickle});
  TContentService service;
  service.SetLimits(TContentService::DefaultMaxReplyBytes, 1500);
  const Result r = Get(service, server);
  EXPECT_FALSE(r.Ok);
  EXPECT_GT(server.Sent(), 0);
}

}  // namespace
