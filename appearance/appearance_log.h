#pragma once

#include <QLoggingCategory>

// What a skin or background could not load, and what was worn instead.
Q_DECLARE_LOGGING_CATEGORY(lcAppearance)
