#pragma once

#include <QString>

class QTranslator;

// Qt's own texts (the buttons of message boxes, the file dialog, the context menus of text
// boxes) in the language `locale` ("es", "fr"): the qtbase translation of the Qt installation,
// installed into the application. Qt's texts are English already, so "en" loads nothing.
// The installed translation (the application owns it), or null when none was. Call once,
// after the application object exists and before any window.
QTranslator* InstallQtTranslations(const QString& locale);
