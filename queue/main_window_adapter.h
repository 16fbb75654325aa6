#pragma once

#include "queue/main_window_link.h"

class DownloadSession;
class QAbstractButton;
class QLineEdit;

// The queue's hold on the real main window: its address box Text1, its "Descargar" Command1
// and the session that reports each pass's end.
class MainWindowAdapter : public MainWindowLink {
  Q_OBJECT

 public:
  MainWindowAdapter(QLineEdit* address_box, QAbstractButton* download_button,
                    DownloadSession& session, QObject* parent = nullptr);

  bool AddressBoxEnabled() const override;
  void SetAddress(const QString& address) override;
  void SetAddressReadOnly(bool read_only) override;
  void PressDownload() override;
  void PressDownloadUnattended() override;

 private:
  QLineEdit* address_box_;
  QAbstractButton* download_button_;
  DownloadSession& session_;
};
