/*
 * Writes one HTTP/1.1 request to a socket from ConnectionOpener and turns the answer into the
 * bytes and signals of a QNetworkReply. The constructor builds the request and OnOpened() sends
 * it; after that, socket signals and the consumer's own reads lead to Pump(). Pump() moves bytes
 * from the socket into decoder_, through inflater_ when the body is compressed, and into body_,
 * where readData() takes them. When body_ is full the pump stops, the bounded buffers before it
 * fill up, and the server has to wait. Signal handlers may abort the reply, so the code checks
 * isFinished() or aborted_ after emitting.
 */
#include "net/raw_http_request.h"

#include <cstring>
#include <zlib.h>

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpSocket>

#include "common/secret_memory.h"
#include "i18n/text_keys.h"
#include "net/connection_opener.h"
#include "net/net_log.h"
#include "net/system_proxy.h"

namespace {

// What the socket itself may hold; beyond it the server waits, as TCP makes it.
constexpr qint64 kSocketBufferBytes = 256 * 1024;
// Inflated bytes made per call, so a small compressed piece cannot fill memory.
constexpr qint64 kInflateStepBytes = 64 * 1024;

// Trimming drops the CR that split() leaves, and leading blanks, so an indented line counts too.
// The colon must follow the name at once: "Cookie2: a" has '2' at index 6 and does not match
// "Cookie". The size test comes first because it keeps that index in range.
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

}  // namespace

// ---------------------------------------------------------------------------------------------
// RawHttpRequest::Inflater: gzip or zlib data in, the original bytes out, bounded by the room
// the reader leaves.

