#pragma once

#include <QObject>
#include <QString>

#include "settings/start_mode.h"

// Program-wide values of the main program, held in memory for one run; never written to a file.
class ProgramValues : public QObject {
  Q_OBJECT

 public:
  explicit ProgramValues(QObject* parent = nullptr) : QObject(parent) {}

  // How this run started; the log-on start turns normal when the window first leaves the tray.
  StartMode StartupMode() const { return startup_mode_; }
  void SetStartupMode(StartMode mode);

  // "salirconv" when the run was started for the converter or the upload window alone: closing
  // that window ends the program.
  QString ExitOnTaskClose() const { return exit_on_task_close_; }
  void SetExitOnTaskClose(const QString& value);

  // The address the browser window opens first.
  QString BrowserHome() const { return browser_home_; }
  void SetBrowserHome(const QString& value);

  // "si" while an upload runs, else empty.
  QString UploadInProgress() const { return upload_in_progress_; }
  void SetUploadInProgress(const QString& value);

  // The account login's token; empty until a login succeeds.
  QString AuthToken() const { return auth_token_; }
  void SetAuthToken(const QString& token);

 Q_SIGNALS:
  void Changed();

 private:
  void Set(QString& field, const QString& value);

  StartMode startup_mode_ = StartMode::kNormal;
  QString exit_on_task_close_;
  QString browser_home_;
  QString upload_in_progress_;
  QString auth_token_;
};
