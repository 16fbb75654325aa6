#pragma once

#include <QString>
#include <QUrl>

// Addresses that come from outside (a drop, the clipboard, a page, yt-dlp's answer) are taken
// only as these.

// A valid http or https address with a host.
bool IsWebAddress(const QUrl& url);

// `url` without its user part, fully encoded with `options`; empty when it is no web address.
QString WebAddressWithoutUser(QUrl url, QUrl::FormattingOptions options = QUrl::None);
