#include "net/connection_opener.h"

#include <QSslSocket>
#include <QTcpSocket>

#include "i18n/text_keys.h"
#include "net/net_log.h"
#include "net/system_proxy.h"

namespace {

// What failed on the way to a proxy, as the proxy's failure.
QAbstractSocket::SocketError AsProxyError(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
      return QAbstractSocket::ProxyConnectionRefusedError;
    case QAbstractSocket::HostNotFoundError:
      return QAbstractSocket::ProxyNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
      return QAbstractSocket::ProxyConnectionTimeoutError;
    case QAbstractSocket::NetworkError:
      return QAbstractSocket::ProxyConnectionClosedError;
    default:
      return error;
  }
}

}  // namespace

ConnectionOpener::ConnectionOpener(QObject* parent) : QObject(parent) {}

ConnectionOpener::~ConnectionOpener() = default;

QByteArray ConnectionOpener::ProxyAuthorization() const { return ::ProxyAuthorization(proxy_); }

void ConnectionOpener::Open(const QString& scheme, const QString& host, quint16 port,
                            const std::optional<QSslConfiguration>& tls) {
  host_ = host;
  port_ = port;
  tls_ = tls.has_value();
  QUrl origin;
  origin.setScheme(scheme);
  origin.setHost(host);
  origin.setPort(port);
  proxy_ = SystemProxyFor(origin);
  plain_through_proxy_ = ThroughHttpProxy() && !tls_;
  if (tls_) {
    auto* tls_socket = new QSslSocket(this);
    tls_socket->setSslConfiguration(*tls);
    socket_ = tls_socket;
  } else {
    socket_ = new QTcpSocket(this);
  }
  socket_->setProxy(
      proxy_.type() == QNetworkProxy::Socks5Proxy ? proxy_ : QNetworkProxy(QNetworkProxy::NoProxy));
  connect(socket_, &QTcpSocket::errorOccurred, this, &ConnectionOpener::OnError);
  connect(socket_, &QTcpSocket::disconnected, this, &ConnectionOpener::OnDisconnected);
  if (ThroughHttpProxy()) {
    qCDebug(lcNet) << "via proxy" << ProxyName(proxy_) << "to" << host_ << port_;
    connect(socket_, &QTcpSocket::connected, this, &ConnectionOpener::OnConnected);
    socket_->connectToHost(proxy_.hostName(), proxy_.port());
  } else if (tls_) {
    at_origin_ = proxy_.type() == QNetworkProxy::NoProxy;
    auto* tls_socket = static_cast<QSslSocket*>(socket_);
    connect(tls_socket, &QSslSocket::encrypted, this, &ConnectionOpener::Finish);
    tls_socket->connectToHostEncrypted(host_, port_);
  } else {
    at_origin_ = proxy_.type() == QNetworkProxy::NoProxy;
    connect(socket_, &QTcpSocket::connected, this, &ConnectionOpener::Finish);
    socket_->connectToHost(host_, port_);
  }
}

void ConnectionOpener::OnConnected() {
  if (!tls_) {
    Finish();
    return;
  }
  QByteArray authority = host_.toLatin1();
  if (authority.contains(':')) authority = '[' + authority + ']';
  authority += ':' + QByteArray::number(port_);
  QByteArray request = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
  const QByteArray authorization = ProxyAuthorization();
  if (!authorization.isEmpty()) request += "Proxy-Authorization: " + authorization + "\r\n";
  request += "\r\n";
  tunnelling_ = true;
  connect(socket_, &QTcpSocket::readyRead, this, &ConnectionOpener::OnTunnelData);
  socket_->write(request);
}

void ConnectionOpener::OnTunnelData() {
  while (socket_->bytesAvailable() > 0 && tunnel_answer_.InputRoom() > 0) {
    tunnel_answer_.AddInput(socket_->read(tunnel_answer_.InputRoom()));
  }
  QByteArray body;
  const HttpAnswerDecoder::Event event = tunnel_answer_.Decode(&body, 0);
  if (event == HttpAnswerDecoder::Event::kNeedInput) return;
  const HttpAnswerDecoder::Head& head = tunnel_answer_.head();
  // The origin speaks only after TLS begins: anything past the head is no tunnel.
  if (event != HttpAnswerDecoder::Event::kHead || tunnel_answer_.HasInput() ||
      socket_->bytesAvailable() > 0) {
    Fail(QAbstractSocket::ProxyProtocolError,
         RuntimeText(RuntimeTextKey::kProxynovalido, {ProxyName(proxy_)}));
    return;
  }
  if (head.status < 200 || head.status > 299) {
    Fail(head.status == 407 ? QAbstractSocket::ProxyAuthenticationRequiredError
                            : QAbstractSocket::ProxyConnectionRefusedError,
         RuntimeText(RuntimeTextKey::kProxyrespondio,
                     {ProxyName(proxy_),
                      QString::number(head.status) + u' ' + QString::fromLatin1(head.reason)}));
    return;
  }
  tunnelling_ = false;
  at_origin_ = true;
  disconnect(socket_, &QTcpSocket::readyRead, this, &ConnectionOpener::OnTunnelData);
  auto* tls_socket = static_cast<QSslSocket*>(socket_);
  // The name checked against the certificate, and sent in the handshake, is the origin's.
  tls_socket->setPeerVerifyName(host_);
  connect(tls_socket, &QSslSocket::encrypted, this, &ConnectionOpener::Finish);
  tls_socket->startClientEncryption();
}

void ConnectionOpener::OnError(QAbstractSocket::SocketError error) {
  // Closes are told by disconnected(), after any bytes that came before them.
  if (error == QAbstractSocket::RemoteHostClosedError) return;
  if (at_origin_ || proxy_.type() == QNetworkProxy::NoProxy) {
    Fail(error, socket_->errorString());
    return;
  }
  Fail(AsProxyError(error), RuntimeText(RuntimeTextKey::kProxynodisponible,
                                        {ProxyName(proxy_), socket_->errorString()}));
}

void ConnectionOpener::OnDisconnected() {
  if (tunnelling_) {
    OnTunnelData();
    if (done_) return;
    Fail(QAbstractSocket::ProxyConnectionClosedError,
         RuntimeText(RuntimeTextKey::kProxynovalido, {ProxyName(proxy_)}));
    return;
  }
  Fail(QAbstractSocket::RemoteHostClosedError, RuntimeText(RuntimeTextKey::kServidorcerro));
}

void ConnectionOpener::Finish() {
  if (done_) return;
  done_ = true;
  socket_->disconnect(this);
  Q_EMIT Opened();
}

void ConnectionOpener::Fail(QAbstractSocket::SocketError error, const QString& text) {
  if (done_) return;
  done_ = true;
  qCDebug(lcNet) << "connection to" << host_ << port_ << "failed:" << error << text;
  socket_->disconnect(this);
  socket_->abort();
  Q_EMIT Failed(error, text);
}