class RawHttpRequest::Inflater {
 public:
  // 15 is zlib's largest window, so streams made with a smaller one inflate as well. If the setup
  // fails, ok_ stays false and the first Inflate() reports failure.
  Inflater() { ok_ = inflateInit2(&stream_, 15 + 32) == Z_OK; }  // 32: gzip or zlib header
  ~Inflater() { inflateEnd(&stream_); }
  // A copy would share zlib's internal state and end it twice.
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // No compressed byte waits and no output is held back.
  bool Idle() const { return offset_ >= pending_.size() && !output_held_; }
  // Replaces the pending bytes instead of appending, so it may be called only when Idle();
  // DecodeSome() returns early until that holds. Empty input is fine and leaves seen_input_ as it
  // was.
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
        // Reached only with bytes left over, since the end of a stream clears output_held_.
        // Complete() is false again until this member ends too; leftover bytes that start no valid
        // stream count as corrupt data.
        ended_ = false;
      }
      // With room for 100000 bytes the output grows by at most 65536 and then 34464, and is cut
      // back to what was really produced after each call.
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
      // A full output buffer may mean that zlib holds more, even with all input consumed. The flag
      // keeps Idle() false, so the next call runs with no new input and fetches the rest.
      output_held_ = stream_.avail_out == 0 && result != Z_STREAM_END;
      room -= produced;
      if (result == Z_STREAM_END) {
        ended_ = true;
      } else if (result == Z_BUF_ERROR) {
        // No progress was possible, which is not corruption: nothing was held back after all.
        // Leaving the loop when nothing moved keeps it from spinning on the same bytes.
        output_held_ = false;
        if (produced == 0 && consumed == 0) break;
      } else if (result != Z_OK) {
        // Besides damaged data, this takes in a zlib stream that asks for a preset dictionary.
        return ok_ = false;
      }
    }
    return ok_;
  }
  // The data so far ends at the end of a compressed stream (or there was none).
  bool Complete() const { return ended_ || !seen_input_; }

 private:
  // Zeroed because inflateInit2 reads the allocator and input fields; null allocators select
  // zlib's own.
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
    : QNetworkReply(parent), options_(std::move(options)), opener_(new ConnectionOpener(this)) {
  setRequest(QNetworkRequest(url));
  setUrl(url);
  setOperation(options_.method == "GET"    ? QNetworkAccessManager::GetOperation
               : options_.method == "POST" ? QNetworkAccessManager::PostOperation
                                           : QNetworkAccessManager::CustomOperation);
  // Unbuffered keeps QIODevice from reading ahead into a buffer of its own, whose bytes Room()
  // would not count.
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);

  const bool tls = url.scheme() == u"https";
  const int default_port = tls ? 443 : 80;
  QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
  if (target.isEmpty()) target = "/";
  if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
  QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
  // QUrl gives an IPv6 host without brackets; they keep its colons apart from the port's.
  if (host.contains(':')) host = '[' + host + ']';
  if (url.port(default_port) != default_port) host += ':' + QByteArray::number(url.port());
  const bool known_scheme = tls || url.scheme() == u"http";
  if (known_scheme) {
    // Opened and Failed are connected further down, so a signal emitted before Open() returns
    // would be lost. For an unknown scheme nothing is opened and socket_ stays null, which
    // CloseSocket() allows for.
    opener_->Open(
        url.scheme(), url.host(), static_cast<quint16>(url.port(default_port)),
        tls ? std::optional(options_.ssl.value_or(QSslConfiguration::defaultConfiguration()))
            : std::nullopt);
    socket_ = opener_->Socket();
  }
  const bool absolute = known_scheme && opener_->PlainThroughProxy();
  if (absolute) target = "http://" + host + target;
  const QByteArray& block = options_.header_block;
  // No line break stands between host and block because each block line brings its own in front.
  // For the same reason the block must not end in CR LF: with the next added header's own CR LF
  // that would make a blank line and end the head early.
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
    // Written for an empty body too, as 0, and without looking into the block, which therefore
    // must not name it.
    request_bytes_ += "\r\nContent-Length: " + QByteArray::number(options_.body.size());
  }
  // A body without framing ends with the connection, so the server must not keep it open.
  if (!NamesHeader(block, "Connection")) request_bytes_ += "\r\nConnection: close";
  if (absolute && !opener_->ProxyAuthorization().isEmpty()) {
    request_bytes_ += "\r\nProxy-Authorization: " + opener_->ProxyAuthorization();
  }
  request_bytes_ += "\r\n\r\n";
  if (options_.method != "GET") request_bytes_ += options_.body;

  head_timer_.setSingleShot(true);
  connect(&head_timer_, &QTimer::timeout, this,
          [this] { Fail(TimeoutError, RuntimeText(RuntimeTextKey::kEsperarespuesta)); });
  silence_.setSingleShot(true);
  silence_.setInterval(options_.silence_timeout_ms);
  connect(&silence_, &QTimer::timeout, this,
          [this] { Fail(TimeoutError, RuntimeText(RuntimeTextKey::kServidorcallado)); });
  // Runs from construction, so connecting and any proxy or TLS handshake count towards the limit;
  // ApplyHead() stops it.
  if (options_.head_timeout_ms > 0) head_timer_.start(options_.head_timeout_ms);
  if (!known_scheme) {
    // Queued, so that the caller can connect to the signals before the failure is reported.
    QMetaObject::invokeMethod(
        this, [this] { Fail(ProtocolUnknownError, RuntimeText(RuntimeTextKey::kDirnovalida)); },
        Qt::QueuedConnection);
    return;
  }
  // With an unlimited buffer the socket would go on reading while body_ is full, and a slow reader
  // would no longer hold the server back.
  socket_->setReadBufferSize(kSocketBufferBytes);
  connect(opener_, &ConnectionOpener::Opened, this, &RawHttpRequest::OnOpened);
  connect(opener_, &ConnectionOpener::Failed, this, &RawHttpRequest::FailFromSocket);
}

