/*
 * Defines the logging category that the browser sources write their debug messages to.
 */
#include "browser/browser_log.h"

Q_LOGGING_CATEGORY(lcBrowser, "dunmora.browser")
