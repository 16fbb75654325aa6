#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "net/header_list.h"

class QNetworkCookieJar;
class QSslSocket;

// Decodes one HTTP/1.1 answer from its bytes as they arrive: status line and headers (1xx
// answers skipped), then the body framed by chunks, Content-Length or the close of the
// connection. Strict where a lenient reading would turn a broken answer into a whole one: a
// chunk size is 1 to 16 hex digits (extensions after ';' ignored), a length is digits only
// and repeated lengths must agree, the head is bounded in bytes and lines. No network, no
// event loop: the reader feeds it, and so does the fuzz harness.
class HttpAnswerDecoder {
 public:
  struct Head {
    int status = 0;
    QByteArray reason;
    // In the order received. Repeated names are joined into one with ", ", Set-Cookie lines
    // with "\n" (their dates hold commas). Content-Length is dropped when Transfer-Encoding
    // frames the body, since it then describes nothing.
    HeaderList headers;
    QByteArray Value(QByteArrayView name) const;
  };

  enum class Event {
    kNeedInput,  // everything given is decoded
    kNeedRoom,   // body bytes wait, but `room` ran out
    kHead,       // the final head is complete: see head()
    kEnd,        // the body is complete
    kFailed,     // see Error()
  };

  // Undecoded bytes held at most; also the longest line of an answer.
  static constexpr qsizetype kInputBytes = 64 * 1024;
  static constexpr qsizetype kMaxHeadBytes = 64 * 1024;
  static constexpr int kMaxHeaderLines = 1000;

  // How many bytes AddInput() takes now.
  qsizetype InputRoom() const { return kInputBytes - (input_.size() - input_offset_); }
  void AddInput(QByteArrayView bytes);
  bool HasInput() const { return input_offset_ < input_.size(); }
  // Decodes as far as the input allows, appending at most `room` body bytes to `body`.
  // kHead comes once; calling again goes on with the body.
  Event Decode(QByteArray* body, qint64 room);
  // The connection closed after the last Decode() asked for input: the end of a body framed
  // by the close, or a failure.
  Event InputEnded();

  const Head& head() const { return head_; }
  QString Error() const { return error_; }

 private:
  enum class Stage { kHead, kBody, kChunkSize, kChunkData, kChunkEnd, kTrailers, kDone, kFailed };
  enum class Framing { kLength, kChunked, kClose };

  bool TakeLine(QByteArray* line);
  bool EndOfHead();
  qint64 MoveBody(QByteArray* body, qint64 limit);
  Event Fail(const QString& text);

  QByteArray input_;
  qsizetype input_offset_ = 0;  // bytes before it are decoded
  QList<QByteArray> head_lines_;
  qint64 head_bytes_ = 0;
  Head head_;
  Stage stage_ = Stage::kHead;
  Framing framing_ = Framing::kClose;
  qint64 remaining_ = 0;  // of the body (kLength) or of the chunk
  QString error_;
};

// How a RawHttpRequest is sent and read.
struct RawHttpOptions {
  QByteArray method = "GET";
  // Sent after the request line and Host exactly as given: each line begins with CR LF.
  QByteArray header_block;
  // Sent with Content-Length for any method but GET.
  QByteArray body;
  // Longest wait for the answer's head from the start, and longest silence while the body
  // arrives (a reader that keeps the buffer full is no silence); ms, 0: no limit.
  int head_timeout_ms = 0;
  int silence_timeout_ms = 0;
  // The request asked for Accept-Encoding: identity, so a gzip or deflate body the server
  // sends anyway is decoded as it arrives (Content-Length and Content-Encoding then vanish
  // from the headers); any other coding is an error.
  bool decode_content = false;
  // Cookies sent (when the block names no Cookie) and the answer's Set-Cookie stored; none
  // when null.
  QNetworkCookieJar* cookies = nullptr;
  // The TLS settings of an https request; the system's when unset.
  std::optional<QSslConfiguration> ssl;
};

// One request over a TCP or TLS connection of its own, written exactly as the caller gave it:
// request line, Host, the caller's header block byte for byte (lines that begin with blanks
// included, which QNetworkAccessManager trims) and the blank line. Its answer comes through
// the QNetworkReply interface, so TransferControl reads it like any other reply, and is
// decoded by HttpAnswerDecoder; at most readBufferSize() decoded bytes wait unread.
//
// Nothing is followed: a 3xx arrives as it is, with RedirectionTargetAttribute set from its
// Location. A body cut short of its framing, a malformed answer and a time limit passed end
// the reply with an error.
class RawHttpRequest : public QNetworkReply {
  Q_OBJECT

 public:
  // A request of the http:// or https:// `url`, sent and read as `options` say.
  RawHttpRequest(const QUrl& url, RawHttpOptions options, QObject* parent = nullptr);
  ~RawHttpRequest() override;

  void abort() override;
  void setReadBufferSize(qint64 size) override;
  qint64 bytesAvailable() const override;

 protected:
  qint64 readData(char* data, qint64 max_size) override;

 private:
  class Inflater;

  // Decodes what has arrived as far as the read buffer allows, and reports it.
  void Pump();
  void QueuePump();
  // Takes in the final head; false when it failed the reply.
  bool ApplyHead();
  // One round of decoding; false when nothing moved.
  bool DecodeSome(bool* ended);
  qint64 Room() const;
  void CompactBody();
  void RestartSilence();
  void OnSocketError();
  void CloseSocket();
  void Fail(NetworkError error, const QString& text);
  qint64 Pending() const { return body_.size() - body_offset_; }

  RawHttpOptions options_;
  QSslSocket* socket_ = nullptr;
  QTimer head_timer_;
  QTimer silence_;
  QByteArray request_bytes_;
  HttpAnswerDecoder decoder_;
  std::unique_ptr<Inflater> inflater_;
  QByteArray body_;  // decoded body; bytes before body_offset_ are read already
  qsizetype body_offset_ = 0;
  qint64 read_buffer_size_ = 0;
  bool head_in_ = false;
  bool wire_ended_ = false;
  bool peer_closed_ = false;
  bool pump_queued_ = false;
  bool aborted_ = false;
};
