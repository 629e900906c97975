#include "legacy_net/player_info.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

std::optional<PrizeResponsePack> PrizeResponsePack::FromJson(std::string_view json) {
    auto doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    PrizeResponsePack pack;
    auto it = doc.find("Earnings");
    if (it == doc.end() || it->is_null()) return pack;
    if (!it->is_array()) return std::nullopt;
    for (const auto& e : *it) {
        if (!e.is_object()) return std::nullopt;
        Earning earning;
        auto c = e.find("CurrencyToGet");
        auto a = e.find("AmountToGet");
        if (c != e.end()) {
            if (!c->is_number_integer()) return std::nullopt;
            auto v = c->get<int64_t>();
            if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
            earning.CurrencyToGet = static_cast<int32_t>(v);
        }
        if (a != e.end()) {
            if (!a->is_number_unsigned() && !(a->is_number_integer() && a->get<int64_t>() >= 0)) return std::nullopt;
            auto v = a->get<uint64_t>();
            if (v > UINT32_MAX) return std::nullopt;
            earning.AmountToGet = static_cast<uint32_t>(v);
        }
        pack.Earnings.push_back(earning);
    }
    return pack;
}

namespace Wexor::Common {

std::string BaseEncryption::Encode(int64_t input) {
    if (input < -Offset || input > INT64_MAX - Offset) throw std::out_of_range("BaseEncryption.Encode: input out of range");
    uint64_t value = static_cast<uint64_t>(input + Offset);
    std::string text;
    while (value != 0) {
        text.insert(text.begin(), Alphabet[value % 36]);
        value /= 36;
    }
    return text;
}

int64_t BaseEncryption::Decode(std::string_view input) {
    int64_t value = 0;
    for (char ch : input) {
        char lower = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
        auto pos = Alphabet.find(lower);
        if (pos == std::string_view::npos) return -1;
        int64_t next = 0;
        if (__builtin_mul_overflow(value, int64_t{36}, &next) ||
            __builtin_add_overflow(next, static_cast<int64_t>(pos), &next))
            return -1;
        value = next;
    }
    return value - Offset;
}

}  // namespace Wexor::Common
