#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include "upload/oauth_tokens.h"

class QNetworkAccessManager;
class QOAuth2AuthorizationCodeFlow;
class QOAuthHttpServerReplyHandler;

// The sign-in of an installed application with the service: the authorisation-code flow with a
// loopback redirect (http://127.0.0.1:<port>/) and PKCE (S256), the authorisation page opened in
// the desktop's browser. The code verifier is made anew for each sign-in and is sent only to
// the token address. The tokens it gets go to an OAuthTokens; none is kept here.
class BrowserSignIn : public QObject {
  Q_OBJECT

 public:
  // Asked of the service: uploading videos, nothing more.
  static constexpr char kUploadScope[] = "https://www.googleapis.com/auth/youtube.upload";

  // `open_browser` hands the authorisation page to the browser; false when it could not.
  BrowserSignIn(OAuthTokens& tokens, std::function<bool(const QUrl&)> open_browser,
                QObject* parent = nullptr);
  ~BrowserSignIn() override;

  // SignedIn() or Failed() follows.
  void Start(const OAuthSettings& settings);
  void Cancel();
  bool Running() const { return flow_ != nullptr; }

  // The S256 challenge of a verifier: base64url of its SHA-256, without padding.
  static QByteArray Challenge(const QByteArray& verifier);

 Q_SIGNALS:
  void SignedIn();
  void Failed(const QString& text);

 private:
  void OnGranted();
  void Fail(const QString& text);

  OAuthTokens& tokens_;
  std::function<bool(const QUrl&)> open_browser_;
  std::unique_ptr<QNetworkAccessManager> network_;
  QOAuth2AuthorizationCodeFlow* flow_ = nullptr;
  QOAuthHttpServerReplyHandler* handler_ = nullptr;
  QByteArray verifier_;
};
