#pragma once

#include <QLoggingCategory>

// What the i18n code could not do and went on without.
Q_DECLARE_LOGGING_CATEGORY(lcI18n)
