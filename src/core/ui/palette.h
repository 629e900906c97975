#pragma once
// The home game's window colours, shared by every window drawn in code so they stay one family.

#include "platform/scene/math_types.h"

namespace Quillmoor::Core::Modules::GUI::Palette {

inline constexpr Platform::Color Ink = Platform::Color::FromRGBA8(0x3A, 0x24, 0x4F);
inline constexpr Platform::Color Cream = Platform::Color::FromRGBA8(0xFF, 0xF6, 0xE5);
inline constexpr Platform::Color Gold = Platform::Color::FromRGBA8(0xF2, 0xA6, 0x3B);
inline constexpr Platform::Color Teal = Platform::Color::FromRGBA8(0x3A, 0xA7, 0x8F);
inline constexpr Platform::Color Rose = Platform::Color::FromRGBA8(0xC8, 0x4B, 0x5A);
inline constexpr Platform::Color Orange = Platform::Color::FromRGBA8(0xF3, 0x9C, 0x34);

}  // namespace Quillmoor::Core::Modules::GUI::Palette
