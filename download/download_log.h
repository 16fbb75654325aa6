#pragma once

#include <QLoggingCategory>

// What a download pass could not do and went on without (a scratch copy, a history line).
Q_DECLARE_LOGGING_CATEGORY(lcDownload)
