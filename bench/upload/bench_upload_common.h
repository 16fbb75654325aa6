// What both upload benchmark programs give the upload session: a program context with silent
// prompts, the upload host, a token, and a form that passes the checks.
#pragma once

#include <cstdio>

#include <QNetworkAccessManager>
#include <QString>

#include "common/user_prompts.h"
#include "settings/app_context.h"
#include "settings/program_values.h"
#include "settings/settings_store.h"
#include "upload/upload_session.h"

namespace bench_upload {

class SilentPrompts : public UserPrompts {
 public:
  void Message(const QString& text, const QString&, Icon) override { last = text; }
  Answer Question(const QString&, const QString&) override { return Answer::kCancel; }
  QString Input(const QString&, const QString&, const QString&) override { return {}; }
  QString last;
};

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
  SilentPrompts prompts;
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
  if (program.prompts.last.startsWith(QStringLiteral("Video Subido"))) return 0;
  std::fprintf(stderr, "bench_upload: %s\n", qPrintable(program.prompts.last));
  return 1;
}

}  // namespace bench_upload
