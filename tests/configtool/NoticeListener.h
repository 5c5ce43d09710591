#pragma once
// A message server on a free port, registered as the clinic's live service
// port, and a client at 127.0.0.1 (the test panel's address) that collects
// the change notices sent to the panel.
#include <QProcessEnvironment>
#include <QStringList>
#include <functional>

#include "TestProgram.h"
#include "TestWait.h"
#include "msgclient/NewMsgClient.h"

class TNoticeListener {
 public:
  // sql runs a statement on the test clinic.
  explicit TNoticeListener(const std::function<void(const QString&)>& sql)
      : Port(FreePort()),
        Server(ZN_ZNMSGD_BINARY, {"--listen", "127.0.0.1", "--port", QString::number(Port)},
               QProcessEnvironment::systemEnvironment()) {
    sql(QStringLiteral("INSERT INTO FOPTION VALUES ('ZADUZU','ZADUZU','Live Service Port','%1');").arg(Port));
    panel_.SetMsgType(mInfMsg);
    panel_.OnChangeEnv = [this](QObject*, const QString& text) { Received << text; };
  }
  // The server listens and the panel's client is connected.
  bool Ready() {
    return Server.WaitFor(QStringLiteral("listening")) && panel_.ConnectToServer(QStringLiteral("127.0.0.1"), Port) &&
           WaitUntil([&] { return panel_.State() == 7; });
  }
  // Connects a tool's client to the server.
  bool Connect(TNewMsgClient& client) {
    return client.ConnectToServer(QStringLiteral("127.0.0.1"), Port) && WaitUntil([&] { return client.State() == 7; });
  }

  const int Port;
  Program Server;
  QStringList Received;

 private:
  TNewMsgClient panel_;
};
