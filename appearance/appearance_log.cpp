/*
 * Defines the log category that skin, background and options code share.
 */
#include "appearance/appearance_log.h"

Q_LOGGING_CATEGORY(lcAppearance, "dunmora.appearance")
