/*
 * Turns a ConverterCommand, whose options use old ffmpeg names, into argument lists for a newer
 * ffmpeg, and reads back what ffmpeg reports while it runs. FfmpegRuns builds on TranslateOptions
 * and gives one list, or two to be run in order. ExpectedSeconds estimates the length of the
 * output, against which the seconds read by ProgressReader can be measured. Both readers hold an
 * unfinished line in pending_, so their input may be cut at any byte.
 */
#include "converter/ffmpeg_arguments.h"

#include <algorithm>

#include <QFileInfo>

#include "converter/converter_command.h"
#include "converter/presets.h"

using namespace Qt::StringLiterals;

namespace {

// The old option names that take no value.
bool IsSwitch(const QString& option) {
  // An option missing here would swallow the next token as its value: in "-an -ar 44100" the -ar
  // would be lost as an option.
  return option == u"-sameq"_s || option == u"-vn"_s || option == u"-an"_s;
}

QString Absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

// Each pair is an argument of its own, so spaces in a title need no quotes.
QStringList Metadata(const ConverterCommand& command) {
  const QString pairs[] = {u"title="_s + command.title,
                           u"comment=Kelvaro"_s,
                           u"artist="_s + command.author,
                           u"copyright=ZOVK"_s,
                           u"date=2009"_s,
                           u"album="_s + command.album,
                           u"track=30"_s};
  QStringList arguments;
  for (const QString& pair : pairs) arguments << u"-metadata"_s << pair;
  return arguments;
}

// Keeps the dot and looks at the file name alone, so a dot in a folder name doesn't count:
// "clip.v1.jpeg" gives ".jpeg", "a.b/clip" gives nothing.
QString Extension(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot);
}

}  // namespace

// Walks the tokens in pairs of option and value, and passes on unchanged what it doesn't know. "-b
// 1200kb -ss 10 -sameq" gives "-b:v 1200k -q:v 2" after the input and "-ss 10" before it. Tokens
// are split at spaces, so a value can't contain one.
FfmpegOptions TranslateOptions(const QString& legacy_options) {
  const QStringList tokens = legacy_options.split(u' ', Qt::SkipEmptyParts);
  // Keeping the old "same quality" means a fine quantiser, or for H.264 a low CRF.
  const qsizetype codec_at = tokens.indexOf(u"-vcodec"_s);
  // The codec is looked up ahead of the loop because -sameq may stand before -vcodec. If -vcodec
  // is the last token, value() gives an empty string.
  const QString codec = codec_at >= 0 ? tokens.value(codec_at + 1) : QString();
  const bool h264 = codec == u"libx264"_s || codec == u"h264"_s;

  FfmpegOptions result;
  for (qsizetype i = 0; i < tokens.size(); ++i) {
    const QString& option = tokens[i];
    if (IsSwitch(option)) {
      if (option == u"-sameq"_s) {
        result.after_input << (h264 ? QStringList{u"-crf"_s, u"18"_s}
                                    : QStringList{u"-q:v"_s, u"2"_s});
      } else {
        result.after_input << option;
      }
      continue;
    }
    // A stray value, or an option at the very end, has no partner and goes through alone.
    if (!option.startsWith(u'-') || i + 1 >= tokens.size()) {
      result.after_input << option;
      continue;
    }
    QString value = tokens[++i];
    if (option == u"-b"_s) {
      if (value.endsWith(u"kb"_s)) value.chop(1);  // "1200kb" no longer parses: "1200k"
      result.after_input << u"-b:v"_s << value;
    } else if (option == u"-ab"_s) {
      result.after_input << u"-b:a"_s << value;
    } else if (option == u"-vcodec"_s) {
      result.after_input << u"-c:v"_s << (value == u"ibxvid"_s ? u"libxvid"_s : value);
    } else if (option == u"-acodec"_s) {
      result.after_input << u"-c:a"_s << (value == u"libfaac"_s ? u"aac"_s : value);
    } else if (option == u"-vtag"_s) {
      result.after_input << u"-tag:v"_s << value;
    } else if (option == u"-atag"_s) {
      // The WMA tags are what the ASF muxer writes anyway; a FourCC is no audio tag.
    } else if (option == u"-flags"_s) {
      // Unscoped flags also reach the audio encoder, which refuses them.
      result.after_input << u"-flags:v"_s << value.replace(u"4mv"_s, u"mv4"_s);
    } else if (option == u"-ar"_s) {
      // 22000 Hz is no rate the MP3 and AAC encoders know; 22050 is what was meant.
      result.after_input << option << (value == u"22000"_s ? u"22050"_s : value);
    } else if (option == u"-pass"_s) {
      // The pass number is dropped here, since FfmpegRuns writes its own for each run.
      result.two_pass = true;
    } else if (option == u"-ss"_s) {
      // Placed before -i, -ss makes ffmpeg seek in the input instead of decoding and discarding
      // all that comes earlier.
      result.before_input << option << value;
    } else {
      result.after_input << option << value;
    }
  }
  return result;
}

