/*
 * Forgets the chosen developer room on reset, so a later run in the same process starts without
 * it.
 */
#include "main/main_statics.h"

#include "main/home_stage_entry.h"
#include "platform/util/reset_point.h"

namespace Quillmoor::Main {

void ResetMainStatics() { DeveloperRoom::Current().reset(); }

}  // namespace Quillmoor::Main

QUILLMOOR_RESET_POINT(main, Quillmoor::Main::ResetMainStatics)
