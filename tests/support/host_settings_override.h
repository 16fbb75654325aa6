#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/host_settings.h"

// Replaces the user's sites.ini, the override of the host settings, with `ini`. Tests run it
// inside a TestHome, so the real user's file is never touched.
inline bool WriteHostSettingsOverride(const QByteArray& ini) {
  const QString path = HostSettingsOverrideFile();
  if (!QDir().mkpath(QFileInfo(path).path())) return false;
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(ini) == ini.size();
}
