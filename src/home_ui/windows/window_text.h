#pragma once
// Small text helpers of the server-backed home windows: numbers with thousands separators, the
// dash shown for a missing value, and other players' strings made safe to show (markup off, the
// bidi embedding and isolate controls removed, so a name can neither style nor reorder the line).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/tasks/frame_scheduler.h"
#include "platform/tasks/task.h"
#include "platform/tasks/when_all.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::HomeDesign::Ui_Menus::WindowText {

inline constexpr std::string_view Dash = "—";

// 1234567 -> "1,234,567"; negative numbers keep their sign.
std::string N0(std::int64_t value);
// A positive number in decimal, else the dash.
std::string PositiveOrDash(std::int64_t value);
// The text without the controls U+202A..U+202E and U+2066..U+2069 and without other C0 controls
// (line feeds kept when asked: message bodies keep their lines).
std::string StripBidiControls(std::string_view text, bool keepLineBreaks = false);
// Writes a text; nothing without a label.
void Set(Platform::UI::TextLabel* label, const std::string& text);
// Writes another player's string: rich text off and the controls stripped.
void SetForeign(Platform::UI::TextLabel* label, std::string_view text);
// Trims ASCII white space.
std::string Trim(std::string_view text);

// The task's result, or the type's default when it has not ended within `ms` milliseconds of real
// time (the task keeps running, its result unused). A failure of the task is passed on.
template <typename T>
Platform::Task<T> AwaitWithTimeoutAsync(Platform::Task<T> task, int ms, std::string operation) {
    (void)operation;
    if (!task.IsValid()) co_return T{};
    auto delay = Platform::DelayRealtime(ms / 1000.0);
    auto first = Platform::WhenAny(task, delay);
    const std::size_t index = co_await first;
    if (index != 0 && !task.IsCompleted()) co_return T{};
    co_return co_await task;
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus::WindowText
