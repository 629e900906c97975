/*
 * Checks the editable profile fields one by one, mostly by the same steps: a blank test, a trim,
 * then a cut or a parse. Each check clears the error first and sets it again only when it returns
 * false. TryValidateEditData runs them in the order name, Instagram, age, avatar and stops at the
 * first failure. The avatar check cannot fail, since it replaces an unknown id with the default.
 */
#include "server/player_profiles/player_profile_validation.h"

#include <charconv>
#include <climits>
#include <vector>
#include <clocale>
#include <cwctype>
#include <locale.h>

#include "core/startup/player_display_name.h"
#include "platform/text/utf8.h"
#include "server/player_profiles/player_avatars.h"

namespace Quillmoor::Server {

using HomeDesign::Controllers::PlayerDisplayName;

namespace {

using CodePoint = Platform::Utf8CodePoint;
constexpr auto Decode = Platform::DecodeUtf8WithOffsets;

// Unicode letters and digits of any script, by the C library's UTF-8 tables.
bool IsLetterOrDigit(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // A character outside the basic plane is two UTF-16 units, neither of which is a letter.
    if (c >= 0x10000) return false;
    // The locale is made once and kept for the life of the process. Naming it here makes the
    // answer independent of the program's current locale. If it cannot be made, only ASCII letters
    // and digits pass.
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!utf8) return false;
    return iswalnum_l(static_cast<wint_t>(c), utf8) != 0;
}

bool ValidationBlank(std::string_view s) { return PlayerDisplayName::Trim(s).empty(); }

}  // namespace

std::string PlayerProfileValidation::CutUtf16(std::string_view text, int maxUnits) {
    // A negative limit counts as 0 and gives an empty string.
    return std::string(text.substr(0, Platform::Utf8PrefixWithinUtf16Units(text, maxUnits < 0 ? 0 : maxUnits)));
}

bool PlayerProfileValidation::TryValidateDisplayName(std::string_view raw, std::string& normalized, std::string& error) {
    normalized.clear();
    error.clear();
    if (ValidationBlank(raw)) {
        error = "Display name cannot be empty.";
        return false;
    }
    // Trimmed before the cut, so that leading spaces do not use up the 80 units.
    normalized = CutUtf16(PlayerDisplayName::Trim(raw), ProfileConstants::DisplayNameMaxLength);
    return true;
}

std::string PlayerProfileValidation::NormalizeInstagramUsername(std::string_view raw) {
    if (ValidationBlank(raw)) return {};
    std::string name = PlayerDisplayName::Trim(raw);
    // The second trim handles a space after the sign: "@ name" gives "name". Only one sign is
    // removed, so "@@name" becomes "@name", which TryValidateInstagramUsername rejects.
    if (!name.empty() && name.front() == '@') name = PlayerDisplayName::Trim(std::string_view(name).substr(1));
    return CutUtf16(name, ProfileConstants::InstagramMaxLength);
}

bool PlayerProfileValidation::TryValidateInstagramUsername(std::string_view raw, std::string& normalized,
                                                           std::string& error) {
    error.clear();
    normalized = NormalizeInstagramUsername(raw);
    // Runs over the normalised text, so one leading '@' is no error. A blank name has no
    // characters to test and passes as empty.
    for (const CodePoint& cp : Decode(normalized)) {
        if (cp.value == '.' || cp.value == '_' || IsLetterOrDigit(cp.value)) continue;
        error = "Instagram username contains invalid characters.";
        return false;
    }
    return true;
}

bool PlayerProfileValidation::TryValidateAge(std::string_view raw, std::int32_t& age, std::string& error) {
    age = 0;
    error.clear();
    // A blank age is valid and leaves age at 0, which means not given.
    if (ValidationBlank(raw)) return true;
    std::string text = PlayerDisplayName::Trim(raw);
    std::string_view digits = text;
    bool negative = false;
    // The sign is taken off by hand because from_chars does not accept a leading '+'. "+25" is
    // read as 25, while "--5" leaves "-5", which the digits test below rejects.
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    const bool allDigits = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    // from_chars stops at the first character it cannot use, so "12a" would give 12 without the
    // digits test. A number too long for 64 bits shows up in ec.
    if (!allDigits || ec != std::errc() || end != digits.data() + digits.size()) {
        error = "Age must be a number.";
        return false;
    }
    if (negative) value = -value;
    // Decides which message is given: 3000000000 fits 64 bits but not 32 and is refused as not a
    // number, while 200 passes here and fails the age range below.
    if (value < INT32_MIN || value > INT32_MAX) {
        error = "Age must be a number.";
        return false;
    }
    if (value < ProfileConstants::MinAge || value > ProfileConstants::MaxAge) {
        error = "Age must be between " + std::to_string(ProfileConstants::MinAge) + " and " +
                std::to_string(ProfileConstants::MaxAge) + ".";
        return false;
    }
    age = static_cast<std::int32_t>(value);
    return true;
}

bool PlayerProfileValidation::TryValidateAvatarId(std::int32_t id, std::int32_t& normalized, std::string& error) {
    error.clear();
    normalized = id >= 1 && PlayerAvatarService::IsValidAvatarId(id) ? id : PlayerAvatarIds::Default;
    return true;
}

bool PlayerProfileValidation::TryValidateEditData(PlayerProfileEditData* data, std::string& error) {
    error.clear();
    if (!data) {
        error = "Profile data is missing.";
        return false;
    }
    std::string normalized;
    // normalized is only scratch space here: the name and Instagram text in data stay as they were
    // given. A caller that wants the trimmed and cut forms gets them from the single-field
    // methods.
    if (!TryValidateDisplayName(data->DisplayName, normalized, error)) return false;
    if (!TryValidateInstagramUsername(data->InstagramUsername, normalized, error)) return false;
    std::int32_t age = 0;
    // Ages below 1 are passed on as blank text, which is accepted as not given. Only an age above
    // 120 can fail here.
    if (!TryValidateAge(data->Age >= 1 ? std::to_string(data->Age) : std::string(), age, error)) return false;
    std::int32_t avatar = PlayerAvatarIds::Default;
    TryValidateAvatarId(data->AvatarId, avatar, error);
    // Reached only after the other fields have passed, so a rejected edit keeps its avatar id
    // unchanged.
    data->AvatarId = avatar;
    return true;
}

}  // namespace Quillmoor::Server
