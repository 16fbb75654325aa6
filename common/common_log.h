#pragma once

#include <QLoggingCategory>

// What the common code could not do and went on without.
Q_DECLARE_LOGGING_CATEGORY(lcCommon)
