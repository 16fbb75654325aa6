#pragma once

#include <QSize>
#include <QString>

#include "settings/host_setting_lookup.h"

// A picture's answer is read into memory whole; anything larger is no thumbnail.
inline constexpr qsizetype kMaxThumbnailBytes = 1024 * 1024;
// A thumbnail is scaled to fit this box, its shape kept; never enlarged.
inline constexpr QSize kThumbnailBox{160, 90};
// Addresses longer than this are refused; no picture or video page needs one.
inline constexpr qsizetype kMaxWebAddressLength = 2048;

// `address` as a picture or a listed video may be fetched from: http or https with a host, its
// user part removed; empty for anything else (file:, data:, relative, too long).
QString SafeWebAddress(const QString& address);

// The picture a page names for itself (og:image, twitter:image, link rel="image_src"),
// resolved against `page_address` and made safe; empty when it names none.
QString PageThumbnail(const QString& page_text, const QString& page_address);

// `pattern` with "{id}" replaced by `video_id`, made safe; empty when the identifier has any
// character but letters, digits, '-' and '_', or the pattern has no "{id}".
QString PatternThumbnail(const QString& pattern, const QString& video_id);

// The picture the [thumbnails] pattern of sites.ini gives a page address of its site (a
// YouTube watch address with its "v" field); empty when there is none.
QString ThumbnailForPage(const QString& page_address, const HostSettingLookup& host_setting);

// Where pictures are cached: the user's cache folder (XDG_CACHE_HOME) + "/dunmora/thumbnails".
QString ThumbnailCacheFolder();

// The cache file of a picture address, inside `folder`: a hash, so no address can name a path.
QString ThumbnailCacheFile(const QString& folder, const QString& thumbnail_address);
