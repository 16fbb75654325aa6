#pragma once

#include <QLoggingCategory>

// Why a conversion or a batch step failed: ffmpeg's start, exit and output.
Q_DECLARE_LOGGING_CATEGORY(lcConverter)
