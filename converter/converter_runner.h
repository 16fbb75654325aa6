#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>

#include "converter/converter_command.h"
#include "converter/ffmpeg_arguments.h"

class QTemporaryDir;

// Runs one conversion with ffmpeg, without a shell and without polling: every step follows
// a signal of the process. A failed conversion leaves no partial output behind.
class ConverterRunner : public QObject {
  Q_OBJECT

 public:
  explicit ConverterRunner(QObject* parent = nullptr);
  ~ConverterRunner() override;

  // Starts the conversion and returns at once; Finished() follows, also when ffmpeg is
  // missing. One conversion at a time: false, and nothing started, while one runs.
  // ffmpeg is ended with SIGTERM when this program ends, however it ends.
  bool Start(const ConverterCommand& command);
  bool IsRunning() const { return running_; }

 Q_SIGNALS:
  // The share of the conversion done, 0 to 100, once ffmpeg tells its time and the length
  // of the output is known.
  void ProgressChanged(int percent);
  // ok: ffmpeg ended with exit code 0 on every pass. Otherwise `error` says why: ffmpeg's
  // own last error line, or that it could not be started.
  void Finished(bool ok, const QString& error);

 private:
  void StartPass();
  void ReadProgress();
  void ShowProgress();
  void ReadLog();
  void OnPassFinished(int exit_code, QProcess::ExitStatus status);
  void Finish(bool ok, const QString& error);
  void RemovePartialOutput();

  QProcess process_;
  std::unique_ptr<QTemporaryDir> work_folder_;
  QString program_;
  QList<QStringList> passes_;
  int pass_ = 0;
  bool running_ = false;
  ConverterCommand command_;
  FfmpegOptions options_;
  std::optional<double> expected_seconds_;
  bool input_seconds_read_ = false;
  ProgressReader progress_;
  FfmpegLogReader log_;
  int percent_ = -1;
  // The output file as it was before the run, so that a file ffmpeg never touched is kept.
  bool output_existed_ = false;
  QDateTime output_modified_;
  qint64 output_size_ = 0;
};
