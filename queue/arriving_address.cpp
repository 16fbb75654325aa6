#include "queue/arriving_address.h"

#include "common/web_address.h"

namespace {

// Longer is no page address anyone drags; it would only bloat descargas.txt.
constexpr qsizetype kLongestAddress = 4096;

QString Checked(const QUrl& url) {
  QString address = WebAddressWithoutUser(url);
  return address.size() <= kLongestAddress ? address : QString();
}

}  // namespace

QString ArrivingAddress(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty() || trimmed.size() > kLongestAddress) return QString();
  // A line break or blank inside is no single address.
  for (const QChar c : trimmed) {
    if (c.isSpace() || c.category() == QChar::Other_Control) return QString();
  }
  return Checked(QUrl(trimmed, QUrl::StrictMode));
}

QStringList ArrivingAddresses(const QList<QUrl>& urls, const QString& text) {
  QStringList addresses;
  const auto take = [&addresses](const QString& address) {
    if (!address.isEmpty() && !addresses.contains(address)) addresses << address;
    return addresses.size() < kMostArriving;
  };
  if (!urls.isEmpty()) {
    for (const QUrl& url : urls) {
      if (!take(Checked(url))) break;
    }
    return addresses;
  }
  for (const QStringView line : QStringView(text).split(u'\n')) {
    // text/uri-list comments start with "#".
    if (line.trimmed().startsWith(u'#')) continue;
    if (!take(ArrivingAddress(line.toString()))) break;
  }
  return addresses;
}
