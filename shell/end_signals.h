#pragma once

// Turns SIGTERM, SIGINT and SIGHUP into an orderly end: the event loop ends (so aboutToQuit
// runs) instead of the process dying where it stands. A second signal of the same kind, when
// the quit hangs, ends the process at once. Call once, after the application object exists.
void QuitOnEndSignals();
