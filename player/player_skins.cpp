#include "player/player_skins.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString SkinFolder(const QString& app_folder) { return app_folder + QStringLiteral("/skin"); }

QString FileBaseOf(const QString& name) { return name == u"Azul" ? QStringLiteral("Blue") : name; }

}  // namespace

QStringList KnownSkinNames() {
  return {"Normal",      "Azul",       "B-Studio",  "Chizh",   "Comander",   "Cool Breeze",
          "Copper",      "Corona",     "DogmaX",    "Droid",   "Green",      "Gris",
          "GT3",         "KOZ",        "LaST v1-2", "Mac",     "Mains",      "Messenger",
          "Metallic",    "MMD",        "Neo",       "Neophil", "Nightshade", "Office",
          "Orange Graf", "O-Universe", "Paper",     "Real",    "sknR",       "SoftCrystal",
          "St",          "Steel",      "TopSecret", "Tp",      "White",      "Winaqua",
          "Xtreme XP",   "Zega",       "Zhelezo",   "Zippo"};
}

QStringList AvailableSkinNames(const QString& app_folder) {
  const QStringList files =
      QDir(SkinFolder(app_folder)).entryList({QStringLiteral("*.skn")}, QDir::Files, QDir::Name);
  QStringList names{QStringLiteral("Normal")};
  QStringList covered;
  for (const QString& name : KnownSkinNames().mid(1)) {
    const QString file = FileBaseOf(name) + QStringLiteral(".skn");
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
  if (name.isEmpty() || name == u"Normal") return {};
  // Only a file that is there by that name: the name comes from confPlayer.dat.
  const QString file = FileBaseOf(name) + QStringLiteral(".skn");
  const QStringList files =
      QDir(SkinFolder(app_folder)).entryList({QStringLiteral("*.skn")}, QDir::Files);
  return files.contains(file) ? SkinFolder(app_folder) + u'/' + file : QString();
}
