#include "upload/oauth_tokens.h"

#include "common/secret_memory.h"
#include "net/raw_http_request.h"
#include "upload/upload_log.h"
#include "upload/upload_sender.h"

using namespace Qt::StringLiterals;

namespace {

// Appends the form encoding of `value` without a copy of it.
void AppendFormEncoded(QByteArray& out, QByteArrayView value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char byte : value) {
    const auto c = static_cast<unsigned char>(byte);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
        c == '-' || c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

// The string value of `"name": "..."` in a flat JSON answer, copied into `out` alone; false
// when absent or escaped (no token holds a backslash), so no JSON parser keeps a copy.
bool TakeJsonString(QByteArrayView json, QByteArrayView name, QByteArray* out) {
  const QByteArray quoted = '"' + name.toByteArray() + '"';
  qsizetype at = json.indexOf(quoted);
  if (at < 0) return false;
  at += quoted.size();
  while (at < json.size() && (json[at] == ' ' || json[at] == '\t' || json[at] == '\r' ||
                              json[at] == '\n' || json[at] == ':'))
    ++at;
  if (at >= json.size() || json[at] != '"') return false;
  const qsizetype start = at + 1;
  const qsizetype end = json.indexOf('"', start);
  if (end < 0) return false;
  const QByteArrayView value = json.sliced(start, end - start);
  if (value.isEmpty() || value.contains('\\')) return false;
  WipeBytes(*out);
  out->reserve(value.size());
  out->append(value);
  return true;
}

}  // namespace

OAuthSettings::OAuthSettings(const OAuthSettings& other) { *this = other; }

OAuthSettings& OAuthSettings::operator=(const OAuthSettings& other) {
  if (this == &other) return *this;
  client_id = other.client_id;
  WipeBytes(client_secret);
  client_secret.reserve(other.client_secret.size());
  client_secret.append(other.client_secret);
  authorize_address = other.authorize_address;
  token_address = other.token_address;
  resumable_address = other.resumable_address;
  watch_prefix = other.watch_prefix;
  ca_file = other.ca_file;
  return *this;
}

OAuthSettings::~OAuthSettings() { WipeBytes(client_secret); }

OAuthSettings ReadOAuthSettings(const HostSettingLookup& host_setting) {
  OAuthSettings settings;
  settings.client_id = LookUpHostSetting(host_setting, u"services"_s, u"OAuthClientId"_s).trimmed();
  QString secret = LookUpHostSetting(host_setting, u"services"_s, u"OAuthClientSecret"_s);
  settings.client_secret = secret.trimmed().toUtf8();
  WipeText(secret);
  settings.authorize_address =
      LookUpHostSetting(host_setting, u"hosts"_s, u"OAuthAuthorizeAddress"_s);
  settings.token_address = LookUpHostSetting(host_setting, u"hosts"_s, u"OAuthTokenAddress"_s);
  settings.resumable_address =
      LookUpHostSetting(host_setting, u"hosts"_s, u"UploadResumableAddress"_s);
  settings.watch_prefix = LookUpHostSetting(host_setting, u"hosts"_s, u"WatchAddress"_s);
  settings.ca_file = LookUpHostSetting(host_setting, u"services"_s, u"UploadCaFile"_s);
  return settings;
}

QByteArray TokenRequestBody(std::initializer_list<std::pair<const char*, QByteArrayView>> fields) {
  qsizetype size = 0;
  for (const auto& [name, value] : fields) size += qstrlen(name) + 2 + value.size() * 3;
  QByteArray body;
  body.reserve(size);
  for (const auto& [name, value] : fields) {
    if (!body.isEmpty()) body += '&';
    body.append(name).append('=');
    AppendFormEncoded(body, value);
  }
  return body;
}

OAuthTokens::OAuthTokens(QObject* parent) : QObject(parent) {}

OAuthTokens::~OAuthTokens() {
  if (request_ != nullptr) {
    request_->disconnect(this);
    request_->abort();
    request_->deleteLater();
  }
  Clear();
}

void OAuthTokens::Set(QByteArray& access_token, QByteArray& refresh_token) {
  WipeBytes(access_);
  access_.reserve(access_token.size());
  access_.append(access_token);
  WipeBytes(access_token);
  if (!refresh_token.isEmpty()) SetRefreshToken(refresh_token);
  UpdateHold();
}

void OAuthTokens::SetRefreshToken(QByteArray& refresh_token) {
  WipeBytes(refresh_);
  refresh_.reserve(refresh_token.size());
  refresh_.append(refresh_token);
  WipeBytes(refresh_token);
  UpdateHold();
}

void OAuthTokens::Clear() {
  WipeBytes(access_);
  WipeBytes(refresh_);
  UpdateHold();
}

void OAuthTokens::UpdateHold() {
  if (SignedIn() && !hold_) hold_ = std::make_unique<SecretHold>();
  if (!SignedIn()) hold_.reset();
}

bool OAuthTokens::ParseTokenAnswer(QByteArray& answer, QByteArray* access, QByteArray* refresh) {
  const bool ok = TakeJsonString(answer, "access_token", access);
  if (ok) TakeJsonString(answer, "refresh_token", refresh);
  WipeBytes(answer);
  return ok;
}

void OAuthTokens::Refresh() {
  if (request_ != nullptr) return;
  if (refresh_.isEmpty()) {
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT RefreshFailed(true); }, Qt::QueuedConnection);
    return;
  }
  RawHttpOptions options;
  options.method = "POST";
  options.body = TokenRequestBody({{"grant_type", "refresh_token"},
                                   {"refresh_token", refresh_},
                                   {"client_id", settings_.client_id.toUtf8()},
                                   {"client_secret", settings_.client_secret}});
  options.header_block = "\r\nAccept: application/json";
  options.head_timeout_ms = 60000;
  options.silence_timeout_ms = 60000;
  options.secret_answer = true;
  if (settings_.token_address.startsWith(u"https", Qt::CaseInsensitive))
    options.ssl = UploadTlsConfiguration(settings_.ca_file);
  request_ = new RawHttpRequest(QUrl(settings_.token_address), std::move(options), this);
  request_->setReadBufferSize(kMaxAnswerBytes);
  connect(request_, &QNetworkReply::finished, this, &OAuthTokens::OnFinished);
}

void OAuthTokens::OnFinished() {
  RawHttpRequest* request = std::exchange(request_, nullptr);
  request->deleteLater();
  const int status = request->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  QByteArray answer = request->read(kMaxAnswerBytes);
  if (request->error() != QNetworkReply::NoError && status == 0) {
    qCDebug(lcUpload) << "token refresh failed:" << request->errorString();
    WipeBytes(answer);
    Q_EMIT RefreshFailed(false);
    return;
  }
  QByteArray access;
  QByteArray refresh;
  if (status != 200 || !ParseTokenAnswer(answer, &access, &refresh)) {
    WipeBytes(answer);
    qCDebug(lcUpload) << "token refresh refused: status" << status;
    // 400 / 401 name a refresh token that is revoked or expired; anything else may pass.
    Q_EMIT RefreshFailed(status == 400 || status == 401);
    return;
  }
  const bool new_refresh = !refresh.isEmpty();
  Set(access, refresh);
  if (new_refresh) Q_EMIT RefreshTokenChanged();
  Q_EMIT Refreshed();
}
