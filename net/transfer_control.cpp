#include "net/transfer_control.h"

#include <algorithm>

#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>

#include "common/ansi_text.h"
#include "common/blanks.h"
#include "common/secret_memory.h"
#include "i18n/text_keys.h"
#include "net/header_list.h"
#include "net/net_log.h"
#include "net/program_network.h"
#include "net/raw_http_request.h"

namespace {

// Enough for the few hops of a download link; a loop ends here instead of after Qt's 50.
constexpr int kMaxRedirects = 10;
// Bounds what Qt holds of an unread body; it also lets Qt overlap network and disk.
constexpr qint64 kReadBufferBytes = 1 << 20;

enum OpenUrlOutcome { kDone, kFailed, kTimedOut, kCancelled };

bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Qt turns a 4xx or 5xx status into one of these errors once the body has arrived whole.
bool IsStatusError(QNetworkReply::NetworkError error) {
  return (error >= QNetworkReply::ContentAccessDenied &&
          error <= QNetworkReply::UnknownContentError) ||
         error == QNetworkReply::ProtocolInvalidOperationError ||
         (error >= QNetworkReply::InternalServerError &&
          error <= QNetworkReply::UnknownServerError);
}

int DefaultPort(const QUrl& url) { return url.port(url.scheme() == u"https" ? 443 : 80); }

bool SameOrigin(const QUrl& a, const QUrl& b) {
  return a.scheme() == b.scheme() && a.host() == b.host() && DefaultPort(a) == DefaultPort(b);
}

// Names only scheme, host and port: the rest of an address may carry a token.
QString Origin(const QUrl& url) {
  return QStringLiteral("%1://%2:%3").arg(url.scheme(), url.host()).arg(DefaultPort(url));
}

QString Describe(const QNetworkReply& reply, bool headers_in) {
  QString text;
  switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
      text = RuntimeText(RuntimeTextKey::kSubirrechazo);
      break;
    case QNetworkReply::HostNotFoundError:
      text = RuntimeText(RuntimeTextKey::kSubirnoserv);
      break;
    case QNetworkReply::RemoteHostClosedError:
      text =
          RuntimeText(headers_in ? RuntimeTextKey::kCerradaantes : RuntimeTextKey::kServidorcerro);
      break;
    // Our own cancels never get here, so a cancel is a time-out.
    case QNetworkReply::OperationCanceledError:
      text = RuntimeText(RuntimeTextKey::kTiempoagotado);
      break;
    case QNetworkReply::SslHandshakeFailedError:
      text = RuntimeText(RuntimeTextKey::kSubirsegura);
      break;
    default:
      text = reply.errorString();
  }
  return text + QStringLiteral(" (") + Origin(reply.url()) + u')';
}

}  // namespace

namespace transfer_rules {

HeaderList ParseHeaderBlock(const QString& block) {
  HeaderList headers;
  for (const QStringView line : QStringView(block).split(u"\r\n")) {
    // A lone CR or LF would start a line of its own on the wire.
    if (line.contains(u'\r') || line.contains(u'\n')) continue;
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0) continue;
    const QByteArray name = ToAnsi(line.left(colon).trimmed());
    if (!IsHeaderName(name)) continue;
    QStringView value = line.mid(colon + 1);
    while (!value.isEmpty() && IsBlank(value.front())) value = value.mid(1);
    AddJoinedHeader(headers, name, ToAnsi(value));
  }
  return headers;
}

bool IsVerbatimBlock(const QString& block) {
  if (block.isEmpty()) return true;
  if (!block.startsWith(u"\r\n")) return false;
  for (const QStringView line : QStringView(block).mid(2).split(u"\r\n")) {
    if (line.isEmpty() || line.contains(u'\r') || line.contains(u'\n')) return false;
  }
  return true;
}

