#pragma once

#include <optional>

#include <QString>

#include "common/desktop_notice.h"
#include "download/pass_outcome.h"

class DownloadSession;
struct AppContext;

// Everything the main window Form1 decides about its own life: the load steps, the log-on
// start, the tray, the close and the unload. The window shows the outcome and does the
// window-system parts; it holds no rule of its own.
class ShellSession {
 public:
  // `context` and `downloads` outlive the session.
  ShellSession(AppContext& context, DownloadSession& downloads);

  // The load step's connection check, skipped at a log-on start (that start checks when the
  // window first leaves the tray).
  void CheckConnectionAtLoad();
  // A log-on start shows the window in the tray (or minimised), not normally.
  bool StartsInTray() const;
  // A minimised window goes into the tray: when the user asked for it or at a log-on start,
  // and only when the desktop has a tray to bring it back from.
  bool HidesIntoTray() const;
  // The window left the tray. At a log-on start this is the first time: the start turns
  // normal, the connection is checked, and true says the skin step is due.
  bool LeaveTray();

  enum class CloseAnswer {
    kStay,        // a pass was running: it is cancelled and the window stays
    kShowUpload,  // an upload runs: the window minimises and shows the upload's progress
    kUnload,      // the program ends: Unload() is due
  };
  // The close box (or "Salir"): while a pass runs it cancels the pass and says "Video
  // cancelado"; while an upload runs it says "Video Subiendo"; the window stays in both.
  CloseAnswer CloseRequested();
  // Removes the scratch files, writes the settings (unless this run's end wrote them already)
  // and ends the program.
  void Unload();

  // The notice of a pass that ended with `outcome`: the saved file with "Reproducir" and
  // "Abrir carpeta", or the error the pass showed. Nothing for a pass that was cancelled or
  // found no single video (the user did the one, the found-videos list or a message tells the
  // other), nor when NoticeDue() says the user sees the window.
  std::optional<DesktopNotice> PassNotice(PassOutcome outcome, bool window_visible,
                                          bool window_minimised, bool window_active) const;

  // The percentage display Text4 ("42 %") and the pass's start and end: while a pass runs, the
  // percentage it last showed leads the caption and follows the tray tip.
  void PercentShown(const QString& percent);
  void PassRunningChanged();
  // `caption` with the running transfer's percentage before it ("42 % - Descargando...").
  QString WindowTitle(const QString& caption) const;
  // `program_name`, then the running transfer's percentage; at most 64 characters, as a tray
  // tip ever held.
  QString TrayTip(const QString& program_name) const;

 private:
  void CheckConnection();

  AppContext& context_;
  DownloadSession& downloads_;
  QString percent_;  // empty until the running pass shows one
};
