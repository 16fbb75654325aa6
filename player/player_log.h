#pragma once

#include <QLoggingCategory>

// Why a file did not play: the media, the playlist, the desktop services.
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)
