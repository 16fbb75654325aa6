#pragma once

#include <QLoggingCategory>

// Why a login or an upload failed: the connection, the answer, the account.
Q_DECLARE_LOGGING_CATEGORY(lcUpload)
