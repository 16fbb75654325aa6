#include "upload/upload_sender.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QPointer>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTcpSocket>

#include "common/secret_memory.h"
#include "i18n/text_keys.h"
#include "net/connection_opener.h"
#include "upload/upload_log.h"

using namespace Qt::StringLiterals;

QSslConfiguration UploadTlsConfiguration(const QString& extra_ca_file) {
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  if (!extra_ca_file.isEmpty()) {
    configuration.addCaCertificates(QSslCertificate::fromPath(extra_ca_file, QSsl::Pem));
  }
  configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
  return configuration;
}

namespace {

// Each piece through TLS passes four 1 MiB buffers inside Qt and OpenSSL (the socket's
// plaintext, the cipher's output, the ciphertext's copy, the raw socket's queue), freed together
// at the top of the heap. glibc's adaptive rule gives that top back to the kernel once more than
// about 2 MiB lies free there, so every piece then faults its 4 MiB in again: measured on
// loopback, 1 GiB, 510,000 page faults and twice the time in one run of two. Fixed bounds keep
// such buffers on the heap and its top resident; the whole program shares them.
void KeepLargeBuffersOnTheHeap() {
#if defined(__GLIBC__)
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
  });
#endif
}

}  // namespace

HttpAnswerDecoder::Event FeedAnswer(HttpAnswerDecoder& answer, QByteArrayView bytes,
                                    QByteArray* body, qint64 max_body) {
  for (;;) {
    const qsizetype taken = qMin(bytes.size(), answer.InputRoom());
    answer.AddInput(bytes.first(taken));
    bytes = bytes.sliced(taken);
    QByteArray dropped;
    const qint64 room = max_body - body->size();
    const HttpAnswerDecoder::Event event =
        room > 0 ? answer.Decode(body, room) : answer.Decode(&dropped, max_body);
    if (event == HttpAnswerDecoder::Event::kEnd || event == HttpAnswerDecoder::Event::kFailed)
      return event;
    if (event == HttpAnswerDecoder::Event::kNeedInput && bytes.isEmpty()) return event;
  }
}

UploadSender::UploadSender(QObject* parent) : QObject(parent) {}

UploadSender::~UploadSender() { Close(); }

void UploadSender::Connect(const QString& host, int port,
                           const std::optional<QSslConfiguration>& tls) {
  Close();
  opened_ = false;
  authority_ = host.toLatin1();
  if (authority_.contains(':')) authority_ = '[' + authority_ + ']';
  if (port != (tls ? 443 : 80)) authority_ += ':' + QByteArray::number(port);
  opener_ = std::make_unique<ConnectionOpener>();
  connect(opener_.get(), &ConnectionOpener::Opened, this, &UploadSender::OnOpened);
  connect(opener_.get(), &ConnectionOpener::Failed, this, &UploadSender::OnError);
  opener_->Open(tls ? u"https"_s : u"http"_s, host, static_cast<quint16>(port), tls);
  socket_ = opener_->Socket();
  if (tls) {
    KeepLargeBuffersOnTheHeap();
    tls_socket_ = static_cast<QSslSocket*>(socket_);
    // Never ignored: the handshake then fails and OnError reports these reasons.
    connect(tls_socket_, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
      QStringList texts;
      for (const QSslError& error : errors) texts << error.errorString();
      ssl_errors_ = texts.join(u"; "_s);
    });
  }
}

void UploadSender::OnOpened() {
  opened_ = true;
  connect(socket_, &QTcpSocket::readyRead, this, &UploadSender::OnReadable);
  connect(socket_, &QTcpSocket::disconnected, this, &UploadSender::OnDisconnected);
  connect(socket_, &QTcpSocket::errorOccurred, this,
          [this](QAbstractSocket::SocketError error) { OnError(error, socket_->errorString()); });
  connect(socket_, &QTcpSocket::bytesWritten, this, &UploadSender::Pump);
  if (tls_socket_ != nullptr) {
    connect(tls_socket_, &QSslSocket::encryptedBytesWritten, this, &UploadSender::Pump);
  }
  Q_EMIT Connected();
}

