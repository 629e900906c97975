#pragma once
// The one reset point of the drawn board's statics: the effect pools and their parent, the
// look's sprites and template builders, the shared camera shake, the animation callbacks, the
// tile table, the pop-in shuffle, the board view's audio player and colour counts. Every
// fixture of this folder calls it (beside the engine's ResetMatch3Statics), so no test sees
// another's pools or sprites. Each static added to this folder gets its line here.

namespace Quillmoor::Match3::View {

void ResetMatch3ViewStatics();

}  // namespace Quillmoor::Match3::View
