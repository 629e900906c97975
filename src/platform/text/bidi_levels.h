#pragma once
// The embedding levels of a right-to-left paragraph without left-to-right letters, resolved
// without FriBidi's general algorithm: most of the game's Persian texts are letters, spaces,
// punctuation and numbers, where only the numbers leave the paragraph's level.
//   ResolveRtlLevels(types, n, base, levels) -> false (`levels` then hold nothing of use, `base`
//   is untouched) when the paragraph needs the general algorithm: a left-to-right letter, an
//   explicit embedding or isolate, a boundary neutral, a segment or paragraph separator, or no
//   right-to-left letter to set its direction.

#include <fribidi.h>

namespace Quillmoor::Platform {

// `types` are the characters' bidi types (fribidi_get_bidi_types); `base` is the asked direction
// (FRIBIDI_PAR_RTL or FRIBIDI_PAR_ON), set to FRIBIDI_PAR_RTL when the levels are written.
bool ResolveRtlLevels(const FriBidiCharType* types, int n, FriBidiParType& base, FriBidiLevel* levels);

}  // namespace Quillmoor::Platform
