#pragma once
// The one reset point of the online screens' process-wide state: the arena catalogue's cache and
// fetch in flight, and the arena panel's picture loader.

namespace Quillmoor::OnlineUi {

void ResetOnlineUiStatics();

}  // namespace Quillmoor::OnlineUi
