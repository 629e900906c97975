/*
 * Holds compile-time constants only, with no state or functions; being inline constexpr, they can
 * be included from many sources without duplicate definitions. Colour components are fractions of
 * one, so 0.102 is about 26 on a 0 to 255 scale.
 */
#pragma once
// The store shop screen's colours and sizes (reference resolution 1080 x 1920).

#include "platform/scene/math_types.h"

namespace Quillmoor::Store::StoreShopTheme {

using Platform::Color;

inline constexpr Color ScreenBackground{0.102f, 0.11f, 0.137f, 1};
// Same tint as ScreenBackground with 0.98 as the fourth component, so a change of tint belongs in
// both.
inline constexpr Color PanelOverlay{0.102f, 0.11f, 0.137f, 0.98f};
inline constexpr Color CardBackground{0.145f, 0.16f, 0.2f, 1};
inline constexpr Color TitleText{1, 1, 1, 1};
inline constexpr Color StatusText{0.68f, 0.72f, 0.8f, 1};
inline constexpr Color PriceText{0.55f, 0.6f, 0.68f, 1};
inline constexpr Color PriceReadyText{0.95f, 0.82f, 0.35f, 1};
inline constexpr Color MessageText{0.82f, 0.88f, 0.96f, 1};
inline constexpr Color BuyButton{0.231f, 0.51f, 0.965f, 1};
inline constexpr Color BuyButtonHighlighted{0.31f, 0.6f, 1, 1};
inline constexpr Color BuyButtonPressed{0.16f, 0.42f, 0.86f, 1};
inline constexpr Color BuyButtonDisabled{0.28f, 0.32f, 0.4f, 0.75f};

inline constexpr float ReferenceWidth = 1080;
inline constexpr float ReferenceHeight = 1920;
inline constexpr float ContentPadding = 36;
inline constexpr float HeaderHeight = 132;
inline constexpr float ProductRowHeight = 104;
inline constexpr float ProductRowSpacing = 14;
inline constexpr float BuyButtonWidth = 196;
// Must stay below ProductRowHeight: 104 - 72 leaves 32 units of the row free.
inline constexpr float BuyButtonHeight = 72;

}  // namespace Quillmoor::Store::StoreShopTheme
