/*
 * Keeps the user's settings in memory and moves them between conf.dat, the registry and their
 * listeners. LoadSettings pushes the decoded records through the public setters, so listeners hear
 * of each difference through Changed. A real change also clears saved_, which a successful
 * SaveSettings sets, and SaveSettingsAtEnd uses that flag to skip a needless second write. The
 * desktop notice choice bypasses the fields: it is read from the registry at each query.
 */
#include "settings/settings_store.h"

#include <cerrno>

#include <QFile>

#include "common/paths.h"
#include "common/registry.h"
#include "common/safe_save.h"
#include "common/variant_records.h"
#include "settings/settings_log.h"

namespace {

constexpr int kRecordCount = 5;
// Five string records of the greatest length a record can state: nothing past this is read.
constexpr qint64 kMostRecordBytes = kRecordCount * (4 + 0xFFFF);
constexpr qint64 kCopyChunk = 64 * 1024;

QString SettingsFile() { return WritableFile(QStringLiteral("conf.dat")); }

// Record 1 counts as checked when its value is the number 1, whatever type it was stored as.
bool IsNumberOne(const std::optional<VariantValue>& record) {
  bool ok = false;
  // Surrounding blanks and forms such as "1.0" pass; empty or non-numeric text leaves ok false.
  const double number = VariantText(record).trimmed().toDouble(&ok);
  return ok && number == 1;
}

}  // namespace

void SettingsStore::Set(QString& field, const QString& value, Key key) {
  if (field == value) return;
  field = value;
  // Cleared before Changed goes out: a slot that saves then sets the flag again, and it stays set.
  saved_ = false;
  Q_EMIT Changed(key);
}

void SettingsStore::SetPlayWhileLoading(bool checked) {
  if (play_while_loading_ == checked) return;
  play_while_loading_ = checked;
  saved_ = false;
  Q_EMIT Changed(Key::kPlayWhileLoading);
}

void SettingsStore::SetBackgroundChoice(const QString& value) {
  Set(background_choice_, value, Key::kBackgroundChoice);
}

void SettingsStore::SetHideWhenMinimised(const QString& value) {
  Set(hide_when_minimised_, value, Key::kHideWhenMinimised);
}

void SettingsStore::SetSkinName(const QString& value) { Set(skin_name_, value, Key::kSkinName); }

void SettingsStore::SetRestorePage(const QString& value) {
  Set(restore_page_, value, Key::kRestorePage);
}

void SettingsStore::SetLanguageValue(const QString& value) {
  Set(language_value_, value, Key::kLanguageValue);
}

void SettingsStore::ReadLanguageValue() {
  if (auto value = RegRead(kLanguageValueKey)) SetLanguageValue(*value);
}

namespace {

constexpr QStringView kNoticesValueKey = u"HKCU\\Software\\Brisol\\Avisos";

}  // namespace

bool SettingsStore::NoticesWanted() const {
  return RegRead(kNoticesValueKey).value_or(QString()) != u"0";
}

bool SettingsStore::SetNoticesWanted(bool wanted) {
  return RegWrite(kNoticesValueKey, wanted ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsStore::LoadSettings(const std::function<void(const QString&)>& apply_skin_by_name) {
  const QString path = SettingsFile();
  if (!QFile::exists(path) && !QFile(path).open(QIODevice::WriteOnly)) {
    qCWarning(lcSettings) << "could not create" << path;
  }

  QByteArray bytes;
  QFile file(path);
  // A failed open leaves bytes empty, and loading goes on with what the decoder makes of no bytes.
  if (file.open(QIODevice::ReadOnly)) bytes = file.read(kMostRecordBytes);
  file.close();

  const QList<std::optional<VariantValue>> records = DecodeVariantRecords(bytes, kRecordCount);
  SetBackgroundChoice(VariantText(records[1]));
  SetHideWhenMinimised(VariantText(records[2]));
  SetSkinName(VariantText(records[3]));
  SetRestorePage(VariantText(records[4]));
  SetPlayWhileLoading(IsNumberOne(records[0]));

  // ReadLanguageValue keeps the old value when the registry has none, so a reload must clear it
  // first.
  SetLanguageValue(QString());
  ReadLanguageValue();

  // Comes last, so that the callback finds the other settings already loaded.
  if (SkinNameChoice() == SkinChoice::kSkin && apply_skin_by_name) apply_skin_by_name(SkinName());
}

bool SettingsStore::SaveSettingsAtEnd() { return saved_ || SaveSettings(); }

bool SettingsStore::SaveSettings() {
  // The order is the file format: LoadSettings reads these back by position, from 0 for the play
  // mark to 4 for the restore page.
  const QByteArray records = EncodeIntegerRecord(play_while_loading_ ? 1 : 0) +
                             EncodeStringRecord(background_choice_) +
                             EncodeStringRecord(hide_when_minimised_) +
                             EncodeStringRecord(skin_name_) + EncodeStringRecord(restore_page_);

  const QString path = SettingsFile();
  saved_ = SaveFileSafely(path, [&](QIODevice& out) {
    if (out.write(records) != records.size()) return false;
    // Bytes of an older, longer file past the new records stay where they were.
    QFile old(path);
    if (!old.exists()) return true;
    if (!old.open(QIODevice::ReadOnly)) return false;
    // With 90 new bytes over an old file of 120, bytes 90 to 119 are copied behind the records; an
    // old file of 90 or fewer adds nothing.
    if (old.size() <= records.size()) return true;
    if (!old.seek(records.size())) return false;
    while (!old.atEnd()) {
      const QByteArray chunk = old.read(kCopyChunk);
      // An empty chunk before the end counts as failure too, since otherwise the loop could spin
      // without advancing.
      if (old.error() != QFileDevice::NoError || chunk.isEmpty() ||
          out.write(chunk) != chunk.size()) {
        return false;
      }
    }
    return true;
  });
  // EIO stands in when errno is 0, so a failed save never yields the 0 that means success.
  save_error_ = saved_ ? 0 : (errno != 0 ? errno : EIO);
  return saved_;
}

bool SettingsStore::UsesLanguageFile() const {
  return language_value_ == u"ingles" || language_value_ == u"frances";
}

void SettingsStore::ApplyLanguageAtLoad(
    const std::function<void()>& apply_main_window_texts) const {
  if (UsesLanguageFile() && apply_main_window_texts) apply_main_window_texts();
}

QString QtLanguageFor(const QString& language_value) {
  if (language_value == u"ingles") return QStringLiteral("en");
  if (language_value == u"frances") return QStringLiteral("fr");
  return QStringLiteral("es");
}

QString LanguageFileFor(const QString& language_value) {
  if (language_value == u"ingles") return AppFile(QStringLiteral("Ing.lng"));
  if (language_value == u"frances") return AppFile(QStringLiteral("Fra.lng"));
  return QString();
}
