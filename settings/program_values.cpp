/*
 * Holds run-wide values whose setters emit Changed only when the value differs, and after storing
 * it, so slots read the new one. The old token is also wiped when replaced and at destruction.
 */
#include "settings/program_values.h"

ProgramValues::ProgramValues(QObject* parent) : QObject(parent) {}

ProgramValues::~ProgramValues() { WipeText(auth_token_); }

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
void ProgramValues::SetAuthToken(const QString& token) {
  if (auth_token_ == token) return;
  // The hold is taken before the first token is stored and released only after the last is wiped.
  if (!token.isEmpty() && !token_hold_) token_hold_ = std::make_unique<SecretHold>();
  WipeText(auth_token_);
  auth_token_ = token;
  if (token.isEmpty()) token_hold_.reset();
  Q_EMIT Changed();
}
