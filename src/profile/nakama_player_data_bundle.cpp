/*
 * Builds the bundle for the cloud from the module's latest active profile. The bundle mixes two
 * kinds of content: the profile and its four lists are shared with the live profile, while the
 * save pack is serialized from it during the call.
 */
#include "profile/nakama_player_data_bundle.h"

#include "platform/device/device.h"
#include "profile/profile_module.h"
#include "profile/profile_serializer.h"

namespace Quillmoor::Profile {

namespace {

// The pack's list is the profile's own list object; a list the profile lacks becomes a new one.
template <class Pack, class T>
Pack ListPack(const std::string& id, const std::shared_ptr<PlayerProfileV3>& profile, NullableList<T> PlayerProfileV3::*list) {
    Pack pack;
    pack.ID = id;
    // The aliasing pointer addresses the list inside the profile but shares ownership of the whole
    // profile. The pack therefore sees later edits to the list, and keeps the profile alive for as
    // long as it exists.
    if ((*profile).*list)
        pack.Items = std::shared_ptr<NullableList<T>>(profile, &((*profile).*list));
    else
        pack.Items = std::make_shared<NullableList<T>>(std::vector<Nullable<T>>{});
    return pack;
}

}  // namespace

std::optional<NakamaPlayerDataBundle> NakamaPlayerDataBundle::FromProfileModule(ProfileModule* module) {
    if (!module) return std::nullopt;
    std::shared_ptr<Profile::PlayerProfileV3> profile = module->GetLatestActiveProfile();
    if (!profile) return std::nullopt;
    const auto& env = module->Environment();
    const std::string deviceId = env.deviceUid ? env.deviceUid() : Platform::Device::Current().DeviceId();
    // The list packs and the AB group pack carry the profile's own id, with the device id only as
    // fallback; the save pack below takes the device id in every case.
    const std::string id = profile->Id ? *profile->Id : deviceId;

    NakamaPlayerDataBundle b;
    b.ProfilePurchaseDataPack = ListPack<Profile::ProfilePurchaseDataPack>(id, profile, &PlayerProfileV3::ProfilePurchaseDatas);
    b.ProfileSceneDataPack = ListPack<Profile::ProfileSceneDataPack>(id, profile, &PlayerProfileV3::ProfileSceneDatas);
    b.ProfileLuxeryDataPack = ListPack<Profile::ProfileLuxeryDataPack>(id, profile, &PlayerProfileV3::ProfileLuxeryDatas);
    b.ProfileEventDataPack = ListPack<Profile::ProfileEventDataPack>(id, profile, &PlayerProfileV3::ProfileEventDatas);
    b.ProfileDataPack.emplace(*module);
    ProfileABGroupPack ab;
    ab.ID = id;
    ab.ABGroup = profile->AbGroup ? *profile->AbGroup : std::string();
    b.ProfileAbGroupPack = std::move(ab);
    // Present but default-constructed, so it differs from an absent pack.
    b.ABGroupDataPack.emplace();
    Profile::SaveDataPack save;
    save.ID = deviceId;
    save.SavedData = ProfileSerializer::ToJson(*profile);
    b.SaveDataPack = std::move(save);
    b.BundleFormatVersion = 1;
    b.PlayerProfileV3 = profile;
    b.UserConfig = profile->UserConfig;
    return b;
}

}  // namespace Quillmoor::Profile
