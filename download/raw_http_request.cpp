/*
 * Sends one HTTP/1.1 GET over a plain TCP socket and presents the answer as a QNetworkReply.
 * Socket bytes go into input_, Pump() calls Step() for as long as it advances, and Step() takes
 * stage_ from the head through a plain or chunked body to kDone, leaving decoded bytes in body_
 * for readData(). When the reader falls behind, MoveBody() stops, input_ and then the socket's
 * buffer fill up, and the server has to wait. Slots may call abort() from within a signal, so the
 * code checks its state again after emitting.
 */
#include "download/raw_http_request.h"

#include <cstring>

#include <QNetworkProxy>
#include <QTcpSocket>

#include "download/header_list.h"

namespace {

// What is taken from the socket ahead of decoding; also the longest line of an answer.
constexpr qsizetype kInputBytes = 64 * 1024;
// What the socket itself may hold; beyond it the server waits, as TCP makes it.
constexpr qint64 kSocketBufferBytes = 256 * 1024;
// Bounds the sum of a head's lines, where kInputBytes bounds a single one. The count starts anew
// after an interim answer.
constexpr qint64 kMaxHeadBytes = 64 * 1024;

const QString kBadAnswer = QStringLiteral("Respuesta no válida");

// Trimming takes off the carriage return that splitting at the line feed leaves, and lower case
// makes the match independent of spelling.
bool NamesConnection(const QByteArray& header_block) {
  for (const QByteArray& line : header_block.split('\n')) {
    if (line.trimmed().toLower().startsWith("connection:")) return true;
  }
  return false;
}

// The first match wins; an absent header gives a null value, which is how EndOfHead() tells that
// Content-Length is missing.
QByteArray HeaderValue(const HeaderList& headers, QByteArrayView name) {
  for (const auto& [header_name, value] : headers) {
    if (header_name.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

}  // namespace

// The header block is glued directly behind the Host value and closed by a blank line. It must
// therefore be empty or begin with a line end, and must not finish with one.
RawHttpRequest::RawHttpRequest(const QNetworkRequest& request, const QByteArray& header_block,
                               QObject* parent)
    : QNetworkReply(parent), socket_(new QTcpSocket(this)) {
  const QUrl url = request.url();
  setRequest(request);
  setUrl(url);
  setOperation(QNetworkAccessManager::GetOperation);
  // Unbuffered, so unread bytes stay in body_, where Pending() counts them against the read limit.
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);

  QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
  if (target.isEmpty()) target = "/";
  if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
  QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
  // An IPv6 host contains colons itself; the brackets keep them apart from the port's.
  if (host.contains(':')) host = '[' + host + ']';
  // The default port is left out: 80, given or implied, adds nothing, while 8080 adds ":8080".
  if (url.port(80) != 80) host += ':' + QByteArray::number(url.port());
  request_bytes_ = "GET " + target + " HTTP/1.1\r\nHost: " + host + header_block;
  // A body without framing ends with the connection, so the server must not keep it open.
  if (!NamesConnection(header_block)) request_bytes_ += "\r\nConnection: close";
  request_bytes_ += "\r\n\r\n";

  silence_.setSingleShot(true);
  silence_.setInterval(request.transferTimeout());
  connect(&silence_, &QTimer::timeout, this,
          [this] { Fail(TimeoutError, QStringLiteral("Se agotó el tiempo de espera")); });
  socket_->setProxy(QNetworkProxy::NoProxy);
  socket_->setReadBufferSize(kSocketBufferBytes);
  connect(socket_, &QTcpSocket::connected, this, [this] {
    socket_->write(request_bytes_);
    RestartSilence();
  });
  connect(socket_, &QTcpSocket::readyRead, this, [this] {
    RestartSilence();
    Pump();
  });
  // Bytes received before the close may still wait in the socket, so the flag does not end the
  // reply; Pump() decodes them first and then judges whether the answer was whole.
  connect(socket_, &QTcpSocket::disconnected, this, [this] {
    peer_closed_ = true;
    Pump();
  });
  connect(socket_, &QTcpSocket::errorOccurred, this, &RawHttpRequest::OnSocketError);
  // Started before connecting, so the limit covers the name lookup and the connection as well.
  RestartSilence();
  socket_->connectToHost(url.host(), url.port(80));
}

RawHttpRequest::~RawHttpRequest() = default;

void RawHttpRequest::abort() {
  if (aborted_) return;
  // Set even on a finished reply: when a slot aborts during Fail()'s errorOccurred, this is what
  // keeps finished() from following.
  aborted_ = true;
  if (isFinished()) return;
  CloseSocket();
  setError(OperationCanceledError, QStringLiteral("Petición cancelada"));
  setFinished(true);
  Q_EMIT errorOccurred(OperationCanceledError);
  Q_EMIT finished();
}

void RawHttpRequest::setReadBufferSize(qint64 size) {
  QNetworkReply::setReadBufferSize(size);
  // A copy for MoveBody() and WantsRoom(); 0 means no limit.
  read_buffer_size_ = size;
}

qint64 RawHttpRequest::bytesAvailable() const {
  return Pending() + QNetworkReply::bytesAvailable();
}

qint64 RawHttpRequest::readData(char* data, qint64 max_size) {
  const qint64 size = qMin(max_size, Pending());
  // QIODevice's convention: 0 says nothing is there yet, -1 that nothing more will come.
  if (size <= 0) return isFinished() ? -1 : 0;
  std::memcpy(data, body_.constData() + body_offset_, size);
  body_offset_ += size;
  if (Pending() == 0) {
    body_.resize(0);
    body_offset_ = 0;
  }
  if (!isFinished()) {
    // The server is not silent while the reader is the one who waits.
    RestartSilence();
    // Reading made room, so a stalled Pump() can go on. It is queued and not called, which keeps
    // readyRead from being emitted inside the caller's read().
    if (!input_.isEmpty() || socket_->bytesAvailable() > 0 || peer_closed_) QueuePump();
  }
  return size;
}

void RawHttpRequest::RestartSilence() {
  if (silence_.interval() > 0) silence_.start();
}

// The flag folds many small reads into one queued call; Pump() lowers it on entry.
void RawHttpRequest::QueuePump() {
  if (pump_queued_) return;
  pump_queued_ = true;
  QMetaObject::invokeMethod(
      this, [this] { Pump(); }, Qt::QueuedConnection);
}

void RawHttpRequest::Pump() {
  pump_queued_ = false;
  if (isFinished()) return;
  const qint64 pending_before = Pending();
  for (;;) {
    if (input_.size() < kInputBytes && socket_->bytesAvailable() > 0) {
      input_ += socket_->read(kInputBytes - input_.size());
    }
    // Remembered to notice the step that completes the head. An interim answer leaves the stage at
    // kHead, so metaDataChanged goes out for the final answer alone.
    const Stage stage = stage_;
    const bool advanced = Step();
    if (isFinished()) return;  // failed
    if (stage == Stage::kHead && stage_ != Stage::kHead) {
      Q_EMIT metaDataChanged();
      if (aborted_ || isFinished()) return;
    }
    if (!advanced || stage_ == Stage::kDone) break;
  }
  // Judged only when no byte is left to decode and the reader is not what holds things up. A body
  // without framing is then complete; anything else was cut, such as 60 bytes received of a
  // Content-Length of 100.
  if (stage_ != Stage::kDone && peer_closed_ && socket_->bytesAvailable() == 0 && !WantsRoom()) {
    if (stage_ != Stage::kBody || framing_ != Framing::kClose) {
      Fail(RemoteHostClosedError, QStringLiteral("La conexión se cerró antes del final"));
      return;
    }
    stage_ = Stage::kDone;
  }
  if (Pending() > pending_before) {
    Q_EMIT readyRead();
    if (aborted_ || isFinished()) return;
  }
  // Unread bytes stay in body_ and can still be read after finished().
  if (stage_ == Stage::kDone) {
    CloseSocket();
    setFinished(true);
    Q_EMIT finished();
  }
}

// Does one unit of decoding, a line or a run of body bytes. True means another call may advance
// further; false means it waits for input or room, is done, or has failed.
bool RawHttpRequest::Step() {
  QByteArray line;
  switch (stage_) {
    case Stage::kHead:
      if (!TakeLine(&line)) return false;
      // The 2 stands for the line end TakeLine() removed, so even blank lines count toward the
      // bound.
      head_bytes_ += line.size() + 2;
      if (head_bytes_ > kMaxHeadBytes) {
        Fail(ProtocolFailure, kBadAnswer);
        return false;
      }
      if (!line.isEmpty()) {
        head_lines_.append(line);
        return true;
      }
      // Blank lines ahead of the status line are skipped; after it, a blank line closes the head.
      return head_lines_.isEmpty() || EndOfHead();
    case Stage::kBody: {
      const qint64 moved = MoveBody(framing_ == Framing::kLength ? remaining_ : input_.size());
      if (framing_ == Framing::kLength) {
        remaining_ -= moved;
        if (remaining_ == 0) stage_ = Stage::kDone;
      }
      return moved > 0;
    }
    case Stage::kChunkSize: {
      if (!TakeLine(&line)) return false;
      const qsizetype extension = line.indexOf(';');
      // Anything after a semicolon is a chunk extension and is ignored: "1a;x=y" gives 1a, 26
      // bytes.
      const QByteArray digits = (extension < 0 ? line : line.left(extension)).trimmed();
      // toLongLong() would accept a sign, which a chunk size may not have.
      bool ok = !digits.isEmpty() && digits.front() != '+' && digits.front() != '-';
      remaining_ = ok ? digits.toLongLong(&ok, 16) : 0;
      if (!ok) {
        Fail(ProtocolFailure, kBadAnswer);
        return false;
      }
      // A size of 0 marks the last chunk; optional trailer lines follow, which are read and
      // dropped.
      stage_ = remaining_ == 0 ? Stage::kTrailers : Stage::kChunkData;
      return true;
    }
    case Stage::kChunkData: {
      const qint64 moved = MoveBody(remaining_);
      remaining_ -= moved;
      if (remaining_ == 0) stage_ = Stage::kChunkEnd;
      return moved > 0;
    }
    // The line end after a chunk's data belongs to neither the data nor the next size, so it must
    // be taken off, and anything before it means the size was wrong.
    case Stage::kChunkEnd:
      if (!TakeLine(&line)) return false;
      if (!line.isEmpty()) {
        Fail(ProtocolFailure, kBadAnswer);
        return false;
      }
      stage_ = Stage::kChunkSize;
      return true;
    case Stage::kTrailers:
      if (!TakeLine(&line)) return false;
      if (line.isEmpty()) stage_ = Stage::kDone;
      return true;
    case Stage::kDone:
      return false;
  }
  return false;
}

// Takes lines ended by a bare line feed too. False is either an incomplete line or a failure;
// Pump() tells them apart with isFinished().
bool RawHttpRequest::TakeLine(QByteArray* line) {
  const qsizetype end = input_.indexOf('\n');
  if (end < 0) {
    // A full input without a line end holds a line longer than any answer needs.
    if (input_.size() >= kInputBytes) Fail(ProtocolFailure, kBadAnswer);
    return false;
  }
  *line = input_.left(end > 0 && input_[end - 1] == '\r' ? end - 1 : end);
  input_.remove(0, end + 1);
  return true;
}

bool RawHttpRequest::EndOfHead() {
  const QByteArray status_line = head_lines_.takeFirst();
  const qsizetype space = status_line.indexOf(' ');
  // Wants exactly three characters for the code, then a blank or the end. In "HTTP/1.1 200 OK" the
  // space is at 8, the code at 9 to 11 and the next blank at 12; "HTTP/1.1 200" passes as well.
  bool ok = status_line.startsWith("HTTP/") && space > 0 && status_line.size() >= space + 4 &&
            (status_line.size() == space + 4 || status_line[space + 4] == ' ');
  const int status = ok ? status_line.mid(space + 1, 3).toInt(&ok) : 0;
  if (!ok || status < 100 || status > 599) {
    Fail(ProtocolFailure, kBadAnswer);
    return false;
  }
  HeaderList headers;
  for (const QByteArray& line : std::as_const(head_lines_)) {
    // A line that begins with a blank continues the value above it.
    if (line.front() == ' ' || line.front() == '\t') {
      if (!headers.isEmpty()) headers.last().second += ' ' + line.trimmed();
      continue;
    }
    const qsizetype colon = line.indexOf(':');
    const QByteArray name = line.left(colon);
    // Lines without a name, or with a blank inside or behind it, are passed over without failing
    // the answer.
    if (colon <= 0 || name.contains(' ') || name.contains('\t')) continue;
    AddJoinedHeader(headers, name, line.mid(colon + 1).trimmed());
  }
  head_lines_.clear();
  head_bytes_ = 0;
  // An interim answer; the final one follows on the same connection.
  if (status < 200) return true;

  setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
  setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, status_line.mid(space + 5).trimmed());
  for (const auto& [name, value] : headers) setRawHeader(name, value);
  const QByteArray coding = HeaderValue(headers, "Transfer-Encoding");
  const QByteArray length = HeaderValue(headers, "Content-Length");
  // These two statuses have no body, whatever length the headers give.
  if (status == 204 || status == 304) {
    stage_ = Stage::kDone;
  } else if (!coding.isEmpty()) {
    // Transfer-Encoding outranks Content-Length, and the last coding sets the framing: "gzip,
    // chunked" is read as chunks. Without chunked at the end, the body runs until the connection
    // closes.
    const bool chunked = coding.split(',').last().trimmed().toLower() == "chunked";
    framing_ = chunked ? Framing::kChunked : Framing::kClose;
    stage_ = chunked ? Stage::kChunkSize : Stage::kBody;
  } else if (!length.isNull()) {
    remaining_ = length.toLongLong(&ok);
    if (!ok || remaining_ < 0) {
      Fail(ProtocolFailure, kBadAnswer);
      return false;
    }
    framing_ = Framing::kLength;
    stage_ = remaining_ == 0 ? Stage::kDone : Stage::kBody;
  } else {
    framing_ = Framing::kClose;
    stage_ = Stage::kBody;
  }
  return true;
}

// Moves the least of the limit, the input and the reader's room: 1000 wanted, 600 received and
// room for 256 move 256. A result of 0 stops Pump()'s loop.
qint64 RawHttpRequest::MoveBody(qint64 limit) {
  qint64 size = qMin<qint64>(limit, input_.size());
  if (read_buffer_size_ > 0) size = qMin(size, read_buffer_size_ - Pending());
  if (size <= 0) return 0;
  // Read bytes go once they outnumber the unread ones, which keeps the copying linear.
  if (body_offset_ > 0 && body_offset_ >= Pending()) {
    body_.remove(0, body_offset_);
    body_offset_ = 0;
  }
  body_.append(input_.constData(), size);
  input_.remove(0, size);
  return size;
}

// True when the reader, not the server, is holding up the decoding; a closed connection must not
// be taken for the end then.
bool RawHttpRequest::WantsRoom() const {
  return read_buffer_size_ > 0 && Pending() >= read_buffer_size_ && !input_.isEmpty();
}

void RawHttpRequest::OnSocketError() {
  switch (socket_->error()) {
    case QAbstractSocket::RemoteHostClosedError:
      return;  // disconnected() tells whether the answer was whole
    case QAbstractSocket::ConnectionRefusedError:
      Fail(ConnectionRefusedError, socket_->errorString());
      return;
    case QAbstractSocket::HostNotFoundError:
      Fail(HostNotFoundError, socket_->errorString());
      return;
    case QAbstractSocket::SocketTimeoutError:
      Fail(TimeoutError, socket_->errorString());
      return;
    default:
      Fail(UnknownNetworkError, socket_->errorString());
  }
}

void RawHttpRequest::CloseSocket() {
  silence_.stop();
  // Disconnected before the abort, whose disconnected() signal would otherwise lead back into
  // Pump().
  socket_->disconnect(this);
  socket_->abort();
}

// The first failure stands; later ones find the reply finished. Error and state are set before the
// signals, so slots see the final result.
void RawHttpRequest::Fail(NetworkError error, const QString& text) {
  if (isFinished()) return;
  CloseSocket();
  setError(error, text);
  setFinished(true);
  Q_EMIT errorOccurred(error);
  if (!aborted_) Q_EMIT finished();
}
