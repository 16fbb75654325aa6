#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "upload/oauth_tokens.h"

class BrowserSignIn;
struct AppContext;

// The user's account with the video service of today: the sign-in through the browser, the
// tokens, and the refresh token kept in the desktop's keyring (Secret Service) so that a later
// run uploads without signing in again. With no keyring the token lives in memory for the run
// alone, and the user is told so once. The token never goes to a file, a log or a message.
class ServiceAccount : public QObject {
  Q_OBJECT

 public:
  // The keyring entry: service and key.
  static constexpr char kKeyringService[] = "dunmora";
  static constexpr char kKeyringKey[] = "upload-refresh-token";

  explicit ServiceAccount(AppContext& context, QObject* parent = nullptr);
  ~ServiceAccount() override;

  OAuthTokens& Tokens() { return tokens_; }
  bool SignedIn() const { return tokens_.SignedIn(); }
  bool SigningIn() const;
  // The keyring is still being read.
  bool Restoring() const { return restoring_; }

  // Reads the refresh token of an earlier run from the keyring; Restored() follows.
  void Restore();
  // Opens the authorisation page in the browser; SignedIn() or SignInFailed() follows.
  void SignIn();
  // Forgets the tokens, here and in the keyring.
  void SignOut();

 Q_SIGNALS:
  void Restored();
  void SignInDone();
  void SignInFailed(const QString& text);
  void Changed();
  // The refresh token has been offered to the keyring; `kept`: it holds it now.
  void Stored(bool kept);

 private:
  void Keep();
  void TellNoKeyring();

  AppContext& context_;
  OAuthTokens tokens_;
  std::unique_ptr<BrowserSignIn> sign_in_;
  bool restoring_ = false;
  bool told_no_keyring_ = false;
};
