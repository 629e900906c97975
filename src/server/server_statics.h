#pragma once
// The server folder's one reset point: the game server's environment and settings, the access
// and message services, the server time, the analytics context and telemetry, the avatars, the
// connectivity service and the cloud-sync coordinator.

namespace Quillmoor::Nakama {

void ResetServerStatics();

}  // namespace Quillmoor::Nakama
