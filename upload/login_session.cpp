/*
 * Sends an e-mail address and password to the login host and turns the answer into a stored token.
 * SendLogin() goes from kReady to kWaiting, control_'s signals then gather the answer in reply_,
 * and OnBodyEnded() parses it. hold_ lasts from the sending until one of the endings is reached,
 * and reply_ is wiped on each of them.
 */
#include "upload/login_session.h"

#include "common/user_prompts.h"
#include "i18n/text_keys.h"
#include "settings/app_context.h"
#include "settings/program_values.h"
#include "upload/upload_log.h"
#include "upload/upload_request.h"
#include "upload/upload_sender.h"

using namespace Qt::StringLiterals;

LoginSession::LoginSession(AppContext& context, QObject* parent)
    : QObject(parent), context_(context), control_(*context.network) {
  connect(&control_, &TransferControl::StateChanged, this, &LoginSession::OnState);
  // ReadReply() does not look at the state itself, so bytes that arrive after an ending are kept
  // out here.
  connect(&control_, &TransferControl::BodyBytesAvailable, this, [this] {
    if (state_ == State::kWaiting) ReadReply();
  });
  connect(&control_, &TransferControl::BodyEnded, this, &LoginSession::OnBodyEnded);
}

void LoginSession::SendLogin(const QString& email, const QString& password) {
  if (state_ != State::kReady) return;
  const QString host = context_.host_setting(u"hosts"_s, u"LoginHost"_s);
  control_.SetSecretAnswer(true);  // the answer holds the token
  control_.SetSslConfiguration(
      UploadTlsConfiguration(context_.host_setting(u"services"_s, u"UploadCaFile"_s)));
  hold_ = std::make_unique<SecretHold>();
  WipeBytes(reply_);
  // One byte past the limit tells a reply too long; reserved whole, the buffer never moves.
  reply_.reserve(kMaxReplyBytes + 1);
  QByteArray body = LoginBody(email, password);
  control_.Execute(host + QString::fromLatin1(kLoginPath), u"POST"_s, body, LoginHeaders());
  WipeBytes(body);
  SetState(State::kWaiting);
}

// True means that both boxes were filled, not that a request went out: SendLogin() ignores the
// call in any state but kReady.
bool LoginSession::PressEnter(const QString& email, const QString& password) {
  if (email.isEmpty() || password.isEmpty()) return false;
  SendLogin(email, password);
  return true;
}

void LoginSession::OnState(int state) {
  if (state != TransferControl::kError || state_ != State::kWaiting) return;
  qCDebug(lcUpload) << "login request failed:" << control_.ResponseInfo();
  Fail(control_.ResponseInfo());
}

void LoginSession::Fail(const QString& text) {
  WipeBytes(reply_);
  hold_.reset();
  SetState(State::kFailed);
  if (context_.prompts != nullptr) {
    context_.prompts->Message(text, u' ' + RuntimeText(RuntimeTextKey::kErrortitulo) + u' ',
                              UserPrompts::Icon::kCritical);
  }
}

// True means that nothing more is there for now and the length is within bounds. A reply of
// exactly kMaxReplyBytes still leaves one byte to ask for: if none comes, it is accepted; if one
// does, the loop ends and the login fails.
bool LoginSession::ReadReply() {
  while (reply_.size() <= kMaxReplyBytes) {
    QByteArray chunk = control_.GetChunkBytes(kMaxReplyBytes + 1 - reply_.size());
    if (chunk.isEmpty()) return true;
    reply_.append(chunk);
    WipeBytes(chunk);
  }
  qCDebug(lcUpload) << "login reply longer than" << kMaxReplyBytes << "bytes";
  control_.Cancel();
  Fail(RuntimeText(RuntimeTextKey::kLoginlargo));
  return false;
}

void LoginSession::OnBodyEnded() {
  // Takes in what is still unread. On false, Fail() has already wiped the reply and told the user.
  if (state_ != State::kWaiting || !ReadReply()) return;
  control_.Cancel();
  QString text = QString::fromUtf8(reply_);
  WipeBytes(reply_);
  LoginReply reply = ParseLoginReply(text);
  WipeText(text);
  if (reply.ok) {
    // The token's own hold begins before this one ends.
    context_.values->SetAuthToken(reply.token);
    WipeText(reply.token);
    hold_.reset();
    SetState(State::kLoggedIn);
    Q_EMIT LoggedIn(reply.account);
    return;
  }
  hold_.reset();
  qCDebug(lcUpload) << "login refused: status" << control_.StatusCode();
  // A refused login goes back to kReady, so another try can be sent, while a failed transfer ends
  // in kFailed.
  SetState(State::kReady);
  if (context_.prompts != nullptr)
    context_.prompts->Message(RuntimeText(RuntimeTextKey::kVerificausuario));
}

void LoginSession::SetState(State state) {
  if (state_ == state) return;
  state_ = state;
  Q_EMIT Changed();
}
