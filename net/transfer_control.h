#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include "net/header_list.h"

class QEventLoop;
class QNetworkReply;

// The rules the control applies to what callers and servers give it, apart for testing.
namespace transfer_rules {

// Execute()'s `headers` block as header lines: see Execute().
HeaderList ParseHeaderBlock(const QString& block);
// The request head of those lines: each as CR LF "Name: value", Accept-Encoding: identity and
// User-Agent added unless named.
QByteArray HeaderBlockBytes(const HeaderList& headers);
// A block SetVerbatimHeaders() may send: each line begins with CR LF and holds something, and
// no lone CR or LF.
bool IsVerbatimBlock(const QString& block);

// The next step of a redirect of `status` from `from` to its Location `location`.
struct RedirectStep {
  QUrl to;                    // valid when followed
  QString refusal;            // why not, when not followed
  bool keep_headers = false;  // same scheme, host and port: the caller's headers go along
  bool as_get = false;        // the method turns into a GET without a body
};
RedirectStep ResolveRedirect(const QUrl& from, const QUrl& location, int status,
                             const QByteArray& method);

}  // namespace transfer_rules

// One HTTP client in the place of the old Internet Transfer Control: one request at a time,
// its body streamed to the reader as it arrives (never held whole), its events on the thread
// that owns the control.
//
// The life of a request started by Execute():
//   StateChanged(12)      the final response's headers are in (redirects already followed);
//                         GetHeader() and StatusCode() are valid from here on.
//   BodyBytesAvailable()  body bytes wait unread: new ones arrived, or a read left some (then
//                         it comes again from the event loop). A reader may take one piece
//                         per signal, or all that is there.
//   BodyEnded()           the whole body has arrived; what is not read yet stays readable.
//   StateChanged(11)      transport failure (refused, reset, time-out, body cut short against
//                         Content-Length, refused redirect), before or after 12. Unread body
//                         bytes are dropped; ResponseInfo() describes the failure.
// After 12 exactly one of BodyEnded() and StateChanged(11) follows. Cancel() reports nothing.
//
// An HTTP error status (404, 500) is no failure: its headers bring 12 and its body is
// delivered like any other; callers that care check StatusCode().
//
// Every request is read by RawHttpRequest, which checks the framing strictly: a malformed
// chunk size or a close before the last chunk is a failure, never an end. What cannot be
// seen: a body without Content-Length that the server ends by closing the connection counts
// as complete. A gzip body sent although identity was asked for is decoded.
class TransferControl : public QObject {
  Q_OBJECT

 public:
  static constexpr int kResponseCompleted = 12;
  static constexpr int kError = 11;
  // The old control's request time-out, in seconds.
  static constexpr int kDefaultTimeoutSeconds = 60;

  // A control of the program's one network stack: its cookies are the program's.
  explicit TransferControl(QNetworkAccessManager& network, QObject* parent = nullptr);
  // A control with a stack of its own (a test, a tool).
  explicit TransferControl(QObject* parent = nullptr);
  ~TransferControl() override;

  // Starts one request and returns at once; any request still running is cancelled first.
  // An empty address means URL(). Method "GET" sends no body; any other method sends `body`.
  // A text body goes out as its Windows-1252 bytes, as the old control sent it.
  // `headers`: extra request lines, each preceded by CR LF. A line is "Name: value"; blanks
  // around the name and before the value are dropped, the value's bytes are kept. Empty lines,
  // lines whose name is not a valid header name and lines holding a lone CR or LF are skipped.
  // Repeated names are joined into one header with ", ", since a request carries each name once.
  void Execute(const QString& address, const QString& method = QStringLiteral("GET"),
               const QString& body = {}, const QString& headers = {});
  void Execute(const QString& address, const QString& method, const QByteArray& body,
               const QString& headers = {});

  // What has arrived of the body and is not read yet, at most `size` bytes; empty when none
  // is there yet or none will come (AtEnd() tells which). The text form has one character per
  // byte (Windows-1252). A large size makes the byte form the bulk read of a file transfer.
  QString GetChunk(qsizetype size);
  QByteArray GetChunkBytes(qsizetype size);
  // The byte form into `data`, which a bulk read reuses: the count read, 0 when none.
  qint64 GetChunkBytes(char* data, qint64 size);
  // True when no further byte will ever be read: body ended and read, failed, cancelled, or
  // no request made.
  bool AtEnd() const;

