#include "common/child_process.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

#include <QProcess>

void EndChildrenWithThisProgram(QProcess& process, bool own_group) {
  const pid_t parent_pid = ::getpid();
  process.setChildProcessModifier([parent_pid, own_group] {
    // In the forked child: async-signal-safe calls only.
    if (own_group) ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent_pid) ::_exit(127);  // the parent died before the prctl
  });
}
