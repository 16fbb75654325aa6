/*
 * Defines the logging category that the upload code reports to.
 */
#include "upload/upload_log.h"

Q_LOGGING_CATEGORY(lcUpload, "dunmora.upload")