RedirectStep ResolveRedirect(const QUrl& from, const QUrl& location, int status,
                             const QByteArray& method) {
  RedirectStep step;
  const QUrl to = from.resolved(location);
  if (!to.isValid() || to.host().isEmpty() || (to.scheme() != u"http" && to.scheme() != u"https")) {
    step.refusal = RuntimeText(RuntimeTextKey::kRedirnovalida, {Origin(from)});
    return step;
  }
  if (from.scheme() == u"https" && to.scheme() == u"http") {
    step.refusal = RuntimeText(RuntimeTextKey::kRedirinsegura, {Origin(to)});
    return step;
  }
  step.to = to;
  // The caller's headers may hold credentials meant for the host it named.
  step.keep_headers = SameOrigin(from, to);
  // As browsers do: 303 always, and 301/302 after a POST, continue with a plain GET.
  step.as_get = status == 303 || ((status == 301 || status == 302) && method == "POST");
  return step;
}

QByteArray HeaderBlockBytes(const HeaderList& headers) {
  QByteArray block;
  bool encoding = false;
  bool agent = false;
  for (const auto& [name, value] : headers) {
    block += "\r\n" + name + ": " + value;
    encoding = encoding || name.compare("Accept-Encoding", Qt::CaseInsensitive) == 0;
    agent = agent || name.compare("User-Agent", Qt::CaseInsensitive) == 0;
  }
  // What QNetworkAccessManager sent before, and what a server expects of a browser.
  if (!encoding) block += "\r\nAccept-Encoding: identity";
  if (!agent) block += "\r\nUser-Agent: Mozilla/5.0";
  return block;
}

}  // namespace transfer_rules

using transfer_rules::IsVerbatimBlock;
using transfer_rules::ParseHeaderBlock;

TransferControl::TransferControl(QNetworkAccessManager& network, QObject* parent)
    : QObject(parent), manager_(&network) {}

TransferControl::TransferControl(QObject* parent)
    : QObject(parent),
      own_network_(std::make_unique<QNetworkAccessManager>()),
      manager_(own_network_.get()) {
  PrepareProgramNetwork(*manager_);
}

TransferControl::~TransferControl() { Cancel(); }

void TransferControl::Execute(const QString& address, const QString& method, const QString& body,
                              const QString& headers) {
  QByteArray bytes = ToAnsi(body);
  Execute(address, method, bytes, headers);
  WipeBytes(bytes);
}

void TransferControl::Execute(const QString& address, const QString& method, const QByteArray& body,
                              const QString& headers) {
  Cancel();
  if (!address.isEmpty()) url_ = address;
  method_ = method.isEmpty() ? QByteArray("GET") : method.toLatin1();
  body_ = method_ == "GET" ? QByteArray() : body;
  extra_headers_ = ParseHeaderBlock(headers);
  redirects_ = 0;
  const QUrl url(url_);
  if (!url.isValid() || url.host().isEmpty() ||
      (url.scheme() != u"http" && url.scheme() != u"https")) {
    FailLater(RuntimeText(RuntimeTextKey::kDirnovalida));
    return;
  }
  verbatim_request_ = verbatim_headers_ && method_ == "GET" && url.scheme() == u"http";
  if (verbatim_request_) {
    if (!IsVerbatimBlock(headers)) {
      FailLater(RuntimeText(RuntimeTextKey::kCabecerasnovalidas));
      return;
    }
    verbatim_block_ = ToAnsi(headers);
  }
  Send(url);
}

void TransferControl::FailLater(const QString& info) {
  const quint64 id = request_id_;
  QTimer::singleShot(0, this, [this, id, info] {
    if (id == request_id_) Fail(info);
  });
}

void TransferControl::Send(const QUrl& url) {
  headers_announced_ = false;
  body_ended_ = false;
  status_code_ = 0;
  response_info_.clear();
  RawHttpOptions options;
  options.method = method_;
  options.body = body_;
  options.head_timeout_ms = head_timeout_ms_;
  options.silence_timeout_ms = silence_timeout_ms_;
  if (verbatim_request_) {
    options.header_block = verbatim_block_;
  } else {
    options.header_block = transfer_rules::HeaderBlockBytes(extra_headers_);
    options.decode_content = options.header_block.contains("\r\nAccept-Encoding: identity");
    options.cookies = manager_->cookieJar();
    options.ssl = ssl_;
    options.secret_answer = secret_answer_;
  }
  // Qt's own reader takes a malformed chunk size for the end of the body; this one does not.
  reply_ = new RawHttpRequest(url, std::move(options), this);
  reply_->setReadBufferSize(kReadBufferBytes);
  connect(reply_, &QNetworkReply::metaDataChanged, this, [this] { AnnounceHeaders(); });
  connect(reply_, &QNetworkReply::readyRead, this, &TransferControl::OnReadyRead);
  connect(reply_, &QNetworkReply::finished, this, &TransferControl::OnFinished);
}

