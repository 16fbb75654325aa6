// HttpAnswerDecoder over arbitrary answers. The first bytes choose how the answer is cut into
// pieces and how much room the reader leaves; the outcome must not depend on either, so each
// input is decoded once whole and once in pieces and the two must agree. An answer taken is
// also read again here, plainly, to see that every line the decoder took obeys the rules of
// form: no bare CR, version "HTTP/" digit "." digit, header names tokens, chunk sizes without
// blanks after them and chunk extensions with names.
#include <cstdint>
#include <cstdlib>

#include <QRegularExpression>

#include "net/http_answer_decoder.h"

namespace {

// The next line from `at`: up to its LF, without the LF and one CR before it. False at the end.
bool NextLine(const QByteArray& answer, qsizetype* at, QByteArray* line) {
  const qsizetype end = answer.indexOf('\n', *at);
  if (end < 0) return false;
  *line = answer.mid(*at, end - *at);
  if (line->endsWith('\r')) line->chop(1);
  *at = end + 1;
  return true;
}

bool Matches(const QRegularExpression& pattern, const QByteArray& line) {
  return pattern.match(QString::fromLatin1(line)).hasMatch();
}

// Walks the heads up to the final one, leaving `at` after it; aborts on a line that breaks a
// rule.
void CheckHeads(const QByteArray& answer, qsizetype* at) {
  static const QRegularExpression status_line(QStringLiteral("^HTTP/[0-9]\\.[0-9] [0-9]{3}( .*)?$"),
                                              QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression header(QStringLiteral("^([!#$%&'*+.^_`|~0-9A-Za-z-]+:|[ \t])"));
  QByteArray line;
  for (;;) {
    do {
      if (!NextLine(answer, at, &line)) std::abort();  // a head was taken, so it is all there
    } while (line.isEmpty());
    if (line.contains('\r') || !Matches(status_line, line)) std::abort();
    const int status = line.mid(9, 3).toInt();
    while (NextLine(answer, at, &line) && !line.isEmpty()) {
      if (line.contains('\r') || !Matches(header, line)) std::abort();
    }
    if (status >= 200) return;
  }
}

// Walks a chunked body that the decoder took whole; aborts on a size line that breaks a rule.
void CheckChunks(const QByteArray& answer, qsizetype at) {
  // After the digits, ';' and a name start: blanks may stand around ';' only. Extensions that
  // hold a quote may hold ';' in a value, and are left to the decoder's own tests.
  static const QRegularExpression size_line(
      QStringLiteral("^[0-9A-Fa-f]{1,16}(;[ \t]*[!#$%&'*+.^_`|~0-9A-Za-z-][^;]*)*$"));
  QByteArray line;
  for (;;) {
    if (!NextLine(answer, &at, &line) || line.contains('\r')) std::abort();
    if (!line.contains('"') && !Matches(size_line, line)) std::abort();
    const qsizetype extension = line.indexOf(';');
    bool ok = false;
    const qint64 size = line.left(extension < 0 ? line.size() : extension).toLongLong(&ok, 16);
    if (!ok) std::abort();
    if (size == 0) break;
    at += size;
    if (!NextLine(answer, &at, &line) || !line.isEmpty()) std::abort();
  }
  while (NextLine(answer, &at, &line) && !line.isEmpty()) {
    if (line.contains('\r')) std::abort();
  }
}

struct Outcome {
  HttpAnswerDecoder::Event last = HttpAnswerDecoder::Event::kNeedInput;
  int heads = 0;
  int status = 0;
  bool chunked = false;  // as the decoder framed the body
  QByteArray body;
  bool operator==(const Outcome&) const = default;
};

Outcome Run(const QByteArray& answer, const QByteArray& cuts, bool close_at_end) {
  HttpAnswerDecoder decoder;
  Outcome outcome;
  qsizetype at = 0;
  qsizetype cut = 0;
  const auto next_size = [&](qsizetype whole) {
    if (cuts.isEmpty()) return whole;
    return static_cast<qsizetype>(static_cast<unsigned char>(cuts[cut++ % cuts.size()])) + 1;
  };
  for (int guard = 0; guard < 1'000'000; ++guard) {
    const qint64 room = cuts.isEmpty() ? std::numeric_limits<qint64>::max() / 2 : next_size(0);
    const qsizetype body_before = outcome.body.size();
    const HttpAnswerDecoder::Event event = decoder.Decode(&outcome.body, room);
    if (outcome.body.size() - body_before > room) std::abort();
    outcome.last = event;
    switch (event) {
      case HttpAnswerDecoder::Event::kHead:
        ++outcome.heads;
        outcome.status = decoder.head().status;
        outcome.chunked =
            outcome.status != 204 && outcome.status != 304 &&
            decoder.head().Value("Transfer-Encoding").split(',').last().trimmed().toLower() ==
                "chunked";
        if (outcome.status < 200 || outcome.status > 599) std::abort();
        continue;
      case HttpAnswerDecoder::Event::kEnd:
      case HttpAnswerDecoder::Event::kFailed:
        return outcome;
      case HttpAnswerDecoder::Event::kNeedRoom:
        continue;  // the reader makes room: the next round gets some
      case HttpAnswerDecoder::Event::kNeedInput:
        break;
    }
    if (at >= answer.size()) {
      outcome.last = close_at_end ? decoder.InputEnded() : HttpAnswerDecoder::Event::kNeedInput;
      return outcome;
    }
    const qsizetype size =
        qMin(qMin(next_size(answer.size()), answer.size() - at), decoder.InputRoom());
    if (size <= 0) {
      // Full input and nothing decodable would be a stall; the decoder must have failed instead.
      std::abort();
    }
    decoder.AddInput(QByteArrayView(answer).sliced(at, size));
    at += size;
  }
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const auto* bytes = reinterpret_cast<const char*>(data);
  const qsizetype cut_count = static_cast<unsigned char>(bytes[0]) % 16 + 1;
  if (static_cast<size_t>(cut_count) + 1 > size) return 0;
  const bool close_at_end = (static_cast<unsigned char>(bytes[0]) & 0x80) != 0;
  const QByteArray cuts(bytes + 1, cut_count);
  const QByteArray answer(bytes + 1 + cut_count, static_cast<qsizetype>(size) - 1 - cut_count);

  const Outcome whole = Run(answer, {}, close_at_end);
  const Outcome pieces = Run(answer, cuts, close_at_end);
  if (whole.heads > 1 || pieces.heads > 1) std::abort();
  if (whole.body.size() > answer.size()) std::abort();
  // Ended or failed answers agree however they were cut; an answer still waiting may differ
  // only in how far it got.
  const bool settled = whole.last == HttpAnswerDecoder::Event::kEnd ||
                       whole.last == HttpAnswerDecoder::Event::kFailed;
  if (settled && !(whole == pieces)) std::abort();
  if (whole.heads == 1) {
    qsizetype at = 0;
    CheckHeads(answer, &at);
    if (whole.chunked && whole.last == HttpAnswerDecoder::Event::kEnd) CheckChunks(answer, at);
  }
  if (!settled &&
      (pieces.last == HttpAnswerDecoder::Event::kEnd || whole.status != pieces.status)) {
    std::abort();
  }
  return 0;
}
