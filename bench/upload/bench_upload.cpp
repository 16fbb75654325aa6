// Uploads one file through the upload session, the logic the upload window runs, for run.sh to
// time against curl sending the same body to the same server. It links Qt Core and Network
// only, as the session does; bench_upload_window drives the shown window.
//   bench_upload sink [<cert> <key>]        a server on 127.0.0.1 that reads each request body
//                                           whole and answers 201 Created; prints its port.
//                                           With a certificate and its key (PEM), over TLS.
//   bench_upload send <host> <file> [<ca>]  headless; exit 0 only when the upload succeeded,
//                                           1 when it failed, also before it connected. <ca>:
//                                           a PEM authority to trust for an https host.
// The end-of-reply timer is cut to 1 ms: its 10 s wait is the same for every size and is not
// the work being measured.

#include <algorithm>
#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "bench/upload/bench_upload_common.h"

using namespace bench_upload;

namespace {

int Sink(const QString& cert_file, const QString& key_file) {
  std::unique_ptr<QTcpServer> owned;
  if (cert_file.isEmpty()) {
    owned = std::make_unique<QTcpServer>();
  } else {
    QFile key(key_file);
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(cert_file, QSsl::Pem);
    if (chain.isEmpty() || !key.open(QIODevice::ReadOnly)) return 1;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(QSslKey(&key, QSsl::Ec));
    if (tls.privateKey().isNull()) return 1;
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    auto tls_server = std::make_unique<QSslServer>();
    tls_server->setSslConfiguration(tls);
    owned = std::move(tls_server);
  }
  QTcpServer& server = *owned;
  if (!server.listen(QHostAddress::LocalHost, 0)) return 1;
  QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, [&] {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      auto head = std::make_shared<QByteArray>();
      auto left = std::make_shared<qint64>(-1);
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, head, left] {
        while (socket->bytesAvailable() > 0) {
          if (*left < 0) {
            *head += socket->read(64 * 1024);
            const qsizetype end = head->indexOf("\r\n\r\n");
            if (end < 0) continue;
            const QByteArray lower = head->left(end).toLower();
            const qsizetype at = lower.indexOf("content-length:");
            *left =
                at < 0
                    ? 0
                    : lower.mid(at + 15, lower.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            *left -= head->size() - end - 4;
            if (lower.contains("expect: 100-continue"))
              socket->write("HTTP/1.1 100 Continue\r\n\r\n");
          } else {
            *left -= socket->skip(std::min<qint64>(*left > 0 ? *left : 1, 4 << 20));
          }
          if (*left == 0) {
            const QByteArray body = "<entry><media:player url='http://bench/watch'/></entry>";
            socket->write("HTTP/1.1 201 Created\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
            *left = -2;
            return;
          }
        }
      });
    }
  });
  std::printf("%d\n", server.serverPort());
  std::fflush(stdout);
  return QCoreApplication::exec();
}

int Send(const QString& host, const QString& file, const QString& ca_file) {
  Program program(host, ca_file);
  UploadSession session(program.context);
  Fill(session, file);
  QuitWhenOver(session);
  QTimer::singleShot(0, [&] {
    session.StartUpload();
    if (session.CurrentState() == UploadSession::State::kEditing) QCoreApplication::quit();
  });
  QCoreApplication::exec();
  return Outcome(program);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString mode = argc >= 2 ? app.arguments().at(1) : QString();
  const QStringList args = app.arguments();
  if (mode == u"sink" && (argc == 2 || argc == 4)) return Sink(args.value(2), args.value(3));
  if (mode == u"send" && (argc == 4 || argc == 5)) return Send(args[2], args[3], args.value(4));
  std::fprintf(stderr, "usage: bench_upload sink [<cert> <key>] | send <host> <file> [<ca>]\n");
  return 2;
}