bool TransferControl::AnnounceHeaders() {
  if (headers_announced_) return true;
  const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status == 0) return false;  // no headers yet
  if (verbatim_request_ && status >= 300 && status < 400) {
    Fail(RuntimeText(RuntimeTextKey::kSinredirecciones,
                     {QString::number(status),
                      reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
                      Origin(reply_->url())}));
    return false;
  }
  if (IsRedirect(status) && reply_->hasRawHeader("Location")) {
    FollowRedirect(status);
    return false;
  }
  headers_announced_ = true;
  status_code_ = status;
  response_info_ = QString::number(status) + u' ' +
                   reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
  const QPointer<TransferControl> self(this);
  const quint64 id = request_id_;
  Q_EMIT StateChanged(kResponseCompleted);
  return StillCurrent(self, id);
}

void TransferControl::OnReadyRead() {
  if (!AnnounceHeaders()) return;
  Q_EMIT BodyBytesAvailable();
}

void TransferControl::OnFinished() {
  const QNetworkReply::NetworkError error = reply_->error();
  if (error != QNetworkReply::NoError && !IsStatusError(error)) {
    Fail(Describe(*reply_, headers_announced_));
    return;
  }
  if (reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 0) {
    Fail(RuntimeText(RuntimeTextKey::kRespnovalida) + QStringLiteral(" (") + Origin(reply_->url()) +
         u')');
    return;
  }
  if (!AnnounceHeaders()) return;
  // No further redirect can ask for the request body again.
  WipeBytes(body_);
  body_ended_ = true;
  Q_EMIT BodyEnded();
}

void TransferControl::FollowRedirect(int status) {
  const QUrl from = reply_->url();
  if (++redirects_ > kMaxRedirects) {
    Fail(RuntimeText(RuntimeTextKey::kDemasiadasredir) + QStringLiteral(" (") + Origin(from) +
         u')');
    return;
  }
  const transfer_rules::RedirectStep step = transfer_rules::ResolveRedirect(
      from, reply_->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl(), status,
      method_);
  if (!step.refusal.isEmpty()) {
    Fail(step.refusal);
    return;
  }
  if (!step.keep_headers) extra_headers_.clear();
  if (step.as_get) {
    method_ = "GET";
    WipeBytes(body_);
  }
  DropReply();
  Send(step.to);
}

void TransferControl::Fail(const QString& info) {
  // The texts name an origin at most, never a whole address.
  qCDebug(lcNet) << "transfer failed:" << info;
  DropReply();
  WipeBytes(body_);
  response_info_ = info;
  Q_EMIT StateChanged(kError);
}

void TransferControl::DropReply() {
  if (!reply_) return;
  reply_->disconnect(this);
  reply_->abort();
  reply_->deleteLater();
  reply_ = nullptr;
}

bool TransferControl::StillCurrent(const QPointer<TransferControl>& self,
                                   quint64 request_id) const {
  return self && request_id == request_id_ && reply_;
}

QString TransferControl::GetChunk(qsizetype size) { return FromAnsi(GetChunkBytes(size)); }

QByteArray TransferControl::GetChunkBytes(qsizetype size) {
  if (!reply_ || !headers_announced_ || size <= 0) return {};
  QByteArray bytes = reply_->read(size);
  RemindOfUnreadBytes();
  return bytes;
}

qint64 TransferControl::GetChunkBytes(char* data, qint64 size) {
  if (!reply_ || !headers_announced_ || size <= 0) return 0;
  const qint64 got = std::max<qint64>(reply_->read(data, size), 0);
  RemindOfUnreadBytes();
  return got;
}

