/*
 * Matches skin names with the .skn files in the skin folder. SkinFileBase turns a listed name into
 * its file's base name, and both the offered list and the lookup go through it, so a name picked
 * from the known ones finds the same file again.
 */
#include "player/player_skins.h"

#include <QDir>
#include <QFileInfo>

#include "common/skin_names.h"

namespace {

QString SkinFolder(const QString& app_folder) { return app_folder + QStringLiteral("/skin"); }

}  // namespace

QStringList KnownSkinNames() { return SkinNames(); }

QStringList AvailableSkinNames(const QString& app_folder) {
  const QStringList files =
      QDir(SkinFolder(app_folder)).entryList({QStringLiteral("*.skn")}, QDir::Files, QDir::Name);
  QStringList names{kNoSkinName.toString()};
  // Holds file names, not skin names: Blue.skn, already offered as "Azul", must not appear again
  // as "Blue".
  QStringList covered;
  for (const QString& name : KnownSkinNames().mid(1)) {
    const QString file = SkinFileBase(name) + QStringLiteral(".skn");
    if (files.contains(file)) {
      names.append(name);
      covered.append(file);
    }
  }
  for (const QString& file : files) {
    if (!covered.contains(file)) names.append(QFileInfo(file).completeBaseName());
  }
  return names;
}

QString SkinFileOf(const QString& app_folder, const QString& name) {
  if (name.isEmpty() || name == kNoSkinName) return {};
  // Only a file that is there by that name: the name comes from confPlayer.dat.
  const QString file = SkinFileBase(name) + QStringLiteral(".skn");
  const QStringList files =
      QDir(SkinFolder(app_folder)).entryList({QStringLiteral("*.skn")}, QDir::Files);
  // The listing holds bare file names, so a name with a folder part in it matches none.
  return files.contains(file) ? SkinFolder(app_folder) + u'/' + file : QString();
}
