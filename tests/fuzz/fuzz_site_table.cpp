#include <cstdint>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/host_settings.h"
#include "download/extractors/site_extractors.h"
#include "download/site_table.h"
#include "tests/fuzz/fuzz_setup.h"

// The site table over any domain settings (the user's sites.ini) and any page address: the
// key found is "todaspaginas", or a site whose non-empty domain occurs in the address.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzHome();
  static const QString override_file = [] {
    QDir().mkpath(QFileInfo(HostSettingsOverrideFile()).path());
    return HostSettingsOverrideFile();
  }();
  FuzzedDataProvider data(bytes, size);
  const std::string ini = data.ConsumeRandomLengthString(1024);
  {
    QFile file(override_file);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[domains]\n");
    file.write(ini.data(), ini.size());
  }
  const QString address = QString::fromUtf8(data.ConsumeRemainingBytesAsString());
  const QString key = SiteKeyFor(address);
  if (key != u"todaspaginas") {
    FUZZ_CHECK(key == u"youtube" || SiteExtractorKeys().contains(key));
    const QString domain = HostSetting(QStringLiteral("domains"), key);
    FUZZ_CHECK(!domain.isEmpty() && address.contains(domain));
  }
  const QString headers = PageRequestHeaders(key);
  FUZZ_CHECK(headers.isEmpty() || headers.startsWith(u"\r\n"));
  return 0;
}
