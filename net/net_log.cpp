/*
 * Defines the category behind lcNet, filtered in logging rules as dunmora.net.
 */
#include "net/net_log.h"

Q_LOGGING_CATEGORY(lcNet, "dunmora.net")
