#pragma once
// Connection settings of the legacy socket client, one record per launch mode in the app settings.

#include <cstdint>
#include <string>

namespace Quillmoor::Networking {

// How the bytes travel. `Default` means TLS for any server outside this machine and plain TCP
// for a loopback server; plain TCP to another host must be asked for with `PlainTcp`.
enum class ConnectionSecurity : std::int32_t { Default = 0, Tls = 1, PlainTcp = 2 };

struct ConnectionInfo {
    // Host name or address; "offline" (any letter case) selects the offline stub where allowed.
    std::string Address;
    std::int32_t Port = 0;
    // Further connect attempts after the first failure.
    std::int32_t RetryCount = 0;
    // Seconds between attempts.
    float RetryInterval = 0.0f;
    ConnectionSecurity Security = ConnectionSecurity::Default;
};

// Which launch modes may use the offline stub: only offline and developer ones.
enum class LegacyLaunchMode { Online, Offline, Developer };

}  // namespace Quillmoor::Networking
