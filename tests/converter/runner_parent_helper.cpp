// A parent for the converter's ffmpeg that the test can kill -9: runs one conversion of
// argv[1] into argv[2] through ConverterRunner and waits for its end.
#include <QCoreApplication>
#include <QTemporaryDir>

#include "common/paths.h"
#include "converter/converter_command.h"
#include "converter/converter_runner.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) return 2;
  // No ffmpeg.dll here: the ffmpeg on PATH converts.
  QTemporaryDir app_folder;
  SetAppFolder(app_folder.path());
  ConverterCommand command;
  command.input_path = QString::fromLocal8Bit(argv[1]);
  command.output_path = QString::fromLocal8Bit(argv[2]);
  command.options = QStringLiteral(" -acodec libmp3lame");
  ConverterRunner runner;
  QObject::connect(&runner, &ConverterRunner::Finished, &app,
                   [](bool ok) { QCoreApplication::exit(ok ? 0 : 1); });
  runner.Start(command);
  return app.exec();
}
