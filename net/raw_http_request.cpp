#include "net/raw_http_request.h"

#include <cstring>
#include <zlib.h>

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QSslSocket>

#include "i18n/text_keys.h"

namespace {

// What the socket itself may hold; beyond it the server waits, as TCP makes it.
constexpr qint64 kSocketBufferBytes = 256 * 1024;
// Inflated bytes made per call, so a small compressed piece cannot fill memory.
constexpr qint64 kInflateStepBytes = 64 * 1024;

// "Respuesta no válida", and after ": " what was wrong with it.
QString BadAnswer(RuntimeTextKey what) {
  return RuntimeText(RuntimeTextKey::kRespnovalida) + QStringLiteral(": ") + RuntimeText(what);
}

bool NamesHeader(const QByteArray& header_block, QByteArrayView name) {
  for (const QByteArray& line : header_block.split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.size() > name.size() && trimmed[name.size()] == ':' &&
        trimmed.first(name.size()).compare(name, Qt::CaseInsensitive) == 0) {
      return true;
    }
  }
  return false;
}

bool IsDigits(QByteArrayView text) {
  if (text.isEmpty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// 1 to 16 hex digits that fit a qint64; nothing else, not even a sign or "0x".
std::optional<qint64> ParseChunkSize(QByteArrayView digits) {
  if (digits.isEmpty() || digits.size() > 16) return std::nullopt;
  quint64 value = 0;
  for (const char c : digits) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * 16 + static_cast<quint64>(digit);
  }
  if (value > static_cast<quint64>(std::numeric_limits<qint64>::max())) return std::nullopt;
  return static_cast<qint64>(value);
}

// A Content-Length value: digits, or the same digits repeated with commas when the header came
// more than once. Disagreeing lengths leave the body's end unknown.
std::optional<qint64> ParseLength(QByteArrayView value) {
  std::optional<qint64> length;
  for (const QByteArray& part : value.toByteArray().split(',')) {
    const QByteArray digits = part.trimmed();
    bool ok = IsDigits(digits) && digits.size() <= 18;
    const qint64 number = ok ? digits.toLongLong(&ok) : 0;
    if (!ok || (length && *length != number)) return std::nullopt;
    length = number;
  }
  return length;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// HttpAnswerDecoder

QByteArray HttpAnswerDecoder::Head::Value(QByteArrayView name) const {
  for (const auto& [header_name, value] : headers) {
    if (header_name.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

void HttpAnswerDecoder::AddInput(QByteArrayView bytes) {
  if (input_offset_ > 0) {
    input_.remove(0, input_offset_);
    input_offset_ = 0;
  }
  input_.append(bytes.first(qMin(bytes.size(), InputRoom())));
}

HttpAnswerDecoder::Event HttpAnswerDecoder::Fail(const QString& text) {
  stage_ = Stage::kFailed;
  error_ = text;
  return Event::kFailed;
}

bool HttpAnswerDecoder::TakeLine(QByteArray* line) {
  const qsizetype end = input_.indexOf('\n', input_offset_);
  if (end < 0) return false;
  const qsizetype stop = end > input_offset_ && input_[end - 1] == '\r' ? end - 1 : end;
  *line = input_.mid(input_offset_, stop - input_offset_);
  input_offset_ = end + 1;
  return true;
}

qint64 HttpAnswerDecoder::MoveBody(QByteArray* body, qint64 limit) {
  const qint64 size = qMin<qint64>(limit, input_.size() - input_offset_);
  if (size <= 0) return 0;
  body->append(input_.constData() + input_offset_, size);
  input_offset_ += size;
  return size;
}

HttpAnswerDecoder::Event HttpAnswerDecoder::Decode(QByteArray* body, qint64 room) {
  QByteArray line;
  for (;;) {
    const bool line_in = stage_ == Stage::kHead || stage_ == Stage::kChunkSize ||
                         stage_ == Stage::kChunkEnd || stage_ == Stage::kTrailers;
    if (line_in && !TakeLine(&line)) {
      // A full input without a line end holds a line longer than any answer needs.
      if (InputRoom() == 0) {
        return Fail(stage_ == Stage::kHead || stage_ == Stage::kTrailers
                        ? BadAnswer(RuntimeTextKey::kCabeceralarga)
                        : BadAnswer(RuntimeTextKey::kBloquenovalido));
      }
      return Event::kNeedInput;
    }
    switch (stage_) {
      case Stage::kHead:
      case Stage::kTrailers:
        head_bytes_ += line.size() + 2;
        if (head_bytes_ > kMaxHeadBytes || head_lines_.size() >= kMaxHeaderLines) {
          return Fail(BadAnswer(RuntimeTextKey::kCabeceralarga));
        }
        if (stage_ == Stage::kTrailers) {
          if (line.isEmpty()) stage_ = Stage::kDone;
          break;
        }
        if (!line.isEmpty()) {
          head_lines_.append(line);
          break;
        }
        if (head_lines_.isEmpty()) break;  // blank lines before an answer
        if (!EndOfHead()) return Event::kFailed;
        if (stage_ != Stage::kHead) return Event::kHead;
        break;
      case Stage::kBody: {
        if (room <= 0) return input_offset_ < input_.size() ? Event::kNeedRoom : Event::kNeedInput;
        const qint64 moved =
            MoveBody(body, framing_ == Framing::kLength ? qMin(remaining_, room) : room);
        room -= moved;
        if (framing_ == Framing::kLength) {
          remaining_ -= moved;
          if (remaining_ == 0) {
            stage_ = Stage::kDone;
            break;
          }
        }
        if (moved == 0) return Event::kNeedInput;
        break;
      }
      case Stage::kChunkSize: {
        const qsizetype extension = line.indexOf(';');
        const QByteArray digits = (extension < 0 ? line : line.left(extension)).trimmed();
        const std::optional<qint64> size = ParseChunkSize(digits);
        if (!size) return Fail(BadAnswer(RuntimeTextKey::kBloquenovalido));
        remaining_ = *size;
        if (remaining_ == 0) {
          head_bytes_ = 0;
          head_lines_.clear();
          stage_ = Stage::kTrailers;
        } else {
          stage_ = Stage::kChunkData;
        }
        break;
      }
      case Stage::kChunkData: {
        if (room <= 0) return input_offset_ < input_.size() ? Event::kNeedRoom : Event::kNeedInput;
        const qint64 moved = MoveBody(body, qMin(remaining_, room));
        room -= moved;
        remaining_ -= moved;
        if (remaining_ == 0) {
          stage_ = Stage::kChunkEnd;
        } else if (moved == 0) {
          return Event::kNeedInput;
        }
        break;
      }
      case Stage::kChunkEnd:
        if (!line.isEmpty()) return Fail(BadAnswer(RuntimeTextKey::kBloquemal));
        stage_ = Stage::kChunkSize;
        break;
      case Stage::kDone:
        return Event::kEnd;
      case Stage::kFailed:
        return Event::kFailed;
    }
  }
}

HttpAnswerDecoder::Event HttpAnswerDecoder::InputEnded() {
  if (stage_ == Stage::kFailed) return Event::kFailed;
  if (stage_ == Stage::kDone) return Event::kEnd;
  if (stage_ == Stage::kBody && framing_ == Framing::kClose && input_offset_ == input_.size()) {
    stage_ = Stage::kDone;
    return Event::kEnd;
  }
  return Fail(RuntimeText(RuntimeTextKey::kConexioncerrada));
}

bool HttpAnswerDecoder::EndOfHead() {
  const QByteArray status_line = head_lines_.takeFirst();
  // HTTP/1.x, one blank, three digits, then nothing or a blank and the reason.
  const qsizetype space = status_line.indexOf(' ');
  const bool ok = status_line.startsWith("HTTP/") && space > 5 && status_line.size() >= space + 4 &&
                  IsDigits(status_line.mid(space + 1, 3)) &&
                  (status_line.size() == space + 4 || status_line[space + 4] == ' ');
  const int status = ok ? status_line.mid(space + 1, 3).toInt() : 0;
  if (!ok || status < 100 || status > 599) {
    Fail(RuntimeText(RuntimeTextKey::kRespnovalida));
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
    if (colon <= 0 || name.contains(' ') || name.contains('\t')) continue;
    AddJoinedHeader(headers, name, line.mid(colon + 1).trimmed(),
                    name.compare("Set-Cookie", Qt::CaseInsensitive) == 0 ? "\n" : ", ");
  }
  head_lines_.clear();
  head_bytes_ = 0;
  // An interim answer; the final one follows on the same connection.
  if (status < 200) return true;

  head_.status = status;
  head_.reason = status_line.mid(space + 5).trimmed();
  head_.headers = headers;
  const QByteArray coding = head_.Value("Transfer-Encoding");
  const QByteArray length = head_.Value("Content-Length");
  if (status == 204 || status == 304) {
    stage_ = Stage::kDone;
  } else if (!coding.isEmpty()) {
    const bool chunked = coding.split(',').last().trimmed().toLower() == "chunked";
    framing_ = chunked ? Framing::kChunked : Framing::kClose;
    stage_ = chunked ? Stage::kChunkSize : Stage::kBody;
    head_.headers.removeIf([](const auto& header) {
      return header.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
    });
  } else if (!length.isNull()) {
    const std::optional<qint64> parsed = ParseLength(length);
    if (!parsed) {
      Fail(BadAnswer(RuntimeTextKey::kLongitudnovalida));
      return false;
    }
    remaining_ = *parsed;
    framing_ = Framing::kLength;
    stage_ = remaining_ == 0 ? Stage::kDone : Stage::kBody;
    // Repeated equal lengths read as one.
    for (auto& header : head_.headers) {
      if (header.first.compare("Content-Length", Qt::CaseInsensitive) == 0) {
        header.second = QByteArray::number(remaining_);
      }
    }
  } else {
    framing_ = Framing::kClose;
    stage_ = Stage::kBody;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// RawHttpRequest::Inflater: gzip or zlib data in, the original bytes out, bounded by the room
// the reader leaves.

class RawHttpRequest::Inflater {
 public:
  Inflater() { ok_ = inflateInit2(&stream_, 15 + 32) == Z_OK; }  // 32: gzip or zlib header
  ~Inflater() { inflateEnd(&stream_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // No compressed byte waits and no output is held back.
  bool Idle() const { return offset_ >= pending_.size() && !output_held_; }
  void Add(QByteArray bytes) {
    pending_ = std::move(bytes);
    offset_ = 0;
    if (!pending_.isEmpty()) seen_input_ = true;
  }
  // Appends at most `room` bytes to `out`; false on corrupt data.
  bool Inflate(QByteArray* out, qint64 room) {
    while (ok_ && room > 0 && !Idle()) {
      if (ended_) {
        // Another gzip member follows.
        if (inflateReset(&stream_) != Z_OK) return ok_ = false;
        ended_ = false;
      }
      const qint64 step = qMin(room, kInflateStepBytes);
      const qsizetype before = out->size();
      out->resize(before + step);
      stream_.next_in = reinterpret_cast<Bytef*>(pending_.data() + offset_);
      stream_.avail_in = static_cast<uInt>(pending_.size() - offset_);
      stream_.next_out = reinterpret_cast<Bytef*>(out->data() + before);
      stream_.avail_out = static_cast<uInt>(step);
      const int result = inflate(&stream_, Z_NO_FLUSH);
      const qint64 produced = step - stream_.avail_out;
      out->resize(before + produced);
      const qsizetype consumed = (pending_.size() - offset_) - stream_.avail_in;
      offset_ += consumed;
      output_held_ = stream_.avail_out == 0 && result != Z_STREAM_END;
      room -= produced;
      if (result == Z_STREAM_END) {
        ended_ = true;
      } else if (result == Z_BUF_ERROR) {
        output_held_ = false;
        if (produced == 0 && consumed == 0) break;
      } else if (result != Z_OK) {
        return ok_ = false;
      }
    }
    return ok_;
  }
  // The data so far ends at the end of a compressed stream (or there was none).
  bool Complete() const { return ended_ || !seen_input_; }

 private:
  z_stream stream_{};
  QByteArray pending_;
  qsizetype offset_ = 0;
  bool ok_ = false;
  bool ended_ = false;
  bool output_held_ = false;
  bool seen_input_ = false;
};

// ---------------------------------------------------------------------------------------------
// RawHttpRequest

RawHttpRequest::RawHttpRequest(const QUrl& url, RawHttpOptions options, QObject* parent)
    : QNetworkReply(parent), options_(std::move(options)), socket_(new QSslSocket(this)) {
  setRequest(QNetworkRequest(url));
  setUrl(url);
  setOperation(options_.method == "GET"    ? QNetworkAccessManager::GetOperation
               : options_.method == "POST" ? QNetworkAccessManager::PostOperation
                                           : QNetworkAccessManager::CustomOperation);
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);

  const bool tls = url.scheme() == u"https";
  const int default_port = tls ? 443 : 80;
  QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
  if (target.isEmpty()) target = "/";
  if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
  QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
  if (host.contains(':')) host = '[' + host + ']';
  if (url.port(default_port) != default_port) host += ':' + QByteArray::number(url.port());
  const QByteArray& block = options_.header_block;
  request_bytes_ = options_.method + ' ' + target + " HTTP/1.1\r\nHost: " + host + block;
  if (options_.cookies != nullptr && !NamesHeader(block, "Cookie")) {
    QByteArray cookie;
    for (const QNetworkCookie& one : options_.cookies->cookiesForUrl(url)) {
      if (!cookie.isEmpty()) cookie += "; ";
      cookie += one.toRawForm(QNetworkCookie::NameAndValueOnly);
    }
    if (!cookie.isEmpty()) request_bytes_ += "\r\nCookie: " + cookie;
  }
  if (options_.method != "GET") {
    if (!NamesHeader(block, "Content-Type") && options_.method == "POST") {
      request_bytes_ += "\r\nContent-Type: application/x-www-form-urlencoded";
    }
    request_bytes_ += "\r\nContent-Length: " + QByteArray::number(options_.body.size());
  }
  // A body without framing ends with the connection, so the server must not keep it open.
  if (!NamesHeader(block, "Connection")) request_bytes_ += "\r\nConnection: close";
  request_bytes_ += "\r\n\r\n";
  if (options_.method != "GET") request_bytes_ += options_.body;

  head_timer_.setSingleShot(true);
  connect(&head_timer_, &QTimer::timeout, this,
          [this] { Fail(TimeoutError, RuntimeText(RuntimeTextKey::kEsperarespuesta)); });
  silence_.setSingleShot(true);
  silence_.setInterval(options_.silence_timeout_ms);
  connect(&silence_, &QTimer::timeout, this,
          [this] { Fail(TimeoutError, RuntimeText(RuntimeTextKey::kServidorcallado)); });
  socket_->setProxy(QNetworkProxy::NoProxy);
  socket_->setReadBufferSize(kSocketBufferBytes);
  if (options_.ssl) socket_->setSslConfiguration(*options_.ssl);
  connect(socket_, tls ? &QSslSocket::encrypted : &QSslSocket::connected, this,
          [this] { socket_->write(request_bytes_); });
  connect(socket_, &QSslSocket::readyRead, this, [this] {
    if (head_in_) RestartSilence();
    Pump();
  });
  connect(socket_, &QSslSocket::disconnected, this, [this] {
    peer_closed_ = true;
    Pump();
  });
  connect(socket_, &QSslSocket::errorOccurred, this, &RawHttpRequest::OnSocketError);
  if (options_.head_timeout_ms > 0) head_timer_.start(options_.head_timeout_ms);
  if (url.scheme() != u"http" && !tls) {
    QMetaObject::invokeMethod(
        this, [this] { Fail(ProtocolUnknownError, RuntimeText(RuntimeTextKey::kDirnovalida)); },
        Qt::QueuedConnection);
  } else if (tls) {
    socket_->connectToHostEncrypted(url.host(), url.port(default_port));
  } else {
    socket_->connectToHost(url.host(), url.port(default_port));
  }
}

RawHttpRequest::~RawHttpRequest() = default;

void RawHttpRequest::abort() {
  if (aborted_) return;
  aborted_ = true;
  if (isFinished()) return;
  CloseSocket();
  setError(OperationCanceledError, RuntimeText(RuntimeTextKey::kPeticioncancelada));
  setFinished(true);
  Q_EMIT errorOccurred(OperationCanceledError);
  Q_EMIT finished();
}

void RawHttpRequest::setReadBufferSize(qint64 size) {
  QNetworkReply::setReadBufferSize(size);
  read_buffer_size_ = size;
}

qint64 RawHttpRequest::bytesAvailable() const {
  return Pending() + QNetworkReply::bytesAvailable();
}

qint64 RawHttpRequest::readData(char* data, qint64 max_size) {
  const qint64 size = qMin(max_size, Pending());
  if (size <= 0) return isFinished() ? -1 : 0;
  std::memcpy(data, body_.constData() + body_offset_, size);
  body_offset_ += size;
  if (Pending() == 0) {
    body_.resize(0);
    body_offset_ = 0;
  }
  if (!isFinished()) {
    // The server is not silent while the reader is the one who waits.
    if (head_in_) RestartSilence();
    QueuePump();
  }
  return size;
}

void RawHttpRequest::RestartSilence() {
  if (options_.silence_timeout_ms > 0) silence_.start();
}

void RawHttpRequest::QueuePump() {
  if (pump_queued_) return;
  pump_queued_ = true;
  QMetaObject::invokeMethod(
      this, [this] { Pump(); }, Qt::QueuedConnection);
}

qint64 RawHttpRequest::Room() const {
  if (read_buffer_size_ <= 0) return std::numeric_limits<qint64>::max() / 2;
  return qMax<qint64>(0, read_buffer_size_ - Pending());
}

void RawHttpRequest::CompactBody() {
  // Read bytes go once they outnumber the unread ones, which keeps the copying linear.
  if (body_offset_ > 0 && body_offset_ >= Pending()) {
    body_.remove(0, body_offset_);
    body_offset_ = 0;
  }
}

bool RawHttpRequest::ApplyHead() {
  const HttpAnswerDecoder::Head& head = decoder_.head();
  HeaderList headers = head.headers;
  const QByteArray coding = head.Value("Content-Encoding").trimmed().toLower();
  if (options_.decode_content && !coding.isEmpty() && coding != "identity") {
    if (coding != "gzip" && coding != "x-gzip" && coding != "deflate") {
      Fail(ProtocolFailure,
           RuntimeText(RuntimeTextKey::kContenidocodificado, {QString::fromLatin1(coding)}));
      return false;
    }
    inflater_ = std::make_unique<Inflater>();
    // They describe the bytes on the wire, not the ones read.
    headers.removeIf([](const auto& header) {
      return header.first.compare("Content-Length", Qt::CaseInsensitive) == 0 ||
             header.first.compare("Content-Encoding", Qt::CaseInsensitive) == 0;
    });
  }
  setAttribute(QNetworkRequest::HttpStatusCodeAttribute, head.status);
  setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, QString::fromLatin1(head.reason));
  for (const auto& [name, value] : headers) setRawHeader(name, value);
  const QByteArray location = head.Value("Location");
  if (head.status >= 300 && head.status < 400 && !location.isEmpty()) {
    setAttribute(QNetworkRequest::RedirectionTargetAttribute, QUrl::fromEncoded(location));
  }
  if (options_.cookies != nullptr) {
    for (const QByteArray& line : head.Value("Set-Cookie").split('\n')) {
      if (line.trimmed().isEmpty()) continue;
      options_.cookies->setCookiesFromUrl(QNetworkCookie::parseCookies(line), url());
    }
  }
  head_in_ = true;
  head_timer_.stop();
  RestartSilence();
  return true;
}

bool RawHttpRequest::DecodeSome(bool* ended) {
  CompactBody();
  const qint64 pending_before = Pending();
  const bool input_before = decoder_.HasInput();
  HttpAnswerDecoder::Event event;
  if (inflater_) {
    if (!inflater_->Inflate(&body_, Room())) {
      Fail(ProtocolFailure, RuntimeText(RuntimeTextKey::kComprimidonovalido));
      return false;
    }
    if (!inflater_->Idle()) return Pending() > pending_before;
    if (wire_ended_) {
      if (!inflater_->Complete()) {
        Fail(RemoteHostClosedError, RuntimeText(RuntimeTextKey::kComprimidoincompleto));
        return false;
      }
      *ended = true;
      return true;
    }
    QByteArray wire;
    event = decoder_.Decode(&wire, kInflateStepBytes);
    const bool moved = !wire.isEmpty();
    inflater_->Add(std::move(wire));
    if (event == HttpAnswerDecoder::Event::kNeedInput && moved) {
      event = HttpAnswerDecoder::Event::kNeedRoom;  // decode what came before asking for more
    }
  } else {
    if (wire_ended_) {
      *ended = true;
      return true;
    }
    event = decoder_.Decode(&body_, Room());
  }
  switch (event) {
    case HttpAnswerDecoder::Event::kHead:
      if (!ApplyHead()) return false;
      Q_EMIT metaDataChanged();
      return !aborted_ && !isFinished();
    case HttpAnswerDecoder::Event::kFailed:
      Fail(ProtocolFailure, decoder_.Error());
      return false;
    case HttpAnswerDecoder::Event::kEnd:
      wire_ended_ = true;
      return true;
    case HttpAnswerDecoder::Event::kNeedRoom:
      return Pending() > pending_before || inflater_;
    case HttpAnswerDecoder::Event::kNeedInput:
      if (socket_->bytesAvailable() > 0 && decoder_.InputRoom() > 0) {
        decoder_.AddInput(socket_->read(decoder_.InputRoom()));
        return true;
      }
      if (peer_closed_ && socket_->bytesAvailable() == 0) {
        const HttpAnswerDecoder::Event last = decoder_.InputEnded();
        if (last == HttpAnswerDecoder::Event::kFailed) {
          Fail(RemoteHostClosedError,
               head_in_ ? decoder_.Error() : RuntimeText(RuntimeTextKey::kServidorcerro));
          return false;
        }
        wire_ended_ = true;
        return true;
      }
      return Pending() > pending_before || input_before != decoder_.HasInput();
  }
  return false;
}

void RawHttpRequest::Pump() {
  pump_queued_ = false;
  if (isFinished()) return;
  const qint64 pending_before = Pending();
  bool ended = false;
  while (!ended) {
    if (socket_->bytesAvailable() > 0 && decoder_.InputRoom() > 0) {
      decoder_.AddInput(socket_->read(decoder_.InputRoom()));
    }
    const bool moved = DecodeSome(&ended);
    if (isFinished()) return;
    if (!moved) break;
  }
  if (Pending() > pending_before) {
    Q_EMIT readyRead();
    if (aborted_ || isFinished()) return;
  }
  if (ended) {
    CloseSocket();
    setFinished(true);
    Q_EMIT finished();
  }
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
    case QAbstractSocket::SslHandshakeFailedError:
      Fail(SslHandshakeFailedError, socket_->errorString());
      return;
    default:
      // A reset after the head cuts the body short.
      Fail(head_in_ ? RemoteHostClosedError : UnknownNetworkError, socket_->errorString());
  }
}

void RawHttpRequest::CloseSocket() {
  head_timer_.stop();
  silence_.stop();
  socket_->disconnect(this);
  socket_->abort();
}

void RawHttpRequest::Fail(NetworkError error, const QString& text) {
  if (isFinished()) return;
  CloseSocket();
  setError(error, text);
  setFinished(true);
  Q_EMIT errorOccurred(error);
  if (!aborted_) Q_EMIT finished();
}
