#include "settings/program_values.h"

template <typename T>
void ProgramValues::Set(T& field, const T& value) {
  if (field == value) return;
  field = value;
  Q_EMIT Changed();
}

void ProgramValues::SetStartupMode(StartMode mode) { Set(startup_mode_, mode); }
void ProgramValues::SetExitOnTaskClose(TaskClose value) { Set(exit_on_task_close_, value); }
void ProgramValues::SetBrowserHome(const QString& value) { Set(browser_home_, value); }
void ProgramValues::SetUploadInProgress(bool value) { Set(upload_in_progress_, value); }
void ProgramValues::SetAuthToken(const QString& token) { Set(auth_token_, token); }
