#pragma once

#include <QList>
#include <QString>

class QTranslator;

// Qt's own texts (the buttons of message boxes, the file dialog, the context menus of text
// boxes and of web pages) in the language `locale` ("es", "fr"): the qtbase and qtwebengine
// translations of the Qt installation, installed into the application. Qt's texts are English
// already, so "en" loads nothing. A catalogue the installation lacks is skipped (Debian ships
// no French qtwebengine one). The installed translations (the application owns them). Call
// once, after the application object exists and before any window.
QList<QTranslator*> InstallQtTranslations(const QString& locale);
