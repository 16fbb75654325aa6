#include "upload/resumable_upload.h"

#include <QPointer>

#include "common/secret_memory.h"
#include "i18n/text_keys.h"
#include "net/raw_http_request.h"
#include "upload/oauth_tokens.h"
#include "upload/resumable_protocol.h"
#include "upload/upload_log.h"

using namespace Qt::StringLiterals;

namespace {

// The most of an answer's body read; a resource or error JSON is a few KiB.
constexpr qint64 kMaxAnswerBytes = 1 << 20;

QByteArray Authority(const QUrl& url) {
  const bool tls = url.scheme() == u"https";
  QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
  if (host.contains(':')) host = '[' + host + ']';
  if (url.port(tls ? 443 : 80) != (tls ? 443 : 80)) host += ':' + QByteArray::number(url.port());
  return host;
}

}  // namespace

ResumableUpload::ResumableUpload(OAuthTokens& tokens, QObject* parent)
    : QObject(parent), tokens_(tokens) {
  wait_.setSingleShot(true);
  silence_.setSingleShot(true);
  connect(&wait_, &QTimer::timeout, this, [this] {
    if (stage_ != Stage::kWaiting) return;
    pending_ == Step::kCreate ? Create() : Query();
  });
  connect(&silence_, &QTimer::timeout, this, [this] {
    if (stage_ != Stage::kSending) return;
    qCDebug(lcUpload) << "upload connection silent";
    OnSenderCut(RuntimeText(RuntimeTextKey::kServidorcallado));
  });
  connect(&sender_, &UploadSender::Connected, this, &ResumableUpload::OnSenderConnected);
  connect(&sender_, &UploadSender::SendProgress, this, &ResumableUpload::OnSenderProgress);
  connect(&sender_, &UploadSender::DataArrived, this, &ResumableUpload::OnSenderData);
  connect(&sender_, &UploadSender::Closed, this,
          [this] { OnSenderCut(RuntimeText(RuntimeTextKey::kConexionperdida)); });
  connect(&sender_, &UploadSender::Failed, this, &ResumableUpload::OnSenderCut);
  connect(&tokens_, &OAuthTokens::Refreshed, this, [this] {
    if (stage_ != Stage::kRefreshing) return;
    refreshed_ = true;
    pending_ == Step::kCreate ? Create() : Query();
  });
  connect(&tokens_, &OAuthTokens::RefreshFailed, this, [this](bool refused) {
    if (stage_ != Stage::kRefreshing) return;
    if (refused) {
      Fail(RuntimeText(RuntimeTextKey::kSesioncaducada), false);
    } else {
      Retry(pending_, true);
    }
  });
}

ResumableUpload::~ResumableUpload() { StopTransfers(); }

void ResumableUpload::Start(const Job& job) {
  Cancel();
  job_ = job;
  session_.clear();
  reported_ = 0;
  failures_ = 0;
  last_failure_at_ = -1;
  refreshed_ = false;
  began_ = false;
  // A token of an earlier run: the refresh comes first, so no request goes without one.
  if (tokens_.AccessToken().isEmpty()) {
    RefreshThen(Step::kCreate);
  } else {
    Create();
  }
}

void ResumableUpload::Cancel() {
  StopTransfers();
  stage_ = Stage::kIdle;
}

void ResumableUpload::StopTransfers() {
  wait_.stop();
  silence_.stop();
  sender_.Close();
  if (request_ != nullptr) {
    request_->disconnect(this);
    request_->abort();
    request_->deleteLater();
    request_ = nullptr;
  }
}

RawHttpRequest* ResumableUpload::NewRequest(const QUrl& url, const QByteArray& method,
                                            QByteArray headers, const QByteArray& body) {
  RawHttpOptions options;
  options.method = method;
  QByteArray bearer = BearerLine(tokens_.AccessToken());
  options.header_block.reserve(bearer.size() + headers.size());
  options.header_block.append(bearer).append(headers);
  WipeBytes(bearer);
  options.body = body;
  options.head_timeout_ms = timings_.reply_limit_ms;
  options.silence_timeout_ms = timings_.reply_limit_ms;
  options.ssl = job_.tls;
  auto* request = new RawHttpRequest(url, std::move(options), this);
  request->setReadBufferSize(kMaxAnswerBytes);
  connect(request, &QNetworkReply::finished, this, &ResumableUpload::OnRequestFinished);
  return request;
}

