#include "profile/profile_statics.h"

#include "platform/util/reset_point.h"
#include "profile/player_data_login_log.h"
#include "profile/player_profile.h"
#include "profile/profile_data_packs.h"

namespace Quillmoor::Profile {

void ResetProfileStatics() {
    PlayerDataLoginLog::ResetForTests();
    LuxurySaveMigration::ResetForTests();
    PackDefaults::ResetForTests();
}

}  // namespace Quillmoor::Profile

QUILLMOOR_RESET_POINT(profile, Quillmoor::Profile::ResetProfileStatics)
