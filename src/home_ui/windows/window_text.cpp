#include "home_ui/windows/window_text.h"

namespace Quillmoor::HomeDesign::Ui_Menus::WindowText {

std::string N0(std::int64_t value) {
    const bool negative = value < 0;
    // Unsigned arithmetic keeps the lowest int64 readable.
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

std::string PositiveOrDash(std::int64_t value) {
    return value >= 1 ? std::to_string(value) : std::string(Dash);
}

std::string StripBidiControls(std::string_view text, bool keepLineBreaks) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // U+202A..U+202E are E2 80 AA..AE; U+2066..U+2069 are E2 81 A6..A9.
        if (c == 0xE2 && i + 2 < text.size()) {
            const auto b1 = static_cast<unsigned char>(text[i + 1]);
            const auto b2 = static_cast<unsigned char>(text[i + 2]);
            if ((b1 == 0x80 && b2 >= 0xAA && b2 <= 0xAE) || (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9)) {
                i += 3;
                continue;
            }
        }
        if ((c < 0x20 && !(keepLineBreaks && c == '\n')) || c == 0x7F) {
            ++i;
            continue;
        }
        out += text[i];
        ++i;
    }
    return out;
}

void Set(Platform::UI::TextLabel* label, const std::string& text) {
    if (label) label->SetText(text);
}

void SetForeign(Platform::UI::TextLabel* label, std::string_view text) {
    if (!label) return;
    label->SetRichText(false);
    label->SetText(StripBidiControls(text));
}

std::string Trim(std::string_view text) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    std::size_t b = 0, e = text.size();
    while (b < e && space(text[b])) ++b;
    while (e > b && space(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus::WindowText
