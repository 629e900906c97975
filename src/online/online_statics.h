#pragma once
// The one reset point of the online match's process-wide state (the active timings, and later
// the socket gate, the shared socket, the approved gem cost and the entry-paid memory), so a test
// or a new session starts clean. The block type registry of the view-only board is reset here too.

namespace Quillmoor::Online {

void ResetOnlineStatics();

}  // namespace Quillmoor::Online
