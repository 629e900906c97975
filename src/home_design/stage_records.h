#pragma once
// The built-in stage records ("HomeLevelData/<Title>") and the earnings of their progress prizes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/currency_name.h"
#include "profile/game_data.h"

namespace Quillmoor::HomeDesign {

// One earning of a prize: the shop's earning record {"CurrencyToGet", "AmountToGet"}.
using PrizeEarning = Quillmoor::Payment::ProductEarning;

class StageRecords {
public:
    static constexpr std::string_view Folder = "HomeLevelData";
    // Every built-in stage, by StageIndex.
    static std::vector<Profile::StageData> All();
    // By Title ("Stage_1") or by Address ("Level_1").
    static std::optional<Profile::StageData> Find(std::string_view titleOrAddress);
    // Nothing, with the reason, for an earning that names no currency or no amount.
    static std::optional<std::vector<PrizeEarning>> Earnings(const Profile::StageProgressPrizeData& prize,
                                                             std::string* error = nullptr);
};

}  // namespace Quillmoor::HomeDesign
