/*
 * Puts the online match's process-wide state back to its start values: the timings are overwritten
 * here, and the other owners clear their own through ResetStatics. The macro at the end ties the
 * function to the platform's reset points.
 */
#include "online/online_statics.h"

#include "online/economy/online_match3_entry_fee.h"
#include "online/economy/online_match3_rewards_config.h"
#include "online/network/online_match3_network_client.h"
#include "online/online_match3_timings.h"
#include "online/presentation/online_block_type_registry.h"
#include "online/presentation/online_match3_camera_rig.h"
#include "online/presentation/online_match3_gameplay_presentation.h"
#include "online/presentation/online_visual_board_background.h"
#include "platform/util/reset_point.h"

namespace Quillmoor::Online {

OnlineMatch3Timings& OnlineMatch3Timings::Active() {
    // Built on the first call and shared by reference, so a changed limit is seen by whoever reads
    // Active() next.
    static OnlineMatch3Timings timings;
    return timings;
}

void ResetOnlineStatics() {
    // Assigns into the existing record, so references taken earlier stay valid and now read the
    // defaults.
    OnlineMatch3Timings::Active() = OnlineMatch3Timings{};
    OnlineBlockTypeRegistry::ResetStatics();
    OnlineMatch3GameplayPresentation::ResetStatics();
    OnlineMatch3CameraRig::ResetStatics();
    OnlineVisualBoardBackground::ResetStatics();
    OnlineBackgroundStatusStyle::ResetStatics();
    OnlineMatch3NetworkClient::ResetStatics();
    OnlineMatch3EntryFee::ResetStatics();
    OnlineMatch3RewardsConfigLoader::ResetStatics();
}

}  // namespace Quillmoor::Online

QUILLMOOR_RESET_POINT(online, Quillmoor::Online::ResetOnlineStatics)
