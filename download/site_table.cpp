#include "download/site_table.h"

#include <array>

#include "common/host_settings.h"

namespace {

// The sites in the order their domains are tried: an address holding two domains belongs to
// the site that comes first here.
constexpr std::array<const char16_t*, 19> kSiteKeys = {
    u"youtube", u"dailymotion", u"tutv",       u"yahoo",   u"joj",        u"xvideos", u"youporn",
    u"220ro",   u"blastro",     u"megavideo",  u"myspace", u"elbutanero", u"goear",   u"vxv",
    u"libero",  u"terra",       u"dalealplay", u"mp3tube", u"lastfm"};

}  // namespace

QString SiteKeyFor(const QString& page_address) { return SiteKeyFor(page_address, HostSetting); }

QString SiteKeyFor(const QString& page_address, const HostSettingLookup& host_setting) {
  for (const char16_t* key : kSiteKeys) {
    const QString site_key = QString::fromUtf16(key);
    const QString domain = LookUpHostSetting(host_setting, QStringLiteral("domains"), site_key);
    // An empty domain would occur in every address; it stands for a site switched off.
    if (!domain.isEmpty() && page_address.contains(domain, Qt::CaseSensitive)) return site_key;
  }
  return QStringLiteral("todaspaginas");
}

QString PageRequestHeaders(const QString& site_key) {
  if (site_key != u"goear") return QString();
  return QStringLiteral(
      "\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0; .NET CLR "
      "1.1.4322; InfoPath.2; .NET CLR 2.0.50727; .NET CLR 3.0.04506.30; .NET CLR 3.0.4506.2152; "
      ".NET CLR 3.5.30729)\r\nAccept: */*\r\nConnection: Keep-Alive");
}
