#pragma once
// The short not-enough-coins toast: the given right-to-left text grows at the screen centre,
// rises, waits and shrinks away. The decoration editor, the home hub and the chat windows show it.

#include "platform/util/event.h"

namespace Quillmoor::Platform::UI {
class TextLabel;
}

namespace Quillmoor::Economy {

class InsufficientCoinsFeedback {
public:
    static constexpr const char* CoinText = "سکه\u200cهامون کمه!";
    static constexpr const char* CouponText = "کوپن\u200cهامون کمه!";

    // Plays on `text` (nothing without one); the coupon text for a challenge level.
    static void Show(Platform::UI::TextLabel* text, bool isChallengeLevel);

    static Platform::Event<>& Started();
    static Platform::Event<>& Finished();  // when the shrink starts

    static void ResetForTests();
};

}  // namespace Quillmoor::Economy
