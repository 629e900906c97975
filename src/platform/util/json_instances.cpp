/*
 * Emits the explicit instantiations; the empty macro argument leaves out `extern`.
 */
#include "platform/util/json_instances.h"

QUILL_JSON_INSTANCES()
