#pragma once
// Gives the shop's remote loader its way to the game-server hub: the cloud gate and the hub's
// storage reads. Installed at boot.

namespace Quillmoor::Server {

void InstallShopStorageAccess();

}  // namespace Quillmoor::Server
