/*
 * Defines the queue's logging category, which logging rules address as dunmora.queue.
 */
#include "queue/queue_log.h"

Q_LOGGING_CATEGORY(lcQueue, "dunmora.queue")
