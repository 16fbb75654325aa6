#include "browser/favourites.h"

#include <QFile>
#include <QStringBuilder>

#include "common/list_file.h"
#include "common/safe_save.h"
#include "i18n/text_keys.h"

namespace {

constexpr int kFieldCount = 2;

QString Text(const ListField& field) {
  const auto* text = std::get_if<QString>(&field);
  return text != nullptr ? *text : QString();
}

}  // namespace

QString AddFavouriteTitle() { return RuntimeText(RuntimeTextKey::kFavoritostit); }

QString AddFavouritePrompt() {
  return RuntimeText(RuntimeTextKey::kAgregafav) % QStringLiteral("\r\n\r\n\r\n\r\n\r\n") %
         RuntimeText(RuntimeTextKey::kNombrefav);
}

QString FavouriteName(const QString& answer) {
  QString name = answer;
  for (QChar& c : name) {
    if (QStringView(u"/\\<>:|\"*?&").contains(c)) c = u' ';
  }
  return name;
}

QString StoredFavouriteAddress(const QString& address) {
  QString stored = address;
  return stored.replace(u'"', QStringLiteral("%22"));
}

bool AddFavourite(const QString& path, const QString& address, const QString& name) {
  if (name.isEmpty()) return false;
  return AppendListRecord(path, {StoredFavouriteAddress(address), name});
}

QStringList FavouriteNames(const QString& path) {
  QStringList names;
  for (const ListRecord& record : ReadListFile(path, kFieldCount)) names << Text(record[1]);
  return names;
}

std::optional<QString> FavouriteAddress(const QString& path, int index) {
  const QList<ListRecord> records = ReadListFile(path, kFieldCount);
  if (index < 0 || index >= records.size()) return std::nullopt;
  return Text(records[index][0]);
}

bool ClearFavourites(const QString& path) {
  QFile::remove(path);
  return SaveFileSafely(path, QByteArrayView());
}
