/*
 * Keeps at most one open browser window and swaps it with the main window. Open() gives a new
 * window its callbacks into the rest of the program, connects its signals, then navigates and
 * hides the main window. Close() and a running download pass only ask the window to close; the
 * Closing handler then forgets it and shows the main window, so a later Open() builds a new one.
 */
#include "browser/browser_launcher.h"

#include <QWebEngineProfile>
#include <QWidget>

#include "browser/browser_window.h"
#include "browser/web_engine_setup.h"
#include "common/paths.h"
#include "download/download_session.h"
#include "queue/main_window_link.h"
#include "queue/queue_window.h"

// context.settings and context.values must not be null, as run_ is built on them. Without a
// session, no download pass closes the browser.
BrowserLauncher::BrowserLauncher(const AppContext& context, BrowserMainWindow main_window,
                                 Appearance* appearance, QObject* parent)
    : QObject(parent),
      context_(context),
      main_(main_window),
      appearance_(appearance),
      run_(*context.settings, *context.values, context.host_setting,
           WritableFile(QStringLiteral("urlcache.txt"))) {
  connect(&run_, &BrowserRun::RestoreMarkChanged, this, &BrowserLauncher::RestoreMarkChanged);
  if (main_.session != nullptr) {
    connect(main_.session, &DownloadSession::PassRunningChanged, this, [this](bool running) {
      if (running) Close();
    });
  }
}

BrowserLauncher::~BrowserLauncher() {
  // Pages go before the profile they were made in.
  delete window_.data();
  // A closed window awaiting deletion may still hold pages. The QPointer is null once it is gone,
  // so nothing is deleted twice.
  delete unloading_.data();
}

void BrowserLauncher::Open() {
  if (window_ != nullptr) {
    window_->showMaximized();
    window_->raise();
    window_->activateWindow();
    return;
  }
  // Made on first use: a run that never browses starts no web engine.
  if (profile_ == nullptr) profile_ = NewBrowserProfile(this);

  BrowserWindowServices services;
  services.prompts = context_.prompts;
  services.profile = profile_;
  services.open_outside = [open = context_.open_with_desktop](const QUrl& address) {
    if (open) open(address.toString(QUrl::FullyEncoded));
  };
  // The address is set before the press, so the press finds it there. A pass the session then
  // reports closes this browser through the constructor's connection.
  services.download = [this](const QString& address) {
    if (main_.window != nullptr) main_.window->show();
    run_.SetHomeTo(address);
    if (main_.link != nullptr) {
      main_.link->SetAddress(address);
      main_.link->PressDownload();
    }
  };
  services.queue = [queue = main_.queue](const QString& address) {
    if (queue != nullptr) queue->AddFromOutside(address);
  };
  services.open_queue = [queue = main_.queue] {
    if (queue != nullptr) queue->Open();
  };
  services.favourites_path = WritableFile(QStringLiteral("favori.dat"));
  services.appearance = appearance_;

  window_ = new BrowserWindow(run_, std::move(services));
  connect(window_, &BrowserWindow::BrowserMenuRequested, this,
          &BrowserLauncher::BrowserMenuRequested);
  connect(window_, &BrowserWindow::QueueItemEnabledChanged, this,
          &BrowserLauncher::QueueItemEnabledChanged);
  connect(window_, &BrowserWindow::Closing, this, [this] {
    // Deleted once its events are done; the next opening loads a new one.
    unloading_ = window_;
    // Cleared at once, so Open() does not raise a window that is going away.
    window_ = nullptr;
    if (main_.window != nullptr) main_.window->show();
  });
  for (const QString& address : run_.OpeningAddresses()) window_->Navigate(address);
  window_->showMaximized();
  if (main_.window != nullptr) main_.window->hide();
  // The queue item starts disabled until the window reports otherwise.
  Q_EMIT QueueItemEnabledChanged(false);
  Q_EMIT WindowOpened(window_);
}

void BrowserLauncher::Close() {
  if (window_ != nullptr) window_->close();
}
