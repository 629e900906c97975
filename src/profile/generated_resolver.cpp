/*
 * Answers at run time whether a type is listed, and under which number and name. The first query
 * of either kind builds the table by running Add for one type after another, and later queries
 * look up in the same map. The type itself is the key, so the names serve the caller and play no
 * part in the search.
 */
#include "profile/generated_resolver.h"

#include "economy/currency.h"
#include "economy/currency_name.h"
#include "economy/wallet.h"
#include "profile/game_state.h"
#include "profile/home_saved_records.h"
#include "profile/player_profile.h"
#include "profile/profile_stat_records.h"

#include <map>

namespace Quillmoor::Serialization {

namespace {

using Table = std::map<std::type_index, GeneratedResolver::Entry>;

// The name is kept as a view, so it must outlive the table, as the string literals below do. If a
// type is added twice, emplace keeps the first entry and the size does not grow.
template <class T>
void Add(Table& t, std::string_view name) {
    // The size before insertion is the number: the first type gets 0, the next 1. A line put in
    // the middle therefore renumbers every type after it.
    const int number = static_cast<int>(t.size());
    t.emplace(std::type_index(typeid(T)), GeneratedResolver::Entry{number, name});
}

// Built once, on first use (thread-safe static initialisation), and only read afterwards.
const Table& TheTable() {
    // Filling a local table inside a lambda lets the static one be const from the start.
    static const Table table = [] {
        Table t;
        // Collections of the profile.
        Add<std::map<Economy::CurrencyName, Economy::Currency>>(t, "Dictionary<CurrencyName, Currency>");
        // The key is the exact type, optional elements included. The same map with plain
        // ActionSetState values is another type and would not be found.
        Add<std::map<std::string, Profile::Nullable<HomeDesign::ActionSetState>>>(t, "Dictionary<string, ActionSetState>");
        Add<std::map<std::string, Profile::Nullable<HomeDesign::DlgBlockState>>>(t, "Dictionary<string, DlgBlockState>");
        Add<std::map<std::string, Profile::Nullable<Profile::StageState>>>(t, "Dictionary<string, StageState>");
        Add<Profile::TimeVariableMap>(t, "Dictionary<string, DateTime>");
        Add<Profile::IntVariableMap>(t, "Dictionary<string, int>");
        Add<Profile::StringVariableMap>(t, "Dictionary<string, string>");
        Add<std::vector<Profile::Nullable<HomeDesign::ChallengeEventDataSaveable>>>(t, "List<ChallengeEventDataSaveable>");
        Add<std::vector<Profile::Nullable<Profile::ProfileEventData>>>(t, "List<ProfileEventData>");
        Add<std::vector<Profile::Nullable<Profile::ProfileLuxeryData>>>(t, "List<ProfileLuxeryData>");
        Add<std::vector<Profile::Nullable<Profile::ProfilePurchaseData>>>(t, "List<ProfilePurchaseData>");
        Add<std::vector<Profile::Nullable<Profile::ProfileSceneData>>>(t, "List<ProfileSceneData>");
        Add<std::vector<Profile::ServiceDataSlot>>(t, "List<ServiceData>");
        Add<std::vector<std::int32_t>>(t, "List<int>");
        // Enumerations.
        Add<Economy::CurrencyName>(t, "CurrencyName");
        // Records.
        Add<HomeDesign::ChallengeEventDataSaveable>(t, "ChallengeEventDataSaveable");
        Add<HomeDesign::ActionSetState>(t, "ActionSetState");
        Add<HomeDesign::DlgBlockState>(t, "DlgBlockState");
        Add<Economy::Currency>(t, "Currency");
        Add<Economy::Wallet>(t, "Wallet");
        Add<Profile::GameState>(t, "GameState");
        Add<Profile::PlayerProfile>(t, "PlayerProfile");
        Add<Profile::PlayerProfileV1>(t, "PlayerProfileV1");
        Add<Profile::PlayerProfileV2>(t, "PlayerProfileV2");
        Add<Profile::PlayerProfileV3>(t, "PlayerProfileV3");
        Add<Profile::ProfileEventData>(t, "ProfileEventData");
        Add<Profile::ProfileLuxeryData>(t, "ProfileLuxeryData");
        Add<Profile::ProfilePurchaseData>(t, "ProfilePurchaseData");
        Add<Profile::ProfileSceneData>(t, "ProfileSceneData");
        Add<Profile::UserConfig>(t, "UserConfig");
        Add<Profile::StageState>(t, "StageState");
        Add<Profile::ServiceDataSlot>(t, "ServiceData");
        return t;
    }();
    return table;
}

}  // namespace

// Hands out a copy of the entry, whose name still points at the literal. An unlisted type is a
// normal answer, not an error.
std::optional<GeneratedResolver::Entry> GeneratedResolver::GetFormatter(std::type_index type) {
    const Table& t = TheTable();
    auto it = t.find(type);
    if (it == t.end()) return std::nullopt;
    return it->second;
}

std::size_t GeneratedResolver::Count() { return TheTable().size(); }

}  // namespace Quillmoor::Serialization