void RawHttpRequest::OnOpened() {
  connect(socket_, &QTcpSocket::readyRead, this, [this] {
    // Before the head is in, head_timer_ alone limits the wait, so a head that trickles in does
    // not extend it.
    if (head_in_) RestartSilence();
    Pump();
  });
  connect(socket_, &QTcpSocket::disconnected, this, [this] {
    // Not the end by itself: the socket and the decoder may still hold bytes, which Pump() has to
    // work through before the close is judged.
    peer_closed_ = true;
    Pump();
  });
  connect(socket_, &QTcpSocket::errorOccurred, this, &RawHttpRequest::OnSocketError);
  // Copied into the socket's buffer: the body may hold a password, and these copies go now.
  socket_->write(request_bytes_.constData(), request_bytes_.size());
  WipeBytes(request_bytes_);
  WipeBytes(options_.body);
}

RawHttpRequest::~RawHttpRequest() {
  // Needed again here for a reply that ends before OnOpened() has sent and wiped them.
  WipeBytes(request_bytes_);
  WipeBytes(options_.body);
  if (options_.secret_answer && !body_.isEmpty()) explicit_bzero(body_.data(), body_.size());
}

void RawHttpRequest::abort() {
  if (aborted_) return;
  // Set even when the reply has finished already, because Pump() and Fail() look at it after their
  // signals return.
  aborted_ = true;
  if (isFinished()) return;
  CloseSocket();
  setError(OperationCanceledError, RuntimeText(RuntimeTextKey::kPeticioncancelada));
  // Finished before the signals go out, so a handler that calls back in finds a closed reply.
  setFinished(true);
  Q_EMIT errorOccurred(OperationCanceledError);
  Q_EMIT finished();
}

void RawHttpRequest::setReadBufferSize(qint64 size) {
  QNetworkReply::setReadBufferSize(size);
  // Kept here as well because Room() limits body_ by it; a new size counts from the next round of
  // decoding.
  read_buffer_size_ = size;
}

qint64 RawHttpRequest::bytesAvailable() const {
  return Pending() + QNetworkReply::bytesAvailable();
}

qint64 RawHttpRequest::readData(char* data, qint64 max_size) {
  const qint64 size = qMin(max_size, Pending());
  // -1 tells QIODevice that the data is over, 0 that more may still come.
  if (size <= 0) return isFinished() ? -1 : 0;
  std::memcpy(data, body_.constData() + body_offset_, size);
  body_offset_ += size;
  if (Pending() == 0) {
    // Zeroed before the resize, which sets the size to 0 but does not clear the memory.
    if (options_.secret_answer) explicit_bzero(body_.data(), body_.size());
    body_.resize(0);
    body_offset_ = 0;
  }
  if (!isFinished()) {
    // The server is not silent while the reader is the one who waits.
    if (head_in_) RestartSilence();
    // The read made room, but the socket does not signal again for bytes it already holds, so
    // without this a full buffer would stall the body. Queued, because Pump() may emit readyRead,
    // which should not happen inside a read.
    QueuePump();
  }
  return size;
}

void RawHttpRequest::RestartSilence() {
  // A timer started with interval 0 would fire at once, whereas 0 here means no limit.
  if (options_.silence_timeout_ms > 0) silence_.start();
}

void RawHttpRequest::QueuePump() {
  // Many small reads in a row share one queued call; Pump() clears the flag when it starts.
  if (pump_queued_) return;
  pump_queued_ = true;
  QMetaObject::invokeMethod(
      this, [this] { Pump(); }, Qt::QueuedConnection);
}

qint64 RawHttpRequest::Room() const {
  // No limit is set; half of the largest value leaves headroom for sums made with it.
  if (read_buffer_size_ <= 0) return std::numeric_limits<qint64>::max() / 2;
  // A limit of 100000 with 70000 bytes unread leaves 30000. Lowering the limit below what already
  // waits would give a negative number, hence the 0.
  return qMax<qint64>(0, read_buffer_size_ - Pending());
}

// With 300 bytes read and 200 waiting, the 300 are dropped; with 100 read and 400 waiting, nothing
// happens yet.
void RawHttpRequest::CompactBody() {
  // Read bytes go once they outnumber the unread ones, which keeps the copying linear.
  if (body_offset_ > 0 && body_offset_ >= Pending()) {
    if (options_.secret_answer) explicit_bzero(body_.data(), body_offset_);
    body_.remove(0, body_offset_);
    body_offset_ = 0;
  }
}

