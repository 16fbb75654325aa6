// A whole download pass for run.sh to time against curl (bench_fetch times the transfer
// channel alone).
//   bench_download pass <watch page> <app folder>
//                                           a whole pass as a user has it: the watch page
//                                           typed into the shown main window and "Descargar"
//                                           pressed, the page, the transfer and the save
//                                           into DownloadFolder() with the window's own
//                                           prompts; prints the time until the saved file is
//                                           in place and how late a 50 ms timer of the window
//                                           fired meanwhile, and the saved file's path

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "common/host_settings.h"
#include "common/paths.h"
#include "common/qt_user_prompts.h"
#include "download/file_transfer.h"
#include "i18n/text_keys.h"
#include "net/program_network.h"
#include "settings/app_context.h"
#include "settings/program_values.h"
#include "settings/settings_store.h"
#include "shell/desktop_parts.h"
#include "shell/main_window.h"
#include "tests/support/host_settings_override.h"

namespace {

constexpr int kTickMs = 50;

// The host settings of the user's sites.ini: YouTube is the server of `page`.
bool PointYouTubeAt(const QUrl& page) {
  const QString host = page.toString(QUrl::RemovePath | QUrl::RemoveQuery);
  return WriteHostSettingsOverride(
      "[hosts]\nYoutubeHost=" + host.toUtf8() +
      "\n[domains]\nyoutube=" + (page.authority() + page.path()).toUtf8() + "\n");
}

int Pass(const QString& page, const QString& app_folder) {
  SetAppFolder(app_folder);
  if (!PointYouTubeAt(QUrl(page))) {
    std::fprintf(stderr, "bench_download: cannot write %s\n",
                 qPrintable(HostSettingsOverrideFile()));
    return 1;
  }
  // The program's own parts, as its entry puts them together; online, with no tray.
  DesktopParts parts;
  parts.context.is_online = [] { return true; };
  parts.context.tray_available = [] { return false; };
  parts.context.end_program = {};
  AppContext& context = parts.context;
  QtUserPrompts& prompts = parts.prompts;
  MainWindow window(context);
  prompts = QtUserPrompts(&window);
  window.show();
  DownloadSession& session = window.Session();

  // Lateness of each tick against the 50 ms it was due after the previous one, in ms, and
  // when in the pass the worst one came.
  QList<double> late_ms;
  double worst_at_s = 0;
  QElapsedTimer tick_clock;
  QElapsedTimer pass_clock;
  QTimer tick(&window);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const double late = std::max(0.0, tick_clock.nsecsElapsed() / 1e6 - kTickMs);
    if (late_ms.isEmpty() || late > *std::max_element(late_ms.begin(), late_ms.end())) {
      worst_at_s = pass_clock.nsecsElapsed() / 1e9;
    }
    late_ms.append(late);
    tick_clock.restart();
  });
  // When the transfer began, to place the worst tick in the pass.
  double transfer_at_s = 0;
  QObject::connect(&session, &DownloadSession::CaptionChanged, [&](const QString& caption) {
    if (transfer_at_s == 0 && caption == RuntimeText(RuntimeTextKey::kDescar)) {
      transfer_at_s = pass_clock.nsecsElapsed() / 1e9;
    }
  });

  double pass_s = 0;
  PassOutcome outcome = PassOutcome::kFailed;
  QObject::connect(&session, &DownloadSession::PassEnded, [&](PassOutcome ended) {
    pass_s = pass_clock.nsecsElapsed() / 1e9;
    outcome = ended;
    // One more tick's worth, so a stall at the very end is seen too.
    QTimer::singleShot(2 * kTickMs, [] { QApplication::quit(); });
  });
  QTimer::singleShot(500, [&] {
    auto* address_box = window.findChild<QLineEdit*>(QStringLiteral("Text1"));
    address_box->setText(page);
    tick_clock.start();
    tick.start(kTickMs);
    pass_clock.start();
    window.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
  });
  QApplication::exec();

  if (late_ms.isEmpty()) late_ms.append(0);
  std::sort(late_ms.begin(), late_ms.end());
  const double p99 = late_ms[std::min<qsizetype>(late_ms.size() - 1, late_ms.size() * 99 / 100)];
  const QStringList saved = QDir(DownloadFolder()).entryList({QStringLiteral("Brisol *")});
  std::printf(
      "pass_s %.4f ticks %lld p50_late_ms %.1f p99_late_ms %.1f max_late_ms %.1f worst_at_s %.3f "
      "transfer_at_s %.3f saved %s\n",
      pass_s, static_cast<long long>(late_ms.size()), late_ms[late_ms.size() / 2], p99,
      late_ms.last(), worst_at_s, transfer_at_s,
      saved.size() == 1 ? qPrintable(DownloadFolder() + u'/' + saved.front()) : "-");
  if (outcome != PassOutcome::kSaved || saved.size() != 1) {
    std::fprintf(stderr, "bench_download: the pass saved nothing\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const QString mode = argc == 4 ? QString::fromLocal8Bit(argv[1]) : QString();
  if (mode == u"pass") {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dunmora"));
    QCoreApplication::setOrganizationName(QStringLiteral("dunmora"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    return Pass(app.arguments().at(2), app.arguments().at(3));
  }
  std::fprintf(stderr, "usage: bench_download pass <page> <app folder>\n");
  return 2;
}
