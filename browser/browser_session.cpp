/*
 * Turns load events and a repeating timer into caption, status, address and permission changes,
 * without touching any widget. Both the end of a load and the timer read the page through the
 * callback given at construction, then pass the values to setters that emit a signal only on a
 * real change. The address is stored before the site tests run, because they read the stored copy.
 */
#include "browser/browser_session.h"

#include <QTimer>
#include <QUrl>

#include "browser/browser_log.h"
#include "i18n/text_keys.h"

BrowserSession::BrowserSession(HostSettingLookup host_setting, std::function<ShownPage()> read_page,
                               QObject* parent)
    : QObject(parent),
      host_setting_(std::move(host_setting)),
      read_page_(std::move(read_page)),
      site_check_timer_(new QTimer(this)) {
  site_check_timer_->setObjectName(QStringLiteral("Timer1"));
  site_check_timer_->setInterval(kSiteCheckMs);
  connect(site_check_timer_, &QTimer::timeout, this, &BrowserSession::SiteCheck);
  site_check_timer_->start();
}

QString BrowserSession::InitialAddressBoxText() const {
  return LookUpHostSetting(host_setting_, QStringLiteral("hosts"),
                           QStringLiteral("YoutubeWatchHost"));
}

void BrowserSession::LoadStarted() {
  // Status is emitted without comparing it with the old text, unlike the values that go through
  // the setters.
  status_ = RuntimeText(RuntimeTextKey::kCargpag);
  Q_EMIT StatusChanged(status_);
}

void BrowserSession::LoadFinished(bool ok) {
  status_ = RuntimeText(RuntimeTextKey::kPaginalista);
  Q_EMIT StatusChanged(status_);
  const ShownPage page = ReadPage();
  SetCaption(page.title);
  SetCurrentAddress(page.location);
  SetDownloadAllowed(IsYoutubeWatchPage(current_address_, host_setting_));
  if (!ok) {
    qCDebug(lcBrowser) << "page did not load from" << QUrl(current_address_).host();
    // This must follow the title set above, or the title would replace the error text. The next
    // site check puts the page's title back, at most about four seconds later.
    SetCaption(RuntimeText(RuntimeTextKey::kErrorpag));
  }
}

void BrowserSession::NavigationCompleted(const QString& location) {
  Q_EMIT NavigationAdded(location);
}

void BrowserSession::SiteCheck() {
  const ShownPage page = ReadPage();
  SetCaption(page.title);
  SetCurrentAddress(page.location);
  const bool site = IsBrowserSite(current_address_, host_setting_);
  SetDownloadAllowed(site);
  // The queue permission changes nowhere else, so a finished load leaves it as it was until the
  // next timer tick.
  SetQueueAllowed(site);
}

// Without a callback the page reads as empty, which clears the caption and address and fails both
// site tests.
ShownPage BrowserSession::ReadPage() const { return read_page_ ? read_page_() : ShownPage{}; }

void BrowserSession::SetCaption(const QString& caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  Q_EMIT CaptionChanged(caption_);
}

void BrowserSession::SetCurrentAddress(const QString& address) {
  if (current_address_ == address) return;
  current_address_ = address;
  Q_EMIT CurrentAddressChanged(current_address_);
}

void BrowserSession::SetDownloadAllowed(bool allowed) {
  if (download_allowed_ == allowed) return;
  download_allowed_ = allowed;
  Q_EMIT DownloadAllowedChanged(allowed);
}

void BrowserSession::SetQueueAllowed(bool allowed) {
  if (queue_allowed_ == allowed) return;
  queue_allowed_ = allowed;
  Q_EMIT QueueAllowedChanged(allowed);
}
