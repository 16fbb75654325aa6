/*
 * Defines the logging category that the player's debug messages go to.
 */
#include "player/player_log.h"

Q_LOGGING_CATEGORY(lcPlayer, "dunmora.player")
