#pragma once
// The quick chat's Persian texts, in one place (U+200C where the spelling joins without a space).

namespace Quillmoor::Online::OnlineQuickChatTexts {

inline constexpr const char* ConnectFailed = "ارتباط چت برقرار نشد";
inline constexpr const char* Connecting = "چت در حال اتصال…";
inline constexpr const char* CatalogueUnreadable = "فهرست پیام\u200Cها قابل دریافت نیست";
inline constexpr const char* NoPhrases = "پیام آماده\u200Cای فعال نیست";
inline constexpr const char* SendFailed = "ارسال نشد؛ دوباره تلاش کن";
inline constexpr const char* RateLimited = "کمی صبر کن…";
inline constexpr const char* Unavailable = "این پیام در دسترس نیست";
inline constexpr const char* MyUsername = "نام کاربری من";
inline constexpr const char* Opponent = "حریف";

}  // namespace Quillmoor::Online::OnlineQuickChatTexts