void TransferControl::RemindOfUnreadBytes() {
  // Qt may signal nothing more while its buffer stays full, so the reminder of unread bytes
  // comes from here.
  if (reply_->bytesAvailable() > 0 && !reminder_pending_) {
    reminder_pending_ = true;
    const quint64 id = request_id_;
    QMetaObject::invokeMethod(
        this,
        [this, id] {
          if (id != request_id_) return;
          reminder_pending_ = false;
          if (reply_ && reply_->bytesAvailable() > 0) Q_EMIT BodyBytesAvailable();
        },
        Qt::QueuedConnection);
  }
}

bool TransferControl::AtEnd() const {
  return !reply_ || (body_ended_ && reply_->bytesAvailable() == 0);
}

QString TransferControl::GetHeader(const QString& name) const {
  if (!reply_ || !headers_announced_) return {};
  return FromAnsi(reply_->rawHeader(ToAnsi(name)));
}

int TransferControl::StatusCode() const { return status_code_; }

QString TransferControl::ResponseInfo() const { return response_info_; }

std::optional<QString> TransferControl::OpenURL(const QString& address, int timeout_seconds) {
  Cancel();
  url_ = address;
  QEventLoop loop;
  TransferControl fetch(*manager_);
  fetch.SetResponseTimeouts(head_timeout_ms_, silence_timeout_ms_);
  fetch.ssl_ = ssl_;
  QByteArray body;
  connect(&fetch, &TransferControl::BodyBytesAvailable, &loop,
          [&] { body += fetch.GetChunkBytes(kReadBufferBytes); });
  connect(&fetch, &TransferControl::BodyEnded, &loop, [&] {
    while (!fetch.AtEnd()) body += fetch.GetChunkBytes(kReadBufferBytes);
    loop.exit(kDone);
  });
  connect(&fetch, &TransferControl::StateChanged, &loop, [&](int state) {
    if (state == kError) loop.exit(kFailed);
  });
  QTimer limit;
  limit.setSingleShot(true);
  connect(&limit, &QTimer::timeout, &loop, [&] { loop.exit(kTimedOut); });
  if (timeout_seconds > 0) limit.start(timeout_seconds * 1000);
  fetch.Execute(address);

  const QPointer<TransferControl> self(this);
  open_url_loop_ = &loop;
  const int outcome = loop.exec();
  if (!self) return std::nullopt;
  if (open_url_loop_ == &loop) open_url_loop_ = nullptr;
  status_code_ = fetch.StatusCode();
  switch (outcome) {
    case kDone:
      if (status_code_ >= 200 && status_code_ < 300) {
        response_info_ = fetch.ResponseInfo();
        return FromAnsi(body);
      }
      response_info_ = RuntimeText(RuntimeTextKey::kServidorrespondio, {fetch.ResponseInfo()});
      return std::nullopt;
    case kFailed:
      response_info_ = fetch.ResponseInfo();
      return std::nullopt;
    case kTimedOut:
      qCDebug(lcNet) << "page fetch timed out after" << timeout_seconds << "s";
      response_info_ = RuntimeText(RuntimeTextKey::kTiempoagotado);
      return std::nullopt;
    default:
      response_info_ = RuntimeText(RuntimeTextKey::kPeticioncancelada);
      return std::nullopt;
  }
}

void TransferControl::Cancel() {
  ++request_id_;
  reminder_pending_ = false;
  DropReply();
  WipeBytes(body_);
  headers_announced_ = false;
  body_ended_ = false;
  if (open_url_loop_) {
    open_url_loop_->exit(kCancelled);
    open_url_loop_ = nullptr;
  }
}

void TransferControl::SetRequestTimeout(int seconds) {
  SetResponseTimeouts(qMax(0, seconds) * 1000, qMax(0, seconds) * 1000);
}

int TransferControl::RequestTimeout() const { return silence_timeout_ms_ / 1000; }

void TransferControl::SetResponseTimeouts(int head_ms, int silence_ms) {
  head_timeout_ms_ = qMax(0, head_ms);
  silence_timeout_ms_ = qMax(0, silence_ms);
}

void TransferControl::SetURL(const QString& address) { url_ = address; }

QString TransferControl::URL() const { return url_; }
