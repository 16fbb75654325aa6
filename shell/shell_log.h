#pragma once

#include <QLoggingCategory>

// What the main program's start and end could not do and went on without.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
