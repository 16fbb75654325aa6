#pragma once

#include <QString>
#include <QStringList>

// The skin names shared by both programs, in the order the options window lists them;
// "Normal" (no skin) first.
const QStringList& SkinNames();

// The base name of `name`'s file in AppFolder/skin: the name itself, but "Azul" lives in
// Blue.skn.
QString SkinFileBase(const QString& name);
