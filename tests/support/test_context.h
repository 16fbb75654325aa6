#pragma once

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QStringList>

#include "common/host_settings.h"
#include "download/pass_timings.h"
#include "net/program_network.h"
#include "settings/app_context.h"
#include "settings/program_values.h"
#include "settings/settings_store.h"
#include "tests/support/scripted_prompts.h"

// The program context of a test: real settings, values and network stack, host settings from
// the sites.ini the test lays out, and fakes for the desktop (scripted prompts, recorded
// sounds and openings, a connection and a tray the test sets, a counted end of the program).
struct TestContext {
  TestContext() {
    PrepareProgramNetwork(network);
    context.prompts = &prompts;
    context.play_sound = [this](const QString& wav) { sounds << wav; };
    context.open_with_desktop = [this](const QString& file) {
      opened << file;
      return true;
    };
    context.is_online = [this] { return online; };
    context.tray_available = [this] { return tray; };
    context.settings = &settings;
    context.values = &values;
    context.network = &network;
    // yt-dlp may or may not be installed where tests run: only a test that asks for it gets it.
    context.host_setting = [this](const QString& section, const QString& key) {
      if (!ytdlp && section == u"resolver" && key == u"YtDlpFallback") return QStringLiteral("0");
      return HostSetting(section, key);
    };
    context.end_program = [this] { ++ended; };
  }
  TestContext(const TestContext&) = delete;
  TestContext& operator=(const TestContext&) = delete;

  // Back to a fresh start: no prompts, sounds, openings or cookies, online, with a tray.
  void Reset() {
    network.setCookieJar(new QNetworkCookieJar(&network));
    prompts = ScriptedPrompts();
    sounds.clear();
    opened.clear();
    online = true;
    tray = true;
    ended = 0;
  }

  operator AppContext&() { return context; }

  ScriptedPrompts prompts;
  QStringList sounds;
  QStringList opened;
  bool online = true;
  bool tray = true;
  int ended = 0;
  bool ytdlp = false;  // the yt-dlp fallback as sites.ini sets it
  SettingsStore settings;
  ProgramValues values;
  QNetworkAccessManager network;
  AppContext context;
};

// A program context whose host settings come from a table the test fills ("section/key" to
// value), not from any sites.ini.
struct TableContext : TestContext {
  TableContext() {
    context.host_setting = [this](const QString& section, const QString& key) {
      return hosts.value(section + u'/' + key);
    };
  }
  QHash<QString, QString> hosts;
};

// A download pass's waits made short; the order of events stays the program's.
inline PassTimings ShortPassTimings() {
  PassTimings timings;
  timings.deferred_start_ms = 10;
  timings.play_while_loading_ms = 20;
  timings.speed_sample_ms = 100;
  timings.speed_display_ms = 10;
  timings.resume_delays_ms = {10, 20, 40};
  return timings;
}
