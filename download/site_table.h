#pragma once

#include <QString>

#include "settings/host_setting_lookup.h"

// The site of a page address: the key of the first site, in table order, whose domain setting
// ([domains] of sites.ini) occurs in `page_address` (case-sensitive, anywhere), or
// "todaspaginas" for any other page.
QString SiteKeyFor(const QString& page_address);

// As above, with the domains `host_setting` gives.
QString SiteKeyFor(const QString& page_address, const HostSettingLookup& host_setting);

// The extra request lines of the page request of `site_key` (only goear has any), each
// preceded by CR LF.
QString PageRequestHeaders(const QString& site_key);
