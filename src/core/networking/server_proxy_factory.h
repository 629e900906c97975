#pragma once
// Picks the legacy server implementation for an address. Implemented in src/legacy_net, so a
// caller links quillmoor_legacy_net.

#include "core/networking/connection_info.h"
#include "core/networking/server_proxy.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Networking {

class IEventDispatcher;

class ServerProxyFactory {
public:
    struct Options {
        // The game clock as UTC ticks (100 ns since 0001-01-01); empty: the system clock.
        std::function<std::int64_t()> utcNowTicks;
        // Decodes an uploaded profile for the stub; empty: accept any well-formed record array.
        std::function<bool(const std::vector<std::uint8_t>&)> profileDecoder;
        // Drives the socket proxy's callbacks; empty: a new per-frame dispatcher.
        std::shared_ptr<IEventDispatcher> dispatcher;
    };

    // The offline stub when the address is "offline" in any letter case and the launch mode
    // allows it; a socket proxy otherwise.
    static std::shared_ptr<ServerProxy> Create(const std::string& address, LegacyLaunchMode mode,
                                               const Options& options = {});
    static bool IsOfflineAddress(const std::string& address);
};

}  // namespace Quillmoor::Networking
