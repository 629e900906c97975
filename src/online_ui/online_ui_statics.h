#pragma once
// The one reset point of the online screens' process-wide state: the arena catalogue's cache and
// fetch in flight, the arena panel's picture loader, and the slots the online overlay fills at
// boot.

namespace Quillmoor::OnlineUi {

void ResetOnlineUiStatics();

}  // namespace Quillmoor::OnlineUi
