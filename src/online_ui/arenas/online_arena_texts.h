/*
 * Holds the Persian strings of the arena screens as compile-time views, which the selection panel
 * copies into std::string before it shows or joins them.
 */
#pragma once
// The Persian texts of the arena catalogue and its selection panel, in one table.

#include <string_view>

namespace Quillmoor::OnlineUi::ArenaTexts {

inline constexpr std::string_view NoConnection = "اتصال برقرار نیست؛ دوباره تلاش کنید.";
inline constexpr std::string_view TimedOut = "دریافت زمین‌ها طول کشید؛ دوباره تلاش کنید.";
inline constexpr std::string_view DocumentInvalid = "زمین‌های مسابقه فعلاً در دسترس نیستند.";
inline constexpr std::string_view EntryInvalid = "اطلاعات زمین‌ها کامل نیست؛ بعداً تلاش کنید.";

inline constexpr std::string_view NoEnabledBoards = "فعلاً زمینی برای مسابقه باز نیست.";
inline constexpr std::string_view BoardUnavailable = "این زمین دیگر در دسترس نیست؛ دعوت تازه بفرستید.";
inline constexpr std::string_view BoardsFailed = "دریافت زمین‌های مسابقه انجام نشد؛ دوباره تلاش کنید.";

inline constexpr std::string_view Loading = "در حال دریافت زمین‌ها…";
inline constexpr std::string_view Accept = "قبول و شروع مسابقه";
inline constexpr std::string_view SendInvite = "ارسال دعوت";
// Ends in a space because the friend's name is appended directly after it.
inline constexpr std::string_view InviteFrom = "دعوت از ";
inline constexpr std::string_view ChooseArena = "زمین مسابقه را انتخاب کنید";
// Stands in for the friend's name when the panel was given no label to read it from.
inline constexpr std::string_view YourFriend = "دوست شما";
inline constexpr std::string_view ClosedNote = "فعلاً بسته است";
// Shown for an invitation whose board is not in the catalogue or is there but not enabled.
inline constexpr std::string_view InvitedArenaGone = "این زمین دیگر در دسترس نیست؛ به چت برگردید.";
inline constexpr std::string_view PanelFailed = "دریافت زمین‌ها انجام نشد؛ برگردید و دوباره تلاش کنید.";
inline constexpr std::string_view YourChoice = "انتخاب شما: ";
// Brings its own spaces on both sides; it joins the friend's name and the arena's name.
inline constexpr std::string_view Dash = " — ";
inline constexpr std::string_view PictureLoading = "در حال دریافت تصویر…";
inline constexpr std::string_view PictureMissing = "تصویر در دسترس نیست";

}  // namespace Quillmoor::OnlineUi::ArenaTexts
