/*
 * Switches between the upload window and the progress window as the session reports its stages.
 * The session's signals drive it: at the start the progress window replaces the upload window, at
 * the end the upload window comes back, and the outcome may then raise a desktop notice. The
 * upload window is built once, while each upload gets a new progress window.
 */
#include "upload/upload_flow.h"

#include "appearance/appearance.h"
#include "common/desktop_notice.h"
#include "settings/app_context.h"
#include "settings/program_values.h"
#include "settings/settings_store.h"
#include "upload/upload_notice.h"
#include "upload/upload_session.h"
#include "upload/upload_window.h"

UploadFlow::UploadFlow(AppContext& context, std::function<void()> end_program, QObject* parent)
    : QObject(parent),
      context_(context),
      end_program_(std::move(end_program)),
      session_(std::make_unique<UploadSession>(context)) {
  connect(session_.get(), &UploadSession::UploadShown, this, &UploadFlow::OnUploadShown);
  connect(session_.get(), &UploadSession::UploadEnded, this, &UploadFlow::OnUploadEnded);
  connect(session_.get(), &UploadSession::UploadOutcome, this, &UploadFlow::OnUploadOutcome);
}

// The progress window is created without a parent and a QPointer doesn't own it, so it is deleted
// by hand. Both windows were built on *session_ and must go before it.
UploadFlow::~UploadFlow() {
  delete progress_;
  window_.reset();
}

UploadWindow* UploadFlow::Window() {
  if (!window_) {
    window_ = std::make_unique<UploadWindow>(context_, *session_);
    window_->SetAppearance(appearance_);
    // Skin and registration happen only at creation, so an appearance set after the first call no
    // longer reaches this window.
    if (appearance_ != nullptr) {
      appearance_->ApplySkinAtLoad(window_.get());
      appearance_->RegisterWindow(SkinnedRole::kUpload, window_.get());
    }
    window_->end_program = end_program_;
  }
  return window_.get();
}

void UploadFlow::Open() {
  if (ShowProgressIfUploading()) return;
  UploadWindow* window = Window();
  window->show();
  window->raise();
  window->activateWindow();
}

bool UploadFlow::ShowProgressIfUploading() {
  if (!context_.values->UploadInProgress()) return false;
  if (progress_) {
    progress_->show();
    progress_->raise();
    progress_->activateWindow();
  }
  return true;
}

void UploadFlow::OnUploadShown() {
  delete progress_;
  progress_ = new ProgressWindow(*session_);
  if (appearance_ != nullptr) appearance_->RegisterWindow(SkinnedRole::kUploadProgress, progress_);
  progress_->show();
  Window()->hide();
}

void UploadFlow::OnUploadEnded() {
  // Read before the window is deleted; OnUploadOutcome() judges by these values, so the outcome
  // has to be signalled after the end.
  progress_shown_ = progress_ != nullptr && progress_->isVisible();
  progress_minimised_ = progress_shown_ && progress_->isMinimized();
  progress_active_ = progress_shown_ && progress_->isActiveWindow();
  delete progress_;
  Window()->show();
}

void UploadFlow::OnUploadOutcome(bool succeeded, const QString& detail) {
  if (!context_.show_notice || context_.settings == nullptr) return;
  // The upload was watched on Form10, which is gone by now.
  if (!NoticeDue(context_.settings->NoticesWanted(), progress_shown_, progress_minimised_,
                 progress_active_)) {
    return;
  }
  context_.show_notice(UploadNotice(succeeded, session_->Title(), detail));
}
