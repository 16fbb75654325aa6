#pragma once

#include <memory>
#include <optional>

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "net/http_answer_decoder.h"

class ConnectionOpener;
class QNetworkCookieJar;
class QTcpSocket;

// How a RawHttpRequest is sent and read.
struct RawHttpOptions {
  QByteArray method = "GET";
  // Sent after the request line and Host exactly as given: each line begins with CR LF.
  QByteArray header_block;
  // Sent with Content-Length for any method but GET.
  QByteArray body;
  // Longest wait for the answer's head from the start, and longest silence while the body
  // arrives (a reader that keeps the buffer full is no silence); ms, 0: no limit.
  int head_timeout_ms = 0;
  int silence_timeout_ms = 0;
  // The request asked for Accept-Encoding: identity, so a gzip or deflate body the server
  // sends anyway is decoded as it arrives (Content-Length and Content-Encoding then vanish
  // from the headers); any other coding is an error.
  bool decode_content = false;
  // Cookies sent (when the block names no Cookie) and the answer's Set-Cookie stored; none
  // when null.
  QNetworkCookieJar* cookies = nullptr;
  // The TLS settings of an https request; the system's when unset.
  std::optional<QSslConfiguration> ssl;
  // The answer may carry a secret (a login's token): its bytes are zeroed once read, not only
  // let go. Off for every other answer, whose every byte it would cost once more.
  bool secret_answer = false;
};

// One request over a TCP or TLS connection of its own, written exactly as the caller gave it:
// request line, Host, the caller's header block byte for byte (lines that begin with blanks
// included, which QNetworkAccessManager trims) and the blank line. Its answer comes through
// the QNetworkReply interface, so TransferControl reads it like any other reply, and is
// decoded by HttpAnswerDecoder; at most readBufferSize() decoded bytes wait unread.
//
// Through an http proxy a plain request names the whole address in its request line and carries
// the proxy's credentials as Proxy-Authorization; a TLS one runs inside a CONNECT tunnel, where
// nothing of the proxy goes. Without a proxy the bytes are the same as always.
//
// Nothing is followed: a 3xx arrives as it is, with RedirectionTargetAttribute set from its
// Location. A body cut short of its framing, a malformed answer and a time limit passed end
// the reply with an error.
class RawHttpRequest : public QNetworkReply {
  Q_OBJECT

 public:
  // A request of the http:// or https:// `url`, sent and read as `options` say.
  RawHttpRequest(const QUrl& url, RawHttpOptions options, QObject* parent = nullptr);
  ~RawHttpRequest() override;

  void abort() override;
  void setReadBufferSize(qint64 size) override;
  qint64 bytesAvailable() const override;

 protected:
  qint64 readData(char* data, qint64 max_size) override;

 private:
  class Inflater;

  // Decodes what has arrived as far as the read buffer allows, and reports it.
  void Pump();
  void QueuePump();
  // Takes in the final head; false when it failed the reply.
  bool ApplyHead();
  // One round of decoding; false when nothing moved.
  bool DecodeSome(bool* ended);
  qint64 Room() const;
  void CompactBody();
  void RestartSilence();
  void OnOpened();
  void OnSocketError();
  // Fails the reply for `error` of the socket or of its opening.
  void FailFromSocket(QAbstractSocket::SocketError error, const QString& text);
  void CloseSocket();
  void Fail(NetworkError error, const QString& text);
  qint64 Pending() const { return body_.size() - body_offset_; }

  RawHttpOptions options_;
  ConnectionOpener* opener_ = nullptr;
  QTcpSocket* socket_ = nullptr;
  QTimer head_timer_;
  QTimer silence_;
  QByteArray request_bytes_;
  HttpAnswerDecoder decoder_;
  std::unique_ptr<Inflater> inflater_;
  QByteArray body_;  // decoded body; bytes before body_offset_ are read already
  qsizetype body_offset_ = 0;
  qint64 read_buffer_size_ = 0;
  bool head_in_ = false;
  bool wire_ended_ = false;
  bool peer_closed_ = false;
  bool pump_queued_ = false;
  bool aborted_ = false;
};
