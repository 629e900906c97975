#pragma once
// The head-up display's turn texts while results are presented, in one table. Lines are split by
// a single line break; the zero-width non-joiners inside words are part of the texts.

#include <string_view>

namespace Quillmoor::Online::OnlineTurnTexts {

inline constexpr std::string_view WaitingForServerTitle = "در انتظار سرور";
inline constexpr std::string_view ReshuffleTitle = "قاطی\u200cپاطی!";
inline constexpr std::string_view OpponentMoveTitle = "نمایش حرکت حریف";
inline constexpr std::string_view LocalMoveTitle = "نوبت شما — در حال اجرای حرکت…";

inline constexpr std::string_view WaitingForServerExplanation =
    "حرکت شما به سرور فرستاده شد.\n"
    "چند لحظه صبر کنید تا نتیجه تأیید شود.";
inline constexpr std::string_view ReshuffleExplanation = "حرکت ممکن نیست؛ جابه\u200cجایی مهره\u200cها";
inline constexpr std::string_view BotMoveExplanation =
    "در حال نمایش حرکت حریف:\n"
    "جابه\u200cجایی، مچ، ریزش مهره\u200cها و امتیاز.\n"
    "تا پایان انیمیشن صبر کنید.";
inline constexpr std::string_view SyncingExplanation = "در حال همگام\u200cسازی صفحه با سرور…";
inline constexpr std::string_view LocalMoveExplanation =
    "در حال نمایش نتیجهٔ حرکت شما:\n"
    "مچ\u200cها، ریزش مهره\u200cها، مهره\u200cهای جدید و امتیاز.\n"
    "تا پایان، ورودی بسته است.";

// Bot players' ids start with this.
inline constexpr std::string_view BotIdPrefix = "__bot_";

}  // namespace Quillmoor::Online::OnlineTurnTexts
