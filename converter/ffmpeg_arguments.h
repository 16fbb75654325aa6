#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "converter/converter_program.h"

struct ConverterCommand;

// Option text of the old converter as arguments of today's ffmpeg.
struct FfmpegOptions {
  QStringList before_input;  // the start offset: seeking the input is faster
  QStringList after_input;
  bool two_pass = false;
};
FfmpegOptions TranslateOptions(const QString& legacy_options);

// The ffmpeg runs of a conversion, one argument list each: two for two-pass, whose first
// writes its statistics and a throw-away output into `work_folder`. ffmpeg reports its progress
// on standard output and its log at the info level, each line tagged with its level, on
// standard error: the log tells the input's duration, so no second program has to read the
// input. No shell reads them: input and output are absolute paths, so no name is taken for an
// option or a protocol.
QList<QStringList> FfmpegRuns(const ConverterCommand& command, const QString& work_folder);

// Seconds of a time text as ffmpeg reads it: "90", "1:30", "00:1:30.000".
std::optional<double> ParseSeconds(const QString& text);

// How long the output will be, in seconds: the input's duration less the start offset,
// at most the duration limit; nullopt when it cannot be known.
std::optional<double> ExpectedSeconds(std::optional<double> input_seconds,
                                      const FfmpegOptions& options);

// Reads ffmpeg's -progress output (blocks of key=value lines) as it arrives.
class ProgressReader {
 public:
  void Feed(const QByteArray& bytes);
  // The output time reached, in seconds; nullopt before ffmpeg told one.
  std::optional<double> OutputSeconds() const { return output_seconds_; }
  // ffmpeg sent "progress=end".
  bool Ended() const { return ended_; }

 private:
  QByteArray pending_;
  std::optional<double> output_seconds_;
  bool ended_ = false;
};

// Reads ffmpeg's level-tagged log ("[info] ...", "[aac @ 0x...] [error] ...") as it arrives:
// the duration of the input, and the last error line as the user should see it.
class FfmpegLogReader {
 public:
  void Feed(const QByteArray& bytes);
  // The input's duration from its "Duration:" line; nullopt before that line, or when ffmpeg
  // does not know it ("N/A").
  std::optional<double> InputSeconds() const { return input_seconds_; }
  // The last line logged as an error (or fatal), without its level tag; else the last line
  // that carried no level tag; empty when there was neither.
  QString LastError() const;

 private:
  void ReadLine(const QByteArray& line);

  QByteArray pending_;
  bool duration_seen_ = false;
  std::optional<double> input_seconds_;
  QByteArray last_error_;
  QByteArray last_untagged_;
};
