#include "shell/start_steps.h"

#include <QDir>

#include "common/paths.h"
#include "settings/app_context.h"
#include "settings/program_values.h"
#include "shell/shell_log.h"

void RunSplashLoadSteps(AppContext& context) {
  const QString youtube = LookUpHostSetting(context.host_setting, QStringLiteral("hosts"),
                                            QStringLiteral("YoutubeHost"));
  context.values->SetBrowserHome(youtube + u'/');
  if (!QDir().mkpath(DownloadFolder())) {
    qCWarning(lcShell) << "could not make the download folder" << DownloadFolder();
  }
}
