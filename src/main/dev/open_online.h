#pragma once
// --open-online: once the home screen is up (and, with --server, connected or given up after
// 20 s), presses the home screen's online button; prints "online: opened" or "online: not opened"
// when the overlay has settled.

namespace Quillmoor::Platform {
class SceneObject;
}

namespace Quillmoor::Main {

void InstallOnlineOpener(Platform::SceneObject& persistent);

}  // namespace Quillmoor::Main
