#pragma once

#include <span>

#include <QObject>
#include <QString>
#include <QStringView>

struct AppContext;

// A quality item of the main menu and the YouTubeQuality code it gives.
struct QualityItem {
  QStringView name;
  QStringView code;
  bool choosable;
};

// The four quality items in menu order: Normal "0", HQ "5", HD "22", and the 3gp item, which
// nothing enables.
std::span<const QualityItem> QualityItems();

// PayPal's donation page for `language_value` ("español", "ingles", "frances"), or empty for
// any other value. `paypal_host` is scheme and host; `account` the receiving account.
QString DonationAddress(const QString& language_value, const QString& paypal_host,
                        const QString& account);

// The [services] key of the gallery page for `language_value`, or empty for any other value.
QString GalleryPageSetting(const QString& language_value);

// The [services] key of a maker's page item ("paginainicio", "perfyoutube", "hi5"), or empty.
QString MakerPageSetting(QStringView item);

// The rules behind the main menu's items that need no window: the quality choice, the
// "Reproducir Video" mark, and the folder, help and web pages the menu opens. Every address
// comes from sites.ini and goes to the desktop's default handler as one argument.
class MenuActions : public QObject {
  Q_OBJECT

 public:
  explicit MenuActions(AppContext& context, QObject* parent = nullptr);

  // The quality item carrying the mark: "calidadnormal" at start.
  QString ChosenQuality() const { return chosen_quality_; }
  // YouTubeQuality as the menu set it: empty until the first choice (taken as "0").
  QString YouTubeQuality() const { return youtube_quality_; }
  // Marks `item` alone and gives YouTubeQuality its code; choosing the marked item again sets
  // the same state again. False, nothing changed, for an item that cannot be chosen.
  bool ChooseQuality(QStringView item);

  // "Reproducir Video": PlayWhileLoading flips, kept in conf.dat by the settings store.
  bool PlayWhileLoading() const;
  void TogglePlayWhileLoading();

  // The hidden "abrir carpeta" button behind both "Abrir carpeta" items: DownloadFolder in the
  // file manager. False when the desktop could not take it (nothing is shown then).
  bool OpenDownloadFolder();
  // "Ay&uda": the help message.
  void ShowHelp();
  // The donation page of the language value; false, nothing opened, without a known language.
  bool OpenDonationPage();
  // One of the maker's three pages.
  bool OpenMakerPage(QStringView item);
  // The main window's "Galeria de Imagenes": the gallery page of the language value.
  bool OpenGallery();

 Q_SIGNALS:
  // The mark moved to `item` and YouTubeQuality became `youtube_quality`.
  void QualityChosen(const QString& item, const QString& youtube_quality);

 private:
  QString Setting(const QString& section, const QString& key) const;
  QString LanguageValue() const;
  bool Open(const QString& address) const;

  AppContext& context_;
  QString chosen_quality_ = QStringLiteral("calidadnormal");
  QString youtube_quality_;
};
