#include "platform/text/bidi_levels.h"

#include <algorithm>

namespace Quillmoor::Platform {

namespace {

// The weak types' resolution, in place, for a paragraph at level 1 whose strong letters are all
// right-to-left: every neutral then lies between right-to-left letters, numbers (which count as
// right-to-left for neutrals) or the paragraph's ends, so it takes level 1; numbers take 2.
enum Kind : unsigned char { kR, kAl, kEn, kAn, kEs, kEt, kCs, kNsm, kNeutral };

}  // namespace

bool ResolveRtlLevels(const FriBidiCharType* types, int n, FriBidiParType& base, FriBidiLevel* levels) {
    if (base != FRIBIDI_PAR_RTL && base != FRIBIDI_PAR_ON) return false;
    bool strongRtl = false;
    // The kinds are kept in the levels array until the last pass.
    auto* kinds = reinterpret_cast<unsigned char*>(levels);
    static_assert(sizeof(FriBidiLevel) == 1);
    int firstNum = -1, lastNum = -1;
    bool arabicBeforeFirstNum = false;  // the last strong letter before the first number is AL
    for (int i = 0; i < n; ++i) {
        Kind k;
        switch (types[i]) {
            case FRIBIDI_TYPE_RTL: k = kR; strongRtl = true; break;
            case FRIBIDI_TYPE_AL: k = kAl; strongRtl = true; break;
            case FRIBIDI_TYPE_EN: k = kEn; break;
            case FRIBIDI_TYPE_AN: k = kAn; break;
            case FRIBIDI_TYPE_ES: k = kEs; break;
            case FRIBIDI_TYPE_ET: k = kEt; break;
            case FRIBIDI_TYPE_CS: k = kCs; break;
            case FRIBIDI_TYPE_NSM: k = kNsm; break;
            case FRIBIDI_TYPE_WS:
            case FRIBIDI_TYPE_ON: k = kNeutral; break;
            default: return false;
        }
        kinds[i] = k;
        if (k == kEn || k == kAn) {
            if (firstNum < 0) firstNum = i;
            lastNum = i;
        } else if (firstNum < 0 && (k == kR || k == kAl)) {
            arabicBeforeFirstNum = k == kAl;
        }
    }
    // An auto direction needs a right-to-left letter to be right-to-left.
    if (base == FRIBIDI_PAR_ON && !strongRtl) return false;
    base = FRIBIDI_PAR_RTL;

    // Only numbers rise above level 1, and the weak rules reach from a number only across the
    // separators, terminators and marks next to it: outside that window everything is level 1.
    if (firstNum < 0) {
        std::fill(levels, levels + n, FriBidiLevel(1));
        return true;
    }
    auto joinsNumbers = [](unsigned char k) { return k == kEs || k == kEt || k == kCs || k == kNsm; };
    int lo = firstNum, hi = lastNum + 1;
    while (lo > 0 && joinsNumbers(kinds[lo - 1])) --lo;
    while (hi < n && joinsNumbers(kinds[hi])) ++hi;

    // W1: a mark takes the type of what it follows (the paragraph's start is right-to-left).
    for (int i = lo; i < hi; ++i)
        if (kinds[i] == kNsm) kinds[i] = i == 0 ? static_cast<unsigned char>(kR) : kinds[i - 1];
    // W2: a European number after an Arabic letter is an Arabic number. W3: Arabic letters are R.
    // (A mark at the window's start that took an Arabic letter's kind counts as one.)
    bool afterArabicLetter = arabicBeforeFirstNum;
    for (int i = lo; i < hi; ++i) {
        if (kinds[i] == kAl) {
            afterArabicLetter = true;
            kinds[i] = kR;
        } else if (kinds[i] == kR) {
            afterArabicLetter = false;
        } else if (kinds[i] == kEn && afterArabicLetter) {
            kinds[i] = kAn;
        }
    }
    // W4: one separator between two numbers of a kind joins them.
    for (int i = std::max(lo, 1), end = std::min(hi, n - 1); i < end; ++i) {
        const unsigned char k = kinds[i], before = kinds[i - 1], after = kinds[i + 1];
        if (k == kEs && before == kEn && after == kEn) kinds[i] = kEn;
        else if (k == kCs && before == after && (before == kEn || before == kAn)) kinds[i] = before;
    }
    // W5: terminators next to a European number belong to it.
    for (int i = lo; i < hi;) {
        if (kinds[i] != kEt) {
            ++i;
            continue;
        }
        int end = i;
        while (end < hi && kinds[end] == kEt) ++end;
        if ((i > 0 && kinds[i - 1] == kEn) || (end < n && kinds[end] == kEn))
            for (int j = i; j < end; ++j) kinds[j] = kEn;
        i = end;
    }
    // W6 leaves the other separators and terminators neutral; N1 and N2 make every neutral R;
    // I2 raises the numbers by one.
    // (The window's rules read the kinds just outside it, so those are written last.)
    for (int i = lo; i < hi; ++i) levels[i] = kinds[i] == kEn || kinds[i] == kAn ? 2 : 1;
    std::fill(levels, levels + lo, FriBidiLevel(1));
    std::fill(levels + hi, levels + n, FriBidiLevel(1));
    return true;
}

}  // namespace Quillmoor::Platform
