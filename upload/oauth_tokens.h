#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include "settings/host_setting_lookup.h"

class RawHttpRequest;
class SecretHold;

// The service's sign-in settings from sites.ini: the user's own client (from their file only,
// never built in) and the addresses, today's service by default.
struct OAuthSettings {
  QString client_id;
  QByteArray client_secret;  // wiped with the settings
  QString authorize_address;
  QString token_address;
  QString resumable_address;
  QString watch_prefix;
  QString ca_file;

  OAuthSettings() = default;
  OAuthSettings(const OAuthSettings& other);
  OAuthSettings& operator=(const OAuthSettings& other);
  ~OAuthSettings();
  // A client identifier is set: the upload goes the service's way of today.
  bool Enabled() const { return !client_id.isEmpty(); }
};

OAuthSettings ReadOAuthSettings(const HostSettingLookup& host_setting);

// The access and refresh tokens of the signed-in user, held only here and wiped when replaced
// or let go; while any is held the process stays out of core dumps. Refresh() trades the
// refresh token for a new access token at the token address.
class OAuthTokens : public QObject {
  Q_OBJECT

 public:
  // The longest token answer read; a real one is well under 4 KiB.
  static constexpr qsizetype kMaxAnswerBytes = 64 * 1024;

  explicit OAuthTokens(QObject* parent = nullptr);
  ~OAuthTokens() override;

  void SetSettings(const OAuthSettings& settings) { settings_ = settings; }
  const OAuthSettings& Settings() const { return settings_; }

  // Takes both over: the caller's copies are wiped.
  void Set(QByteArray& access_token, QByteArray& refresh_token);
  void SetRefreshToken(QByteArray& refresh_token);
  void Clear();
  const QByteArray& AccessToken() const { return access_; }
  const QByteArray& RefreshToken() const { return refresh_; }
  bool SignedIn() const { return !access_.isEmpty() || !refresh_.isEmpty(); }
  bool Refreshing() const { return request_ != nullptr; }

  // Refreshed() or RefreshFailed() follows from the event loop.
  void Refresh();

  // Reads {"access_token", "refresh_token"} of a token answer into the two; false when it
  // holds no access token. The answer's bytes and every copy are wiped.
  static bool ParseTokenAnswer(QByteArray& answer, QByteArray* access, QByteArray* refresh);

 Q_SIGNALS:
  void Refreshed();
  // `refused`: the server turned the refresh token down (the user must sign in again), not
  // merely unreachable.
  void RefreshFailed(bool refused);
  // A new refresh token came, to be kept.
  void RefreshTokenChanged();

 private:
  void OnFinished();
  void UpdateHold();

  OAuthSettings settings_;
  QByteArray access_;
  QByteArray refresh_;
  RawHttpRequest* request_ = nullptr;
  std::unique_ptr<SecretHold> hold_;
};

// The form body of a token request: name=value pairs, each value form-encoded, secrets kept out
// of any unwiped copy.
QByteArray TokenRequestBody(std::initializer_list<std::pair<const char*, QByteArrayView>> fields);
