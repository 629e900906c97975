#pragma once
// AdsSettings: the built-in switch record of rewarded videos ("AdsSettings").

#include <optional>

namespace Quillmoor::Ads {

struct AdsSettings {
    static constexpr const char* RecordPath = "AdsSettings";

    float TapsellShare = 1;
    bool VideoAdsEnabled = false;

    // The built-in record; none when there is none. A malformed record loads as switched off
    // (VideoAdsEnabled false) with an error in the log.
    static std::optional<AdsSettings> Load();
    // True only when the record exists and switches videos on.
    static bool AreEnabled();
};

}  // namespace Quillmoor::Ads
