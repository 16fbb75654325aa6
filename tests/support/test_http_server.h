#pragma once

#include <memory>
#include <utility>

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QTcpServer>

// One scripted answer of TestHttpServer. Built fluently:
//   server.Route("/page", TestHttpResponse::Ok("<html>").Header("Content-Type", "text/html"));
//   server.Route("/video", TestHttpResponse::Pattern(1LL << 30));   // streamed, never held
//   server.Route("/cut", TestHttpResponse::Ok(body).CloseAfter(100));
//   server.Route("/old", TestHttpResponse::Redirect(302, other.Url("/new")));
//   server.Route("/bad", TestHttpResponse::Raw("HTTP/1.1 200 OK\r\n..."));
struct TestHttpResponse {
  enum class Framing { kContentLength, kChunked, kClose };

  static TestHttpResponse Ok(const QByteArray& body);
  static TestHttpResponse Status(int status, const QByteArray& body = {});
  // `size` bytes of Pattern(): generated piece by piece while they are sent.
  static TestHttpResponse Pattern(qint64 size);
  static TestHttpResponse Redirect(int status, const QString& location);
  // Sent exactly as given, then the connection is closed.
  static TestHttpResponse Raw(const QByteArray& bytes);

  // Added after Content-Length / Transfer-Encoding, in the order given.
  TestHttpResponse& Header(const QByteArray& name, const QByteArray& value);
  // Body ended by closing the connection, with no Content-Length.
  TestHttpResponse& NoLength();
  // Body sent in chunks of PieceSize() bytes, with the chunked terminator.
  TestHttpResponse& Chunked();
  // Closes the connection after `body_bytes` bytes of the body, whatever the framing promised.
  TestHttpResponse& CloseAfter(qint64 body_bytes);
  // Resets the connection (RST, not a close) after `body_bytes` bytes of the body.
  TestHttpResponse& ResetAfter(qint64 body_bytes);
  // Waits before the status line is sent.
  TestHttpResponse& Delay(int milliseconds);
  // Waits between two pieces of the body.
  TestHttpResponse& PieceDelay(int milliseconds);
  TestHttpResponse& PieceSize(qint64 bytes);
  // Serves byte ranges: Accept-Ranges: bytes, the validators given (when not empty), and a 206
  // with the rest of the body to "Range: bytes=N-", unless If-Range names another validator
  // (then the whole body, 200). A range at or past the end gets 416.
  TestHttpResponse& Ranges(const QByteArray& etag, const QByteArray& last_modified = {});
  // Closes the connection at these offsets of the whole body, each used once, in order: an
  // answer whose bytes reach the next offset stops there. Shared by the copies of the answer.
  TestHttpResponse& CutAt(const QList<qint64>& offsets);

  int status = 200;
  QList<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;
  qint64 pattern_size = -1;  // >= 0: the body is that many bytes of Pattern()
  Framing framing = Framing::kContentLength;
  qint64 close_after = -1;
  bool reset = false;
  int delay_ms = 0;
  int piece_delay_ms = 0;
  qint64 piece_size = 64 * 1024;
  QByteArray raw;
  bool ranges = false;
  QByteArray etag;
  QByteArray last_modified;
  std::shared_ptr<QList<qint64>> cuts;
};

// One request as the server received it.
struct TestHttpRequest {
  QByteArray method;
  QByteArray target;  // path and query, as on the request line
  QByteArray head;    // the request line and every header line, each ended by CR LF
  QByteArray body;
  // The header's value (first of that name, any case), or a null array.
  QByteArray Header(QByteArrayView name) const;
  // The header lines in order, as received.
  QList<std::pair<QByteArray, QByteArray>> headers;
};

// An HTTP/1.1 server on a loopback address and a free port, living in the test's thread.
// Answers by route; an unknown path gets 404. Every request is recorded byte for byte.
// For a second host, start another on QHostAddress("127.0.0.2").
// kHttps serves TLS with a certificate made for 127.0.0.1 on first use (by the openssl
// program) and trusted from then on by every client of this process.
class TestHttpServer : public QObject {
  Q_OBJECT

 public:
  enum class Scheme { kHttp, kHttps };

  explicit TestHttpServer(const QHostAddress& address = QHostAddress::LocalHost,
                          Scheme scheme = Scheme::kHttp, QObject* parent = nullptr);
  // TLS with the certificate and key of `server_tls`, which no client trusts unless it is told
  // to: for tests of certificate checks (see ThrowawayCa).
  explicit TestHttpServer(const QSslConfiguration& server_tls,
                          const QHostAddress& address = QHostAddress::LocalHost,
                          QObject* parent = nullptr);
  ~TestHttpServer() override;

  bool IsListening() const;
  quint16 Port() const;
  // "http://<address>:<port>" + path, or "https://...".
  QString Url(const QString& path = QStringLiteral("/")) const;

  // A target (path and query) matches exactly first, then by its path alone.
  void Route(const QByteArray& target, const TestHttpResponse& response);

  const QList<TestHttpRequest>& Requests() const;
  // Serves the event loop until `count` requests have come in or `timeout_ms` have passed.
  bool WaitForRequests(int count, int timeout_ms = 5000);
  // The bytes of the pattern body from `offset` on: byte i is i % 251, which no power-of-two
  // piece size lines up with, so a lost or repeated piece shows.
  static QByteArray PatternBytes(qint64 offset, qint64 size);
  // A port of 127.0.0.1 that refuses connections: one a server has just given up.
  static quint16 ClosedPort();

 Q_SIGNALS:
  void RequestReceived(int index);

 private:
  struct Connection;
  void Listen(const QHostAddress& address);
  void OnNewConnection();
  void OnReadable(Connection* connection);
  void StartAnswer(Connection* connection);
  void SendMore(Connection* connection);
  void Finish(Connection* connection);
  void Close(Connection* connection);
  const TestHttpResponse& Find(const QByteArray& target) const;

  std::unique_ptr<QTcpServer> server_;
  QHash<QByteArray, TestHttpResponse> routes_;
  QList<TestHttpRequest> requests_;
};

// A certificate authority made for one test (by the openssl program) and a certificate it
// signed for 127.0.0.1. Neither is trusted by anything until a client adds `ca_file`.
struct ThrowawayCa {
  QString ca_file;               // the authority's certificate, PEM
  QSslConfiguration server_tls;  // the server's certificate and key
  bool ok = false;
};
// Writes its files into `folder`, which must outlive the servers that use them.
ThrowawayCa MakeThrowawayCa(const QString& folder);
