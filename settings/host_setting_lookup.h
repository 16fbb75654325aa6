#pragma once

#include <functional>

#include <QString>

// sites.ini: section and key to value.
using HostSettingLookup = std::function<QString(const QString& section, const QString& key)>;

// The value `host_setting` gives; empty without a lookup (tests may give none).
inline QString LookUpHostSetting(const HostSettingLookup& host_setting, const QString& section,
                                 const QString& key) {
  return host_setting ? host_setting(section, key) : QString();
}
