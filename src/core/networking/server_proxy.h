#pragma once
// The game's interface to the legacy in-house server. Implementations: the socket proxy and the
// offline stub (src/legacy_net). Every callback may be empty; errors arrive as records of the
// error union.

#include "core/networking/connection_info.h"
#include "core/networking/server_proxy_fwd.h"

#include <functional>
#include <memory>

namespace Wexor::Common {
class BaseErrorMessage;
class RegisterArgs;
class RegisterRes;
class LoginArgs;
class LoginRes;
class SyncProfileArgs;
class SyncProfileRes;
}  // namespace Wexor::Common

namespace Quillmoor::common::LiveOps {
class LiveOpArgs;
class LiveOpRes;
}  // namespace Quillmoor::common::LiveOps

namespace Quillmoor::Networking {

class ServerProxy {
public:
    using ErrorCallback = std::function<void(std::shared_ptr<Wexor::Common::BaseErrorMessage>)>;
    template <class TRes>
    using SuccessCallback = std::function<void(std::shared_ptr<TRes>)>;

    virtual ~ServerProxy() = default;

    virtual void Connect(const ConnectionInfo& info, std::function<void()> onSuccess, ErrorCallback onError) = 0;
    virtual void Register(const Wexor::Common::RegisterArgs& registerArgs,
                          SuccessCallback<Wexor::Common::RegisterRes> onSuccess, ErrorCallback onError) = 0;
    virtual void Login(const Wexor::Common::LoginArgs& loginArgs, SuccessCallback<Wexor::Common::LoginRes> onSuccess,
                       ErrorCallback onError) = 0;
    virtual void GetLiveOps(const common::LiveOps::LiveOpArgs& args,
                            SuccessCallback<common::LiveOps::LiveOpRes> onSuccess, ErrorCallback onError) = 0;
    virtual void SyncProfile(const Wexor::Common::SyncProfileArgs& args,
                             SuccessCallback<Wexor::Common::SyncProfileRes> onSuccess, ErrorCallback onError) = 0;
};

}  // namespace Quillmoor::Networking
