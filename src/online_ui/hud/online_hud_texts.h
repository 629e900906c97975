/*
 * Every entry is a compile-time string view; {0} and {1} mark the slots that the display code
 * fills with a number or with another entry before showing the text.
 */
#pragma once
// The in-match display's Persian texts, in one place so tests compare against the same table.

#include <string_view>

namespace Quillmoor::OnlineUi::HudTexts {

inline constexpr std::string_view MatchOver = "بازی تمام شد";
inline constexpr std::string_view Paused = "بازی متوقف است — {0} ثانیه";
inline constexpr std::string_view WaitingForServer = "در انتظار سرور…";
inline constexpr std::string_view TimeUp = "زمان تمام شد!";
inline constexpr std::string_view ForfeitWait = "در انتظار تأیید خروج…";
inline constexpr std::string_view OpponentsTurn = "نوبت حریف است";
inline constexpr std::string_view MoveRunning = "در حال اجرای حرکت…";
inline constexpr std::string_view YoursAwaitingMove = "نوبت شما — در انتظار پایان حرکت…";
inline constexpr std::string_view OpponentsAwaitingMove = "نوبت حریف — در انتظار پایان حرکت…";
inline constexpr std::string_view YourTurn = "نوبت شماست";
inline constexpr std::string_view Reconnecting = "در حال اتصال مجدد…";

// {0} takes the whole seconds left. Once that count is 0 the display switches to the Deadline
// text, which has no slot.
inline constexpr std::string_view LocalLost = "ارتباط شما قطع شد\nدر حال اتصال مجدد…\n{0} ثانیه فرصت بازگشت";
inline constexpr std::string_view LocalLostDeadline =
    "در حال اتصال مجدد…\nنتیجه پس از اتصال از سرور دریافت می\u200cشود.";
// {1} takes a whole sentence, one of the next two entries, picked by whether the match is set up
// for two players.
inline constexpr std::string_view OpponentLost =
    "ارتباط حریف قطع شده\nلطفاً منتظر بازگشت او بمانید.\nاگر تا {0} ثانیه برنگردد، {1}";
inline constexpr std::string_view OpponentLostYouWin = "شما برنده می\u200cشوید.";
inline constexpr std::string_view OpponentLostRemoved = "او از مسابقه حذف می\u200cشود.";
inline constexpr std::string_view OpponentLostDeadline = "در انتظار نتیجهٔ سرور…";

inline constexpr std::string_view UnnamedPlayer = "بازیکن";

}  // namespace Quillmoor::OnlineUi::HudTexts
