// The right-to-left shortcut against FriBidi's general algorithm: every paragraph it takes must
// come out with FriBidi's levels and direction, and it must leave the paragraphs it cannot do.

#include <gtest/gtest.h>

#include <fribidi.h>

#include <random>
#include <string>
#include <vector>

#include "platform/text/bidi_levels.h"

using namespace Quillmoor::Platform;

namespace {

struct General {
    FriBidiParType base;
    std::vector<FriBidiLevel> levels;
};

General FriBidiLevels(const std::u32string& text, FriBidiParType base) {
    const int n = static_cast<int>(text.size());
    const auto* cps = reinterpret_cast<const FriBidiChar*>(text.data());
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    General out{base, std::vector<FriBidiLevel>(n)};
    fribidi_get_bidi_types(cps, n, types.data());
    fribidi_get_bracket_types(cps, n, types.data(), brackets.data());
    EXPECT_NE(fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &out.base, out.levels.data()), 0);
    return out;
}

// Runs the shortcut; true when it took the paragraph (and then checks it against FriBidi).
bool Agrees(const std::u32string& text, FriBidiParType asked, std::string* why) {
    const int n = static_cast<int>(text.size());
    std::vector<FriBidiCharType> types(n);
    fribidi_get_bidi_types(reinterpret_cast<const FriBidiChar*>(text.data()), n, types.data());
    std::vector<FriBidiLevel> levels(n, 99);
    FriBidiParType base = asked;
    if (!ResolveRtlLevels(types.data(), n, base, levels.data())) {
        if (base != asked) *why = "the direction changed on a refusal";
        return false;
    }
    const General general = FriBidiLevels(text, asked);
    if (base != general.base) *why = "direction differs";
    for (int i = 0; i < n && why->empty(); ++i)
        if (levels[i] != general.levels[i]) *why = "level differs at " + std::to_string(i);
    return true;
}

}  // namespace

TEST(BidiLevels, TakesTheCommonRightToLeftTextsWithFriBidisLevels) {
    // A label of the game, numbers with separators and terminators, marks after letters and numbers.
    const std::u32string cases[] = {
        U"به سرور متصل نیستید. لطفا اتصال اینترنت را بررسی کنید و دوباره تلاش کنید (کد 12)",
        U"سکه: 1,250 (+10%)",
        U"שלום 12.5-3 $4 עולם",
        U"ب\u064B12 \u0661\u0662\u066B\u0663 \u06F1\u06F2/\u06F3",
        U"كتب\u064E 3 \u05D0\u05B8 4",
        U"! «سلام» ؟",
    };
    for (const auto& text : cases) {
        for (FriBidiParType asked : {FRIBIDI_PAR_RTL, FRIBIDI_PAR_ON}) {
            std::string why;
            EXPECT_TRUE(Agrees(text, asked, &why)) << text.size() << " characters, asked " << asked;
            EXPECT_EQ(why, "");
        }
    }
}

TEST(BidiLevels, LeavesWhatItCannotDo) {
    const std::u32string refused[] = {
        U"سلام hello",            // a left-to-right letter
        U"سلام\u200Cها",          // a boundary neutral (zero-width non-joiner)
        U"سلام\tدنیا",            // a segment separator
        U"\u202Bسلام\u202C",      // an explicit embedding
        U"\u2067سلام\u2069",      // an isolate
        U"12 + 3",                // no letter to set an automatic direction
    };
    for (const auto& text : refused) {
        std::string why;
        EXPECT_FALSE(Agrees(text, FRIBIDI_PAR_ON, &why)) << static_cast<int>(text.size());
        EXPECT_EQ(why, "");
    }
    std::string why;
    EXPECT_FALSE(Agrees(U"سلام", FRIBIDI_PAR_LTR, &why));  // a left-to-right paragraph asked for
    EXPECT_EQ(why, "");
}

// Random paragraphs over every kind the shortcut reads, and some it must refuse: a kind is drawn
// first, then a character of it, so short runs like letter, mark, digit, terminator come often.
TEST(BidiLevels, RandomParagraphsMatchFriBidi) {
    const std::u32string kinds[] = {
        U"بپتسشکگیهوا",          // Arabic letters (AL)
        U"אבגד",                 // Hebrew letters (R)
        U"0123456789\u06F0\u06F5",  // European and Persian digits (EN)
        U"\u0660\u0665\u066B",   // Arabic-Indic digits and decimal separator (AN)
        U"+-",                   // ES
        U"%$#\u066A",            // ET
        U",.:/\u060C",           // CS
        U"\u064B\u0650\u05B8",   // marks (NSM)
        U" ",                    // WS
        U"()[]!«»؟",             // ON, brackets among them
        U"aZ\u200C\t",           // refused: L, BN, S
    };
    std::mt19937 rng(20261230);
    int taken = 0;
    for (int round = 0; round < 40000; ++round) {
        std::u32string text(1 + rng() % 16, U' ');
        for (auto& c : text) {
            const std::u32string& kind = kinds[rng() % std::size(kinds)];
            c = kind[rng() % kind.size()];
        }
        for (FriBidiParType asked : {FRIBIDI_PAR_RTL, FRIBIDI_PAR_ON}) {
            std::string why;
            if (Agrees(text, asked, &why)) ++taken;
            ASSERT_EQ(why, "") << "round " << round;
        }
    }
    EXPECT_GT(taken, 10000);  // the shortcut is tried, not always refused
}
