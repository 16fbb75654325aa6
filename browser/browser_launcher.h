#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include "browser/browser_run.h"
#include "browser/browser_window.h"
#include "settings/app_context.h"

class Appearance;
class DownloadSession;
class MainWindowLink;
class QWebEngineProfile;
class QWidget;
class QueueWindow;

// The main window's side of the browser.
struct BrowserMainWindow {
  QWidget* window = nullptr;           // shown and hidden around the browser
  MainWindowLink* link = nullptr;      // its address box and "Descargar"
  DownloadSession* session = nullptr;  // every download request unloads the browser
  QueueWindow* queue = nullptr;
};

// Opens and unloads the browser window for the whole run: "Buscar Videos " and the menus'
// browser items call Open(). While the window is open the main window is hidden; closing it,
// by the user or by a download request, shows the main window again and deletes the window
// with its web view, so the web engine's memory goes with it.
class BrowserLauncher : public QObject {
  Q_OBJECT

 public:
  // From `context`: settings (RestorePage), values (BrowserHome), host_setting, prompts (null:
  // Qt dialogs over the browser window) and open_with_desktop (a page's new windows).
  BrowserLauncher(const AppContext& context, BrowserMainWindow main_window,
                  Appearance* appearance = nullptr, QObject* parent = nullptr);
  ~BrowserLauncher() override;

  BrowserRun& Run() { return run_; }
  // The open window; null while the browser is unloaded.
  BrowserWindow* Window() const { return window_; }

 public Q_SLOTS:
  // Loads the window, navigates to BrowserHome (then the restored page), shows it maximised
  // and hides the main window. An open window is only brought to the front.
  void Open();
  // Unloads the window when it is open.
  void Close();

 Q_SIGNALS:
  void WindowOpened(BrowserWindow* window);
  // Forwarded from the open window: a right-button press on its free area (menu2), and the site
  // check's verdict for "Descargar en Lista de espera...".
  void BrowserMenuRequested(QPoint global_position);
  void QueueItemEnabledChanged(bool enabled);
  // The check mark of "Restaurar pagina que se abrio ultima vez".
  void RestoreMarkChanged(bool checked);

 private:
  AppContext context_;
  BrowserMainWindow main_;
  Appearance* appearance_;
  BrowserRun run_;
  QWebEngineProfile* profile_ = nullptr;
  QPointer<BrowserWindow> window_;
  QPointer<BrowserWindow> unloading_;
};
