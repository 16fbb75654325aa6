#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include "net/header_list.h"

// Decodes one HTTP/1.1 answer from its bytes as they arrive: status line and headers (1xx
// answers skipped), then the body framed by chunks, Content-Length or the close of the
// connection. Strict where a lenient reading would turn a broken answer into a whole one: the
// version is "HTTP/" digit "." digit, a header name is a token, no CR stands alone in any
// line (a line may end in LF alone), a chunk size is 1 to 16 hex digits with no blank after
// it (extensions after ';' need a name, else ignored), a length is digits only and repeated
// lengths must agree, the head is bounded in bytes and lines. No network, no event loop: the
// reader feeds it, and so does the fuzz harness.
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
