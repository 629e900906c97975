#pragma once
// The one reset point of the match-3 engine's statics (the running board, the cells' input
// events, the module-cleared event, the goals, the board states' flags), so a test or a new
// level starts clean.

namespace Quillmoor::Match3 {

void ResetMatch3Statics();

}  // namespace Quillmoor::Match3
