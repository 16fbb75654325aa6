#pragma once

#include <functional>

#include <QObject>
#include <QString>

#include "browser/browser_sites.h"

class QTimer;

// What the page shown tells: the view's location address and location name.
struct ShownPage {
  QString location;
  QString title;
};

// The rules of one opening of the browser window, headless: what the view's events and the
// site check make of the caption, the status label, the hidden copy of the current address
// (Text1), the address box and its list, "Descargar Video" and the menu item "Descargar en
// Lista de espera...". The window forwards the view's events and shows what changes.
class BrowserSession : public QObject {
  Q_OBJECT

 public:
  // Timer1, the site check, runs from the start.
  static constexpr int kSiteCheckMs = 4000;

  // `read_page` tells the site check and the end of a load what the view shows.
  BrowserSession(HostSettingLookup host_setting, std::function<ShownPage()> read_page,
                 QObject* parent = nullptr);

  // The view began loading: the status shows `cargpag`.
  void LoadStarted();
  // The view finished loading, well or not: the status shows `paginalista`, the caption the
  // title, the current address is copied and "Descargar Video" is allowed for YouTube watch
  // pages only. A failed load then shows "Error" as the caption.
  void LoadFinished(bool ok);
  // A navigation committed: the address box shows its address, which joins the box's list.
  void NavigationCompleted(const QString& location);
  // Timer1: the caption becomes the title, the address is copied, and the button and the menu
  // item are allowed for a page of any of the fourteen sites.
  void SiteCheck();

  QString Caption() const { return caption_; }
  QString Status() const { return status_; }
  QString CurrentAddress() const { return current_address_; }
  bool DownloadAllowed() const { return download_allowed_; }
  bool QueueAllowed() const { return queue_allowed_; }

  // The address box's first text: the regional YouTube address.
  QString InitialAddressBoxText() const;

 Q_SIGNALS:
  void CaptionChanged(const QString& caption);
  void StatusChanged(const QString& status);
  void CurrentAddressChanged(const QString& address);
  void DownloadAllowedChanged(bool allowed);
  void QueueAllowedChanged(bool allowed);
  // The address box's text becomes `location` and `location` is appended to its list.
  void NavigationAdded(const QString& location);

 private:
  ShownPage ReadPage() const;
  void SetCaption(const QString& caption);
  void SetCurrentAddress(const QString& address);
  void SetDownloadAllowed(bool allowed);
  void SetQueueAllowed(bool allowed);

  HostSettingLookup host_setting_;
  std::function<ShownPage()> read_page_;
  QTimer* site_check_timer_;  // Timer1
  QString caption_ = QStringLiteral("You Tube");
  QString status_;
  QString current_address_;
  bool download_allowed_ = false;
  bool queue_allowed_ = false;
};
