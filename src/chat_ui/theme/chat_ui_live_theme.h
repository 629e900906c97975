#pragma once
// ChatUiLiveTheme: re-applies the chat palette to the chat views already open, inactive ones
// too, after the palette changed at run time. An entry for tools and designers; the game itself
// never calls it.

namespace Quillmoor::Chat::Presentation {

class ChatUiLiveTheme {
public:
    static void ApplyToOpenUi();
    static void ResetForTests();
};

}  // namespace Quillmoor::Chat::Presentation
