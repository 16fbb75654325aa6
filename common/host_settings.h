#pragma once

#include <QString>

// The host settings of sites.ini: every web address, site domain, home page, caption and
// service value the program uses. The user's sites.ini, HostSettingsOverrideFile(), overrides
// the build's copy in AppFolder() key by key; a key missing from both takes the built-in
// value. The secret values (the upload service's client identifiers, secret and developer key) come
// from the user's file only, so none set at build time ends up in the program or its folder.
// Sections: "hosts", "domains", "homepages", "captions", "services", "categories".
QString HostSetting(const QString& section, const QString& key);

// The user's sites.ini, beside registro.ini in the user's configuration folder. The program
// never writes it.
QString HostSettingsOverrideFile();
