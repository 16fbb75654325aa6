/*
 * Plays a sign-in and resumable upload server over TLS on the local machine, with interruptions
 * and refusals a test can order. OnReadable collects the request head for OnHead, which answers
 * some requests at once; otherwise the body runs through OnBody and EndOfBody answers. Every
 * answer ends its connection, so the sign-in code, tokens, committed count and cuts live in the
 * service and carry over between requests. A full run goes through /auth, /token and POST /upload,
 * then PUTs to /session until the committed count reaches the size the POST announced.
 */
#include "tests/support/fake_upload_service.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSslServer>
#include <QSslSocket>
#include <QUrl>
#include <QUrlQuery>

#include "tests/support/test_http_server.h"

using namespace Qt::StringLiterals;

struct FakeUploadService::Connection {
  QSslSocket* socket = nullptr;
  QByteArray buffer;
  bool head_in = false;
  QByteArray method;
  QByteArray target;
  QHash<QByteArray, QByteArray> headers;  // names in lower case
  qint64 body_left = 0;
  QByteArray body;  // small bodies only: the bytes of a PUT are checked and dropped
  bool bytes_put = false;
  qint64 put_at = 0;  // the offset the next byte of a PUT belongs at
  // Set once the request is answered, cut off or its socket destroyed. From then on the socket
  // pointer must not be used, and OnReadable returns at once.
  bool closed = false;
};

FakeUploadService::FakeUploadService(const QSslConfiguration& server_tls, QObject* parent)
    : QObject(parent), server_(std::make_unique<QSslServer>()) {
  server_->setSslConfiguration(server_tls);
  // QSslServer queues a connection only when its TLS handshake is done, and this signal follows
  // the queueing, so OnConnection finds a socket ready for plain reads.
  connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this,
          &FakeUploadService::OnConnection);
  // Port 0 lets the system choose a free port; Url reads back the one it chose.
  server_->listen(QHostAddress::LocalHost, 0);
}

FakeUploadService::~FakeUploadService() { server_->close(); }

QString FakeUploadService::Url(const QString& path) const {
  return u"https://127.0.0.1:%1%2"_s.arg(server_->serverPort()).arg(path);
}

