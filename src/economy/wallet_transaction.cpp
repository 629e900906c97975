/*
 * Counts open scopes on the wallet so that nested transactions fold into the outermost one, whose
 * end hands over the collected changes as one commit.
 */
#include "economy/wallet_transaction.h"

namespace Quillmoor::Economy {

WalletTransaction::WalletTransaction(Wallet& wallet, std::string_view reason)
    : _wallet(wallet), _reason(reason), _outer(wallet._openTransactions == 0), _exceptions(std::uncaught_exceptions()) {
    ++_wallet._openTransactions;
}

WalletTransaction::~WalletTransaction() {
    if (_done) return;
    // Comparing with the count at construction, not with zero, lets a scope opened during
    // unwinding still commit.
    if (std::uncaught_exceptions() > _exceptions) {
        _done = true;
        if (--_wallet._openTransactions == 0) _wallet._pending.clear();
        return;
    }
    try {
        Commit();
    } catch (...) {
        // A destructor never throws; the owner's own errors are its to report.
    }
}

bool WalletTransaction::Commit() {
    if (_done) return false;
    _done = true;
    --_wallet._openTransactions;
    return _outer ? _wallet.CommitOpen(std::move(_reason)) : false;
}

}  // namespace Quillmoor::Economy
