#pragma once
// The player texts of the online search and its run, in one place. "بازیکن", "حریف" and
// "برای رقابت" are compared by other code and stay exactly as they are.

#include <string_view>

namespace Quillmoor::OnlineUi::MatchmakingTexts {

inline constexpr std::string_view PlayerPlaceholder = "بازیکن";
inline constexpr std::string_view OpponentPlaceholder = "حریف";
inline constexpr std::string_view You = "شما";
inline constexpr std::string_view YourFriend = "دوست شما";
inline constexpr std::string_view InvitationTimedOut =
    "اتصال دوست شما به مسابقه کامل نشد؛ هر دو به چت برگردید و دعوت تازه\u200cای بفرستید.";

inline constexpr std::string_view ServerNotReady = "اتصال به سرور برقرار نشد.\nاینترنت و تنظیمات ناکاما را بررسی کنید.";
inline constexpr std::string_view NoSession = "اتصال به سرور برقرار نشد.\nلطفاً دوباره تلاش کنید.";
inline constexpr std::string_view NoArenaOpen = "فعلاً زمینی برای مسابقه باز نیست.";
// {0} gems, {1} coins, {2} minutes.
inline constexpr std::string_view EntryRefused =
    "موجودی کافی نیست. ورود به این دست {0} جم و {1} سکه هزینه دارد.\nتمدید سهمیه تا {2} دقیقهٔ دیگر.";
inline constexpr std::string_view NoPriceQuestion = "پنجرهٔ تأیید هزینه پیدا نشد.";

inline constexpr std::string_view OpponentFound = "حریف پیدا شد!";
inline constexpr std::string_view PreparingMatch = "آماده\u200cسازی مسابقه";
inline constexpr std::string_view ConnectedWith = "متصل شدید با:";
inline constexpr std::string_view PreparingGame = "در حال آماده\u200cسازی بازی…";
inline constexpr std::string_view EnteringGame = "در حال ورود به بازی…";
inline constexpr std::string_view Searching = "در حال جستجوی حریف…";
// {0} whole seconds, {1} dots.
inline constexpr std::string_view SearchTimer = "جستجو: {0} ثانیه{1}";
inline constexpr std::string_view PleaseWait = "چند لحظه صبر کنید";
// {0} humans found, {1} wanted.
inline constexpr std::string_view PlayersCount = "بازیکن\u200cها: {0} از {1}";

}  // namespace Quillmoor::OnlineUi::MatchmakingTexts
