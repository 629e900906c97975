/*
 * Builds an AdsManager in the headless scene and copies its events into the fixture's lists and
 * counter, which tests read after running frames.
 */
#include "support/economy/ads_fixture.h"

#include "platform/resources/resources.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/scene_tree.h"
#include "support/reset_statics.h"

namespace Quillmoor::Testing {

void AdsFixture::SetUp() {
    HeadlessFixture::SetUp();
    Quillmoor::Testing::ResetAllStatics();
}

void AdsFixture::TearDown() {
    // The handlers capture this fixture, so they are disconnected before the ad library and the
    // engine are taken down.
    _connections.DisconnectAll();
    Platform::AdLibrary::ResetForTests();
    HeadlessFixture::TearDown();
    Quillmoor::Testing::ResetAllStatics();
}

Ads::AdsManager& AdsFixture::MakeManager(Platform::AdBackend& library, std::optional<Ads::AdsSettings> settings) {
    Ads::AdsManager::RegisterPrototype(scenes());
    auto& object = scenes().InstantiatePrototype(Ads::AdsManager::PrototypeName);
    auto* manager = object.GetComponent<Ads::AdsManager>();
    manager->library = &library;
    manager->_adsSettings = settings;
    // The handlers are connected before Init, so events raised during Init are recorded as well.
    _connections += manager->VideoReadyToPlay.Subscribe([this](EAdZone z, bool ready) { announcements.emplace_back(z, ready); });
    _connections += manager->AdRewardStatus.Subscribe(
        [this](EAdZone z, bool granted, std::int32_t id) { statuses.push_back({z, granted, id}); });
    _connections += manager->VideoPlayFailed.Subscribe([this](EAdZone, const std::string& m) { failures.push_back(m); });
    _connections += manager->VideoDismissed.Subscribe([this](EAdZone) { ++dismissals; });
    manager->Init();
    return *manager;
}

bool AdsFixture::RunUntil(const std::function<bool()>& pred, int maxFrames) {
    // The condition is tested before each frame and once more after the last. With maxFrames 0 it
    // is tested once and no frame runs.
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        Step();
    }
    return pred();
}

}  // namespace Quillmoor::Testing
