#pragma once

#include <optional>

#include <QAbstractSocket>
#include <QByteArray>
#include <QNetworkProxy>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include "net/http_answer_decoder.h"

class QTcpSocket;

// Opens the connection of one request and hands it over ready for the request's bytes: straight
// to the origin, or through the proxy the environment names for it (SystemProxyFor). Through an
// http proxy, a TLS request first opens a CONNECT tunnel, whose answer must be 2xx, then runs
// TLS to the origin inside it with the same certificate checks; a plain request goes to the
// proxy itself, and its sender writes the request line in absolute form with
// ProxyAuthorization(). A SOCKS5 proxy is Qt's to speak.
//
// Until Opened() the opener alone watches the socket; afterwards it never touches it again.
class ConnectionOpener : public QObject {
  Q_OBJECT

 public:
  explicit ConnectionOpener(QObject* parent = nullptr);
  ~ConnectionOpener() override;

  // Opened() or Failed() follows from the event loop. `tls`: the TLS settings, or none for
  // plain TCP (then the socket is a QTcpSocket and the TLS library stays unloaded). The proxy
  // is decided here, once.
  void Open(const QString& scheme, const QString& host, quint16 port,
            const std::optional<QSslConfiguration>& tls);

  // The socket, a QSslSocket when TLS was asked for; owned by the opener.
  QTcpSocket* Socket() const { return socket_; }
  // The proxy used, NoProxy when none.
  const QNetworkProxy& Proxy() const { return proxy_; }
  // The request goes to an http proxy as it is, not through a tunnel: its request line names
  // the whole address, and ProxyAuthorization() goes along when not empty.
  bool PlainThroughProxy() const { return plain_through_proxy_; }
  // The Proxy-Authorization value for the proxy's credentials; empty when it has none.
  QByteArray ProxyAuthorization() const;

 Q_SIGNALS:
  void Opened();
  // `error` says what failed; Proxy* errors and every failure that reached no further than the
  // proxy carry a text that names it. `text` never holds the proxy's credentials.
  void Failed(QAbstractSocket::SocketError error, const QString& text);

 private:
  void OnConnected();
  void OnTunnelData();
  void OnError(QAbstractSocket::SocketError error);
  void OnDisconnected();
  void Finish();
  void Fail(QAbstractSocket::SocketError error, const QString& text);
  bool ThroughHttpProxy() const { return proxy_.type() == QNetworkProxy::HttpProxy; }

  QTcpSocket* socket_ = nullptr;
  QNetworkProxy proxy_;
  QString host_;
  quint16 port_ = 0;
  bool tls_ = false;
  bool plain_through_proxy_ = false;
  bool tunnelling_ = false;  // the CONNECT went out, its answer is awaited
  bool at_origin_ = false;   // past the proxy: TLS to the origin runs
  bool done_ = false;
  HttpAnswerDecoder tunnel_answer_;
};
