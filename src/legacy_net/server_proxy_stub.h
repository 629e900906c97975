#pragma once
// The offline stand-in for the legacy server: every operation answers at once, on the caller's
// thread, from the device.

#include "core/networking/server_proxy.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Quillmoor::Networking {

class ServerProxyStub final : public ServerProxy {
public:
    using Clock = std::function<std::int64_t()>;  // UTC ticks
    using ProfileDecoder = std::function<bool(const std::vector<std::uint8_t>&)>;

    // Empty arguments: the system clock, and a decoder that accepts any well-formed record array.
    explicit ServerProxyStub(Clock utcNowTicks = {}, ProfileDecoder profileDecoder = {});

    void Connect(const ConnectionInfo& info, std::function<void()> onSuccess, ErrorCallback onError) override;
    void Register(const Wexor::Common::RegisterArgs& registerArgs, SuccessCallback<Wexor::Common::RegisterRes> onSuccess,
                  ErrorCallback onError) override;
    void Login(const Wexor::Common::LoginArgs& loginArgs, SuccessCallback<Wexor::Common::LoginRes> onSuccess,
               ErrorCallback onError) override;
    void GetLiveOps(const common::LiveOps::LiveOpArgs& args, SuccessCallback<common::LiveOps::LiveOpRes> onSuccess,
                    ErrorCallback onError) override;
    void SyncProfile(const Wexor::Common::SyncProfileArgs& args,
                     SuccessCallback<Wexor::Common::SyncProfileRes> onSuccess, ErrorCallback onError) override;

    // A random (version 4) GUID in its usual lower-case text form, from the system's CSPRNG.
    static std::string NewGuid();

private:
    Clock now_;
    ProfileDecoder profileDecoder_;
};

}  // namespace Quillmoor::Networking
