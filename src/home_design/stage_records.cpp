/*
 * Loads the built-in stage records, finds one by title or address, and checks a prize's earnings.
 * Nothing is cached: Find goes through All, which reads the whole folder on each call.
 */
#include "home_design/stage_records.h"

#include <algorithm>

#include "home_design/home_log.h"
#include "platform/resources/resources.h"
#include "profile/json_codec.h"

namespace Quillmoor::HomeDesign {

using Profile::StageData;

std::vector<StageData> StageRecords::All() {
    std::vector<StageData> out;
    for (const auto& path : Platform::Resources::ListRecords(Folder)) {
        auto json = Platform::Resources::TryLoadJson(path);
        // A path that gives no JSON is skipped without a message.
        if (!json) continue;
        // Caught per record, so one malformed file costs that stage and the others still load.
        try {
            StageData d;
            Profile::JsonCodec::FromJson(*json, d);
            out.push_back(std::move(d));
        } catch (const std::exception& e) {
            HomeLog::Error("Stage record '" + path + "' refused: " + e.what());
        }
    }
    // Records with equal StageIndex keep their listing order, which also decides which one Find
    // returns when several match.
    std::stable_sort(out.begin(), out.end(), [](const StageData& a, const StageData& b) { return a.StageIndex < b.StageIndex; });
    return out;
}

std::optional<StageData> StageRecords::Find(std::string_view key) {
    for (auto& d : All()) {
        if ((d.Title && *d.Title == key) || (d.Address && *d.Address == key)) return d;
    }
    return std::nullopt;
}

std::optional<std::vector<PrizeEarning>> StageRecords::Earnings(const Profile::StageProgressPrizeData& prize,
                                                                std::string* error) {
    auto fail = [&](std::string why) -> std::optional<std::vector<PrizeEarning>> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // All or nothing: one bad earning refuses the whole prize, so a caller cannot pay part of it.
    for (const auto& e : prize.Earnings) {
        if (!Economy::IsKnownCurrency(e.CurrencyToGet)) return fail("an earning names no currency");
        if (e.AmountToGet == 0) return fail("an earning needs an AmountToGet");
    }
    return prize.Earnings;
}

}  // namespace Quillmoor::HomeDesign
