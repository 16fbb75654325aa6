/*
 * Carries out one browser sign-in at a time. Start() builds a flow, a loopback listener and a
 * network manager for that attempt alone, connects the flow's signals and calls grant(), which
 * leads to the authorisation page being handed to open_browser_. The redirect comes back to the
 * listener, the flow trades its code for tokens, and OnGranted() passes them to tokens_. Refusals
 * and errors end in Fail(). Both endings go through Cancel() before they emit their signal.
 * tokens_ is held by reference and must outlive this object.
 */
#include "upload/browser_sign_in.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QRandomGenerator>

#include "common/secret_memory.h"
#include "i18n/text_keys.h"
#include "net/program_network.h"
#include "upload/upload_log.h"
#include "upload/upload_sender.h"

using namespace Qt::StringLiterals;

namespace {

// The flow's token request goes through a manager of its own, which trusts the extra
// authority of the upload's setting as the upload itself does.
class SignInNetwork : public QNetworkAccessManager {
 public:
  explicit SignInNetwork(const QString& ca_file) : tls_(UploadTlsConfiguration(ca_file)) {
    PrepareProgramNetwork(*this);
  }

 protected:
  // Every request of the flow passes through here, which is the one place to give it the TLS
  // settings. The request comes in const, so a copy carries them; an address that is not https
  // goes on unchanged.
  QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                               QIODevice* data) override {
    QNetworkRequest with_tls(request);
    if (request.url().scheme() == u"https") with_tls.setSslConfiguration(tls_);
    return QNetworkAccessManager::createRequest(operation, with_tls, data);
  }

 private:
  QSslConfiguration tls_;
};

// 43 to 128 characters of [A-Za-z0-9-._~]; 64 random bytes in base64url give 86.
QByteArray NewVerifier() {
  QByteArray random(64, Qt::Uninitialized);
  QRandomGenerator::system()->generate(random.begin(), random.end());
  QByteArray verifier =
      random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  WipeBytes(random);
  return verifier;
}

}  // namespace

BrowserSignIn::BrowserSignIn(OAuthTokens& tokens, std::function<bool(const QUrl&)> open_browser,
                             QObject* parent)
    : QObject(parent), tokens_(tokens), open_browser_(std::move(open_browser)) {}

BrowserSignIn::~BrowserSignIn() { Cancel(); }

QByteArray BrowserSignIn::Challenge(const QByteArray& verifier) {
  return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

void BrowserSignIn::Start(const OAuthSettings& settings) {
  // A sign-in still open is dropped first, and neither SignedIn() nor Failed() is emitted for it.
  Cancel();
  if (!QUrl(settings.authorize_address).isValid() || settings.authorize_address.isEmpty() ||
      !QUrl(settings.token_address).isValid() || settings.token_address.isEmpty()) {
    qCDebug(lcUpload) << "sign-in addresses missing";
    // Queued, so Failed() comes after Start() has returned. The failure to listen further down is
    // emitted from within Start(), so callers must cope with both orders.
    QMetaObject::invokeMethod(
        this, [this] { Fail(RuntimeText(RuntimeTextKey::kDirnovalida)); }, Qt::QueuedConnection);
    return;
  }
  tokens_.SetSettings(settings);
  network_ = std::make_unique<SignInNetwork>(settings.ca_file);
  flow_ = new QOAuth2AuthorizationCodeFlow(network_.get(), this);
  flow_->setClientIdentifier(settings.client_id);
  QString secret = QString::fromUtf8(settings.client_secret);
  flow_->setClientIdentifierSharedKey(secret);
  WipeText(secret);
  flow_->setAuthorizationUrl(QUrl(settings.authorize_address));
  flow_->setAccessTokenUrl(QUrl(settings.token_address));
  flow_->setScope(QString::fromLatin1(kUploadScope));
  // Port 0: any free port of 127.0.0.1, for this sign-in alone.
  handler_ = new QOAuthHttpServerReplyHandler(QHostAddress::LocalHost, 0, flow_);
  // Without a listener the browser's redirect would have nowhere to arrive, so the attempt ends
  // before any page is opened.
  if (!handler_->isListening()) {
    Fail(RuntimeText(RuntimeTextKey::kSesioncaducada));
    return;
  }
  handler_->setCallbackText(RuntimeText(RuntimeTextKey::kSesionlista));
  flow_->setReplyHandler(handler_);
  verifier_ = NewVerifier();
  const QByteArray challenge = Challenge(verifier_);
  // The challenge is copied into the function, but the verifier is read from the member when the
  // token is requested. verifier_ must therefore stay untouched from here until then; the service
  // hashes it and compares the result with the challenge sent first.
  flow_->setModifyParametersFunction(
      [this, challenge](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* parameters) {
        if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
          parameters->insert(u"code_challenge"_s, QString::fromLatin1(challenge));
          parameters->insert(u"code_challenge_method"_s, u"S256"_s);
          // A refresh token, so that later runs need no sign-in.
          parameters->insert(u"access_type"_s, u"offline"_s);
        } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
          parameters->insert(u"code_verifier"_s, QString::fromLatin1(verifier_));
        }
      });
  connect(flow_, &QAbstractOAuth::authorizeWithBrowser, this, [this](const QUrl& url) {
    if (!open_browser_ || !open_browser_(url)) {
      qCDebug(lcUpload) << "the browser could not be opened for the sign-in";
      Fail(RuntimeText(RuntimeTextKey::kSesioncaducada));
    }
  });
  connect(flow_, &QAbstractOAuth::granted, this, &BrowserSignIn::OnGranted);
  connect(flow_, &QAbstractOAuth2::error, this,
          [this](const QString& error, const QString& description) {
            qCDebug(lcUpload) << "sign-in refused:" << error << description;
            Fail(RuntimeText(RuntimeTextKey::kSesioncaducada));
          });
  connect(flow_, &QAbstractOAuth::requestFailed, this, [this](QAbstractOAuth::Error error) {
    qCDebug(lcUpload) << "sign-in request failed:" << int(error);
    Fail(RuntimeText(RuntimeTextKey::kSesioncaducada));
  });
  // Comes last, because the browser signal can be emitted from within this call and needs its
  // handler connected.
  flow_->grant();
}

void BrowserSignIn::OnGranted() {
  QByteArray access = flow_->token().toUtf8();
  QByteArray refresh = flow_->refreshToken().toUtf8();
  // The flow's copies go as soon as ours are taken.
  flow_->setToken(QString());
  flow_->setRefreshToken(QString());
  tokens_.Set(access, refresh);
  // The attempt is cleared away before the signal, so a slot of SignedIn() finds Running() false
  // and may call Start() again.
  Cancel();
  Q_EMIT SignedIn();
}

// Works at any time, also with nothing running, and emits nothing. It can be reached from a
// handler of the flow's own signal, so the flow is disconnected at once but deleted only later,
// from the event loop. The listener is the flow's child and goes with it.
void BrowserSignIn::Cancel() {
  WipeBytes(verifier_);
  if (flow_ != nullptr) {
    flow_->disconnect(this);
    flow_->deleteLater();
    flow_ = nullptr;
    handler_ = nullptr;
  }
  // The flow's replies may still name it: the manager goes after it.
  if (network_) network_.release()->deleteLater();
}

void BrowserSignIn::Fail(const QString& text) {
  Cancel();
  Q_EMIT Failed(text);
}
