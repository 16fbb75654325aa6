#pragma once

#include <memory>
#include <optional>

#include <QAbstractSocket>
#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include "net/http_answer_decoder.h"
#include "upload/upload_request.h"

class ConnectionOpener;
class QSslSocket;
class QTcpSocket;

// The TLS settings of the upload and the login: the system's certificate authorities, plus
// those of `extra_ca_file` (PEM) when one is named, with the peer always verified.
QSslConfiguration UploadTlsConfiguration(const QString& extra_ca_file);

// Feeds `bytes` of an upload's answer to `answer`, keeping at most `max_body` bytes of its body
// in `body`; past them the body is decoded only to find its end. Returns kEnd or kFailed as
// soon as either comes, else kNeedInput once every byte is taken.
HttpAnswerDecoder::Event FeedAnswer(HttpAnswerDecoder& answer, QByteArrayView bytes,
                                    QByteArray* body, qint64 max_body);

// The connection of an upload, in the place of the old Winsock control: one TCP connection, TLS
// for https, opened by the network layer (through the user's proxy when one applies), that
// writes the request as the connection drains. The file is read from disk a
// piece at a time, so memory stays flat whatever its size: a piece goes in only while less than
// kHighWaterBytes wait in the socket. Plain http never touches the TLS library: loading it costs a
// few ms per run. Every signal comes from the event loop of the thread that owns the sender.
class UploadSender : public QObject {
  Q_OBJECT

 public:
  // Measured on loopback, 1 GiB: 1 MiB pieces under a 1 MiB bound ran 12 % faster than 256 KiB
  // pieces (fewer calls and wake-ups) for 0.5 MiB more memory; a 4 MiB bound ran slower.
  static constexpr qint64 kPieceBytes = 1 << 20;
  static constexpr qint64 kHighWaterBytes = 1 << 20;

  explicit UploadSender(QObject* parent = nullptr);
  ~UploadSender() override;

  // Connected() or Failed() follows. With `tls`, the connection is TLS and a certificate that
  // does not verify against it is a failure; without, plain TCP. (Even a default-made
  // QSslConfiguration loads the TLS library, hence the optional.)
  void Connect(const QString& host, int port, const std::optional<QSslConfiguration>& tls);
  // After Connected(): the head, file_size bytes of `file` (open for reading), the tail.
  void Send(const UploadRequest& request, std::unique_ptr<QIODevice> file);
  // Drops the connection without a signal.
  void Close();

 Q_SIGNALS:
  void Connected();
  // Bytes that left the program since the previous report, and bytes of the request not gone
  // yet.
  void SendProgress(qint64 bytes_sent, qint64 bytes_waiting);
  // The whole request has left.
  void SendComplete();
  void DataArrived(const QByteArray& bytes);
  // The server closed the connection.
  void Closed();
  // Refused, unreachable, reset, a failed handshake, an unreadable file.
  void Failed(const QString& description);

 private:
  qint64 Queued() const;
  void Pump();
  void Report();
  void OnOpened();
  void OnReadable();
  void OnDisconnected();
  void OnError(QAbstractSocket::SocketError error, const QString& text);
  void Fail(const QString& description);

  std::unique_ptr<ConnectionOpener> opener_;
  QTcpSocket* socket_ = nullptr;      // the opener's
  QSslSocket* tls_socket_ = nullptr;  // socket_ itself, for https
  QByteArray authority_;              // host[:port], for the request line through a proxy
  bool opened_ = false;
  bool sending_ = false;
  bool complete_ = false;
  QString ssl_errors_;
  UploadRequest request_;  // its head is wiped once the socket has taken it
  qint64 head_bytes_ = 0;
  std::unique_ptr<QIODevice> file_;
  qint64 total_ = 0;
  qint64 handed_ = 0;     // bytes given to the socket
  qint64 reported_ = 0;   // bytes known to have left it
  QByteArray tls_piece_;  // the file's pieces on their way into the TLS socket
};
