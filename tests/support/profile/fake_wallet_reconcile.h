#pragma once
// A scriptable stand-in for the economy's cloud wallet reconcile: answers what the test says,
// optionally changes the target's gems, and records each call.

#include "profile/nakama_player_storage_merge.h"
#include "profile/player_profile.h"

#include <vector>

namespace Quillmoor::Profile::Testing {

class FakeWalletReconcile {
public:
    struct Call {
        PlayerProfileV3* local;
        PlayerProfileV3* cloud;
        PlayerProfileV3* target;
    };

    bool changes = false;  // the answer, and whether the target's gems are set to `gems`
    std::uint32_t gems = 999;
    std::vector<Call> calls;

    CloudWalletReconcileFn Fn() {
        return [this](PlayerProfileV3& local, PlayerProfileV3& cloud, PlayerProfileV3& target) {
            calls.push_back({&local, &cloud, &target});
            if (changes && target.Wallet) target.Wallet->SetValue(Economy::CurrencyName::Gem, gems);
            return changes;
        };
    }
};

}  // namespace Quillmoor::Profile::Testing