void FakeUploadService::OnConnection() {
  while (server_->hasPendingConnections()) {
    auto* socket = static_cast<QSslSocket*>(server_->nextPendingConnection());
    auto connection = std::make_shared<Connection>();
    connection->socket = socket;
    connect(socket, &QTcpSocket::readyRead, this,
            [this, connection] { OnReadable(connection.get()); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Held by the lambda above until the socket goes.
    connect(socket, &QObject::destroyed, this, [connection] { connection->closed = true; });
    // Bytes that arrived before readyRead was connected raise no signal of their own, so they are
    // read now.
    OnReadable(connection.get());
  }
}

void FakeUploadService::OnReadable(Connection* connection) {
  if (connection->closed) return;
  QTcpSocket* socket = connection->socket;
  while (socket->bytesAvailable() > 0 && !connection->closed) {
    if (!connection->head_in) {
      connection->buffer += socket->read(64 * 1024);
      const qsizetype end = connection->buffer.indexOf("\r\n\r\n");
      if (end < 0) continue;
      const QByteArray head = connection->buffer.left(end + 4);
      // The read may have run past the blank line into the body. Those bytes are no longer in the
      // socket and have to be handed to OnBody below, unless OnHead has already answered.
      const QByteArray rest = connection->buffer.mid(end + 4);
      connection->buffer.clear();
      heads << head;
      const QList<QByteArray> lines = head.split('\n');
      const QList<QByteArray> request_line = lines.first().trimmed().split(' ');
      connection->method = request_line.value(0);
      connection->target = request_line.value(1);
      for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
          connection->headers.insert(lines[i].left(colon).trimmed().toLower(),
                                     lines[i].mid(colon + 1).trimmed());
      }
      connection->head_in = true;
      // A missing Content-Length reads as 0, which makes the request one without a body.
      connection->body_left = connection->headers.value("content-length").toLongLong();
      OnHead(connection);
      if (!rest.isEmpty() && !connection->closed) OnBody(connection, rest);
    } else {
      const QByteArray bytes = socket->read(qMin<qint64>(connection->body_left, 1 << 20));
      if (bytes.isEmpty()) break;
      OnBody(connection, bytes);
    }
  }
}

bool FakeUploadService::Authorised(const Connection& connection) const {
  return !access_expired_ && connection.headers.value("authorization") == "Bearer " + access_token;
}

void FakeUploadService::OnHead(Connection* connection) {
  const QByteArray path = connection->target.split('?').first();
  if (connection->method == "GET" && path == "/auth") {
    // The target is only a path and query, so a dummy scheme is put before it to make a URL that
    // QUrl can parse.
    const QUrlQuery query(QUrl::fromEncoded("x:" + connection->target).query());
    code_challenge = query.queryItemValue(u"code_challenge"_s).toLatin1();
    // The log grows with each sign-in, so successive codes differ: an empty log gives "code-0",
    // one with three entries "code-3".
    code_ = "code-" + QByteArray::number(log.size());
    log << u"GET /auth"_s;
    QUrl back(query.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded));
    QUrlQuery back_query;
    back_query.addQueryItem(u"code"_s, QString::fromLatin1(code_));
    back_query.addQueryItem(u"state"_s, query.queryItemValue(u"state"_s, QUrl::FullyDecoded));
    back.setQuery(back_query);
    Answer(connection, 302, {"Location: " + back.toEncoded()}, {});
    return;
  }
  if (connection->method == "PUT" && path == "/session") {
    const QByteArray range = connection->headers.value("content-range");
    if (connection->body_left == 0 && range.startsWith("bytes */")) {
      log << u"PUT status"_s;
      if (!Authorised(*connection)) {
        Answer(connection, 401, {}, R"({"error":{"code":401,"message":"Invalid Credentials"}})");
      } else if (server_errors > 0) {
        // Each failure uses up one: with 2 set, two status questions get 503 and the third a real
        // answer. A 401 is decided earlier and uses none.
        --server_errors;
        Answer(connection, 503, {}, R"({"error":{"code":503,"message":"Backend Error"}})");
      } else if (complete) {
        Answer(connection, 201, {"Content-Type: application/json"},
               R"({"kind":"youtube#video","id":")" + video_id.toLatin1() + "\"}");
      } else {
        // Range names the last byte held, counted from 0: 1000 committed bytes give "bytes=0-999".
        // With nothing committed there is no such byte, so the header is left out.
        Answer(connection, 308,
               committed > 0
                   ? QList<QByteArray>{"Range: bytes=0-" + QByteArray::number(committed - 1)}
                   : QList<QByteArray>{},
               {});
      }
      return;
    }
    static const QRegularExpression kRange(u"^bytes ([0-9]+)-([0-9]+)/([0-9]+)$"_s);
    qint64 from = 0;
    if (!range.isEmpty()) {
      const QRegularExpressionMatch match = kRange.match(QString::fromLatin1(range));
      if (!match.hasMatch()) {
        bytes_ok = false;
        Answer(connection, 400, {}, {});
        return;
      }
      from = match.captured(1).toLongLong();
    }
    log << u"PUT bytes %1-"_s.arg(from);
    if (!Authorised(*connection)) {
      Answer(connection, 401, {}, R"({"error":{"code":401,"message":"Invalid Credentials"}})");
      return;
    }
    // Bytes the server never confirmed would make a hole.
    if (from != committed) bytes_ok = false;
    connection->bytes_put = true;
    connection->put_at = from;
    // With no body to come OnBody is never called, so the request has to be finished here.
    if (connection->body_left == 0) EndOfBody(connection);
    return;
  }
  if (connection->body_left == 0) EndOfBody(connection);
}

void FakeUploadService::OnBody(Connection* connection, QByteArrayView bytes) {
  bytes = bytes.first(qMin<qint64>(bytes.size(), connection->body_left));
  if (connection->bytes_put) {
    qint64 take = bytes.size();
    bool cut = false;
    while (!cuts.isEmpty() && cuts.first() <= connection->put_at) cuts.removeFirst();
    // Cuts are offsets in the whole file, not in this request. With the next byte at 1000, 500
    // bytes in hand and a cut at 1200, only 200 are taken before the connection breaks.
    if (!cuts.isEmpty() && connection->put_at + take >= cuts.first()) {
      take = cuts.takeFirst() - connection->put_at;
      cut = true;
    }
    // The expected pattern depends on the offset, so the comparison must come before put_at moves
    // on.
    if (check_bytes && bytes.first(take) != TestHttpServer::PatternBytes(connection->put_at, take))
      bytes_ok = false;
    connection->put_at += take;
    connection->body_left -= take;
    if (cut) {
      // A cut keeps whole units only, so the client must send the remainder again. Were the unit
      // 100, a cut at 250 would commit 200.
      committed = connection->put_at / kCommitUnit * kCommitUnit;
      if (expire_at_cut) access_expired_ = true;
      connection->closed = true;
      // abort drops the connection with no answer, unlike the orderly close in Answer.
      connection->socket->abort();
      return;
    }
    committed = connection->put_at;
  } else {
    connection->body.append(bytes);
    connection->body_left -= bytes.size();
  }
  if (connection->body_left == 0) EndOfBody(connection);
}

void FakeUploadService::EndOfBody(Connection* connection) {
  const QByteArray path = connection->target.split('?').first();
  if (connection->bytes_put) {
    if (committed == size_) {
      // Remembered so that a later status question gets the finished video and not another 308.
      complete = true;
      Answer(connection, 200, {"Content-Type: application/json"},
             R"({"kind":"youtube#video","id":")" + video_id.toLatin1() + "\"}");
    } else {
      Answer(connection, 308, {"Range: bytes=0-" + QByteArray::number(committed - 1)}, {});
    }
    return;
  }
  if (connection->method == "POST" && path == "/upload") {
    log << u"POST /upload"_s;
    metadata = connection->body;
    const QUrlQuery query(QUrl::fromEncoded("x:" + connection->target).query());
    if (!Authorised(*connection)) {
      Answer(connection, 401, {}, R"({"error":{"code":401,"message":"Invalid Credentials"}})");
      return;
    }
    if (query.queryItemValue(u"uploadType"_s) != u"resumable" ||
        !connection->headers.contains("x-upload-content-length")) {
      Answer(connection, 400, {}, R"({"error":{"code":400,"message":"Bad Request"}})");
      return;
    }
    if (!refuse_reason.isEmpty()) {
      Answer(
          connection, 403, {"Content-Type: application/json"},
          R"({"error":{"code":403,"message":"The request cannot be completed.","errors":[{"domain":"youtube.quota","reason":")" +
              refuse_reason.toLatin1() + R"("}]}})");
      return;
    }
    size_ = connection->headers.value("x-upload-content-length").toLongLong();
    committed = 0;
    if (cut_every > 0) {
      cuts.clear();
      // Puts a cut at each multiple below the size: every 100 in a file of 250 gives 100 and 200.
      // With cut_every at 0, cuts set by the test stay as they are.
      for (qint64 at = cut_every; at < size_; at += cut_every) cuts << at;
    }
    complete = false;
    Answer(connection, 200, {"Location: " + Url(u"/session?upload_id=xyz"_s).toLatin1()}, {});
    return;
  }
  if (connection->method == "POST" && path == "/token") {
    const QUrlQuery form(QString::fromLatin1(connection->body));
    const QString grant = form.queryItemValue(u"grant_type"_s);
    const bool client_ok =
        form.queryItemValue(u"client_id"_s).toLatin1() == client_id &&
        form.queryItemValue(u"client_secret"_s, QUrl::FullyDecoded).toLatin1() == client_secret;
    // Built from the log's length before this request is logged, so that a renewed token differs
    // from the one it replaces; Authorised then refuses the old one.
    const QByteArray next = "canary-access-" + QByteArray::number(log.size() + 2);
    if (grant == u"refresh_token") {
      log << u"POST /token refresh"_s;
      if (!client_ok ||
          form.queryItemValue(u"refresh_token"_s, QUrl::FullyDecoded).toLatin1() != refresh_token) {
        Answer(connection, 400, {}, R"({"error":"invalid_grant"})");
        return;
      }
      access_token = next;
      access_expired_ = false;
      Answer(
          connection, 200, {"Content-Type: application/json"},
          R"({"access_token":")" + access_token + R"(","expires_in":3599,"token_type":"Bearer"})");
      return;
    }
    if (grant == u"authorization_code") {
      log << u"POST /token code"_s;
      const QByteArray verifier =
          form.queryItemValue(u"code_verifier"_s, QUrl::FullyDecoded).toLatin1();
      // The PKCE check: the verifier's SHA-256, in URL-safe base64 without padding, must equal the
      // challenge sent to /auth. The 32-byte hash gives 43 characters.
      const QByteArray challenge =
          QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
              .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
      // An empty code_ is refused outright; otherwise a request without a code would match before
      // any sign-in.
      if (!client_ok || code_.isEmpty() || form.queryItemValue(u"code"_s).toLatin1() != code_ ||
          verifier.isEmpty() || challenge != code_challenge) {
        Answer(connection, 400, {}, R"({"error":"invalid_grant"})");
        return;
      }
      // A code works once; a second exchange gets invalid_grant.
      code_.clear();
      access_token = next;
      Answer(connection, 200, {"Content-Type: application/json"},
             R"({"access_token":")" + access_token + R"(","refresh_token":")" + refresh_token +
                 R"(","expires_in":3599,"token_type":"Bearer"})");
      return;
    }
  }
  // Reached by unknown paths and methods, and by a token request with any other grant type.
  Answer(connection, 404, {}, {});
}

void FakeUploadService::Answer(Connection* connection, int status, const QList<QByteArray>& headers,
                               const QByteArray& body) {
  QByteArray bytes = "HTTP/1.1 " + QByteArray::number(status) + " Answer\r\n";
  for (const QByteArray& header : headers) bytes += header + "\r\n";
  bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
  bytes += body;
  connection->socket->write(bytes);
  // Closes only after the written bytes have been sent, so the client receives the whole answer.
  connection->socket->disconnectFromHost();
  connection->closed = true;
}
