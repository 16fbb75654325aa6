// What both upload benchmark programs give the upload session: a program context with recorded
// prompts, the upload host, a token, and a form that passes the checks.
#pragma once

#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QString>
#include <QTimer>

#include "settings/app_context.h"
#include "settings/program_values.h"
#include "settings/settings_store.h"
#include "tests/support/scripted_prompts.h"
#include "upload/upload_session.h"

namespace bench_upload {

struct Program {
  // `ca_file`: a PEM authority to trust besides the system's, for an https host.
  explicit Program(const QString& host, const QString& ca_file = {}) {
    context.prompts = &prompts;
    context.settings = &settings;
    context.values = &values;
    context.network = &network;
    context.host_setting = [host, ca_file](const QString& section, const QString& key) {
      if (key == u"UploadHost") return host;
      if (key == u"UploadCaFile") return ca_file;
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

// Ends the event loop once the session is back to editing after it set out, whether the upload
// ended with a reply or failed before it connected.
inline void QuitWhenOver(UploadSession& session) {
  auto set_out = std::make_shared<bool>(false);
  QObject::connect(&session, &UploadSession::Changed, [&session, set_out] {
    if (session.CurrentState() != UploadSession::State::kEditing) {
      *set_out = true;
    } else if (*set_out) {
      QTimer::singleShot(0, QCoreApplication::quit);
    }
  });
}

inline int Outcome(const Program& program) {
  const QStringList texts = program.prompts.AskedTexts();
  const QString last = texts.value(texts.size() - 1);  // empty when nothing was said
  if (last.startsWith(QStringLiteral("Video Subido"))) return 0;
  std::fprintf(stderr, "bench_upload: %s\n", qPrintable(last));
  return 1;
}

}  // namespace bench_upload
