#pragma once

#include <QString>
#include <QStringList>

// The player's skins: the same skin files (Qt style sheets in AppFolder/skin) as the main
// program's.

// The 40 names of the old list, "Normal" first.
QStringList KnownSkinNames();

// The names the skin list offers: "Normal", then the known names whose file is in
// `app_folder`/skin, then any other skin file there by its name.
QStringList AvailableSkinNames(const QString& app_folder);

// The file of `name`: "Azul" is Blue.skn, "Normal" has none, a name with no file has none.
QString SkinFileOf(const QString& app_folder, const QString& name);
