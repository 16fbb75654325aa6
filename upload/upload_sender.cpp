#include "upload/upload_sender.h"

#include <QPointer>
#include <QSslCertificate>

#include "i18n/text_keys.h"

using namespace Qt::StringLiterals;

QSslConfiguration UploadTlsConfiguration(const QString& extra_ca_file) {
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  if (!extra_ca_file.isEmpty()) {
    configuration.addCaCertificates(QSslCertificate::fromPath(extra_ca_file, QSsl::Pem));
  }
  configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
  return configuration;
}

UploadSender::UploadSender(QObject* parent) : QObject(parent) {}

UploadSender::~UploadSender() { Close(); }

void UploadSender::Connect(const QString& host, int port,
                           const std::optional<QSslConfiguration>& tls) {
  Close();
  if (tls) {
    auto tls_socket = std::make_unique<QSslSocket>();
    tls_socket_ = tls_socket.get();
    socket_ = std::move(tls_socket);
  } else {
    socket_ = std::make_unique<QTcpSocket>();
  }
  QTcpSocket* socket = socket_.get();
  connect(socket, &QTcpSocket::readyRead, this, &UploadSender::OnReadable);
  connect(socket, &QTcpSocket::disconnected, this, &UploadSender::OnDisconnected);
  connect(socket, &QTcpSocket::errorOccurred, this, &UploadSender::OnError);
  connect(socket, &QTcpSocket::bytesWritten, this, &UploadSender::Pump);
  if (tls_socket_ != nullptr) {
    // Never ignored: the handshake then fails and OnError reports these reasons.
    connect(tls_socket_, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
      QStringList texts;
      for (const QSslError& error : errors) texts << error.errorString();
      ssl_errors_ = texts.join(u"; "_s);
    });
    connect(tls_socket_, &QSslSocket::encryptedBytesWritten, this, &UploadSender::Pump);
    connect(tls_socket_, &QSslSocket::encrypted, this, &UploadSender::Connected);
    tls_socket_->setSslConfiguration(*tls);
    tls_socket_->connectToHostEncrypted(host, static_cast<quint16>(port));
  } else {
    connect(socket, &QTcpSocket::connected, this, &UploadSender::Connected);
    socket->connectToHost(host, static_cast<quint16>(port));
  }
}

void UploadSender::Send(const UploadRequest& request, std::unique_ptr<QIODevice> file) {
  if (!socket_) return;
  request_ = request;
  file_ = std::move(file);
  total_ = request.TotalBytes();
  handed_ = 0;
  reported_ = 0;
  complete_ = false;
  sending_ = true;
  Pump();
}

void UploadSender::Close() {
  sending_ = false;
  file_.reset();
  if (!socket_) return;
  socket_->disconnect(this);
  socket_->abort();
  tls_socket_ = nullptr;
  // A slot of this socket may be what called Close().
  socket_.release()->deleteLater();
}

qint64 UploadSender::Queued() const {
  return socket_->bytesToWrite() + (tls_socket_ ? tls_socket_->encryptedBytesToWrite() : 0);
}

void UploadSender::Pump() {
  // Handshake bytes also bring encryptedBytesWritten: nothing goes before Send().
  if (!sending_ || !socket_) return;
  const qint64 head_end = request_.head.size();
  const qint64 file_end = head_end + request_.file_size;
  while (handed_ < total_ && Queued() < kHighWaterBytes) {
    qint64 size = 0;
    if (handed_ < head_end) {
      size = socket_->write(request_.head);
    } else if (handed_ < file_end) {
      // A new array per piece: the socket keeps it by reference until the kernel takes it,
      // where a reused one would be copied into the socket's buffer.
      QByteArray piece(qMin(kPieceBytes, file_end - handed_), Qt::Uninitialized);
      size = file_->read(piece.data(), piece.size());
      if (size <= 0) {
        // The file shrank or failed while sending: the length already announced cannot be met.
        Fail(RuntimeText(RuntimeTextKey::kSubirnoleer) + u' ' + file_->errorString());
        return;
      }
      if (size < piece.size()) piece.truncate(size);
      socket_->write(piece);
    } else {
      size = socket_->write(request_.tail);
      file_.reset();
    }
    handed_ += size;
  }
  Report();
}

void UploadSender::Report() {
  // With TLS the queue holds ciphertext, a little longer than the text it carries: what has
  // left is known to within one record, and never goes back.
  const qint64 gone = qBound(reported_, handed_ - Queued(), total_);
  const QPointer<UploadSender> self(this);
  if (gone > reported_) {
    const qint64 sent = gone - reported_;
    reported_ = gone;
    Q_EMIT SendProgress(sent, total_ - reported_);
    if (!self || !sending_) return;
  }
  if (!complete_ && handed_ == total_ && Queued() == 0) {
    if (reported_ < total_) {
      const qint64 sent = total_ - reported_;
      reported_ = total_;
      Q_EMIT SendProgress(sent, 0);
      if (!self || !sending_) return;
    }
    complete_ = true;
    Q_EMIT SendComplete();
  }
}

void UploadSender::OnReadable() {
  const QByteArray bytes = socket_->readAll();
  if (!bytes.isEmpty()) Q_EMIT DataArrived(bytes);
}

void UploadSender::OnDisconnected() {
  const QPointer<UploadSender> self(this);
  if (socket_ && socket_->bytesAvailable() > 0) OnReadable();
  if (!self || !socket_) return;
  sending_ = false;
  Q_EMIT Closed();
}

void UploadSender::OnError(QAbstractSocket::SocketError error) {
  // A close by the server is a close, not a failure: disconnected() tells it.
  if (error == QAbstractSocket::RemoteHostClosedError) return;
  QString text;
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
      text = RuntimeText(RuntimeTextKey::kSubirrechazo);
      break;
    case QAbstractSocket::HostNotFoundError:
      text = RuntimeText(RuntimeTextKey::kSubirnoserv);
      break;
    case QAbstractSocket::SslHandshakeFailedError:
      text = RuntimeText(RuntimeTextKey::kSubirsegura);
      if (!ssl_errors_.isEmpty()) text += u": "_s + ssl_errors_;
      break;
    default:
      text = socket_->errorString();
  }
  Fail(text);
}

void UploadSender::Fail(const QString& description) {
  Close();
  Q_EMIT Failed(description);
}
