#include "shell/shell_session.h"

#include <QDir>
#include <QFileInfo>

#include "common/paths.h"
#include "common/user_prompts.h"
#include "download/download_session.h"
#include "download/saved_files.h"
#include "download/temp_files.h"
#include "i18n/text_keys.h"
#include "settings/app_context.h"
#include "settings/program_values.h"
#include "settings/settings_store.h"
#include "shell/shell_log.h"

ShellSession::ShellSession(AppContext& context, DownloadSession& downloads)
    : context_(context), downloads_(downloads) {}

void ShellSession::CheckConnectionAtLoad() {
  if (!StartsInTray()) CheckConnection();
}

bool ShellSession::StartsInTray() const {
  return context_.values->StartupMode() == StartMode::kLogon;
}

bool ShellSession::HidesIntoTray() const {
  // A window hidden into a tray that is not there could never be brought back.
  const bool wanted = context_.settings->HideWhenMinimised() == u"1" || StartsInTray();
  return wanted && context_.tray_available && context_.tray_available();
}

bool ShellSession::LeaveTray() {
  if (!StartsInTray()) return false;
  context_.values->SetStartupMode(StartMode::kNormal);
  CheckConnection();
  return true;
}

void ShellSession::CheckConnection() {
  if (context_.is_online && !context_.is_online() && context_.prompts != nullptr) {
    context_.prompts->Message(RuntimeText(RuntimeTextKey::kNoconectado));
  }
}

ShellSession::CloseAnswer ShellSession::CloseRequested() {
  if (downloads_.PassRunning()) {
    // The close box is how a running pass is cancelled; the window stays.
    downloads_.CancelPass();
    if (context_.prompts != nullptr) {
      context_.prompts->Message(RuntimeText(RuntimeTextKey::kVideocancelado), QString(),
                                UserPrompts::Icon::kInformation);
    }
    return CloseAnswer::kStay;
  }
  if (context_.values->UploadInProgress()) {
    if (context_.prompts != nullptr)
      context_.prompts->Message(RuntimeText(RuntimeTextKey::kVideosubiendo));
    return CloseAnswer::kShowUpload;
  }
  return CloseAnswer::kUnload;
}

void ShellSession::Unload() {
  RemoveTransferFiles();
  if (!context_.settings->SaveSettingsAtEnd()) {
    qCWarning(lcShell) << "could not write the settings; the old conf.dat stays";
    WriteFailureNotice notice(context_.prompts);
    notice.Written(WritableFile(QStringLiteral("conf.dat")), false,
                   context_.settings->SaveErrorNumber());
  }
  if (context_.end_program) context_.end_program();
}

void ShellSession::PercentShown(const QString& percent) {
  if (downloads_.PassRunning()) percent_ = percent.trimmed();
}

void ShellSession::PassRunningChanged() {
  // The display still holds the last pass's "100 %" when the next one begins.
  percent_.clear();
}

QString ShellSession::WindowTitle(const QString& caption) const {
  if (percent_.isEmpty() || !downloads_.PassRunning()) return caption;
  return percent_ + QStringLiteral(" - ") + caption;
}

QString ShellSession::TrayTip(const QString& program_name) const {
  constexpr int kTrayTipLength = 64;
  if (percent_.isEmpty() || !downloads_.PassRunning()) return program_name.left(kTrayTipLength);
  return (program_name + QStringLiteral(" - ") + percent_).right(kTrayTipLength);
}

std::optional<DesktopNotice> ShellSession::PassNotice(PassOutcome outcome, bool window_visible,
                                                      bool window_minimised,
                                                      bool window_active) const {
  if (outcome != PassOutcome::kSaved && outcome != PassOutcome::kFailed) return std::nullopt;
  if (!NoticeDue(context_.settings->NoticesWanted(), window_visible, window_minimised,
                 window_active)) {
    return std::nullopt;
  }
  DesktopNotice notice;
  const QString title = downloads_.VideoTitle();
  if (outcome == PassOutcome::kFailed) {
    notice.failed = true;
    notice.summary = RuntimeText(RuntimeTextKey::kDescargafallida);
    QStringList lines;
    if (!title.isEmpty()) lines << title;
    if (!downloads_.ErrorShown().isEmpty()) lines << downloads_.ErrorShown();
    notice.body = lines.join(u'\n');
    return notice;
  }
  const QFileInfo saved(downloads_.SavedFile());
  notice.summary = RuntimeText(RuntimeTextKey::kDescargaterminada);
  notice.body =
      saved.fileName() + u'\n' +
      RuntimeText(RuntimeTextKey::kAvisoguardado, {QDir::toNativeSeparators(saved.absolutePath())});
  notice.actions = {{RuntimeText(RuntimeTextKey::kReproducir), saved.absoluteFilePath()},
                    {RuntimeText(RuntimeTextKey::kAbrircarpeta), saved.absolutePath()}};
  return notice;
}
