#pragma once

#include <optional>

#include <QString>
#include <QStringView>

// String values addressed by registry key texts. They live in one INI file, registro.ini, in
// the user's configuration folder ($XDG_CONFIG_HOME/dunmora), except kLogonRunValue, which is
// the XDG autostart entry $XDG_CONFIG_HOME/autostart/dunmora.desktop. Key texts compare
// without regard to case.

inline constexpr QStringView kLanguageValueKey = u"HKLM\\Software\\Brisol\\Lenguaje";
// "1": the subtitles of a video that yt-dlp finds are saved beside it.
inline constexpr QStringView kSubtitlesValueKey = u"HKCU\\Software\\Brisol\\Subtitulos";
inline constexpr QStringView kLogonRunValue =
    u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\Youtube kelvaro";

// The value of `key`, or nothing when it is absent or cannot be read. For kLogonRunValue: the
// Exec command of the autostart entry with its escapes undone and its quotes kept. Other values
// come back cut at 255 characters, as the INI reader gives them.
std::optional<QString> RegRead(QStringView key);

// Stores `value` under `key`, replacing the whole file safely. False when it could not be
// written, and for a key or value holding a control character or a key holding "=" (either
// would forge other entries).
bool RegWrite(QStringView key, const QString& value);

// Removes `key`. False only when the file could not be rewritten.
bool RegDelete(QStringView key);

// The text kLogonRunValue must hold to start this program at log-on:
// a double quote, AppFolder() + "/dunmora", a double quote, " kvzt".
QString LogonRunCommand();

// Where the values live; created on the first write.
QString RegistryFile();
QString AutostartFile();
