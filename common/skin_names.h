#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The stored SkinName of "no skin", byte for byte as conf.dat holds it.
inline constexpr QStringView kNoSkinName = u"Normal";

// What a SkinName chooses. Only kNoSkinName, compared exactly, is no skin: an empty name (a
// missing or short conf.dat) and any other text choose a skin, which then may have no file.
enum class SkinChoice { kNoSkin, kSkin };
SkinChoice SkinChoiceOf(QStringView name);

// The skin names shared by both programs, in the order the options window lists them;
// kNoSkinName first.
const QStringList& SkinNames();

// The base name of `name`'s file in AppFolder/skin: the name itself, but "Azul" lives in
// Blue.skn.
QString SkinFileBase(const QString& name);
