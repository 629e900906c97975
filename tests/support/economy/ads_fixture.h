#pragma once
// A headless engine with the economy's statics reset, and an AdsManager built from its prototype
// over a given ad library; every availability announcement is recorded.

#include "economy/ads/ads_manager.h"
#include "economy/economy_statics.h"
#include "platform/ads/ad_backend.h"
#include "support/headless_fixture.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Quillmoor::Testing {

class AdsFixture : public HeadlessFixture {
protected:
    using EAdZone = Ads::EAdZone;

    void SetUp() override;
    void TearDown() override;

    // Switched on unless told otherwise; Init has run.
    Ads::AdsManager& MakeManager(Platform::AdBackend& library,
                                 std::optional<Ads::AdsSettings> settings = Ads::AdsSettings{1, true});

    // Runs frames until pred holds (at most maxFrames); whether it did.
    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 600);

    std::vector<std::pair<EAdZone, bool>> announcements;
    struct Status {
        EAdZone zone;
        bool granted;
        std::int32_t session;
        bool operator==(const Status&) const = default;
    };
    std::vector<Status> statuses;
    std::vector<std::string> failures;
    int dismissals = 0;

private:
    Platform::ConnectionBag _connections;
};

}  // namespace Quillmoor::Testing
