#pragma once
// The end screen's own texts and colours: the Persian titles beside their key texts, the reward
// status lines and the log line of a failed win window.

#include <string_view>

#include "platform/scene/math_types.h"

namespace Quillmoor::OnlineUi::MatchEndTexts {

inline constexpr std::string_view WinTitleRtl = "شما برنده شدید!";
inline constexpr std::string_view LoseTitleRtl = "این بار حریف برنده شد";
inline constexpr std::string_view DrawTitleRtl = "بازی مساوی شد";

inline constexpr std::string_view Settling = "در حال دریافت پاداش از سرور…";
// Holds a zero-width non-joiner between "می" and "کنیم".
inline constexpr std::string_view WaitingForConnection = "دریافت پاداش در انتظار اتصال؛ دوباره تلاش می\u200cکنیم…";
inline constexpr std::string_view RewardCoins = "پاداش ثبت شد: {0} سکه";
inline constexpr std::string_view RewardGems = " و {0} جم";
inline constexpr std::string_view ResultRecorded = "نتیجه ثبت شد";
inline constexpr std::string_view Player = "بازیکن";

inline constexpr std::string_view CelebrationKeyPrefix = "OnlineMatch3.Celebration.";
inline constexpr std::string_view PresentationFailed = "[OnlineMatch3] Reward presentation unavailable: ";
inline constexpr std::string_view WindowMissing = "[OnlineMatch3] The win window asset is missing: ";

// Won, lost and drawn.
inline constexpr Platform::Color WinColor{0.35f, 1, 0.45f, 1};
inline constexpr Platform::Color LoseColor{1, 0.22f, 0.18f, 1};
inline constexpr Platform::Color DrawColor{1, 1, 1, 1};

}  // namespace Quillmoor::OnlineUi::MatchEndTexts
