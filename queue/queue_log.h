#pragma once

#include <QLoggingCategory>

// What a queue run skipped or could not keep: an entry, the queue file.
Q_DECLARE_LOGGING_CATEGORY(lcQueue)
