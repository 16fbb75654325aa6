/*
 * Relays each client connection through a Link, which gathers bytes until the request head is
 * complete. Answer then refuses, sends junk or opens a socket to the requested port on loopback;
 * from there OnClientData carries client bytes upstream and Pipe carries the replies back.
 * Everything hangs on socket signals, so the thread must run its event loop. Only a connection's
 * first head is parsed and recorded; later bytes are relayed as they come.
 */
#include "tests/support/test_proxy.h"

#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

// Lives as long as its client's socket, so the upstream's slots die with it.
struct TestProxy::Link : QObject {
  // QAbstractSocket, not QTcpSocket: a socket emits disconnected from ~QAbstractSocket, where
  // it is no longer a QTcpSocket.
  QPointer<QAbstractSocket> client;
  QPointer<QAbstractSocket> upstream;
  // Fills until the head is complete, then holds what arrives before the upstream connects.
  QByteArray pending;  // client bytes not forwarded yet
  bool head_in = false;
};

TestProxy::TestProxy(QObject* parent) : QObject(parent) {
  // Port 0 lets the system pick a free one.
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, &TestProxy::OnNewConnection);
}

TestProxy::~TestProxy() = default;

QString TestProxy::Address(const QString& credentials) const {
  return QStringLiteral("http://") + (credentials.isEmpty() ? QString() : credentials + u'@') +
         QStringLiteral("127.0.0.1:") + QString::number(Port());
}

void TestProxy::OnNewConnection() {
  while (QTcpSocket* client = server_.nextPendingConnection()) {
    auto* link = new Link;
    link->setParent(client);
    link->client = client;
    connect(client, &QTcpSocket::readyRead, link, [this, link] { OnClientData(link); });
    // The link is the client's child and goes with it; the upstream belongs to the proxy, so it is
    // told to disconnect and deletes itself.
    connect(client, &QTcpSocket::disconnected, link, [link] {
      if (link->upstream) link->upstream->disconnectFromHost();
      link->client->deleteLater();
    });
  }
}

void TestProxy::OnClientData(Link* link) {
  link->pending += link->client->readAll();
  if (link->head_in) {
    if (link->upstream && link->upstream->state() == QAbstractSocket::ConnectedState) {
      link->upstream->write(link->pending);
      link->pending.clear();
    }
    // Before the upstream connects, the bytes stay in pending for the connected handler to send.
    return;
  }
  const qsizetype end = link->pending.indexOf("\r\n\r\n");
  if (end < 0) return;
  link->head_in = true;
  const QByteArray head = link->pending.left(end + 4);
  link->pending.remove(0, end + 4);
  // Recorded before the mode is looked at, so refused requests show in Heads() too.
  heads_ << head;
  Answer(link, head);
}

void TestProxy::Answer(Link* link, const QByteArray& head) {
  QAbstractSocket* client = link->client;
  if (mode_ == Mode::kRefuse) {
    client->write(
        "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"t\"\r\n"
        "Content-Length: 0\r\nConnection: close\r\n\r\n");
    client->disconnectFromHost();
    return;
  }
  if (mode_ == Mode::kGarbage) {
    client->write("\x05\x01 no answer here\r\n\r\n");
    client->disconnectFromHost();
    return;
  }
  // Header lines go on byte for byte, blanks and all.
  const QList<QByteArray> lines = QByteArrayView(head).chopped(4).toByteArray().split('\n');
  // Splitting at LF leaves a CR on the line, which trimmed() takes off.
  const QList<QByteArray> request_line = lines.first().trimmed().split(' ');
  QString host;
  int port = 0;
  QByteArray forwarded;
  const bool tunnel = request_line.value(0) == "CONNECT";
  if (tunnel) {
    const QByteArray authority = request_line.value(1);
    host = QString::fromLatin1(authority.left(authority.lastIndexOf(':')));
    port = authority.mid(authority.lastIndexOf(':') + 1).toInt();
  } else {
    // A GET for port 8080, path /a and query b=1 goes on as "GET /a?b=1 HTTP/1.1"; with no port
    // given, 80 is used.
    const QUrl url(QString::fromLatin1(request_line.value(1)));
    host = url.host();
    port = url.port(80);
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    forwarded = request_line.value(0) + ' ' + target + ' ' + request_line.value(2) + "\r\n";
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
      if (line.toLower().startsWith("proxy-authorization:")) continue;
      forwarded += line + "\r\n";
    }
    forwarded += "\r\n";
  }
  if (host != u"127.0.0.1" && host != u"localhost") {
    client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    client->disconnectFromHost();
    return;
  }
  auto* upstream = new QTcpSocket(this);
  link->upstream = upstream;
  // A tunnel is confirmed only once the upstream is up; a plain request sends its rewritten head
  // first, so that pending body bytes follow it.
  connect(upstream, &QTcpSocket::connected, link, [link, tunnel, forwarded] {
    if (!link->client) return;
    if (tunnel) {
      link->client->write("HTTP/1.1 200 Connection established\r\n\r\n");
    } else {
      link->upstream->write(forwarded);
    }
    link->upstream->write(link->pending);
    link->pending.clear();
  });
  connect(upstream, &QTcpSocket::readyRead, link, [this, link] {
    if (link->client) Pipe(link->upstream, link->client);
  });
  // The context is the upstream, not the link, which may have died with its client; the copied
  // QPointer is then null.
  connect(upstream, &QTcpSocket::disconnected, upstream, [upstream, link_client = link->client] {
    if (link_client) link_client->disconnectFromHost();
    upstream->deleteLater();
  });
  // A refused connection emits no disconnected, so the cleanup is needed here too; a second
  // deleteLater does no harm.
  connect(upstream, &QTcpSocket::errorOccurred, upstream, [upstream, link_client = link->client] {
    if (link_client) link_client->disconnectFromHost();
    upstream->deleteLater();
  });
  upstream->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
}

void TestProxy::Pipe(QAbstractSocket* from, QAbstractSocket* to) { to->write(from->readAll()); }
