#pragma once
// The economy's account binding and the parts of its server side the rest of the game uses: the
// game-server hub tells it which user is logged in, so stored economy state follows its user;
// replies of economy server calls are read here; and the wallet publish that must precede a cloud
// profile upload. The publish is a stand-in that answers true until the economy reaches the
// server; tests install their own (UsePublisherForTests).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"
#include "platform/util/event.h"

namespace Quillmoor::Economy {

class Wallet;

// The parsed reply of an economy server call.
struct EconomyRpcResult {
    bool Success = false;
    std::string ErrorCode;
    std::string ErrorMessage;
};

class EconomyService {
public:
    static void EnsureUserScope(const std::string& userId);
    static const std::string& CurrentUserScope();
    static Platform::Event<const std::string&>& UserScopeEnsured();

    // Success only when the member "success" is true; "error_code" (else "errorCode") and "error"
    // (else "message") describe a refusal. Empty or unreadable replies fail with "TRANSACTION_FAILED".
    static EconomyRpcResult ParseResponse(std::string_view reply);

    // Publishes the wallet's coin balance before a cloud profile upload; false keeps the profile
    // from being sent.
    static Platform::Task<bool> PublishWalletBeforeCloudSaveAsync(std::shared_ptr<Wallet> wallet,
                                                                  Platform::CancellationToken cancel = {});
    using WalletPublisher = std::function<Platform::Task<bool>(std::shared_ptr<Wallet>, Platform::CancellationToken)>;
    static void UsePublisherForTests(WalletPublisher publisher);

    static void ResetForTests();
};

}  // namespace Quillmoor::Economy
