/*
 * Reads social-action records from JSON resources into SocialActionData, one by path or a whole
 * folder. A record that can't be read in full gives nullopt, and the folder load leaves it out and
 * carries on with the rest.
 */
#include "home_ui/social/social_action_records.h"

#include <algorithm>

#include "platform/resources/resources.h"
#include "platform/util/diag.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

namespace {

// Accepts a number or an exact, case-sensitive name. The names must stand in the order of the
// enumerators, counted from 0, because the position is cast to E: with four names, 2 and the third
// name give the same value, while -1, 4 and 2.0 give nothing.
template <typename E>
std::optional<E> ReadEnum(const nlohmann::ordered_json& j, std::initializer_list<const char*> names) {
    if (j.is_number_integer()) {
        const auto v = j.get<long long>();
        if (v >= 0 && v < static_cast<long long>(names.size())) return static_cast<E>(v);
        return std::nullopt;
    }
    if (!j.is_string()) return std::nullopt;
    int i = 0;
    for (const char* name : names) {
        if (j.get<std::string>() == name) return static_cast<E>(i);
        ++i;
    }
    return std::nullopt;
}

}  // namespace

std::optional<SocialActionData> LoadSocialActionRecord(const std::string& path) {
    try {
        auto json = Platform::Resources::TryLoadJson(path);
        // value() throws on anything but an object, so other JSON is turned away quietly here.
        if (!json || !json->is_object()) return std::nullopt;
        SocialActionData d;
        // A missing key gives the default, but a key with a value of the wrong type throws, and
        // the catch below drops the whole record.
        d.LinkAddress = json->value("LinkAddress", std::string());
        d.GemAmount = json->value("GemAmount", 0);
        d.Sprite = json->value("Sprite", std::string());
        d.ShowName = json->value("ShowName", std::string());
        d.Description = json->value("Description", std::string());
        if (auto it = json->find("_actionType"); it != json->end()) {
            auto type = ReadEnum<SocialActionType>(*it, {"OneShutReward", "DailyBasedReward"});
            if (!type) return std::nullopt;
            d._actionType = *type;
        }
        // Unlike _actionType, which may be absent, the name is required: the sort and the users of
        // a record tell actions apart by it.
        auto it = json->find("_actionName");
        if (it == json->end()) return std::nullopt;
        auto name = ReadEnum<SocialActionName>(*it, {"Instagram", "Telegram", "RateUs", "TellYourFriend"});
        if (!name) return std::nullopt;
        d._actionName = *name;
        return d;
    } catch (const std::exception& e) {
        Platform::Diag::Warn("SocialActionData", path + ": " + e.what());
        return std::nullopt;
    }
}

std::vector<SocialActionData> LoadSocialActionRecords() {
    std::vector<SocialActionData> out;
    for (const std::string& path : Platform::Resources::ListRecords(SocialActionRecordsFolder))
        if (auto record = LoadSocialActionRecord(path)) out.push_back(std::move(*record));
    // Stable, so records with the same action name keep the order in which ListRecords gave them.
    std::stable_sort(out.begin(), out.end(),
                     [](const SocialActionData& a, const SocialActionData& b) { return a._actionName < b._actionName; });
    return out;
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
