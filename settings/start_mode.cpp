/*
 * Turns the argument list into one text, picks the start mode from it, and for the converter cuts
 * the file's path, caption and title back out of that text.
 */
#include "settings/start_mode.h"

namespace {

constexpr QStringView kConvertWord = u"convertir";
// An opening quote before the path; a closing quote, a blank and "convertir" after it.
constexpr qsizetype kConverterFrame = 1 + 2 + kConvertWord.size();

}  // namespace

QString CommandLineText(const QStringList& arguments) {
  if (arguments.size() >= 2 && arguments.back() == kConvertWord) {
    return u'"' + arguments.first(arguments.size() - 1).join(u' ') + QStringLiteral("\" ") +
           kConvertWord.toString();
  }
  return arguments.join(u' ');
}

StartMode ChooseStartMode(const QString& command_line) {
  // A suffix test placed first: any text ending in the word chooses the converter, quoted path or
  // not.
  if (command_line.endsWith(kConvertWord)) return StartMode::kConverter;
  if (command_line == u"subir_video") return StartMode::kUpload;
  if (command_line == u"kvzt") return StartMode::kLogon;
  return StartMode::kNormal;
}

ConverterStart ConverterStartFor(const QString& command_line) {
  ConverterStart start;
  // For "/v/a.mp4" convertir with its quotes, 20 - 12 = 8 characters from index 1 give /v/a.mp4,
  // caption a.mp4 and title a.
  const qsizetype path_length = command_line.size() - kConverterFrame;
  if (path_length <= 0) return start;  // too short to hold a quoted path
  start.file_path = command_line.mid(1, path_length);
  start.caption = start.file_path.mid(start.file_path.lastIndexOf(u'/') + 1);
  const qsizetype dot = start.caption.lastIndexOf(u'.');
  if (dot >= 0) start.title = start.caption.left(dot);
  return start;
}