bool RawHttpRequest::ApplyHead() {
  const HttpAnswerDecoder::Head& head = decoder_.head();
  // Only the proxy asks for its own credentials; the origin never saw this request.
  if (head.status == 407 && opener_->PlainThroughProxy()) {
    Fail(ProxyAuthenticationRequiredError,
         RuntimeText(RuntimeTextKey::kProxyrespondio,
                     {ProxyName(opener_->Proxy()),
                      QString::number(head.status) + u' ' + QString::fromLatin1(head.reason)}));
    return false;
  }
  HeaderList headers = head.headers;
  // The value is compared as a whole, so a list such as "gzip, gzip" matches none of the names and
  // fails the reply.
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
    // The address is kept as sent, so a relative one must be resolved against url() by whoever
    // follows it.
    setAttribute(QNetworkRequest::RedirectionTargetAttribute, QUrl::fromEncoded(location));
  }
  if (options_.cookies != nullptr) {
    // Head joins these lines with "\n", as commas occur inside cookie dates.
    for (const QByteArray& line : head.Value("Set-Cookie").split('\n')) {
      if (line.trimmed().isEmpty()) continue;
      options_.cookies->setCookiesFromUrl(QNetworkCookie::parseCookies(line), url());
    }
  }
  // From here on silence_ takes over from head_timer_, and a lost connection means a body cut
  // short instead of a missing answer.
  head_in_ = true;
  head_timer_.stop();
  RestartSilence();
  return true;
}

// True asks Pump() for another round, false means wait for a signal or stop after a failure.
// *ended is set only once the framing is complete and, for a compressed body, all of it is
// inflated.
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
    // Output is still due, so the room ran out. If this round added bytes, one more follows; with
    // no room left that one adds nothing, returns false and stops the pump.
    if (!inflater_->Idle()) return Pending() > pending_before;
    if (wire_ended_) {
      // The framing was whole but the gzip or zlib stream inside it was not, so the body is still
      // cut short.
      if (!inflater_->Complete()) {
        Fail(RemoteHostClosedError, RuntimeText(RuntimeTextKey::kComprimidoincompleto));
        return false;
      }
      *ended = true;
      return true;
    }
    QByteArray wire;
    // Taking at most one step of compressed bytes bounds what the inflater has to hold.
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
      // A handler of metaDataChanged may have aborted the reply.
      return !aborted_ && !isFinished();
    case HttpAnswerDecoder::Event::kFailed:
      // A plain proxy is the peer that answers here, so bytes that are no HTTP head are reported
      // as its fault.
      if (!head_in_ && opener_->PlainThroughProxy()) {
        Fail(UnknownProxyError,
             RuntimeText(RuntimeTextKey::kProxynovalido, {ProxyName(opener_->Proxy())}));
      } else {
        Fail(ProtocolFailure, decoder_.Error());
      }
      return false;
    case HttpAnswerDecoder::Event::kEnd:
      // Not yet the end of the reply: the next round inflates the last bytes taken from the wire
      // and then sets *ended.
      wire_ended_ = true;
      return true;
    case HttpAnswerDecoder::Event::kNeedRoom:
      return Pending() > pending_before || inflater_;
    case HttpAnswerDecoder::Event::kNeedInput:
      if (socket_->bytesAvailable() > 0 && decoder_.InputRoom() > 0) {
        decoder_.AddInput(socket_->read(decoder_.InputRoom()));
        return true;
      }
      // The close is judged only after the socket is drained and the decoder has asked for more,
      // as InputEnded() requires.
      if (peer_closed_ && socket_->bytesAvailable() == 0) {
        const HttpAnswerDecoder::Event last = decoder_.InputEnded();
        if (last == HttpAnswerDecoder::Event::kFailed && !head_in_ &&
            opener_->PlainThroughProxy()) {
          Fail(UnknownProxyError,
               RuntimeText(RuntimeTextKey::kProxynovalido, {ProxyName(opener_->Proxy())}));
          return false;
        }
        if (last == HttpAnswerDecoder::Event::kFailed) {
          Fail(RemoteHostClosedError,
               head_in_ ? decoder_.Error() : RuntimeText(RuntimeTextKey::kServidorcerro));
          return false;
        }
        // The close was a proper end, as for a body without length or chunks.
        wire_ended_ = true;
        return true;
      }
      // Decoding on makes sense only if this round produced body bytes or used up the input;
      // otherwise the next socket signal resumes the work.
      return Pending() > pending_before || input_before != decoder_.HasInput();
  }
  return false;
}

