#include "profile/canonical_wallet_json.h"

#include "profile/cloud_json.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <vector>

namespace Quillmoor::Profile {

using JsonCodec::Json;

namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The first present member of `names`, or nullptr.
Json* FirstPresent(Json& object, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (auto it = object.find(name); it != object.end()) return &*it;
    return nullptr;
}

// The text of a list entry's name member: a text, or a whole number written as a number.
bool NameText(const Json& value, std::string& out) {
    if (value.is_string()) {
        out = value.get<std::string>();
        return true;
    }
    if (value.is_number_integer()) {
        out = value.dump();
        return true;
    }
    return false;
}

// Removes every member for which `drop` holds.
template <class F>
void EraseMembers(Json& object, F drop) {
    std::vector<std::string> doomed;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (drop(it.key())) doomed.push_back(it.key());
    for (const auto& key : doomed) object.erase(key);
}

struct Repaired {
    const char* name;
    const char* number;
};
constexpr std::array<Repaired, 3> kCurrencies{{{"Gem", "1"}, {"Coupon", "2"}, {"Energy", "3"}}};

}  // namespace

std::string CanonicalWalletJson::Normalize(std::string_view text) {
    Json root = CloudJson::Parse(text);
    if (!NormalizeDocument(root)) return std::string(text);
    return root.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool CanonicalWalletJson::NormalizeDocument(Json& root) {
    if (!root.is_object()) throw JsonCodec::JsonFormatError("JSON: the canonical profile is not an object");
    Json* wallet = FirstPresent(root, {"Wallet", "wallet"});
    if (!wallet || !wallet->is_object()) return false;
    Json* table = FirstPresent(*wallet, {"_currencies", "Currencies", "currencies"});
    if (!table || !table->is_object()) return false;

    for (const auto& currency : kCurrencies) {
        auto entryIt = table->find(currency.name);
        if (entryIt == table->end() || !entryIt->is_object()) continue;
        auto amountIt = entryIt->find("Amount");
        if (amountIt == entryIt->end() || !amountIt->is_number_integer()) continue;
        std::uint64_t amount = 0;
        if (amountIt->is_number_unsigned()) {
            amount = amountIt->get<std::uint64_t>();
        } else {
            const std::int64_t v = amountIt->get<std::int64_t>();
            if (v < 0) continue;
            amount = static_cast<std::uint64_t>(v);
        }
        if (amount > 4294967295ULL) continue;

        EraseMembers(*table, [&](const std::string& key) {
            return key == currency.number || (key != currency.name && EqualsIgnoreCase(key, currency.name));
        });
        // The erase above kept the entry itself; find it again (members may have moved).
        Json& entry = (*table)[currency.name];
        EraseMembers(entry, [](const std::string& key) { return key != "Amount" && EqualsIgnoreCase(key, "Amount"); });

        for (const char* listName : {"_currencyObjects", "CurrencyObjects", "currencyObjects"}) {
            auto listIt = wallet->find(listName);
            if (listIt == wallet->end() || !listIt->is_array()) continue;
            for (Json& element : *listIt) {
                if (!element.is_object()) continue;
                Json* nameValue = FirstPresent(element, {"_currencyName", "currencyName", "Name", "name"});
                std::string name;
                if (!nameValue || !NameText(*nameValue, name)) continue;
                if (name != currency.number && !EqualsIgnoreCase(name, currency.name)) continue;
                element["_amount"] = amount;
                for (const char* other : {"amount", "Amount"})
                    if (auto it = element.find(other); it != element.end()) *it = amount;
            }
        }
    }
    return true;
}

}  // namespace Quillmoor::Profile
