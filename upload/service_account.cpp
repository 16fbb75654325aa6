/*
 * Ties the browser sign-in, the token store and the desktop's keyring together. A new refresh
 * token, whether from a sign-in or announced by tokens_, goes through Keep() into the keyring;
 * Restore() brings it back, and SignOut() removes it on both sides. Keyring work runs as
 * asynchronous jobs that answer through signals, so the state a job finds at its end may differ
 * from that at its start.
 */
#include "upload/service_account.h"

#include <qt6keychain/keychain.h>

#include "common/secret_memory.h"
#include "common/user_prompts.h"
#include "i18n/text_keys.h"
#include "settings/app_context.h"
#include "upload/browser_sign_in.h"
#include "upload/upload_log.h"

using namespace Qt::StringLiterals;

namespace {

// Never the library's plain-file fallback: no keyring means memory only. Without a parent: the
// keyring's answer may come after the account has gone, and the job must still be there for
// it; it deletes itself once finished.
template <typename Job>
Job* NewJob() {
  auto* job = new Job(QString::fromLatin1(ServiceAccount::kKeyringService));
  job->setAutoDelete(true);
  job->setInsecureFallback(false);
  job->setKey(QString::fromLatin1(ServiceAccount::kKeyringKey));
  return job;
}

// Errors taken to mean that there is no usable keyring, a refusal by the user included. Only these
// lead to the message of TellNoKeyring(); other write errors are just logged.
bool NoKeyring(QKeychain::Error error) {
  return error == QKeychain::NoBackendAvailable || error == QKeychain::AccessDeniedByUser ||
         error == QKeychain::AccessDenied || error == QKeychain::OtherError;
}

}  // namespace

ServiceAccount::ServiceAccount(AppContext& context, QObject* parent)
    : QObject(parent), context_(context) {
  connect(&tokens_, &OAuthTokens::RefreshTokenChanged, this, &ServiceAccount::Keep);
  connect(&tokens_, &OAuthTokens::RefreshFailed, this, [this](bool refused) {
    // A revoked token is of no use in a later run either.
    if (refused) SignOut();
  });
}

// Defined here, where BrowserSignIn is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
ServiceAccount::~ServiceAccount() = default;

bool ServiceAccount::SigningIn() const { return sign_in_ && sign_in_->Running(); }

void ServiceAccount::Restore() {
  if (restoring_) return;
  restoring_ = true;
  auto* job = NewJob<QKeychain::ReadPasswordJob>();
  connect(job, &QKeychain::Job::finished, this, [this, job] {
    // Cleared before the signals, so that their receivers find Restoring() false and may call
    // Restore() again.
    restoring_ = false;
    if (job->error() == QKeychain::NoError) {
      // A sign-in completed while the job ran wins: the stored token is taken only when tokens_
      // holds none.
      QByteArray refresh = job->binaryData();
      // The job's own copy goes with it; this one is taken over and wiped.
      if (!tokens_.SignedIn() && !refresh.isEmpty()) tokens_.SetRefreshToken(refresh);
      WipeBytes(refresh);
    } else if (job->error() != QKeychain::EntryNotFound) {
      qCDebug(lcUpload) << "keyring not read:" << job->errorString();
    }
    Q_EMIT Restored();
    Q_EMIT Changed();
  });
  job->start();
}

void ServiceAccount::SignIn() {
  sign_in_ = std::make_unique<BrowserSignIn>(tokens_, [this](const QUrl& url) {
    return context_.open_with_desktop &&
           context_.open_with_desktop(url.toString(QUrl::FullyEncoded));
  });
  connect(sign_in_.get(), &BrowserSignIn::SignedIn, this, [this] {
    Keep();
    Q_EMIT SignInDone();
    Q_EMIT Changed();
  });
  connect(sign_in_.get(), &BrowserSignIn::Failed, this, [this](const QString& text) {
    Q_EMIT SignInFailed(text);
    Q_EMIT Changed();
  });
  sign_in_->Start(ReadOAuthSettings(context_.host_setting));
  Q_EMIT Changed();
}

void ServiceAccount::SignOut() {
  if (sign_in_) sign_in_->Cancel();
  tokens_.Clear();
  auto* job = NewJob<QKeychain::DeletePasswordJob>();
  // The job is its own context here, so a failed deletion is logged even when the account has gone
  // meanwhile.
  connect(job, &QKeychain::Job::finished, job, [job] {
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
      qCDebug(lcUpload) << "keyring entry not deleted:" << job->errorString();
  });
  job->start();
  Q_EMIT Changed();
}

void ServiceAccount::Keep() {
  // After SignOut() has cleared the tokens there is nothing to write, and an empty entry must not
  // be stored; no Stored() follows then.
  if (tokens_.RefreshToken().isEmpty()) return;
  auto* job = NewJob<QKeychain::WritePasswordJob>();
  job->setBinaryData(tokens_.RefreshToken());
  connect(job, &QKeychain::Job::finished, this, [this, job] {
    const bool kept = job->error() == QKeychain::NoError;
    if (!kept) {
      qCDebug(lcUpload) << "keyring not written:" << job->errorString();
      if (NoKeyring(job->error())) TellNoKeyring();
    }
    Q_EMIT Stored(kept);
  });
  job->start();
}

void ServiceAccount::TellNoKeyring() {
  if (told_no_keyring_) return;
  told_no_keyring_ = true;
  if (context_.prompts != nullptr)
    context_.prompts->Message(RuntimeText(RuntimeTextKey::kSinllavero));
}
