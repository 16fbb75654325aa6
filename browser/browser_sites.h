#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include "settings/host_setting_lookup.h"

// The fourteen sites whose pages the browser offers to download, in the order they are tested:
// the site keys of the download request, without vxv, megavideo, dalealplay, mp3tube and lastfm.
QList<QString> BrowserSiteKeys();

// True when `address` contains the domain of at least one of BrowserSiteKeys() (case-sensitive).
// An empty domain setting matches nothing.
bool IsBrowserSite(const QString& address, const HostSettingLookup& host_setting);

// True when `address` contains the YouTube domain followed by "/watch?v=".
bool IsYoutubeWatchPage(const QString& address, const HostSettingLookup& host_setting);

// One entry of the "Paginas Web" sub-menu; an empty name stands for a separator.
struct SiteShortcut {
  QString name;  // the menu item's objectName()
  QString caption;
  QString address;
};

// The site shortcuts in menu order, with their captions and home addresses from sites.ini.
QList<SiteShortcut> SiteShortcuts(const HostSettingLookup& host_setting);

// The address the browser may be sent to for `text` (typed, stored in a favourite or a
// setting): blanks at its ends are the caller's business; a text without a scheme is taken as a
// web address. Anything that is not http or https (javascript:, file:, data:, ...) gives an
// empty QUrl, so no outside text makes the view run script or open local files.
QUrl NavigableAddress(const QString& text);
