#pragma once
// Everything the cloud may hold of a player: the profile with its configuration and the
// statistics packs that travel beside it. Its JSON keys are the field names, in field order.

#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "profile/profile_data_packs.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Quillmoor::Profile {

class ProfileModule;

struct NakamaPlayerDataBundle {
    std::int32_t BundleFormatVersion = 1;
    std::shared_ptr<Profile::PlayerProfileV3> PlayerProfileV3;
    Nullable<Profile::UserConfig> UserConfig;
    Nullable<Profile::ProfilePurchaseDataPack> ProfilePurchaseDataPack;
    Nullable<Profile::ProfileSceneDataPack> ProfileSceneDataPack;
    Nullable<Profile::ProfileLuxeryDataPack> ProfileLuxeryDataPack;
    Nullable<Profile::ProfileEventDataPack> ProfileEventDataPack;
    Nullable<Profile::ProfileDataPack> ProfileDataPack;
    Nullable<ProfileABGroupPack> ProfileAbGroupPack;
    Nullable<Profile::ABGroupDataPack> ABGroupDataPack;
    Nullable<Profile::SaveDataPack> SaveDataPack;

    // A bundle around the module's current profile (which it shares, lists included); none when
    // the module or its profile is absent. The device id is the module's.
    static std::optional<NakamaPlayerDataBundle> FromProfileModule(ProfileModule* module);

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "BundleFormatVersion", s.BundleFormatVersion);
        v(1, "PlayerProfileV3", s.PlayerProfileV3);
        v(2, "UserConfig", s.UserConfig);
        v(3, "ProfilePurchaseDataPack", s.ProfilePurchaseDataPack);
        v(4, "ProfileSceneDataPack", s.ProfileSceneDataPack);
        v(5, "ProfileLuxeryDataPack", s.ProfileLuxeryDataPack);
        v(6, "ProfileEventDataPack", s.ProfileEventDataPack);
        v(7, "ProfileDataPack", s.ProfileDataPack);
        v(8, "ProfileAbGroupPack", s.ProfileAbGroupPack);
        v(9, "ABGroupDataPack", s.ABGroupDataPack);
        v(10, "SaveDataPack", s.SaveDataPack);
    }
};

}  // namespace Quillmoor::Profile
