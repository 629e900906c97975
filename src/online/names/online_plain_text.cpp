/*
 * Prepares foreign text for labels by removing bidi controls and replacing the angle brackets that
 * open and close tags.
 */
#include "online/names/online_plain_text.h"

#include "home_ui/windows/window_text.h"

namespace Quillmoor::Online::OnlinePlainText {

namespace WindowText = HomeDesign::Ui_Menus::WindowText;

std::string Guard(std::string_view text) {
    const std::string stripped = WindowText::StripBidiControls(text);
    std::string out;
    out.reserve(stripped.size());
    // Going byte by byte works in UTF-8, since neither bracket's byte occurs inside a multi-byte
    // character.
    for (char c : stripped) {
        if (c == '<')
            out += "\u2039";
        else if (c == '>')
            out += "\u203A";
        else
            out += c;
    }
    return out;
}

void SetForeign(Platform::UI::TextLabel* label, std::string_view text) { WindowText::SetForeign(label, text); }

}  // namespace Quillmoor::Online::OnlinePlainText
