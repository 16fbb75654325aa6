#pragma once

#include <QFile>
#include <QTemporaryDir>

// A temporary home for one test run: HOME, XDG_CONFIG_HOME and XDG_DATA_HOME point into it
// from its construction on, so nothing a test does reaches the real user's files (documents,
// configuration, autostart entries, the single-instance rendezvous). Read like the
// QTemporaryDir it is.
class TestHome : public QTemporaryDir {
 public:
  TestHome() {
    if (!isValid()) return;
    qputenv("HOME", QFile::encodeName(path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(filePath(QStringLiteral("data"))));
    // The single-instance rendezvous lives here: tests running side by side stay apart.
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path()));
  }
};
