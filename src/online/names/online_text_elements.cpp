/*
 * Measures and trims player names by Unicode rules instead of bytes. Text is decoded one code
 * point at a time, and outside the listed ranges HarfBuzz's general category decides what is white
 * space, a letter, a digit or a mark. Code points that extend the one before them join its
 * element, which is how a prefix is cut without parting a letter from its marks.
 */
#include "online/names/online_text_elements.h"

#include <hb.h>

#include "platform/text/utf8.h"

namespace Quillmoor::Online::TextElements {

namespace {
hb_unicode_general_category_t Category(char32_t c) {
    static hb_unicode_funcs_t* const funcs = hb_unicode_funcs_get_default();
    return hb_unicode_general_category(funcs, static_cast<hb_codepoint_t>(c));
}
}  // namespace

bool IsWhiteSpace(char32_t c) {
    // Tabs, line breaks and U+0085 are control characters by category, so the switch below would
    // miss them.
    if (c == U' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0) return true;
    // U+1680 is the first space separator after U+00A0, so lower code points need no lookup.
    if (c < 0x1680) return false;
    switch (Category(c)) {
        case HB_UNICODE_GENERAL_CATEGORY_SPACE_SEPARATOR:
        case HB_UNICODE_GENERAL_CATEGORY_LINE_SEPARATOR:
        case HB_UNICODE_GENERAL_CATEGORY_PARAGRAPH_SEPARATOR:
            return true;
        default:
            return false;
    }
}

std::string_view Trim(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end) {
        auto cp = Platform::DecodeUtf8At(text, begin);
        if (!IsWhiteSpace(cp.value)) break;
        begin += cp.length;
    }
    while (end > begin) {
        // Step back to the start of the last code point.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        auto cp = Platform::DecodeUtf8At(text, start);
        // If the decoded length does not reach `end`, the tail is malformed and trimming stops.
        if (start + cp.length != end || !IsWhiteSpace(cp.value)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

bool IsBlank(std::string_view text) { return Trim(text).empty(); }

bool Extends(char32_t c) {
    // ZWNJ and ZWJ are format characters, not marks, so the category switch would not accept them.
    if (c == 0x200C || c == 0x200D) return true;
    if ((c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) return true;
    if (c < 0x0300) return false;
    switch (Category(c)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
            return true;
        default:
            return false;
    }
}

std::size_t PrefixOfElements(std::string_view text, std::size_t count, bool* more) {
    std::size_t elements = 0, offset = 0;
    if (more) *more = false;
    while (offset < text.size()) {
        auto cp = Platform::DecodeUtf8At(text, offset);
        // Marks at the very start have no base: they stand as an element of their own.
        if (!(offset > 0 && Extends(cp.value))) {
            // The limit is tested at the start of a new element, so marks after the last counted
            // letter still belong to the prefix: "e" with U+0301, then "x", cut at 1 gives 3 bytes
            // and `more` = true.
            if (elements == count) {
                if (more) *more = true;
                return offset;
            }
            ++elements;
        }
        offset += cp.length;
    }
    return offset;
}

std::size_t CountElements(std::string_view text) {
    std::size_t elements = 0, offset = 0;
    while (offset < text.size()) {
        auto cp = Platform::DecodeUtf8At(text, offset);
        // Must split as PrefixOfElements does, or counts and cuts would disagree.
        if (!(offset > 0 && Extends(cp.value))) ++elements;
        offset += cp.length;
    }
    return elements;
}

bool IsLetter(char32_t c) {
    if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    switch (Category(c)) {
        case HB_UNICODE_GENERAL_CATEGORY_UPPERCASE_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_LOWERCASE_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_TITLECASE_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_MODIFIER_LETTER:
        case HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER:
            return true;
        default:
            return false;
    }
}

bool IsDecimalDigit(char32_t c) {
    if (c < 0x80) return c >= U'0' && c <= U'9';
    return Category(c) == HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER;
}

}  // namespace Quillmoor::Online::TextElements
