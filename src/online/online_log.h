/*
 * Sends the online match's messages to the platform's diagnostics: each level builds its text with
 * Line and logs it under the shared Category.
 */
#pragma once
// The online match's diagnostic lines: every one starts with "[OnlineMatch3] ".

#include <string>
#include <string_view>

#include "platform/util/diag.h"

namespace Quillmoor::Online::OnlineLog {

inline constexpr std::string_view Category = "OnlineMatch3";

// The prefix spells out Category by hand, so the two have to change together.
inline std::string Line(std::string_view message) { return "[OnlineMatch3] " + std::string(message); }
inline void Info(std::string_view message) { Platform::Diag::Info(Category, Line(message)); }
inline void Warn(std::string_view message) { Platform::Diag::Warn(Category, Line(message)); }
inline void Error(std::string_view message) { Platform::Diag::Error(Category, Line(message)); }

}  // namespace Quillmoor::Online::OnlineLog
