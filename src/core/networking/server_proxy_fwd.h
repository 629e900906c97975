#pragma once
// The legacy socket client's server interface, as far as the app core needs to hold one.
// The full interface and its implementations live with the legacy client.

namespace Quillmoor::Networking {
struct ConnectionInfo;
class ServerProxy;
}  // namespace Quillmoor::Networking
