#include <cstdint>

#include <QHash>
#include <QSet>

#include "common/host_settings.h"
#include "common/ini_reader.h"
#include "download/extractors/site_extractors.h"
#include "download/site_table.h"
#include "tests/fuzz/fuzz_setup.h"

// The site table over any domain settings (the user's sites.ini, held in memory) and any page
// address: the key found is "todaspaginas", or a site whose non-empty domain occurs in the
// address. The user's file overrides the build's table key by key, as the program reads them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzHome();
  static const QSet<QString> folded_keys = [] {
    QSet<QString> keys{QStringLiteral("youtube")};
    for (const QString& key : SiteExtractorKeys()) keys.insert(key.toCaseFolded());
    return keys;
  }();
  static QHash<QString, QString> built_in;  // section + '/' + key, as read without a user file
  FuzzedDataProvider data(bytes, size);
  const QByteArray ini =
      "[domains]\n" + QByteArray::fromStdString(data.ConsumeRandomLengthString(1024));
  const QHash<QString, QString> user = IniValuesIn(ini, "domains", folded_keys, IniEncoding::kUtf8);
  const HostSettingLookup host_setting = [&user](const QString& section, const QString& key) {
    if (section == u"domains") {
      const auto found = user.find(key.toCaseFolded());
      if (found != user.end()) return *found;
    }
    const QString id = section + u'/' + key;
    auto found = built_in.find(id);
    if (found == built_in.end()) found = built_in.insert(id, HostSetting(section, key));
    return *found;
  };
  const QString address = QString::fromUtf8(data.ConsumeRemainingBytesAsString());
  const QString key = SiteKeyFor(address, host_setting);
  if (key != u"todaspaginas") {
    FUZZ_CHECK(key == u"youtube" || SiteExtractorKeys().contains(key));
    const QString domain = host_setting(QStringLiteral("domains"), key);
    FUZZ_CHECK(!domain.isEmpty() && address.contains(domain));
  }
  const QString headers = PageRequestHeaders(key);
  FUZZ_CHECK(headers.isEmpty() || headers.startsWith(u"\r\n"));
  return 0;
}