void ResumableUpload::Create() {
  StopTransfers();
  stage_ = Stage::kCreating;
  pending_ = Step::kCreate;
  request_ = NewRequest(QUrl(SessionAddress(job_.address)), "POST",
                        SessionHeaders(job_.file_size, job_.content_type), job_.metadata);
}

void ResumableUpload::Query() {
  StopTransfers();
  stage_ = Stage::kQuerying;
  pending_ = Step::kQuery;
  request_ = NewRequest(session_, "PUT", StatusQueryHeaders(job_.file_size), {});
}

void ResumableUpload::OnRequestFinished() {
  RawHttpRequest* request = std::exchange(request_, nullptr);
  if (request == nullptr) return;
  request->deleteLater();
  const int status = request->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QNetworkReply::NetworkError error = request->error();
  if (error == QNetworkReply::SslHandshakeFailedError ||
      error == QNetworkReply::ProtocolUnknownError) {
    // Trying again changes nothing: the certificate or the address is wrong.
    qCDebug(lcUpload) << "upload request failed:" << request->errorString();
    Fail(request->errorString(), false);
    return;
  }
  if (error != QNetworkReply::NoError || status == 0) {
    qCDebug(lcUpload) << "upload request failed:" << request->errorString();
    last_error_ = request->errorString();
    Retry(pending_, true);
    return;
  }
  OnAnswer(status, request->rawHeader("Location"), request->rawHeader("Range"),
           request->read(kMaxAnswerBytes));
}

void ResumableUpload::OnAnswer(int status, const QByteArray& location, const QByteArray& range,
                               const QByteArray& body) {
  const Step step = stage_ == Stage::kCreating ? Step::kCreate : Step::kQuery;
  if (status == 401) {
    if (refreshed_) {
      Fail(RuntimeText(RuntimeTextKey::kSesioncaducada), false);
    } else {
      RefreshThen(step);
    }
    return;
  }
  refreshed_ = false;
  if (status >= 500) {
    qCDebug(lcUpload) << "upload server error" << status;
    last_error_ = ServiceErrorText(status, ServiceErrorOf(body));
    Retry(step, true);
    return;
  }
  if (step == Step::kCreate && status == 200) {
    session_ = QUrl(SessionAddress(job_.address)).resolved(QUrl::fromEncoded(location.trimmed()));
    if (location.trimmed().isEmpty() || !session_.isValid()) {
      Fail(RuntimeText(RuntimeTextKey::kRespnovalida), false);
      return;
    }
    SendFrom(0);
    return;
  }
  if (step == Step::kQuery && (status == 404 || status == 410)) {
    // The session is gone: a new one begins from the start.
    qCDebug(lcUpload) << "upload session gone, status" << status;
    Retry(Step::kCreate, false);
    return;
  }
  if (step == Step::kQuery && (status == 200 || status == 201)) {
    Done(VideoIdOf(body));
    return;
  }
  if (step == Step::kQuery && status == 308) {
    const std::optional<qint64> next = NextOffset(range);
    if (!next || *next > job_.file_size) {
      Fail(RuntimeText(RuntimeTextKey::kRespnovalida), false);
      return;
    }
    SendFrom(*next);
    return;
  }
  qCDebug(lcUpload) << "upload refused, status" << status;
  Fail(ServiceErrorText(status, ServiceErrorOf(body)), false);
}

void ResumableUpload::SendFrom(qint64 offset) {
  StopTransfers();
  if (offset > last_failure_at_) failures_ = 0;
  stage_ = Stage::kSending;
  pending_ = Step::kQuery;
  put_from_ = offset;
  put_sent_ = 0;
  answer_ = HttpAnswerDecoder();
  answer_body_.clear();
  silence_.start(timings_.reply_limit_ms);
  sender_.Connect(session_.host(), session_.port(job_.tls ? 443 : 80), job_.tls);
}

