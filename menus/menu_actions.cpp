/*
 * Holds the menu's choices and opens its folder and web pages. Two small tables drive it: one
 * gives each quality item its code, the other gives each language its donation and gallery values.
 * The page methods turn a language or item name into a settings key or an address, and Open passes
 * the result to the desktop. An unknown name gives an empty string on the way, which ends in false
 * with nothing opened.
 */
#include "menus/menu_actions.h"

#include <QUrl>

#include "common/paths.h"
#include "common/user_prompts.h"
#include "i18n/text_keys.h"
#include "menus/menus_log.h"
#include "settings/app_context.h"
#include "settings/settings_store.h"

using namespace Qt::StringLiterals;

namespace {

// MenuWindow::BuildMainMenu pairs these rows by position with its own array of captions, so
// adding, removing or moving a row needs the same change there. The names also serve as the object
// names of the menu items.
constexpr QualityItem kQualityItems[] = {
    {u"calidadnormal", u"0", true},
    {u"mp4calidad", u"5", true},
    {u"calidadhd", u"22", true},
    {u"calidad3gp", u"", false},
};

struct LanguageRow {
  QStringView language;
  QStringView currency;
  QStringView country;
  QStringView gallery_setting;
};

constexpr LanguageRow kLanguageRows[] = {
    {u"español", u"MXN", u"MX", u"GalleryPageEs"},
    {u"ingles", u"USD", u"US", u"GalleryPageEn"},
    {u"frances", u"USD", u"FR", u"GalleryPageFr"},
};

// An exact match, case and accent included: "español" finds its row, "Español" gives null.
const LanguageRow* RowOf(const QString& language_value) {
  for (const LanguageRow& row : kLanguageRows) {
    if (row.language == language_value) return &row;
  }
  return nullptr;
}

}  // namespace

std::span<const QualityItem> QualityItems() { return kQualityItems; }

QString DonationAddress(const QString& language_value, const QString& paypal_host,
                        const QString& account) {
  const LanguageRow* row = RowOf(language_value);
  if (row == nullptr || paypal_host.isEmpty()) return {};
  // The account is the one value encoded here, so an "@" in it becomes "%40"; the fixed texts are
  // written already encoded. For "frances" the list carries "currency_code=USD" and "lc=FR".
  const QStringList pairs = {
      QStringLiteral("cmd=_donations"),
      u"business="_s + QString::fromLatin1(QUrl::toPercentEncoding(account)),
      QStringLiteral("item_name=Programa%20Descargador%20de%20videos%20%28Kelvaro%29"),
      QStringLiteral("item_number=Donacion"),
      QStringLiteral("no_shipping=0"),
      QStringLiteral("cn=Comentarios"),
      QStringLiteral("tax=0"),
      u"currency_code="_s + row->currency.toString(),
      u"lc="_s + row->country.toString(),
      QStringLiteral("bn=PP%2dDonationsBF"),
      QStringLiteral("charset=UTF%2d8"),
  };
  return paypal_host + u"/cgi-bin/webscr?"_s + pairs.join(u'&');
}

QString GalleryPageSetting(const QString& language_value) {
  const LanguageRow* row = RowOf(language_value);
  return row == nullptr ? QString() : row->gallery_setting.toString();
}

QString MakerPageSetting(QStringView item) {
  if (item == u"paginainicio") return QStringLiteral("MakerHomePage");
  if (item == u"perfyoutube") return QStringLiteral("MakerYoutubePage");
  if (item == u"hi5") return QStringLiteral("MakerHi5Page");
  return {};
}

MenuActions::MenuActions(AppContext& context, QObject* parent)
    : QObject(parent), context_(context) {}

// "mp4calidad" sets the code "5" and emits both strings; "calidad3gp" is found but not choosable,
// so it returns false before anything is set or emitted.
bool MenuActions::ChooseQuality(QStringView item) {
  for (const QualityItem& quality : kQualityItems) {
    if (quality.name != item) continue;
    if (!quality.choosable) return false;
    chosen_quality_ = quality.name.toString();
    youtube_quality_ = quality.code.toString();
    Q_EMIT QualityChosen(chosen_quality_, youtube_quality_);
    return true;
  }
  return false;
}

bool MenuActions::PlayWhileLoading() const {
  return context_.settings != nullptr && context_.settings->PlayWhileLoading();
}

void MenuActions::TogglePlayWhileLoading() {
  // Without a settings store nothing is kept, and PlayWhileLoading goes on answering false.
  if (context_.settings != nullptr) context_.settings->SetPlayWhileLoading(!PlayWhileLoading());
}

bool MenuActions::OpenDownloadFolder() { return Open(DownloadFolder()); }

void MenuActions::ShowHelp() {
  if (context_.prompts == nullptr) return;
  context_.prompts->Message(RuntimeText(RuntimeTextKey::kAyudasdmon), QString(),
                            UserPrompts::Icon::kInformation);
}

bool MenuActions::OpenDonationPage() {
  return Open(DonationAddress(LanguageValue(), Setting(QStringLiteral("hosts"), u"PaypalHost"_s),
                              Setting(QStringLiteral("services"), u"DonationAccount"_s)));
}

bool MenuActions::OpenMakerPage(QStringView item) {
  const QString key = MakerPageSetting(item);
  // The key is tested first, so an unknown item never reaches the settings lookup.
  return !key.isEmpty() && Open(Setting(QStringLiteral("services"), key));
}

bool MenuActions::OpenGallery() {
  const QString key = GalleryPageSetting(LanguageValue());
  return !key.isEmpty() && Open(Setting(QStringLiteral("services"), key));
}

QString MenuActions::Setting(const QString& section, const QString& key) const {
  return LookUpHostSetting(context_.host_setting, section, key);
}

QString MenuActions::LanguageValue() const {
  // The store follows the registry value the options window writes.
  return context_.settings != nullptr ? context_.settings->LanguageValue() : QString();
}

bool MenuActions::Open(const QString& address) const {
  if (address.isEmpty() || !context_.open_with_desktop) {
    qCDebug(lcMenus) << "no address to open, or no desktop to open it";
    return false;
  }
  if (context_.open_with_desktop(address)) return true;
  // Logs the host alone, which keeps the donation account in the query out of the log.
  qCDebug(lcMenus) << "the desktop did not open" << QUrl(address).host();
  return false;
}
