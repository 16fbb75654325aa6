#include "menus/menus_log.h"

Q_LOGGING_CATEGORY(lcMenus, "dunmora.menus")
