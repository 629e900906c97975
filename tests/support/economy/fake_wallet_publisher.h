#pragma once
// A scriptable wallet publish for the cloud-save path: answers `answer`, counts its calls, and
// takes the economy's stand-in back out when it goes.

#include <memory>

#include "economy/economy_service.h"
#include "economy/wallet.h"

namespace Quillmoor::Economy::Testing {

class FakeWalletPublisher {
public:
    FakeWalletPublisher() {
        EconomyService::UsePublisherForTests([this](std::shared_ptr<Wallet> wallet, Platform::CancellationToken) {
            ++calls;
            lastWallet = wallet;
            return Platform::Task<bool>::FromResult(answer);
        });
    }
    ~FakeWalletPublisher() { EconomyService::UsePublisherForTests(nullptr); }
    FakeWalletPublisher(const FakeWalletPublisher&) = delete;
    FakeWalletPublisher& operator=(const FakeWalletPublisher&) = delete;

    bool answer = true;
    int calls = 0;
    std::shared_ptr<Wallet> lastWallet;
};

}  // namespace Quillmoor::Economy::Testing
