#include "download/download_log.h"

Q_LOGGING_CATEGORY(lcDownload, "dunmora.download")