void RawHttpRequest::Pump() {
  // Cleared first, so a read made in a readyRead handler below can queue the next run.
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
  // One readyRead covers all rounds of this run, and it goes out before finished() so that the
  // reader hears of the last bytes.
  if (Pending() > pending_before) {
    Q_EMIT readyRead();
    if (aborted_ || isFinished()) return;
  }
  if (ended) {
    // Closes the connection but leaves body_ alone, so unread bytes can still be read after
    // finished().
    CloseSocket();
    setFinished(true);
    Q_EMIT finished();
  }
}

// A server that closes after its answer raises this error too, so that case is left to Pump().
void RawHttpRequest::OnSocketError() {
  // disconnected() tells whether the answer was whole.
  if (socket_->error() == QAbstractSocket::RemoteHostClosedError) return;
  FailFromSocket(socket_->error(), socket_->errorString());
}

void RawHttpRequest::FailFromSocket(QAbstractSocket::SocketError error, const QString& text) {
  switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
      Fail(RemoteHostClosedError, text);
      return;
    case QAbstractSocket::ConnectionRefusedError:
      Fail(ConnectionRefusedError, text);
      return;
    case QAbstractSocket::HostNotFoundError:
      Fail(HostNotFoundError, text);
      return;
    case QAbstractSocket::SocketTimeoutError:
      Fail(TimeoutError, text);
      return;
    case QAbstractSocket::SslHandshakeFailedError:
      Fail(SslHandshakeFailedError, text);
      return;
    case QAbstractSocket::ProxyConnectionRefusedError:
      Fail(ProxyConnectionRefusedError, text);
      return;
    case QAbstractSocket::ProxyConnectionClosedError:
      Fail(ProxyConnectionClosedError, text);
      return;
    case QAbstractSocket::ProxyNotFoundError:
      Fail(ProxyNotFoundError, text);
      return;
    case QAbstractSocket::ProxyConnectionTimeoutError:
      Fail(ProxyTimeoutError, text);
      return;
    case QAbstractSocket::ProxyAuthenticationRequiredError:
      Fail(ProxyAuthenticationRequiredError, text);
      return;
    case QAbstractSocket::ProxyProtocolError:
      Fail(UnknownProxyError, text);
      return;
    default:
      // A reset after the head cuts the body short.
      Fail(head_in_ ? RemoteHostClosedError : UnknownNetworkError, text);
  }
}

void RawHttpRequest::CloseSocket() {
  head_timer_.stop();
  silence_.stop();
  opener_->disconnect(this);
  if (socket_ == nullptr) return;
  // Disconnected before abort(), whose own disconnected signal would otherwise lead back into
  // Pump().
  socket_->disconnect(this);
  socket_->abort();
}

void RawHttpRequest::Fail(NetworkError error, const QString& text) {
  // The first failure stands; later ones, such as a socket error after a timeout, change nothing.
  if (isFinished()) return;
  // The origin only: the rest of an address may carry a token.
  qCDebug(lcNet) << "request to" << url().host() << url().port() << "failed:" << error << text;
  CloseSocket();
  setError(error, text);
  setFinished(true);
  Q_EMIT errorOccurred(error);
  // aborted_ is read after a handler ran, so a handler must use deleteLater() rather than delete
  // the reply. One that calls abort() gets no finished() afterwards.
  if (!aborted_) Q_EMIT finished();
}
