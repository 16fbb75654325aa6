#pragma once

#include <QString>
#include <QStringList>

// How the main program starts, chosen from its command line.
enum class StartMode {
  kNormal,     // splash, then the main window
  kLogon,      // "kvzt": straight to the tray
  kUpload,     // "subir_video": the upload window alone
  kConverter,  // a double-quoted path, a blank, "convertir": the converter alone on that file
};

// The command line as one text, as the program received it on Windows: the arguments joined by
// one blank. A path handed as its own argument before a last "convertir" (what a file manager
// passes) is put between double quotes, so it reads as the quoted form.
QString CommandLineText(const QStringList& arguments);

// The mode of `command_line`: the converter when its last nine characters are "convertir",
// else the upload for exactly "subir_video", the log-on start for exactly "kvzt", else normal.
StartMode ChooseStartMode(const QString& command_line);

// What the converter window receives in the converter mode.
struct ConverterStart {
  QString file_path;  // between the opening quote and the closing quote, blank and "convertir"
  QString caption;    // the file name: the text after the last "/"
  QString title;      // the file name before its last "."; empty when it has none
};
ConverterStart ConverterStartFor(const QString& command_line);
