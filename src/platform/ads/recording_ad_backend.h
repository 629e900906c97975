#pragma once
// The recording ad backend ("recording", tests): keeps every call and answers nothing by itself;
// the test answers a request or plays a view's callbacks when it wants to.

#include "platform/ads/ad_backend.h"

#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Platform {

class RecordingAdBackend : public AdBackend {
public:
    struct Request {
        std::string placementId;
        LoadSuccess onSuccess;
        LoadFailure onFailure;
    };
    struct View {
        std::string adId;
        RewardedAdCallbacks callbacks;
    };

    std::string_view Name() const override { return "recording"; }
    void SetUserConsent(bool consent) override { consents.push_back(consent); }
    void RequestRewardedAd(const std::string& placementId, LoadSuccess onSuccess, LoadFailure onFailure) override {
        requests.push_back({placementId, std::move(onSuccess), std::move(onFailure)});
    }
    void ShowRewardedAd(const std::string& adId, RewardedAdCallbacks callbacks) override {
        views.push_back({adId, std::move(callbacks)});
    }

    // Answers request `index` (copies the callback first: the answer may make new requests).
    void Succeed(std::size_t index, const std::string& adId) {
        auto fn = requests.at(index).onSuccess;
        if (fn) fn(adId);
    }
    void Fail(std::size_t index, const std::string& error) {
        auto fn = requests.at(index).onFailure;
        if (fn) fn(error);
    }
    std::vector<std::string> placements() const {
        std::vector<std::string> out;
        for (const auto& r : requests) out.push_back(r.placementId);
        return out;
    }

    std::vector<bool> consents;
    std::vector<Request> requests;
    std::vector<View> views;
};

}  // namespace Quillmoor::Platform
