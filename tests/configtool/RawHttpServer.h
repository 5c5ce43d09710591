#pragma once
// An HTTP server on a loopback port for replies kovaweb does not make: a head
// of the test's choosing, then a fixed body (closed or left open afterwards),
// an endless body, or a trickle of one byte at a time. It runs on the test's
// event loop (WaitUntil).
#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

class RawHttpServer {
 public:
  enum class Body { Fixed, Endless, Trickle };
  struct Reply {
    QByteArray Head;  // status line and headers, without the empty line
    QByteArray Data;  // Fixed: the body as sent
    Body Kind = Body::Fixed;
    bool Close = true;  // Fixed: close the connection after the body
  };

  explicit RawHttpServer(Reply reply) : reply_(std::move(reply)) {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) Serve(socket);
    });
  }
  QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
  qint64 Sent() const { return sent_; }
  int Requests() const { return requests_; }

 private:
  void Serve(QTcpSocket* socket) {
    auto request = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
      if (request->contains("\r\n\r\n")) return;  // answered already
      *request += socket->readAll();
      if (!request->contains("\r\n\r\n")) return;
      ++requests_;
      socket->write(reply_.Head + "\r\n\r\n");
      switch (reply_.Kind) {
        case Body::Fixed:
          socket->write(reply_.Data);
          sent_ += reply_.Data.size();
          if (reply_.Close) socket->disconnectFromHost();
          break;
        case Body::Endless: {
          const QByteArray chunk(64 * 1024, 'x');
          const auto pump = [this, socket, chunk] {
            while (socket->bytesToWrite() < 256 * 1024) {
              socket->write(chunk);
              sent_ += chunk.size();
            }
          };
          QObject::connect(socket, &QTcpSocket::bytesWritten, socket, pump);
          pump();
          break;
        }
        case Body::Trickle: {
          auto* timer = new QTimer(socket);
          QObject::connect(timer, &QTimer::timeout, socket, [this, socket] {
            socket->write("x");
            ++sent_;
          });
          timer->start(50);
          break;
        }
      }
    });
  }

  Reply reply_;
  QTcpServer server_;
  qint64 sent_ = 0;
  int requests_ = 0;
};
