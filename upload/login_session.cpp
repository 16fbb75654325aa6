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
  connect(&control_, &TransferControl::BodyBytesAvailable, this,
          [this] { reply_ += control_.GetChunkBytes(kMaxReplyBytes - reply_.size()); });
  connect(&control_, &TransferControl::BodyEnded, this, &LoginSession::OnBodyEnded);
}

void LoginSession::SendLogin(const QString& email, const QString& password) {
  if (state_ != State::kReady) return;
  const QString host = context_.host_setting(u"hosts"_s, u"LoginHost"_s);
  control_.SetSslConfiguration(
      UploadTlsConfiguration(context_.host_setting(u"services"_s, u"UploadCaFile"_s)));
  reply_.clear();
  control_.Execute(host + QString::fromLatin1(kLoginPath), u"POST"_s, LoginBody(email, password),
                   LoginHeaders());
  SetState(State::kWaiting);
}

bool LoginSession::PressEnter(const QString& email, const QString& password) {
  if (email.isEmpty() || password.isEmpty()) return false;
  SendLogin(email, password);
  return true;
}

void LoginSession::OnState(int state) {
  if (state != TransferControl::kError || state_ != State::kWaiting) return;
  qCDebug(lcUpload) << "login request failed:" << control_.ResponseInfo();
  reply_.clear();
  SetState(State::kFailed);
  if (context_.prompts != nullptr) {
    context_.prompts->Message(control_.ResponseInfo(),
                              u' ' + RuntimeText(RuntimeTextKey::kErrortitulo) + u' ',
                              UserPrompts::Icon::kCritical);
  }
}

void LoginSession::OnBodyEnded() {
  while (!control_.AtEnd() && reply_.size() < kMaxReplyBytes) {
    reply_ += control_.GetChunkBytes(kMaxReplyBytes - reply_.size());
  }
  control_.Cancel();
  const LoginReply reply = ParseLoginReply(QString::fromUtf8(reply_));
  reply_.fill('\0');
  reply_.clear();
  if (reply.ok) {
    context_.values->SetAuthToken(reply.token);
    SetState(State::kLoggedIn);
    Q_EMIT LoggedIn(reply.account);
    return;
  }
  qCDebug(lcUpload) << "login refused: status" << control_.StatusCode();
  SetState(State::kReady);
  if (context_.prompts != nullptr)
    context_.prompts->Message(RuntimeText(RuntimeTextKey::kVerificausuario));
}

void LoginSession::SetState(State state) {
  if (state_ == state) return;
  state_ = state;
  Q_EMIT Changed();
}
