/*
 * Decides which addresses count as known sites, builds the site shortcuts and filters text into
 * addresses the view may open. Domains, home pages and some captions are looked up at each call
 * through the caller's host setting function, so nothing is cached here. The site tests are plain
 * substring searches, while NavigableAddress() parses its text as a URL.
 */
#include "browser/browser_sites.h"

#include <QStringBuilder>

namespace {

const QString kDomains = QStringLiteral("domains");

QString Domain(const HostSettingLookup& host_setting, const QString& key) {
  return LookUpHostSetting(host_setting, kDomains, key);
}

}  // namespace

QList<QString> BrowserSiteKeys() {
  return {QStringLiteral("youtube"), QStringLiteral("dailymotion"), QStringLiteral("tutv"),
          QStringLiteral("yahoo"),   QStringLiteral("joj"),         QStringLiteral("xvideos"),
          QStringLiteral("youporn"), QStringLiteral("220ro"),       QStringLiteral("blastro"),
          QStringLiteral("myspace"), QStringLiteral("elbutanero"),  QStringLiteral("goear"),
          QStringLiteral("libero"),  QStringLiteral("terra")};
}

bool IsBrowserSite(const QString& address, const HostSettingLookup& host_setting) {
  for (const QString& key : BrowserSiteKeys()) {
    const QString domain = Domain(host_setting, key);
    // The empty check is needed because QString::contains() is true for an empty string: one blank
    // domain setting would make every address match.
    if (!domain.isEmpty() && address.contains(domain)) return true;
  }
  return false;
}

bool IsYoutubeWatchPage(const QString& address, const HostSettingLookup& host_setting) {
  const QString domain = Domain(host_setting, QStringLiteral("youtube"));
  return !domain.isEmpty() && address.contains(domain % u"/watch?v=");
}

QList<SiteShortcut> SiteShortcuts(const HostSettingLookup& host_setting) {
  const auto setting = [&host_setting](const char* section, const char* key) {
    return LookUpHostSetting(host_setting, QLatin1String(section), QLatin1String(key));
  };
  const auto caption = [&setting](const char* key) { return setting("captions", key); };
  const auto home = [&setting](const char* key) { return setting("homepages", key); };
  const auto host = [&setting](const char* key) { return setting("hosts", key); };
  // Names and setting keys are separate and sometimes differ: "ro" reads the key "220ro",
  // "lastfees" reads "lastfm". Changing a name breaks the match in
  // BrowserWindow::OpenSiteShortcut(); changing a key loses the setting. The empty entry is the
  // separator.
  return {
      {QStringLiteral("Youtube"), QStringLiteral("Youtube"), host("YoutubeHost")},
      {},
      {QStringLiteral("yahoo"), QStringLiteral("Yahoo"), home("yahoo")},
      {QStringLiteral("dailymotion"), QStringLiteral("Dailymotion"), host("DailymotionHost")},
      {QStringLiteral("tutv"), caption("tutv"), host("TutvHost")},
      {QStringLiteral("joj"), caption("joj"), home("joj")},
      {QStringLiteral("ro"), caption("220ro"), home("220ro")},
      {QStringLiteral("blastro"), caption("blastro"), host("BlastroHost")},
      {QStringLiteral("lastfees"), caption("lastfm"), home("lastfm")},
      {QStringLiteral("myspace"), caption("myspace"), home("myspace")},
      {QStringLiteral("elbutanero"), caption("elbutanero"), home("elbutanero")},
      {QStringLiteral("videoliber"), caption("libero"), host("LiberoVideoHost")},
      {QStringLiteral("dalealplay"), caption("dalealplay"), home("dalealplay")},
      {QStringLiteral("mp3tube"), caption("mp3tube"), home("mp3tube")},
  };
}

QUrl NavigableAddress(const QString& text) {
  if (text.trimmed().isEmpty()) return {};
  const QUrl url = QUrl::fromUserInput(text);
  if (!url.isValid() || url.host().isEmpty()) return {};
  const QString scheme = url.scheme().toLower();
  if (scheme != u"http" && scheme != u"https") return {};
  return url;
}