void UploadSender::Send(const UploadRequest& request, std::unique_ptr<QIODevice> file) {
  if (!socket_) return;
  WipeBytes(request_.head);
  request_ = request;
  if (opener_->PlainThroughProxy()) {
    // A proxy is told the whole address, and its credentials go to it alone. The head is
    // built anew in one buffer of its final size: it carries the token.
    const QByteArray& head = request.head;
    const QByteArray authorization = opener_->ProxyAuthorization();
    const qsizetype target = head.indexOf(' ') + 1;
    const bool add_origin = target > 0 && head.mid(target, 1) == "/";
    const qsizetype line_end = head.indexOf("\r\n");
    const bool add_authorization = !authorization.isEmpty() && line_end > 0;
    QByteArray with_proxy;
    with_proxy.reserve(head.size() + authority_.size() + authorization.size() + 64);
    qsizetype from = 0;
    if (add_origin) {
      with_proxy.append(head.constData(), target).append("http://").append(authority_);
      from = target;
    }
    if (add_authorization) {
      with_proxy.append(head.constData() + from, line_end + 2 - from);
      with_proxy.append("Proxy-Authorization: ").append(authorization).append("\r\n");
      from = line_end + 2;
    }
    with_proxy.append(head.constData() + from, head.size() - from);
    WipeBytes(request_.head);
    request_.head = std::move(with_proxy);
  }
  head_bytes_ = request_.head.size();
  file_ = std::move(file);
  total_ = request_.TotalBytes();
  handed_ = 0;
  reported_ = 0;
  complete_ = false;
  sending_ = true;
  Pump();
}

void UploadSender::Close() {
  sending_ = false;
  file_.reset();
  tls_piece_ = QByteArray();
  WipeBytes(request_.head);
  if (!opener_) return;
  opener_->disconnect(this);
  socket_->disconnect(this);
  socket_->abort();
  socket_ = nullptr;
  tls_socket_ = nullptr;
  // A slot of this socket may be what called Close().
  opener_.release()->deleteLater();
}

qint64 UploadSender::Queued() const {
  return socket_->bytesToWrite() + (tls_socket_ ? tls_socket_->encryptedBytesToWrite() : 0);
}

void UploadSender::Pump() {
  // Handshake bytes also bring encryptedBytesWritten: nothing goes before Send().
  if (!sending_ || !socket_) return;
  const qint64 head_end = head_bytes_;
  const qint64 file_end = head_end + request_.file_size;
  while (handed_ < total_ && Queued() < kHighWaterBytes) {
    qint64 size = 0;
    if (handed_ < head_end) {
      // Copied into the socket's buffer, so that this copy of the token can go at once.
      size = socket_->write(request_.head.constData(), request_.head.size());
      if (size == request_.head.size()) WipeBytes(request_.head);
    } else if (handed_ < file_end) {
      // Plain TCP: a new array per piece, which the socket keeps by reference until the kernel
      // takes it. TLS copies every write into its own buffer, so one array serves every piece:
      // a fresh 1 MiB one each time costs page faults that can double the time.
      QByteArray fresh;
      QByteArray& piece = tls_socket_ != nullptr ? tls_piece_ : fresh;
      const qint64 want = qMin(kPieceBytes, file_end - handed_);
      if (piece.size() < want) piece.resize(want);
      size = file_->read(piece.data(), want);
      if (size == 0) {
        // The file ended early: it shrank after its length was announced.
        Fail(RuntimeText(RuntimeTextKey::kVideocambio));
        return;
      }
      if (size < 0) {
        Fail(RuntimeText(RuntimeTextKey::kSubirnoleer) + u' ' + file_->errorString());
        return;
      }
      if (tls_socket_ != nullptr) {
        socket_->write(piece.constData(), size);
      } else {
        if (size < piece.size()) piece.truncate(size);
        socket_->write(piece);
      }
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

void UploadSender::OnError(QAbstractSocket::SocketError error, const QString& text) {
  // A close by the server is a close, not a failure: disconnected() tells it, and a close
  // before the connection was ready is one as well.
  if (error == QAbstractSocket::RemoteHostClosedError) {
    if (opened_) return;
    qCDebug(lcUpload) << "the server closed before the upload began";
    const QPointer<UploadSender> self(this);
    Close();
    if (self) Q_EMIT Closed();
    return;
  }
  QString description;
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
      description = RuntimeText(RuntimeTextKey::kSubirrechazo);
      break;
    case QAbstractSocket::HostNotFoundError:
      description = RuntimeText(RuntimeTextKey::kSubirnoserv);
      break;
    case QAbstractSocket::SslHandshakeFailedError:
      description = RuntimeText(RuntimeTextKey::kSubirsegura);
      if (!ssl_errors_.isEmpty()) description += u": "_s + ssl_errors_;
      break;
    default:
      description = text;
  }
  Fail(description);
}

void UploadSender::Fail(const QString& description) {
  qCDebug(lcUpload) << "upload connection failed:" << description;
  Close();
  Q_EMIT Failed(description);
}
