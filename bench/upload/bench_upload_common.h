// What both upload benchmark programs give the upload session: a program context with recorded
// prompts, the upload host, a token, and a form that passes the checks.
#pragma once

#include <cstdio>

#include <QNetworkAccessManager>
#include <QString>

#include "settings/app_context.h"
#include "settings/program_values.h"
#include "settings/settings_store.h"
#include "tests/support/scripted_prompts.h"
#include "upload/upload_session.h"

namespace bench_upload {

struct Program {
  explicit Program(const QString& host) {
    context.prompts = &prompts;
    context.settings = &settings;
    context.values = &values;
    context.network = &network;
    context.host_setting = [host](const QString& section, const QString& key) {
      if (key == u"UploadHost") return host;
      return QString();
    };
    values.SetAuthToken(QStringLiteral("bench-token"));
  }
  ScriptedPrompts prompts;
  SettingsStore settings;
  ProgramValues values;
  QNetworkAccessManager network;
  AppContext context;
};

inline void Fill(UploadSession& session, const QString& file) {
  session.SetTimings({10000, 1000, 1, 120000});
  session.LoggedIn(QStringLiteral("bench"));
  session.ShowChosenFile(file);
  session.SetTitle(QStringLiteral("Bench"));
  session.SetDescription(QStringLiteral("bench upload"));
  session.SetKeywords(QStringLiteral("bench"));
  session.ChooseCategory(QStringLiteral("Juego"));
}

inline int Outcome(const Program& program) {
  const QStringList texts = program.prompts.AskedTexts();
  const QString last = texts.value(texts.size() - 1);  // empty when nothing was said
  if (last.startsWith(QStringLiteral("Video Subido"))) return 0;
  std::fprintf(stderr, "bench_upload: %s\n", qPrintable(last));
  return 1;
}

}  // namespace bench_upload
