#include "net/http_answer_decoder.h"

#include <limits>
#include <optional>

#include "i18n/text_keys.h"

namespace {

// "Respuesta no válida", and after ": " what was wrong with it.
QString BadAnswer(RuntimeTextKey what) {
  return RuntimeText(RuntimeTextKey::kRespnovalida) + QStringLiteral(": ") + RuntimeText(what);
}

bool IsDigits(QByteArrayView text) {
  if (text.isEmpty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// 1 to 16 hex digits that fit a qint64; nothing else, not even a sign or "0x".
std::optional<qint64> ParseChunkSize(QByteArrayView digits) {
  if (digits.isEmpty() || digits.size() > 16) return std::nullopt;
  quint64 value = 0;
  for (const char c : digits) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * 16 + static_cast<quint64>(digit);
  }
  if (value > static_cast<quint64>(std::numeric_limits<qint64>::max())) return std::nullopt;
  return static_cast<qint64>(value);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A character of a header or extension name (RFC 9110 tchar).
bool IsTokenChar(char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool IsToken(QByteArrayView text) {
  if (text.isEmpty()) return false;
  for (const char c : text) {
    if (!IsTokenChar(c)) return false;
  }
  return true;
}

// "HTTP/" digit "." digit, one blank, three digits, then nothing or a blank and the reason.
bool IsStatusLine(QByteArrayView line) {
  const auto digit = [&](qsizetype at) { return line[at] >= '0' && line[at] <= '9'; };
  return line.size() >= 12 && line.startsWith("HTTP/") && digit(5) && line[6] == '.' && digit(7) &&
         line[8] == ' ' && IsDigits(line.sliced(9, 3)) && (line.size() == 12 || line[12] == ' ');
}

// What follows a chunk size: ";" name ["=" value] repeated, blanks allowed around ";" and "=",
// a value a token or a quoted string (which may hold ';'). Every name must be there.
bool ExtensionsHaveNames(QByteArrayView text) {
  qsizetype at = 0;
  const auto skip_blanks = [&] {
    while (at < text.size() && IsBlank(text[at])) ++at;
  };
  while (at < text.size()) {
    ++at;  // the ';'
    skip_blanks();
    const qsizetype name = at;
    while (at < text.size() && IsTokenChar(text[at])) ++at;
    if (at == name) return false;
    skip_blanks();
    if (at < text.size() && text[at] == '=') {
      ++at;
      skip_blanks();
      if (at < text.size() && text[at] == '"') {
        for (++at; at < text.size() && text[at] != '"'; ++at) {
          if (text[at] == '\\') ++at;
        }
        ++at;
      }
    }
    while (at < text.size() && text[at] != ';') ++at;
  }
  return true;
}

// A Content-Length value: digits, or the same digits repeated with commas when the header came
// more than once. Disagreeing lengths leave the body's end unknown.
std::optional<qint64> ParseLength(QByteArrayView value) {
  std::optional<qint64> length;
  for (const QByteArray& part : value.toByteArray().split(',')) {
    const QByteArray digits = part.trimmed();
    bool ok = IsDigits(digits) && digits.size() <= 18;
    const qint64 number = ok ? digits.toLongLong(&ok) : 0;
    if (!ok || (length && *length != number)) return std::nullopt;
    length = number;
  }
  return length;
}

}  // namespace

QByteArray HttpAnswerDecoder::Head::Value(QByteArrayView name) const {
  for (const auto& [header_name, value] : headers) {
    if (header_name.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

void HttpAnswerDecoder::AddInput(QByteArrayView bytes) {
  if (input_offset_ > 0) {
    input_.remove(0, input_offset_);
    input_offset_ = 0;
  }
  input_.append(bytes.first(qMin(bytes.size(), InputRoom())));
}

HttpAnswerDecoder::Event HttpAnswerDecoder::Fail(const QString& text) {
  stage_ = Stage::kFailed;
  error_ = text;
  return Event::kFailed;
}

bool HttpAnswerDecoder::TakeLine(QByteArray* line) {
  const qsizetype end = input_.indexOf('\n', input_offset_);
  if (end < 0) return false;
  const qsizetype stop = end > input_offset_ && input_[end - 1] == '\r' ? end - 1 : end;
  *line = input_.mid(input_offset_, stop - input_offset_);
  input_offset_ = end + 1;
  // A CR that ends no line could hide a framing header inside the line above it.
  if (line->contains('\r')) {
    Fail(stage_ == Stage::kHead ? RuntimeText(RuntimeTextKey::kRespnovalida)
                                : BadAnswer(RuntimeTextKey::kBloquenovalido));
    return false;
  }
  return true;
}

qint64 HttpAnswerDecoder::MoveBody(QByteArray* body, qint64 limit) {
  const qint64 size = qMin<qint64>(limit, input_.size() - input_offset_);
  if (size <= 0) return 0;
  body->append(input_.constData() + input_offset_, size);
  input_offset_ += size;
  return size;
}

HttpAnswerDecoder::Event HttpAnswerDecoder::Decode(QByteArray* body, qint64 room) {
  QByteArray line;
  for (;;) {
    const bool line_in = stage_ == Stage::kHead || stage_ == Stage::kChunkSize ||
                         stage_ == Stage::kChunkEnd || stage_ == Stage::kTrailers;
    if (line_in && !TakeLine(&line)) {
      if (stage_ == Stage::kFailed) return Event::kFailed;
      // A full input without a line end holds a line longer than any answer needs.
      if (InputRoom() == 0) {
        return Fail(stage_ == Stage::kHead || stage_ == Stage::kTrailers
                        ? BadAnswer(RuntimeTextKey::kCabeceralarga)
                        : BadAnswer(RuntimeTextKey::kBloquenovalido));
      }
      return Event::kNeedInput;
    }
    switch (stage_) {
      case Stage::kHead:
      case Stage::kTrailers:
        head_bytes_ += line.size() + 2;
        if (head_bytes_ > kMaxHeadBytes || head_lines_.size() >= kMaxHeaderLines) {
          return Fail(BadAnswer(RuntimeTextKey::kCabeceralarga));
        }
        if (stage_ == Stage::kTrailers) {
          if (line.isEmpty()) stage_ = Stage::kDone;
          break;
        }
        if (!line.isEmpty()) {
          head_lines_.append(line);
          break;
        }
        if (head_lines_.isEmpty()) break;  // blank lines before an answer
        if (!EndOfHead()) return Event::kFailed;
        if (stage_ != Stage::kHead) return Event::kHead;
        break;
      case Stage::kBody: {
        if (room <= 0) return input_offset_ < input_.size() ? Event::kNeedRoom : Event::kNeedInput;
        const qint64 moved =
            MoveBody(body, framing_ == Framing::kLength ? qMin(remaining_, room) : room);
        room -= moved;
        if (framing_ == Framing::kLength) {
          remaining_ -= moved;
          if (remaining_ == 0) {
            stage_ = Stage::kDone;
            break;
          }
        }
        if (moved == 0) return Event::kNeedInput;
        break;
      }
      case Stage::kChunkSize: {
        // Digits alone up to the extensions: no blank on either side.
        const qsizetype extension = line.indexOf(';');
        const std::optional<qint64> size =
            ParseChunkSize(QByteArrayView(line).first(extension < 0 ? line.size() : extension));
        if (!size ||
            (extension >= 0 && !ExtensionsHaveNames(QByteArrayView(line).sliced(extension)))) {
          return Fail(BadAnswer(RuntimeTextKey::kBloquenovalido));
        }
        remaining_ = *size;
        if (remaining_ == 0) {
          head_bytes_ = 0;
          head_lines_.clear();
          stage_ = Stage::kTrailers;
        } else {
          stage_ = Stage::kChunkData;
        }
        break;
      }
      case Stage::kChunkData: {
        if (room <= 0) return input_offset_ < input_.size() ? Event::kNeedRoom : Event::kNeedInput;
        const qint64 moved = MoveBody(body, qMin(remaining_, room));
        room -= moved;
        remaining_ -= moved;
        if (remaining_ == 0) {
          stage_ = Stage::kChunkEnd;
        } else if (moved == 0) {
          return Event::kNeedInput;
        }
        break;
      }
      case Stage::kChunkEnd:
        if (!line.isEmpty()) return Fail(BadAnswer(RuntimeTextKey::kBloquemal));
        stage_ = Stage::kChunkSize;
        break;
      case Stage::kDone:
        return Event::kEnd;
      case Stage::kFailed:
        return Event::kFailed;
    }
  }
}

HttpAnswerDecoder::Event HttpAnswerDecoder::InputEnded() {
  if (stage_ == Stage::kFailed) return Event::kFailed;
  if (stage_ == Stage::kDone) return Event::kEnd;
  if (stage_ == Stage::kBody && framing_ == Framing::kClose && input_offset_ == input_.size()) {
    stage_ = Stage::kDone;
    return Event::kEnd;
  }
  return Fail(RuntimeText(RuntimeTextKey::kConexioncerrada));
}

bool HttpAnswerDecoder::EndOfHead() {
  const QByteArray status_line = head_lines_.takeFirst();
  constexpr qsizetype space = 8;
  const bool ok = IsStatusLine(status_line);
  const int status = ok ? status_line.mid(space + 1, 3).toInt() : 0;
  if (!ok || status < 100 || status > 599) {
    Fail(RuntimeText(RuntimeTextKey::kRespnovalida));
    return false;
  }
  HeaderList headers;
  for (const QByteArray& line : std::as_const(head_lines_)) {
    // A line that begins with a blank continues the value above it.
    if (line.front() == ' ' || line.front() == '\t') {
      if (!headers.isEmpty()) headers.last().second += ' ' + line.trimmed();
      continue;
    }
    // A name with a blank before the colon, or none at all, leaves unclear which header the
    // sender meant.
    const qsizetype colon = line.indexOf(':');
    const QByteArray name = line.left(colon);
    if (colon <= 0 || !IsToken(name)) {
      Fail(RuntimeText(RuntimeTextKey::kRespnovalida));
      return false;
    }
    AddJoinedHeader(headers, name, line.mid(colon + 1).trimmed(),
                    name.compare("Set-Cookie", Qt::CaseInsensitive) == 0 ? "\n" : ", ");
  }
  head_lines_.clear();
  head_bytes_ = 0;
  // An interim answer; the final one follows on the same connection.
  if (status < 200) return true;

  head_.status = status;
  head_.reason = status_line.mid(space + 5).trimmed();
  head_.headers = headers;
  const QByteArray coding = head_.Value("Transfer-Encoding");
  const QByteArray length = head_.Value("Content-Length");
  if (status == 204 || status == 304) {
    stage_ = Stage::kDone;
  } else if (!coding.isEmpty()) {
    const bool chunked = coding.split(',').last().trimmed().toLower() == "chunked";
    framing_ = chunked ? Framing::kChunked : Framing::kClose;
    stage_ = chunked ? Stage::kChunkSize : Stage::kBody;
    head_.headers.removeIf([](const auto& header) {
      return header.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
    });
  } else if (!length.isNull()) {
    const std::optional<qint64> parsed = ParseLength(length);
    if (!parsed) {
      Fail(BadAnswer(RuntimeTextKey::kLongitudnovalida));
      return false;
    }
    remaining_ = *parsed;
    framing_ = Framing::kLength;
    stage_ = remaining_ == 0 ? Stage::kDone : Stage::kBody;
    // Repeated equal lengths read as one.
    for (auto& header : head_.headers) {
      if (header.first.compare("Content-Length", Qt::CaseInsensitive) == 0) {
        header.second = QByteArray::number(remaining_);
      }
    }
  } else {
    framing_ = Framing::kClose;
    stage_ = Stage::kBody;
  }
  return true;
}
