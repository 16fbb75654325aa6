#pragma once

#include <QLoggingCategory>

// Why a request failed: the connection, the proxy, the answer's framing.
Q_DECLARE_LOGGING_CATEGORY(lcNet)
