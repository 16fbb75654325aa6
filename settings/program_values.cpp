#include "settings/program_values.h"

void ProgramValues::Set(QString& field, const QString& value) {
  if (field == value) return;
  field = value;
  Q_EMIT Changed();
}

void ProgramValues::SetStartupMode(StartMode mode) {
  if (startup_mode_ == mode) return;
  startup_mode_ = mode;
  Q_EMIT Changed();
}

void ProgramValues::SetExitOnTaskClose(const QString& value) { Set(exit_on_task_close_, value); }
void ProgramValues::SetBrowserHome(const QString& value) { Set(browser_home_, value); }
void ProgramValues::SetUploadInProgress(const QString& value) { Set(upload_in_progress_, value); }
void ProgramValues::SetAuthToken(const QString& token) { Set(auth_token_, token); }
