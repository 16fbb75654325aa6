#include "converter/converter_runner.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/child_process.h"
#include "converter/converter_log.h"
#include "i18n/text_keys.h"

using namespace Qt::StringLiterals;

ConverterRunner::ConverterRunner(QObject* parent) : QObject(parent) {
  process_.setStandardInputFile(QProcess::nullDevice());
  // ffmpeg ends with this program, also when it is killed: an orphaned ffmpeg would go on
  // writing the output that the next start converts again. The signal comes when the forking
  // thread ends, so the runner lives on a thread that lasts as long as the program.
  EndChildrenWithThisProgram(process_);
  connect(&process_, &QProcess::readyReadStandardOutput, this, &ConverterRunner::ReadProgress);
  connect(&process_, &QProcess::readyReadStandardError, this, &ConverterRunner::ReadLog);
  connect(&process_, &QProcess::finished, this, &ConverterRunner::OnPassFinished);
  // Queued: a start that fails reports it from inside start().
  connect(
      &process_, &QProcess::errorOccurred, this,
      [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && running_) {
          qCDebug(lcConverter) << "ffmpeg did not start:" << program_ << process_.errorString();
          Finish(false, RuntimeText(RuntimeTextKey::kNoinicia).arg(program_));
        }
      },
      Qt::QueuedConnection);
}

ConverterRunner::~ConverterRunner() {
  // Ending ffmpeg with SIGTERM lets it close the container; SIGKILL would break the file.
  if (process_.state() == QProcess::NotRunning) return;
  process_.disconnect(this);
  process_.terminate();
  process_.waitForFinished(5000);
}

bool ConverterRunner::Start(const ConverterCommand& command) {
  // The end of the running conversion would be taken for the end of this one.
  if (running_) return false;
  running_ = true;
  command_ = command;
  options_ = TranslateOptions(command.options);
  expected_seconds_ = ExpectedSeconds(std::nullopt, options_);
  input_seconds_read_ = false;
  percent_ = -1;
  pass_ = 0;
  const QFileInfo output(command.output_path);
  output_existed_ = output.exists();
  output_modified_ = output.lastModified();
  output_size_ = output.size();

  program_ = ConverterProgram();
  if (program_.isEmpty()) {
    qCDebug(lcConverter) << "no ffmpeg found; nothing converts";
    // Reported from the event loop, as a finished process would be.
    QMetaObject::invokeMethod(
        this, [this] { Finish(false, RuntimeText(RuntimeTextKey::kNoffmpeg)); },
        Qt::QueuedConnection);
    return true;
  }
  // ffmpeg still runs and reports the failure; this says why beforehand.
  if (!QFileInfo(command.input_path).isReadable())
    qCDebug(lcConverter) << "input unreadable:" << command.input_path;
  work_folder_ = std::make_unique<QTemporaryDir>();
  passes_ = FfmpegRuns(command, work_folder_->path());
  StartPass();
  return true;
}

void ConverterRunner::StartPass() {
  progress_ = ProgressReader();
  log_ = FfmpegLogReader();
  process_.start(program_, passes_[pass_]);
}

void ConverterRunner::ReadProgress() {
  progress_.Feed(process_.readAllStandardOutput());
  ShowProgress();
}

void ConverterRunner::ShowProgress() {
  // The end of a pass is known without the length, which ffmpeg may not know.
  double share = 1.0;
  if (!progress_.Ended()) {
    if (!expected_seconds_ || !progress_.OutputSeconds()) return;
    share = std::clamp(*progress_.OutputSeconds() / *expected_seconds_, 0.0, 1.0);
  }
  const int percent = static_cast<int>((pass_ + share) * 100 / passes_.size());
  if (percent == percent_) return;
  percent_ = percent;
  Q_EMIT ProgressChanged(percent);
}

void ConverterRunner::ReadLog() {
  log_.Feed(process_.readAllStandardError());
  // Every pass reads the same input; the first tells its length.
  if (!input_seconds_read_ && log_.InputSeconds()) {
    input_seconds_read_ = true;
    expected_seconds_ = ExpectedSeconds(log_.InputSeconds(), options_);
    ShowProgress();
  }
}

void ConverterRunner::OnPassFinished(int exit_code, QProcess::ExitStatus status) {
  if (!running_) return;
  ReadLog();
  ReadProgress();
  if (status == QProcess::NormalExit && exit_code == 0) {
    if (++pass_ < passes_.size()) {
      StartPass();
    } else {
      Finish(true, {});
    }
    return;
  }
  QString error = log_.LastError();
  qCDebug(lcConverter) << "ffmpeg pass" << pass_ + 1 << "of" << passes_.size()
                       << (status == QProcess::CrashExit ? "crashed" : "ended with code")
                       << exit_code << "on" << command_.input_path << error;
  if (status == QProcess::CrashExit) {
    error = RuntimeText(RuntimeTextKey::kConvdetenido);
  } else if (error.isEmpty()) {
    error = RuntimeText(RuntimeTextKey::kConvcodigo).arg(exit_code);
  }
  RemovePartialOutput();
  Finish(false, error);
}

void ConverterRunner::RemovePartialOutput() {
  // A numbered picture sequence is kept: each picture written is whole.
  if (command_.output_path.contains(u"%03d"_s)) return;
  const QFileInfo output(command_.output_path);
  if (!output.isFile()) return;
  const bool touched = !output_existed_ || output.lastModified() != output_modified_ ||
                       output.size() != output_size_;
  if (touched) QFile::remove(command_.output_path);
}

void ConverterRunner::Finish(bool ok, const QString& error) {
  running_ = false;
  work_folder_.reset();
  Q_EMIT Finished(ok, error);
}
