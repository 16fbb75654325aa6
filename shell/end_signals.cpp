#include "shell/end_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "shell/shell_log.h"

namespace {

#ifdef Q_OS_UNIX
// The handler's end of the pair; the event loop reads the other.
int signal_writer = -1;

void OnEndSignal(int /*signal*/) {
  const char byte = 1;
  // Async-signal-safe; a full pipe already holds a quit that is due.
  [[maybe_unused]] const ssize_t written = ::write(signal_writer, &byte, 1);
}
#endif

}  // namespace

void QuitOnEndSignals() {
#ifdef Q_OS_UNIX
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    qCWarning(lcShell) << "no end-signal pair; a signal ends the program without saving";
    return;
  }
  signal_writer = pair[0];
  auto* notifier =
      new QSocketNotifier(pair[1], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd = pair[1]] {
    char byte;
    [[maybe_unused]] const ssize_t got = ::read(fd, &byte, 1);
    // Not quit(): a window that refuses its close (the upload window only hides) would cancel
    // that, and a session end is not the user's to refuse.
    QCoreApplication::exit(0);
  });
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (const int end_signal : {SIGTERM, SIGINT, SIGHUP}) {
    // A start under nohup ignores SIGHUP, and should go on ignoring it.
    struct sigaction before {};
    if (sigaction(end_signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(end_signal, &action, nullptr);
  }
#endif
}
