#pragma once

#include <QLoggingCategory>

// What the built-in browser could not do: a page, a favourite, a hand-over.
Q_DECLARE_LOGGING_CATEGORY(lcBrowser)
