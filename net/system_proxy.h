#pragma once

#include <QByteArray>
#include <QNetworkProxy>
#include <QString>
#include <QUrl>

// The proxy a request of `url` goes through, as Linux programs take it from the environment:
// http_proxy for http://, https_proxy for https:// (lower case first, then upper case), unless
// no_proxy (or NO_PROXY) names the host. An HttpProxy or Socks5Proxy, or NoProxy when none
// applies. Decided once per request.
QNetworkProxy SystemProxyFor(const QUrl& url);

// True when the no_proxy list `list` exempts `host` (port `port`) from the proxy: "*", the host
// itself, or a domain it lies in ("example.com" and ".example.com" both match www.example.com),
// an entry with ":port" only on that port. Apart for testing.
bool NoProxyMatches(const QString& list, const QString& host, int port);

// "host:port" of `proxy`, for error texts and logs; never its credentials.
QString ProxyName(const QNetworkProxy& proxy);

// The value of the Proxy-Authorization header for `proxy`'s credentials ("Basic ..."); empty
// when it has none.
QByteArray ProxyAuthorization(const QNetworkProxy& proxy);
