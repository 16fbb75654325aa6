#include "queue/main_window_adapter.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "download/download_session.h"

MainWindowAdapter::MainWindowAdapter(QLineEdit* address_box, QAbstractButton* download_button,
                                     DownloadSession& session, QObject* parent)
    : MainWindowLink(parent), address_box_(address_box), download_button_(download_button) {
  connect(&session, &DownloadSession::PassEnded, this, &MainWindowLink::PassEnded);
}

bool MainWindowAdapter::AddressBoxEnabled() const { return address_box_->isEnabled(); }

void MainWindowAdapter::SetAddress(const QString& address) { address_box_->setText(address); }

void MainWindowAdapter::SetAddressReadOnly(bool read_only) { address_box_->setReadOnly(read_only); }

void MainWindowAdapter::PressDownload() { download_button_->click(); }
