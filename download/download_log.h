#pragma once

#include <QLoggingCategory>
#include <QString>

// What a download pass could not do: why it failed or went on without something (a scratch
// copy, a history line).
Q_DECLARE_LOGGING_CATEGORY(lcDownload)

// `text` (an address, or a message that may quote one) with the user:password part of every
// address in it left out, so that a log line never carries a password.
QString WithoutUserInfo(const QString& text);