// A preset of -1 or less means none; otherwise it must be a valid index into Presets().
QList<QStringList> FfmpegRuns(const ConverterCommand& command, const QString& work_folder) {
  FfmpegOptions options = TranslateOptions(command.options);
  if (command.preset >= 0) {
    // The preset's arguments go first, because ffmpeg lets the later of two equal options win and
    // the command's own options should prevail.
    options.after_input = Presets()[command.preset].arguments + options.after_input;
  }
  const QString output_extension = Extension(command.output_path);
  // One picture: the image muxer would otherwise fail at the second frame.
  if (command.preset < 0 && output_extension.compare(u".jpeg"_s, Qt::CaseInsensitive) == 0) {
    options.after_input << u"-frames:v"_s << u"1"_s;
  }

  // The readers depend on these flags: level+info writes the tags that ReadLine looks for, and
  // -progress pipe:1 the key=value lines for ProgressReader. -nostdin and -y keep ffmpeg from
  // waiting for an answer.
  const QStringList head =
      QStringList{u"-hide_banner"_s, u"-nostdin"_s, u"-y"_s,        u"-loglevel"_s,
                  u"level+info"_s,   u"-nostats"_s, u"-progress"_s, u"pipe:1"_s} +
      options.before_input + QStringList{u"-i"_s, Absolute(command.input_path)} +
      options.after_input;
  const QStringList tail = Metadata(command) << Absolute(command.output_path);
  if (!options.two_pass) return {head + tail};

  // Both passes need the same encoder and frame count; the first writes a file of the same
  // type so that its encoder is the one the real output gets.
  const QString log = work_folder + u"/pass"_s;
  // ffmpeg writes its statistics under the log path in this pass and reads them in the next, so
  // the two runs must keep their order and share the path.
  const QStringList pass1 = head + QStringList{u"-pass"_s,
                                               u"1"_s,
                                               u"-passlogfile"_s,
                                               log,
                                               u"-fps_mode"_s,
                                               u"cfr"_s,
                                               work_folder + u"/first"_s + output_extension};
  const QStringList pass2 =
      head + QStringList{u"-pass"_s, u"2"_s, u"-passlogfile"_s, log, u"-fps_mode"_s, u"cfr"_s} +
      tail;
  return {pass1, pass2};
}

// Each part multiplies the sum so far by 60: "00:01:40.05" goes 0, 1, 100.05. Empty text, a
// negative part or more than three parts give no value.
std::optional<double> ParseSeconds(const QString& text) {
  const QStringList parts = text.trimmed().split(u':');
  if (parts.size() > 3) return std::nullopt;
  double seconds = 0;
  for (const QString& part : parts) {
    bool ok = false;
    const double value = part.toDouble(&ok);
    if (!ok || value < 0) return std::nullopt;
    seconds = seconds * 60 + value;
  }
  return seconds;
}

// For an input of 100.05 s, -ss 10 leaves 90.05 and -t 30 cuts that to 30. With the input's length
// unknown, the limit alone is the estimate.
std::optional<double> ExpectedSeconds(std::optional<double> input_seconds,
                                      const FfmpegOptions& options) {
  std::optional<double> expected;
  if (input_seconds) {
    const qsizetype ss = options.before_input.indexOf(u"-ss"_s);
    const std::optional<double> start =
        ss >= 0 ? ParseSeconds(options.before_input.value(ss + 1)) : 0.0;
    if (start) expected = std::max(0.0, *input_seconds - *start);
  }
  const qsizetype t = options.after_input.indexOf(u"-t"_s);
  if (t >= 0) {
    if (const std::optional<double> limit = ParseSeconds(options.after_input.value(t + 1))) {
      expected = expected ? std::min(*expected, *limit) : *limit;
    }
  }
  // A start at or past the end leaves nothing to measure against; no value spares the caller a
  // division by zero.
  if (expected && *expected <= 0) return std::nullopt;
  return expected;
}

