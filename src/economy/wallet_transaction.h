#pragma once
// WalletTransaction: a group of wallet changes that the wallet's owner hears of once, as one
// commit, so one purchase, reward or won level is stored once.
//   WalletTransaction tx(wallet, reason); tx.Earn(..); tx.Pay(..); tx.Commit();
// An Earn or Pay outside a transaction commits at once, with its source or target as the reason.
// A scope left without Commit commits on the way out; one left by an exception tells no one (what
// changed stays in the wallet for the next save).
// A transaction opened while another is open joins it: the outer one's commit tells the owner.

#include "economy/wallet.h"

#include <exception>
#include <string>
#include <string_view>

namespace Quillmoor::Economy {

// Reasons of the transactions the economy itself opens.
inline constexpr std::string_view AuthoritativeBalanceReason = "AuthoritativeBalance";
inline constexpr std::string_view PurchaseGrantReason = "PurchaseGrant";
inline constexpr std::string_view AdRewardReason = "AdReward";
inline constexpr std::string_view LevelWinReason = "Match3LevelWin";

class WalletTransaction {
public:
    WalletTransaction(Wallet& wallet, std::string_view reason);
    ~WalletTransaction();
    WalletTransaction(const WalletTransaction&) = delete;
    WalletTransaction& operator=(const WalletTransaction&) = delete;

    bool Earn(CurrencyName currency, std::uint32_t amount, std::string_view source, int match3Level = -1) {
        return _wallet.Earn(currency, amount, source, match3Level);
    }
    bool Pay(CurrencyName currency, std::uint32_t amount, std::string_view target, int match3Level = -1) {
        return _wallet.Pay(currency, amount, target, match3Level);
    }
    Wallet& wallet() { return _wallet; }

    // Tells the owner once (also of an empty commit); true when the owner stored it. A joined
    // transaction's commit only ends its scope and answers false.
    bool Commit();

private:
    Wallet& _wallet;
    std::string _reason;
    bool _outer;
    bool _done = false;
    int _exceptions;
};

}  // namespace Quillmoor::Economy
