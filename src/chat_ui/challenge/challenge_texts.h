#pragma once
// The player texts of the friend match challenge, in one place. "invitation expired" and
// "برای رقابت" are also what server replies are matched against.

#include <string_view>

namespace Quillmoor::ChatUi::ChallengeTexts {

// The invite button's captions.
inline constexpr std::string_view Entering = "در حال ورود به مسابقه…";
inline constexpr std::string_view PleaseWait = "لطفاً صبر کنید…";
inline constexpr std::string_view ViewInvite = "مشاهده دعوت مسابقه";
inline constexpr std::string_view CancelInvite = "لغو دعوت";
inline constexpr std::string_view SendInvite = "دعوت به مسابقه";
inline constexpr std::string_view Decline = "رد دعوت";

// The status line after an action.
inline constexpr std::string_view SentWaiting = "دعوت ارسال شد؛ منتظر تأیید حریف…";
inline constexpr std::string_view Updated = "وضعیت دعوت به\u200cروز شد";

// Failures.
inline constexpr std::string_view PeerNoCoins = "دوست شما سکهٔ کافی برای رقابت ندارد.";
inline constexpr std::string_view PeerNoGems = "دوست شما جم کافی برای رقابت ندارد.";
inline constexpr std::string_view OwnNoCoins = "شما سکهٔ کافی برای رقابت ندارید.";
inline constexpr std::string_view OwnNoGems = "شما جم کافی برای رقابت ندارید.";
inline constexpr std::string_view Expired = "دعوت منقضی شده؛ دوباره دعوت بفرستید.";
inline constexpr std::string_view Blocked = "دعوت برای این کاربر امکان\u200cپذیر نیست.";
inline constexpr std::string_view ServerSentenceMark = "برای رقابت";
inline constexpr std::string_view Generic = "دعوت انجام نشد؛ اتصال را بررسی کنید و دوباره تلاش کنید.";

// Failure messages of the window's own steps (shown through the table above).
inline constexpr std::string_view ExpiredCode = "invitation expired";
inline constexpr std::string_view NoConnection = "اتصال برقرار نیست";
inline constexpr std::string_view TimedOut = "The challenge call timed out.";
inline constexpr std::string_view NotAnObject = "The challenge reply is not a JSON object.";
inline constexpr std::string_view OtherPair = "The challenge reply names another pair of players.";
inline constexpr std::string_view EntryFailed = "ورود به مسابقه انجام نشد";
inline constexpr std::string_view NoMatchScreen = "صفحه مسابقه پیدا نشد";

}  // namespace Quillmoor::ChatUi::ChallengeTexts
