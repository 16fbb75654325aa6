#pragma once

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

// A temporary home for one test run: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME
// point into it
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
    qputenv("XDG_CACHE_HOME", QFile::encodeName(filePath(QStringLiteral("cache"))));
    // The single-instance rendezvous lives here: tests running side by side stay apart.
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path()));
  }
};

// The environment of a real program a test starts on the display of the run: HOME,
// XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME inside `home`, laid out as in a TestHome, and
// no offscreen platform. The runtime folder is the caller's to choose.
inline QProcessEnvironment ProgramEnvironment(const QTemporaryDir& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
  return env;
}
