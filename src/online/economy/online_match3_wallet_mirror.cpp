/*
 * Turns a server reply into typed fields and brings the local wallet to the balances it names.
 * Read builds the reply with Whole as its number filter, Find picks the wallet, and Apply needs
 * the results of both. The only state kept here between calls is the profile source and the
 * preference entry that remembers the last gem settlement.
 */
#include "online/economy/online_match3_wallet_mirror.h"

#include <limits>

#include "economy/economy_service.h"
#include "economy/wallet.h"
#include "online/economy/online_match3_economy_constants.h"
#include "platform/prefs/player_prefs.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"

namespace Quillmoor::Online {

// The function-local static is created on first use and returned by reference, so whoever assigns
// to it sets the source that Find calls.
OnlineMatch3EconomyConstants::ProfileSource& OnlineMatch3EconomyConstants::Profile() {
    static ProfileSource source;
    return source;
}

namespace {
// A whole JSON number within [low, high]; anything else is absent.
std::optional<std::int64_t> Whole(const Json& reply, std::string_view name, std::int64_t low, std::int64_t high) {
    const Json* v = JsonRead::Member(reply, name);
    if (!v) return std::nullopt;
    std::int64_t n = 0;
    // Unsigned values are tested first because is_number_integer() accepts them too, and one above
    // the signed 64-bit maximum would turn negative when read as signed. A number written as 5.0
    // is a float and counts as absent.
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        n = static_cast<std::int64_t>(u);
    } else if (v->is_number_integer()) {
        n = v->get<std::int64_t>();
    } else {
        return std::nullopt;
    }
    if (n < low || n > high) return std::nullopt;
    return n;
}
}  // namespace

OnlineMatch3Reply OnlineMatch3Reply::Read(const Json& reply) {
    constexpr std::int64_t i32max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t i32min = std::numeric_limits<std::int32_t>::min();
    OnlineMatch3Reply r;
    r.coinDelta = static_cast<std::int32_t>(Whole(reply, "coinDelta", i32min, i32max).value_or(0));
    r.gemDelta = static_cast<std::int32_t>(Whole(reply, "gemDelta", i32min, i32max).value_or(0));
    r.coinBalance = static_cast<std::uint32_t>(Whole(reply, "coinBalance", 0, std::numeric_limits<std::uint32_t>::max()).value_or(0));
    r.coinSeq = Whole(reply, "coinSeq", std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()).value_or(0);
    // Zero is a real gem balance, so a missing one needs -1; Apply leaves the gems alone when it
    // sees a negative value.
    r.gemBalance = static_cast<std::int32_t>(Whole(reply, "gemBalance", 0, i32max).value_or(-1));
    r.onlineEntryRevision = Whole(reply, "onlineEntryRevision", 0, std::numeric_limits<std::int64_t>::max()).value_or(0);
    return r;
}

std::optional<OnlineMatch3WalletMirror::Target> OnlineMatch3WalletMirror::Find() {
    Target target;
    if (const auto& source = OnlineMatch3EconomyConstants::Profile()) {
        auto profile = source();
        // Once a source is set, a missing profile or wallet ends the search; the economy service
        // is not asked instead.
        if (!profile || !profile->Wallet) return std::nullopt;
        target.wallet = profile->Wallet;
        if (profile->State) target.spendLevel = profile->State->LastMatch3LevelWon + 1;
        return target;
    }
    target.wallet = Economy::EconomyService::ResolveWallet(nullptr);
    if (!target.wallet) return std::nullopt;
    return target;
}

void OnlineMatch3WalletMirror::Apply(const OnlineMatch3Reply& reply, const Target& target, const std::string& settlementId,
                                     const std::string& preferenceKey, const char* reason) {
    // A balance of 0 with a delta of 0 is still applied when coinSeq is 1 or more, so the server
    // can empty the wallet. With all three at 0 the reply counts as carrying no coins.
    if (reply.coinDelta != 0 || reply.coinBalance != 0 || reply.coinSeq >= 1)
        Economy::EconomyService::ApplyServerBalance(reply.coinBalance, reply.coinSeq, target.wallet);
    // Only gems are guarded by the settlement id. Setting them again from an old reply would undo
    // what the player earned or spent since.
    if (reply.gemBalance < 0 || Platform::PlayerPrefs::GetString(preferenceKey) == settlementId) return;
    const std::int64_t have = target.wallet->GetAmount(Economy::CurrencyName::Gem);
    // With 55 gems held and a server balance of 40 the difference is -15 and 15 are paid; a
    // balance of 70 earns 15. The 64-bit type keeps the subtraction from overflowing.
    const std::int64_t difference = static_cast<std::int64_t>(reply.gemBalance) - have;
    if (difference > 0)
        target.wallet->Earn(Economy::CurrencyName::Gem, static_cast<std::uint32_t>(difference), reason, -1);
    else if (difference < 0)
        target.wallet->Pay(Economy::CurrencyName::Gem, static_cast<std::uint32_t>(-difference), reason, target.spendLevel);
    // The id is stored after the wallet change, and also when the difference was 0, so a repeat of
    // the same settlement stops at the check above.
    Platform::PlayerPrefs::SetString(preferenceKey, settlementId);
    Platform::PlayerPrefs::Save();
}

bool OnlineMatch3WalletMirror::Succeeded(const Json& reply) {
    return JsonRead::Bool(reply, "success").value_or(false);
}

std::string OnlineMatch3WalletMirror::ErrorCode(const Json& reply) {
    for (const char* name : {"error_code", "errorCode", "code"})
        if (auto code = JsonRead::String(reply, name)) return *code;
    return {};
}

std::string OnlineMatch3WalletMirror::ErrorText(const Json& reply) {
    if (auto text = JsonRead::String(reply, "error")) return *text;
    return JsonRead::String(reply, "message").value_or("");
}

}  // namespace Quillmoor::Online
