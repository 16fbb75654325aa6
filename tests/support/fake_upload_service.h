#pragma once

#include <memory>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

class QSslServer;
class QTcpSocket;

// A loopback stand-in for the video service over TLS: the token endpoint (/token: a refresh,
// or an authorisation code checked against its PKCE challenge), the resumable endpoint
// (/upload: a session's creation, then PUTs of the bytes and status queries at /session), and
// an authorisation page (/auth) that redirects at once to the redirect_uri it is given with a
// code. The bytes received are checked against TestHttpServer::PatternBytes as they come.
class FakeUploadService : public QObject {
  Q_OBJECT

 public:
  // What the server commits of a cut PUT: whole multiples of this, as the real one does.
  static constexpr qint64 kCommitUnit = 256 * 1024;

  explicit FakeUploadService(const QSslConfiguration& server_tls, QObject* parent = nullptr);
  ~FakeUploadService() override;

  QString Url(const QString& path) const;

  // ---- Script ----
  QByteArray access_token = "canary-access-1";
  QByteArray refresh_token = "canary-refresh-1";
  QByteArray client_id = "client-id-1";
  QByteArray client_secret = "canary-client-secret";
  QString video_id = QStringLiteral("vid_42");
  // The PUTs' connections close when the bytes received reach these offsets, each once.
  QList<qint64> cuts;
  // When set, each session's PUTs are cut at every multiple of it (a fresh list per session).
  qint64 cut_every = 0;
  // Off, the bytes are only counted: for files that are not TestHttpServer's pattern.
  bool check_bytes = true;
  // The access token stops being accepted at the first cut.
  bool expire_at_cut = false;
  // The next this many status queries answer 503.
  int server_errors = 0;
  // The session's creation answers 403 with this reason, when not empty.
  QString refuse_reason;

  // ---- Record ----
  // One line per request: "POST /upload", "PUT bytes 0-", "PUT status", "POST /token refresh".
  QStringList log;
  QList<QByteArray> heads;
  qint64 committed = 0;
  bool bytes_ok = true;
  bool complete = false;
  QByteArray metadata;
  QByteArray code_challenge;  // of the last authorisation page asked

 private:
  struct Connection;
  void OnConnection();
  void OnReadable(Connection* connection);
  void Answer(Connection* connection, int status, const QList<QByteArray>& headers,
              const QByteArray& body);
  void OnHead(Connection* connection);
  void OnBody(Connection* connection, QByteArrayView bytes);
  void EndOfBody(Connection* connection);
  bool Authorised(const Connection& connection) const;

  std::unique_ptr<QSslServer> server_;
  qint64 size_ = -1;  // announced at the session's creation
  QByteArray code_;
  bool access_expired_ = false;
};
