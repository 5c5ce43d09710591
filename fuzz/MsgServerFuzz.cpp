// FuzzMsgServer: see FuzzTargets.h.
#include <QByteArray>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QString>
#include <array>
#include <deque>
#include <memory>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "msgclient/MsgStream.h"
#include "tools/MsgServer.h"

namespace {

// The server's timers and deferred work need an application object.
void EnsureApplication() {
  // The fuzzer calls the target many times in one process, and Qt allows one application object,
  // so it is made once and kept.
  if (QCoreApplication::instance()) return;
  // The application keeps a reference to argc and uses argv later, so both must outlive it; hence
  // static.
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
}

// A client of the server, as far as the harness plays it.
struct TClient {
  int Number = 0;
  bool Open = false;
  std::vector<QByteArray> Writes;  // what the server wrote to it, a write each
  std::deque<QByteArray> ToEcho;   // SEND frames it has not echoed yet
  qint64 SendFrames = 0;           // SEND frames it got
};

}  // namespace

int FuzzMsgServer(const uint8_t* data, size_t size) {
  Fuzz::TInput input;
  if (!Fuzz::ReadInput(data, size, input)) return 0;
  EnsureApplication();
  const bool prefixed = (input.Flags & 1) != 0;
  const bool echoes = (input.Flags & 2) != 0;
  const MsgFrame::TLayout layout = prefixed ? MsgFrame::TLayout::Prefixed : MsgFrame::TLayout::Fixed;
  Fuzz::TChoices choices(input.Seed);

  // Small limits and immediate timers, so that short inputs reach them.
  TMsgServer::TOptions options;
  options.Layout = prefixed ? TMsgServer::TLayout::Prefixed : TMsgServer::TLayout::Fixed;
  options.ResendIntervalMs = 0;
  options.MaxResends = 2;
  options.StallTimeoutMs = 0;
  options.MaxBuffered = 4096;
  options.MaxPending = 4096;
  options.LogBurst = 2;
  options.LogIntervalMs = 0;
  auto server = std::make_unique<TMsgServer>(options);

  const QString peers[] = {QStringLiteral("127.0.0.1"), QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.3")};
  std::array<TClient, 3> clients;
  int opened = 0;
  const auto open = [&](size_t k) {
    TClient& c = clients[k];
    // Resetting the record drops the unechoed SEND frames of the old connection, so no echo
    // reaches the new one.
    c = TClient();
    c.Open = true;  // the server writes its first frame at once
    c.Number = server->OpenInProcess(peers[k], [&clients, k](const QByteArray& bytes) {
      FUZZ_CHECK(clients[k].Open);
      clients[k].Writes.push_back(bytes);
    });
    // Counts reopenings too; at the end it must equal the server's count of connections.
    ++opened;
  };
  // The server says when it drops a connection.
  const QRegularExpression disconnect(QStringLiteral("^disconnect #(\\d+) "));
  // The harness learns of a drop only from this log line; after it, any write to that client fails
  // the Open check in its write callback.
  QObject::connect(server.get(), &TMsgServer::Logged, server.get(), [&](const QString& line) {
    FUZZ_CHECK(!line.isEmpty());
    const QRegularExpressionMatch m = disconnect.match(line);
    if (!m.hasMatch()) return;
    // A line "disconnect #4 ..." marks closed the client whose Number is 4.
    for (TClient& c : clients)
      if (c.Number == m.captured(1).toInt()) c.Open = false;
  });
  // Everything the server writes is whole frames of its layout.
  const auto check = [&] {
    for (TClient& c : clients) {
      for (const QByteArray& bytes : c.Writes) {
        // Each write gets a fresh cutter, so a frame split over two writes leaves bytes pending
        // and fails the check below.
        TMsgStream cutter(layout);
        cutter.Append(bytes);
        while (const std::optional<TMsgStream::TPiece> piece = cutter.Next()) {
          FUZZ_CHECK(piece->IsFrame);
          // SEND frames are counted and echoed only in the prefixed layout, where the four bytes
          // after the first four are compared with "SEND".
          if (!piece->IsFrame || !prefixed || piece->Raw.mid(4, 4) != "SEND") continue;
          ++c.SendFrames;
          if (echoes) c.ToEcho.push_back(piece->Raw);
        }
        FUZZ_CHECK(cutter.Pending() == 0);
      }
      // Cleared, so each write is checked once.
      c.Writes.clear();
    }
  };
  const auto tick = [] {
    // Posted deferred work runs first, then whatever else is pending, such as timers that are due.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  };

  for (size_t k = 0; k < clients.size(); ++k) open(k);
  check();
  size_t current = 0;
  for (size_t pos = 0; pos < input.Size;) {
    // Of 32 outcomes, 24 feed a piece to a client, 4 echo, 3 run the event loop and 1 closes and
    // reopens the current client.
    const uint32_t step = choices.Below(32);
    if (step < 24) {
      // One step in six moves the bytes to another client; a client the server dropped is reopened
      // before it gets more.
      if (choices.OneIn(6)) current = choices.Below(3);
      if (!clients[current].Open) open(current);
      const size_t n = choices.PieceSize(input.Size - pos);
      server->ReceiveInProcess(clients[current].Number, QByteArray(input.Bytes + pos, static_cast<qsizetype>(n)));
      pos += n;
    } else if (step < 28) {
      for (TClient& c : clients) {
        // At most one frame per client each step; a closed client's frame is popped without being
        // sent.
        if (!c.ToEcho.empty() && c.Open) server->ReceiveInProcess(c.Number, c.ToEcho.front());
        if (!c.ToEcho.empty()) c.ToEcho.pop_front();
      }
    } else if (step < 31) {
      tick();
    } else {
      server->CloseInProcess(clients[current].Number);
      // The close must log its disconnect line before it returns; if the client was already
      // dropped, Open is false anyway.
      FUZZ_CHECK(!clients[current].Open);
      open(current);
    }
    check();
  }

  // The clients answer what is left, then close.
  for (int round = 0; round < 8; ++round) {
    for (TClient& c : clients) {
      while (!c.ToEcho.empty()) {
        if (c.Open) server->ReceiveInProcess(c.Number, c.ToEcho.front());
        c.ToEcho.pop_front();
        check();
      }
    }
    tick();
    check();
  }
  // Every client is closed, open or not, so the count of connections can reach zero.
  for (TClient& c : clients) server->CloseInProcess(c.Number);
  tick();
  check();
  const TMsgServer::TStats& stats = server->Stats();
  FUZZ_CHECK(server->ConnectionCount() == 0);
  FUZZ_CHECK(stats.Connections == opened);
  FUZZ_CHECK(stats.Deliveries >= stats.Routed);
  FUZZ_CHECK(stats.Acknowledged <= stats.Deliveries + stats.Connections);
  // The harness echoes only in the prefixed layout, so the fixed layout must show no
  // acknowledgements, re-sends or repeats.
  FUZZ_CHECK(prefixed || (stats.Acknowledged == 0 && stats.Resends == 0 && stats.Repeats == 0));
  // The server goes before the next input, while the application object stays.
  server.reset();
  return 0;
}
