#pragma once

#include <QLoggingCategory>

// What the menu windows could not do: the feedback post, a found video.
Q_DECLARE_LOGGING_CATEGORY(lcMenus)
