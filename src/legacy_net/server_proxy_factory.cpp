#include "core/networking/server_proxy_factory.h"

#include "core/logging/log.h"
#include "legacy_net/server_proxy_stub.h"
#include "legacy_net/server_proxy_tcp.h"

#include <algorithm>
#include <cctype>

namespace Quillmoor::Networking {

bool ServerProxyFactory::IsOfflineAddress(const std::string& address) {
    static const std::string offline = "offline";
    return address.size() == offline.size() &&
           std::equal(address.begin(), address.end(), offline.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

std::shared_ptr<ServerProxy> ServerProxyFactory::Create(const std::string& address, LegacyLaunchMode mode,
                                                        const Options& options) {
    if (IsOfflineAddress(address)) {
        if (mode != LegacyLaunchMode::Online) {
            Logger::Log::Networking.Info("legacy server: offline stub");
            return std::make_shared<ServerProxyStub>(options.utcNowTicks, options.profileDecoder);
        }
        // A player build never falls back to the stub silently.
        Logger::Log::Networking.Warn("legacy server: the offline stub is only for offline and developer modes");
    }
    return std::make_shared<ServerProxyTcp>(options.dispatcher);
}

}  // namespace Quillmoor::Networking
