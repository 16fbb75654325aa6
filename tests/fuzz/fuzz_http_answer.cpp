// HttpAnswerDecoder over arbitrary answers. The first bytes choose how the answer is cut into
// pieces and how much room the reader leaves; the outcome must not depend on either, so each
// input is decoded once whole and once in pieces and the two must agree.
#include <cstdint>
#include <cstdlib>

#include "net/http_answer_decoder.h"

namespace {

struct Outcome {
  HttpAnswerDecoder::Event last = HttpAnswerDecoder::Event::kNeedInput;
  int heads = 0;
  int status = 0;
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
  if (!settled &&
      (pieces.last == HttpAnswerDecoder::Event::kEnd || whole.status != pieces.status)) {
    std::abort();
  }
  return 0;
}
