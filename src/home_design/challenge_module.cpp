#include "home_design/challenge_module.h"

#include "platform/resources/resources.h"
#include "profile/player_profile.h"

#include <algorithm>

namespace Quillmoor::HomeDesign {

void ChallengeEventData::Init(const ChallengeEventDataSaveable& s) {
    Name = s.Name;
    Id = s.Id;
    InitiateMinuite = s.InitiateMinuite;
    InitiateHour = s.InitiateHour;
    InitiateDay = s.InitiateDay;
    InitiateMonth = s.InitiateMonth;
    InitiateYear = s.InitiateYear;
    ExpirationMinuite = s.ExpirationMinuite;
    ExpirationHour = s.ExpirationHour;
    ExpirationDay = s.ExpirationDay;
    ExpirationMonth = s.ExpirationMonth;
    ExpirationYear = s.ExpirationYear;
    MaxMatch3Level = s.MaxMatch3Level;
    MinMatch3Level = s.MinMatch3Level;
    IsFixedEvent = s.IsFixedEvent;
}

ChallengeEventDataSaveable ChallengeEventData::ToSaveable() const {
    ChallengeEventDataSaveable s;
    s.Name = Name;
    s.Id = Id;
    s.InitiateMinuite = InitiateMinuite;
    s.InitiateHour = InitiateHour;
    s.InitiateDay = InitiateDay;
    s.InitiateMonth = InitiateMonth;
    s.InitiateYear = InitiateYear;
    s.ExpirationMinuite = ExpirationMinuite;
    s.ExpirationHour = ExpirationHour;
    s.ExpirationDay = ExpirationDay;
    s.ExpirationMonth = ExpirationMonth;
    s.ExpirationYear = ExpirationYear;
    s.MaxMatch3Level = MaxMatch3Level;
    s.MinMatch3Level = MinMatch3Level;
    s.IsFixedEvent = IsFixedEvent;
    return s;
}

std::vector<std::shared_ptr<ChallengeEventData>> ChallengeEventData::LoadBuiltIn() {
    std::vector<std::shared_ptr<ChallengeEventData>> out;
    for (const std::string& path : Platform::Resources::ListRecords(RecordsFolder)) {
        auto json = Platform::Resources::TryLoadJson(path);
        if (!json || !json->is_object()) continue;
        auto e = std::make_shared<ChallengeEventData>();
        e->Id = json->value("Id", std::int64_t{0});
        if (json->contains("Name") && (*json)["Name"].is_string()) e->Name = (*json)["Name"].get<std::string>();
        e->MaxMatch3Level = json->value("MaxMatch3Level", 0);
        e->MinMatch3Level = json->value("MinMatch3Level", 0);
        e->IsFixedEvent = json->value("IsFixedEvent", false);
        out.push_back(std::move(e));
    }
    return out;
}

void ReconcileChallengeEvents(ChallengeModule& module, Profile::PlayerProfileV3* profile) {
    if (!profile || !profile->ChallengeEventDataSaveables) return;
    auto& saved = *profile->ChallengeEventDataSaveables;
    auto hasEvent = [&](std::int64_t id) {
        return std::any_of(module.challengeEvents.begin(), module.challengeEvents.end(),
                           [&](const auto& e) { return e && e->Id == id; });
    };
    for (const auto& s : saved) {
        if (!s || hasEvent(s->Id)) continue;
        auto e = std::make_shared<ChallengeEventData>();
        e->Init(*s);
        module.challengeEvents.push_back(std::move(e));
    }
    for (const auto& e : module.challengeEvents) {
        if (!e) continue;
        bool found = std::any_of(saved.begin(), saved.end(), [&](const auto& s) { return s && s->Id == e->Id; });
        if (!found) saved.emplace_back(e->ToSaveable());
    }
}

}  // namespace Quillmoor::HomeDesign
