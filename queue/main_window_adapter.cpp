/*
 * Carries the queue's requests out on the main window's own widgets and passes the session's
 * signals on as the link's PassEnded and Progress. A press goes through the button's click(), so a
 * queued download takes the same path as one the user starts.
 */
#include "queue/main_window_adapter.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "download/download_session.h"

MainWindowAdapter::MainWindowAdapter(QLineEdit* address_box, QAbstractButton* download_button,
                                     DownloadSession& session, QObject* parent)
    : MainWindowLink(parent),
      address_box_(address_box),
      download_button_(download_button),
      session_(session) {
  connect(&session, &DownloadSession::PassEnded, this, [this](PassOutcome outcome) {
    // The session is asked for a reason only when the pass did not save; a saved one reports an
    // empty reason.
    Q_EMIT PassEnded(outcome, outcome == PassOutcome::kSaved ? QString() : session_.PassReason());
  });
  connect(&session, &DownloadSession::DisplayChanged, this,
          [this](DownloadDisplay display, const QString& text) {
            // "42 %"; anything else is no percentage.
            if (display != DownloadDisplay::kText4 || !text.endsWith(u" %")) return;
            bool ok = false;
            // Without its last two characters "42 %" gives 42; text that is no whole number leaves
            // ok false and sends nothing.
            const int percent = QStringView(text).chopped(2).toInt(&ok);
            if (ok && percent >= 0 && percent <= 100) Q_EMIT Progress(percent);
          });
}

bool MainWindowAdapter::AddressBoxEnabled() const { return address_box_->isEnabled(); }

void MainWindowAdapter::SetAddress(const QString& address) { address_box_->setText(address); }

void MainWindowAdapter::SetAddressReadOnly(bool read_only) { address_box_->setReadOnly(read_only); }

void MainWindowAdapter::PressDownload() { download_button_->click(); }

void MainWindowAdapter::PressDownloadUnattended() {
  // Only the pass this press begins; one that is running already keeps its prompts.
  session_.SetNextPassUnattended(true);
  download_button_->click();
  // Cleared even when the click did nothing, as on a disabled button; left set, it would silence a
  // later pass the user starts.
  session_.SetNextPassUnattended(false);
}
