#include "net/system_proxy.h"

#include <QList>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QRegularExpression>
#include <QStringList>

namespace {

QString Environment(const char* lower, const char* upper) {
  const QString value = qEnvironmentVariable(lower);
  return value.isEmpty() ? qEnvironmentVariable(upper) : value;
}

}  // namespace

// Debian's Qt asks libproxy, which reads http_proxy, https_proxy and no_proxy in both cases
// and credentials in the address, and matches no_proxy entries that are a host itself, a
// host:port or an address range (127.0.0.0/8). What it lacks and is added here: no_proxy "*"
// and domain entries ("example.com", ".example.com") that cover their subdomains; no
// fallback of https:// to http_proxy, which curl, wget and yt-dlp do not make either; and
// port 1080, curl's default, for a proxy address without one.
QNetworkProxy SystemProxyFor(const QUrl& url) {
  const bool tls = url.scheme() == u"https";
  // Nothing named costs two look-ups and never wakes libproxy, which may also go looking
  // for a WPAD server.
  if (Environment(tls ? "https_proxy" : "http_proxy", tls ? "HTTPS_PROXY" : "HTTP_PROXY")
          .isEmpty()) {
    return QNetworkProxy(QNetworkProxy::NoProxy);
  }
  if (NoProxyMatches(Environment("no_proxy", "NO_PROXY"), url.host(), url.port(tls ? 443 : 80))) {
    return QNetworkProxy(QNetworkProxy::NoProxy);
  }
  const QList<QNetworkProxy> proxies =
      QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
  for (QNetworkProxy proxy : proxies) {
    if (proxy.type() != QNetworkProxy::HttpProxy && proxy.type() != QNetworkProxy::Socks5Proxy) {
      break;
    }
    if (proxy.port() == 0) proxy.setPort(1080);
    return proxy;
  }
  return QNetworkProxy(QNetworkProxy::NoProxy);
}

bool NoProxyMatches(const QString& list, const QString& host, int port) {
  const QString name = host.toLower();
  for (QString entry :
       list.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
    entry = entry.toLower();
    if (entry == u"*") return true;
    const qsizetype colon = entry.lastIndexOf(u':');
    // An IPv6 address holds colons of its own; only "]:port" or a single colon names a port.
    if (colon > 0 && (entry.count(u':') == 1 || entry[colon - 1] == u']')) {
      bool ok = false;
      const int entry_port = entry.mid(colon + 1).toInt(&ok);
      if (!ok || entry_port != port) continue;
      entry.truncate(colon);
    }
    if (entry.startsWith(u'[') && entry.endsWith(u']')) entry = entry.mid(1, entry.size() - 2);
    if (entry.startsWith(u'.')) entry.remove(0, 1);
    if (entry.isEmpty()) continue;
    if (name == entry || name.endsWith(u'.' + entry)) return true;
  }
  return false;
}

QString ProxyName(const QNetworkProxy& proxy) {
  const QString host =
      proxy.hostName().contains(u':') ? u'[' + proxy.hostName() + u']' : proxy.hostName();
  return host + u':' + QString::number(proxy.port());
}

QByteArray ProxyAuthorization(const QNetworkProxy& proxy) {
  if (proxy.user().isEmpty() && proxy.password().isEmpty()) return {};
  return "Basic " + (proxy.user() + u':' + proxy.password()).toUtf8().toBase64();
}