void ProgressReader::Feed(const QByteArray& bytes) {
  pending_ += bytes;
  qsizetype end;
  while ((end = pending_.indexOf('\n')) >= 0) {
    const QByteArray line = pending_.left(end).trimmed();
    pending_.remove(0, end + 1);
    const qsizetype equals = line.indexOf('=');
    if (equals < 0) continue;
    const QByteArray key = line.left(equals);
    const QByteArray value = line.mid(equals + 1).trimmed();
    if (key == "out_time_us") {
      bool ok = false;
      const qint64 microseconds = value.toLongLong(&ok);  // "N/A" early on
      // An unreadable or negative time leaves the last good one standing. 12500000 becomes 12.5
      // seconds.
      if (ok && microseconds >= 0) output_seconds_ = microseconds / 1e6;
    } else if (key == "progress" && value == "end") {
      ended_ = true;
    }
  }
}

namespace {

// A line longer than this is no line of ffmpeg's log worth keeping whole.
constexpr qsizetype kMaxLogLine = 64 * 1024;

}  // namespace

// A carriage return ends a line as well, since ffmpeg uses it to overwrite status lines. "\r\n"
// yields an extra empty line, which ReadLine skips.
void FfmpegLogReader::Feed(const QByteArray& bytes) {
  pending_ += bytes;
  qsizetype start = 0;
  for (qsizetype i = 0; i < pending_.size(); ++i) {
    if (pending_[i] != '\n' && pending_[i] != '\r') continue;
    ReadLine(pending_.mid(start, i - start));
    start = i + 1;
  }
  pending_.remove(0, start);
  // Keeps memory bounded when no line end arrives; what follows is read as a new line.
  if (pending_.size() > kMaxLogLine) pending_.clear();
}

void FfmpegLogReader::ReadLine(const QByteArray& line) {
  if (line.trimmed().isEmpty()) return;
  // The level tag follows the optional "[context @ address] " prefix.
  static const QByteArray kTags[] = {"[info] ",    "[error] ",   "[fatal] ", "[panic] ",
                                     "[warning] ", "[verbose] ", "[debug] ", "[trace] "};
  qsizetype at = -1;
  QByteArray tag;
  for (const QByteArray& candidate : kTags) {
    const qsizetype found = line.indexOf(candidate);
    // The leftmost tag wins, because the message itself may quote another one.
    if (found >= 0 && (at < 0 || found < at)) {
      at = found;
      tag = candidate;
    }
  }
  // Only the context prefix may stand before the tag.
  if (at > 0 && !line.startsWith('[')) at = -1;
  if (at < 0) {
    last_untagged_ = line.trimmed();
    return;
  }
  // Cuts out the tag and keeps the prefix: "[mp3 @ 0x1] [error] Bad header" becomes "[mp3 @ 0x1]
  // Bad header".
  const QByteArray text = line.left(at) + line.mid(at + tag.size());
  if (tag == "[error] " || tag == "[fatal] " || tag == "[panic] ") {
    last_error_ = text.trimmed();
  } else if (tag == "[info] " && !duration_seen_ && at == 0) {
    // "  Duration: 00:01:40.05, start: 0.000000, bitrate: 466 kb/s" under "Input #0".
    const QByteArray body = text.trimmed();
    if (!body.startsWith("Duration: ")) return;
    // Set before parsing, so a first duration of "N/A" also ends the search and a later input's
    // length isn't taken instead.
    duration_seen_ = true;
    const qsizetype comma = body.indexOf(',');
    // "Duration: " is 10 characters long. With the comma at 21, 11 characters are taken,
    // "00:01:40.05", which is 100.05 seconds.
    input_seconds_ = ParseSeconds(QString::fromLatin1(body.mid(10, comma < 0 ? -1 : comma - 10)));
    if (input_seconds_ && *input_seconds_ <= 0) input_seconds_.reset();
  }
}

// Falls back on the last untagged line when no tagged error was seen; the result is empty if there
// was neither.
QString FfmpegLogReader::LastError() const {
  return QString::fromLocal8Bit(last_error_.isEmpty() ? last_untagged_ : last_error_);
}
