#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "common/secret_memory.h"
#include "settings/start_mode.h"

// What closing the converter or the upload window does: end the program when the run was
// started for that window alone.
enum class TaskClose { kKeepRunning, kEndProgram };

// Program-wide values of the main program, held in memory for one run; never written to a file.
class ProgramValues : public QObject {
  Q_OBJECT

 public:
  explicit ProgramValues(QObject* parent = nullptr);
  ~ProgramValues() override;

  // How this run started; the log-on start turns normal when the window first leaves the tray.
  StartMode StartupMode() const { return startup_mode_; }
  void SetStartupMode(StartMode mode);

  TaskClose ExitOnTaskClose() const { return exit_on_task_close_; }
  void SetExitOnTaskClose(TaskClose value);

  // The address the browser window opens first.
  QString BrowserHome() const { return browser_home_; }
  void SetBrowserHome(const QString& value);

  // True from the hand-over of an upload's request until its end.
  bool UploadInProgress() const { return upload_in_progress_; }
  void SetUploadInProgress(bool value);

  // The account login's token; empty until a login succeeds. While one is held the process
  // stays out of core dumps; the one replaced is wiped.
  QString AuthToken() const { return auth_token_; }
  void SetAuthToken(const QString& token);

 Q_SIGNALS:
  void Changed();

 private:
  template <typename T>
  void Set(T& field, const T& value);

  StartMode startup_mode_ = StartMode::kNormal;
  TaskClose exit_on_task_close_ = TaskClose::kKeepRunning;
  QString browser_home_;
  bool upload_in_progress_ = false;
  QString auth_token_;
  std::unique_ptr<SecretHold> token_hold_;  // set while auth_token_ is not empty
};
