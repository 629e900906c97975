#pragma once
// OnlinePlainText: the one guard for texts that other players or the server control, applied at
// the moment of drawing (the stored maps and what goes back to the server stay raw).
//   Guard(text)             - for labels that read rich-text tags: the bidi controls and C0
//                             controls removed, "<" and ">" turned into "‹" and "›", so a name
//                             such as "<size=200>" cannot restyle the screen
//   SetForeign(label, text) - for labels that show only a name: rich text off, controls removed

#include <string>
#include <string_view>

#include "platform/ui/text_label.h"

namespace Quillmoor::Online::OnlinePlainText {

std::string Guard(std::string_view text);
void SetForeign(Platform::UI::TextLabel* label, std::string_view text);

}  // namespace Quillmoor::Online::OnlinePlainText