  // A header of the final response, name without regard to case; empty when absent.
  // Repeated headers come joined with ", ".
  QString GetHeader(const QString& name) const;
  // The final response's status, 0 before headers or when none came.
  int StatusCode() const;
  // After 11 (or a failed OpenURL) a readable description of the failure; after the headers
  // the status line, such as "404 Not Found".
  QString ResponseInfo() const;

  // A GET that waits, serving the event loop, until the whole body is in or `timeout_seconds`
  // have passed (0: no limit), and returns the body as text (Windows-1252, one character per
  // byte). Any failure, the time limit, a Cancel() and a status other than 2xx give nullopt,
  // with ResponseInfo() saying why. It cancels this control's running request and emits none
  // of the signals above.
  std::optional<QString> OpenURL(const QString& address,
                                 int timeout_seconds = kDefaultTimeoutSeconds);

  // Stops the running request or OpenURL; the reader gets no more bytes. No 11 is reported.
  void Cancel();

  // Longest silence allowed while a request runs, in seconds; 0 means no limit. Every byte
  // received restarts it, so a slow but steady transfer never trips it. Taken by the next
  // request.
  void SetRequestTimeout(int seconds);
  int RequestTimeout() const;
  // Finer limits, in ms (0: none): the answer's head must arrive within `head_ms` of the start,
  // and its body may fall silent for at most `silence_ms`. Taken by the next request.
  void SetResponseTimeouts(int head_ms, int silence_ms);

  // The address used by Execute() without one; Execute() sets it to the address it is given.
  void SetURL(const QString& address);
  QString URL() const;

  // When on, a GET of an http:// address sends Execute()'s `headers` byte for byte after the
  // request line and Host (blanks that begin a line included, which the ordinary way drops),
  // with "Connection: close" unless the block names a Connection; the answer is read by this
  // control itself and no redirect is followed: a 3xx brings 11. A block that does not begin
  // with CR LF or holds an empty line or a lone CR or LF is never sent: 11 instead. Other
  // methods and https:// go the ordinary way. Taken by the next request.
  void SetVerbatimHeaders(bool on) { verbatim_headers_ = on; }

  // The TLS settings of https requests (an extra certificate authority to trust, say); the
  // system's when never set. Taken by the next request.
  void SetSslConfiguration(const QSslConfiguration& configuration) { ssl_ = configuration; }

  // The answers may carry a secret (a login's token): their bytes are zeroed once read. Taken by
  // the next request.
  void SetSecretAnswer(bool on) { secret_answer_ = on; }

 Q_SIGNALS:
  void StateChanged(int state);
  void BodyBytesAvailable();
  void BodyEnded();

 private:
  void Send(const QUrl& url);
  // Reports 11 from the event loop, since callers connect after Execute returns.
  void FailLater(const QString& info);
  // Takes in the headers of the current reply once: follows a redirect, or emits 12. True
  // when the headers are in and a slot of 12 left this control on the same request.
  bool AnnounceHeaders();
  void OnReadyRead();
  void OnFinished();
  void FollowRedirect(int status);
  void Fail(const QString& info);
  void DropReply();
  // Tells of body bytes still unread after a read, once, from the event loop.
  void RemindOfUnreadBytes();
  // True when a slot run by the last signal left this control on the same request.
  bool StillCurrent(const QPointer<TransferControl>& self, quint64 request_id) const;

  // Holds the cookie jar of this control's requests; RawHttpRequest sends and reads them.
  std::unique_ptr<QNetworkAccessManager> own_network_;
  QNetworkAccessManager* manager_;
  std::optional<QSslConfiguration> ssl_;
  QPointer<QNetworkReply> reply_;
  HeaderList extra_headers_;
  QByteArray method_;
  QByteArray body_;
  QByteArray verbatim_block_;
  bool verbatim_headers_ = false;
  bool secret_answer_ = false;
  bool verbatim_request_ = false;
  int redirects_ = 0;
  quint64 request_id_ = 0;
  bool headers_announced_ = false;
  bool body_ended_ = false;
  bool reminder_pending_ = false;
  int status_code_ = 0;
  QString response_info_;
  int head_timeout_ms_ = kDefaultTimeoutSeconds * 1000;
  int silence_timeout_ms_ = kDefaultTimeoutSeconds * 1000;
  QString url_;
  QEventLoop* open_url_loop_ = nullptr;
};