void ResumableUpload::OnSenderConnected() {
  if (stage_ != Stage::kSending) return;
  auto file = std::make_unique<QFile>(job_.file_path);
  if (!file->open(QIODevice::ReadOnly) || !file->seek(put_from_)) {
    Fail(RuntimeText(RuntimeTextKey::kSubirnoleer) + u' ' + file->errorString(), false);
    return;
  }
  UploadRequest request;
  request.head =
      PutHead(session_.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority), Authority(session_),
              tokens_.AccessToken(), put_from_, job_.file_size, job_.content_type);
  request.file_size = job_.file_size - put_from_;
  put_head_bytes_ = request.head.size();
  if (!began_) {
    began_ = true;
    Q_EMIT Sending();
    if (stage_ != Stage::kSending) return;
  }
  sender_.Send(request, std::move(file));
  WipeBytes(request.head);
}

void ResumableUpload::OnSenderProgress(qint64 bytes_sent, qint64) {
  if (stage_ != Stage::kSending) return;
  silence_.start(timings_.reply_limit_ms);
  put_sent_ += bytes_sent;
  Report(put_from_ + qMax<qint64>(0, put_sent_ - put_head_bytes_));
}

void ResumableUpload::Report(qint64 file_position) {
  if (file_position <= reported_) return;
  const qint64 sent = file_position - reported_;
  reported_ = file_position;
  if (reported_ > last_failure_at_) failures_ = 0;
  Q_EMIT SendProgress(sent, job_.file_size - reported_);
}

void ResumableUpload::OnSenderData(const QByteArray& bytes) {
  if (stage_ != Stage::kSending) return;
  silence_.start(timings_.reply_limit_ms);
  const HttpAnswerDecoder::Event event = FeedAnswer(answer_, bytes, &answer_body_, kMaxAnswerBytes);
  if (event == HttpAnswerDecoder::Event::kFailed) {
    qCDebug(lcUpload) << "upload answer unreadable:" << answer_.Error();
    OnSenderCut(answer_.Error());
  } else if (event == HttpAnswerDecoder::Event::kEnd) {
    const HttpAnswerDecoder::Head head = answer_.head();
    const QByteArray body = std::exchange(answer_body_, {});
    sender_.Close();
    silence_.stop();
    // The PUT's answer is read as a status query's would be.
    stage_ = Stage::kQuerying;
    OnAnswer(head.status, head.Value("Location"), head.Value("Range"), body);
  }
}

void ResumableUpload::OnSenderCut(const QString& description) {
  if (stage_ != Stage::kSending) return;
  qCDebug(lcUpload) << "upload cut:" << description;
  last_error_ = description;
  // Whatever was in flight is the server's to say: the status query asks.
  Retry(Step::kQuery, false);
}

void ResumableUpload::Retry(Step step, bool wait) {
  StopTransfers();
  if (step == Step::kQuery && session_.isEmpty()) step = Step::kCreate;
  // A cut after progress goes on at once; a failure where the last one was counts.
  if (!wait && reported_ > last_failure_at_) {
    last_failure_at_ = reported_;
    failures_ = 0;
    pending_ = step;
    step == Step::kCreate ? Create() : Query();
    return;
  }
  last_failure_at_ = reported_;
  if (failures_ >= timings_.backoff_ms.size()) {
    Fail(RuntimeText(RuntimeTextKey::kSubidaintentos) +
             (last_error_.isEmpty() ? QString() : u" ("_s + last_error_ + u')'),
         true);
    return;
  }
  const int delay = timings_.backoff_ms.at(failures_++);
  stage_ = Stage::kWaiting;
  pending_ = step;
  wait_.start(delay);
}

void ResumableUpload::RefreshThen(Step step) {
  StopTransfers();
  stage_ = Stage::kRefreshing;
  pending_ = step;
  tokens_.Refresh();
}

void ResumableUpload::Done(const QString& video_id) {
  StopTransfers();
  stage_ = Stage::kIdle;
  if (reported_ < job_.file_size) Report(job_.file_size);
  Q_EMIT Finished(video_id);
}

void ResumableUpload::Fail(const QString& text, bool connection) {
  StopTransfers();
  stage_ = Stage::kIdle;
  Q_EMIT Failed(text, connection);
}
