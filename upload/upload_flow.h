#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>

#include "upload/upload_window.h"

class Appearance;
class UploadSession;
struct AppContext;

// The uploader as the rest of the program sees it: one upload window for the run, a progress
// window while an upload runs, and how to open them.
class UploadFlow : public QObject {
  Q_OBJECT

 public:
  // `end_program` runs when the upload window is closed in a run started for it alone.
  UploadFlow(AppContext& context, std::function<void()> end_program, QObject* parent = nullptr);
  ~UploadFlow() override;

  // The menu's "Subir Video", the command word "subir_video": the upload window, or the
  // progress window while an upload runs.
  void Open();
  // The progress window, when an upload runs; true when it does.
  bool ShowProgressIfUploading();

  // The skins the upload windows wear from their load; none in tests.
  void SetAppearance(Appearance* appearance) { appearance_ = appearance; }

  UploadSession& Session() { return *session_; }
  // Made at the first use, kept for the run.
  UploadWindow* Window();
  ProgressWindow* Progress() const { return progress_; }

 private:
  void OnUploadShown();
  void OnUploadEnded();
  void OnUploadOutcome(bool succeeded, const QString& detail);

  AppContext& context_;
  std::function<void()> end_program_;
  std::unique_ptr<UploadSession> session_;
  std::unique_ptr<UploadWindow> window_;
  QPointer<ProgressWindow> progress_;
  // How the user could see Form10 as the upload ended: shown, minimised, active.
  bool progress_shown_ = false;
  bool progress_minimised_ = false;
  bool progress_active_ = false;
  Appearance* appearance_ = nullptr;
};
