/*
 * Holds the Persian messages of the online entry flow as compile-time constants, some with a
 * placeholder for an amount.
 */
#pragma once
// The player's texts of the online economy, in one table.

namespace Quillmoor::Online::OnlineEconomyTexts {

inline constexpr const char* NoConnection = "اتصال به سرور برقرار نیست.";
inline constexpr const char* PayFailed = "پرداخت ورودی ناموفق بود.";
inline constexpr const char* PayFailedRetry = "پرداخت ورودی ناموفق بود.\nلطفاً دوباره تلاش کنید.";
inline constexpr const char* AccountChanged = "حساب کاربری تغییر کرده است.";
inline constexpr const char* NotEnoughCoins = "سکه کافی نیست.";
inline constexpr const char* NotEnoughGems = "جم کافی نیست.";
inline constexpr const char* EntryPriceChanged = "هزینهٔ ورود تغییر کرده است؛ دوباره دکمهٔ بازی را بزنید.";
inline constexpr const char* StatusFailed = "بررسی شرایط ورود ناموفق بود.";
// {0} marks the place of the coin amount; the confirmation texts below use the named mark {GEMS}
// instead, so a replacement has to match each text's own spelling.
inline constexpr const char* NeedCoins = "سکه کافی نیست.\nبرای ورود به بازی آنلاین {0} سکه لازم است.";
inline constexpr const char* NeedGems = "جم کافی نیست.\nبرای ورود به بازی آنلاین {0} جم لازم است.";
inline constexpr const char* ConfirmMessage = "هزینهٔ ورود به این دست: {GEMS} جم\nمی\u200cخواهید ادامه دهید؟";
inline constexpr const char* ConfirmAccept = "ورود با {GEMS} جم";

}  // namespace Quillmoor::Online::OnlineEconomyTexts
