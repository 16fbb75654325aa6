/*
 * Defines the logging category that the settings code writes its warnings under.
 */
#include "settings/settings_log.h"

Q_LOGGING_CATEGORY(lcSettings, "dunmora.settings")
