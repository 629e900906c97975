// Persian shaping, bidi order, font fallback, wrapping, rich text and the layout cache.

#include <gtest/gtest.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/text/rich_text.h"
#include "platform/text/text_caret.h"
#include "platform/text/text_layout.h"
#include "platform/text/text_layout_cache.h"
#include "platform/text/text_renderer.h"
#include "platform/text/utf8.h"

using namespace Quillmoor::Platform;

namespace {

TextLayoutSettings Persian(std::string text, float size = 32) {
    TextLayoutSettings s;
    s.text = std::move(text);
    s.size = size;
    return s;
}

const LayoutGlyph* GlyphOf(const TextLayout& l, int cluster) {
    for (const auto& g : l.glyphs)
        if (g.cluster == cluster) return &g;
    return nullptr;
}

// Shapes the text independently of our layout: the reference advance.
float HarfBuzzAdvance(const std::string& fontFile, const std::string& text, float size) {
    std::ifstream in(FontLibrary::DefaultFontsDir() + "/" + fontFile, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    hb_blob_t* blob = hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, text.c_str(), -1, 0, -1);
    hb_buffer_set_direction(buf, HB_DIRECTION_RTL);
    hb_buffer_set_script(buf, HB_SCRIPT_ARABIC);
    hb_buffer_set_language(buf, hb_language_from_string("fa", -1));
    hb_shape(font, buf, nullptr, 0);
    unsigned n = 0;
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    double total = 0;
    for (unsigned i = 0; i < n; ++i) total += pos[i].x_advance;
    const float upem = static_cast<float>(hb_face_get_upem(face));
    hb_buffer_destroy(buf);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return static_cast<float>(total) * size / upem;
}

void ExpectSameLayout(const TextLayout& a, const TextLayout& b, const std::string& text) {
    EXPECT_EQ(a.text, b.text) << text;
    EXPECT_EQ(a.levels, b.levels) << text;
    ASSERT_EQ(a.glyphs.size(), b.glyphs.size()) << text;
    for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
        const LayoutGlyph &x = a.glyphs[i], &y = b.glyphs[i];
        EXPECT_TRUE(x.face == y.face && x.glyph == y.glyph && x.x == y.x && x.y == y.y && x.size == y.size &&
                    x.advance == y.advance && x.cluster == y.cluster && x.hasColor == y.hasColor)
            << text << " glyph " << i;
    }
    ASSERT_EQ(a.lines.size(), b.lines.size()) << text;
    for (std::size_t i = 0; i < a.lines.size(); ++i)
        EXPECT_TRUE(a.lines[i].x == b.lines[i].x && a.lines[i].width == b.lines[i].width &&
                    a.lines[i].firstChar == b.lines[i].firstChar && a.lines[i].endChar == b.lines[i].endChar)
            << text << " line " << i;
}

}  // namespace

TEST(TextLayout, PersianSentenceIsShapedAndDrawnRightToLeft) {
    const std::string text = "به سرور متصل نیستید.";
    const TextLayout l = LayoutText(Persian(text));
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_NEAR(l.width, HarfBuzzAdvance("NotoSansArabic-Regular.ttf", text, 32), 0.01f);

    // Shaped: joined letters use contextual forms, not the isolated glyph of the character.
    FontFace* face = FontLibrary::Shared().FindFace("NotoSansArabic-Regular");
    ASSERT_NE(face, nullptr);
    int contextual = 0;
    for (const auto& g : l.glyphs) {
        hb_codepoint_t nominal = 0;
        hb_font_get_nominal_glyph(face->HbFont(), l.text[g.cluster], &nominal);
        if (nominal != g.glyph) ++contextual;
    }
    EXPECT_GT(contextual, 5);

    // Right to left: the first character sits at the right end, the final full stop at the left.
    const LayoutGlyph* first = GlyphOf(l, 0);
    const LayoutGlyph* last = GlyphOf(l, static_cast<int>(l.text.size()) - 1);
    ASSERT_TRUE(first && last);
    for (const auto& g : l.glyphs) EXPECT_LE(g.x, first->x);
    EXPECT_NEAR(first->x + first->advance, l.width, 0.01f);
    EXPECT_FLOAT_EQ(last->x, 0.0f);

    // The frame: as wide as the shaped advance, with ink under the first letter at the right end.
    const TextBitmap bmp = RenderTextLayout(l, TextColor{0, 0, 0, 255});
    EXPECT_EQ(bmp.width, static_cast<int>(std::ceil(l.width)));
    auto inkInColumns = [&](int x0, int x1) {
        int ink = 0;
        for (int y = 0; y < bmp.height; ++y)
            for (int x = std::max(0, x0); x < std::min(bmp.width, x1); ++x) ink += bmp.At(x, y)[3] > 128;
        return ink;
    };
    EXPECT_GT(inkInColumns(static_cast<int>(first->x), bmp.width), 10);
    EXPECT_GT(inkInColumns(0, bmp.width), 500);
}

TEST(TextLayout, DigitsAndLatinKeepTheirOrderInsidePersian) {
    // "سطح 12 از 40": read right to left, each number drawn left to right.
    const TextLayout l = LayoutText(Persian("سطح 12 از 40"));
    const auto x = [&](int cluster) { return GlyphOf(l, cluster)->x; };
    EXPECT_LT(x(4), x(5));   // "1" left of "2"
    EXPECT_LT(x(10), x(11)); // "4" left of "0"
    EXPECT_LT(x(11), x(4));  // "40" (later) left of "12"
    EXPECT_LT(x(5), x(0));   // "سطح" (first) rightmost

    const TextLayout persianDigits = LayoutText(Persian("سکه ۱۲۰"));
    EXPECT_LT(GlyphOf(persianDigits, 4)->x, GlyphOf(persianDigits, 5)->x);
    EXPECT_LT(GlyphOf(persianDigits, 5)->x, GlyphOf(persianDigits, 6)->x);

    const TextLayout mixed = LayoutText(Persian("نسخه Quill 2"));
    const std::u32string& t = mixed.text;
    const int q = static_cast<int>(t.find(U'Q'));
    const int l2 = static_cast<int>(t.find(U'l', q));
    EXPECT_LT(GlyphOf(mixed, q)->x, GlyphOf(mixed, l2)->x);
    EXPECT_LT(GlyphOf(mixed, q)->x, GlyphOf(mixed, 0)->x);
}

TEST(TextLayout, PicksTheFontPerCharacter) {
    struct Case {
        const char* text;
        char32_t ch;
        const char* face;
    } cases[] = {
        {"سلام Hello", U'H', "NotoSans-Regular"},   {"سلام Hello", U'س', "NotoSansArabic-Regular"},
        {"سکه (۱۰%)", U'(', "NotoSans-Regular"},    {"سکه (۱۰%)", U'%', "NotoSans-Regular"},
        {"a+b/c?d@e", U'@', "NotoSans-Regular"},     {"می‌خواهید", U'\u200C', "NotoSansArabic-Regular"},
        {"<b>Bold سلام</b>", U'B', "NotoSans-Bold"}, {"<b>Bold سلام</b>", U'س', "NotoSansArabic-Bold"},
        {"سطح 12", U'1', "NotoSansArabic-Regular"},
    };
    for (const Case& c : cases) {
        const TextLayout l = LayoutText(Persian(c.text));
        const int idx = static_cast<int>(l.text.find(c.ch));
        ASSERT_GE(idx, 0) << c.text;
        const LayoutGlyph* g = GlyphOf(l, idx);
        if (!g) {  // a joiner merges into the cluster of the letter before it
            for (const auto& gl : l.glyphs)
                if (gl.cluster < idx && (!g || gl.cluster > g->cluster)) g = &gl;
        }
        ASSERT_NE(g, nullptr) << c.text;
        EXPECT_EQ(g->face->Name(), c.face) << c.text;
    }
    // Unknown names use the default family; a library without fonts lays out nothing, safely.
    TextLayoutSettings unknown = Persian("سلام");
    unknown.font = "NoSuchFont";
    EXPECT_EQ(LayoutText(unknown).glyphs.at(0).face->Name(), "NotoSansArabic-Regular");
    FontLibrary empty;
    EXPECT_TRUE(LayoutText(Persian("سلام abc"), empty).glyphs.empty());

    // A word with a zero-width non-joiner stays one run in one face.
    const TextLayout word = LayoutText(Persian("می‌خواهید"));
    for (const auto& g : word.glyphs) EXPECT_EQ(g.face->Name(), "NotoSansArabic-Regular");
}

TEST(TextLayout, WrapsWholeWordsAndOrdersEachLine) {
    TextLayoutSettings s = Persian("اتصال به سرور برقرار نشد لطفا دوباره تلاش کنید");
    const float full = LayoutText(s).width;
    s.width = full * 0.4f;
    const TextLayout l = LayoutText(s);
    ASSERT_GE(l.lines.size(), 3u);
    float y = 0;
    for (const auto& line : l.lines) {
        EXPECT_LE(line.width, s.width + 0.01f);
        EXPECT_TRUE(line.firstChar == 0 || l.text[line.firstChar - 1] == U' ') << "line starts inside a word";
        EXPECT_FLOAT_EQ(line.top, y);
        y += line.height;
        // Each line on its own reads right to left: its first character at its right end.
        const LayoutGlyph* first = GlyphOf(l, line.firstChar);
        ASSERT_NE(first, nullptr);
        for (int g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) EXPECT_LE(l.glyphs[g].x, first->x);
    }
    EXPECT_FLOAT_EQ(l.height, y);

    // A word wider than the line is cut rather than overflowing forever.
    TextLayoutSettings narrow = Persian("abcdefghijklmnop");
    narrow.width = 40;
    const TextLayout cut = LayoutText(narrow);
    EXPECT_GT(cut.lines.size(), 2u);
    for (const auto& line : cut.lines) EXPECT_LE(line.width, 40.01f);

    // Alignment moves lines inside the box.
    s.align = TextAlign::Right;
    for (const auto& line : LayoutText(s).lines) EXPECT_NEAR(line.x + line.width, s.width, 0.01f);
}

TEST(TextLayout, LongWordIsCutBetweenClustersInOnePass) {
    // One word far wider than the line; each letter carries a mark that shares its cluster.
    std::string word;
    for (int i = 0; i < 6000; ++i) word += "بَ";
    TextLayoutSettings s = Persian("سلام " + word + " پایان");
    s.width = 600;
    const auto stepsBefore = TextStats::wrapSteps.load();
    const TextLayout l = LayoutText(s);
    const auto n = l.text.size();
    // Wrapping walks the text once: its work grows with the length, not with its square.
    EXPECT_LT(TextStats::wrapSteps.load() - stepsBefore, 20 * n);

    ASSERT_GT(l.lines.size(), 10u);
    EXPECT_EQ(l.lines.front().endChar, 5) << "the first word keeps its own line";
    EXPECT_EQ(l.lines.back().endChar, static_cast<int>(n));
    auto clusterWidth = [&](int cluster) {
        float w = 0;
        for (const auto& g : l.glyphs)
            if (g.cluster == cluster) w += g.advance;
        return w;
    };
    for (std::size_t k = 1; k + 1 < l.lines.size(); ++k) {
        const LayoutLine& line = l.lines[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(line.firstChar, l.lines[k - 1].endChar);
        EXPECT_LE(line.width, s.width + 0.01f);
        // Cut before a letter, never between a letter and its mark, and only when the next one
        // does not fit any more.
        EXPECT_EQ(l.text[line.firstChar], U'ب');
        const float next = clusterWidth(line.endChar);
        ASSERT_GT(next, 0.0f);
        if (k + 2 < l.lines.size()) {
            EXPECT_GT(line.width + next, s.width);
        }
    }

    // A box narrower than one letter: a letter a line, and the space after a word trails its
    // line instead of making a blank one.
    TextLayoutSettings tiny = Persian("ab cd");
    tiny.width = 5;
    const TextLayout t = LayoutText(tiny);
    ASSERT_EQ(t.lines.size(), 4u);
    for (const auto& line : t.lines) {
        EXPECT_EQ(line.glyphCount, 1);
        EXPECT_NE(t.text[line.firstChar], U' ');
    }
}

TEST(TextLayout, CaretCrossesWrappedLinesInReadingOrder) {
    // Two lines each: the caret leaves a line at its end edge and enters the next at its start.
    struct Case {
        const char* text;
        int lineEnd;    // last position on the first line (before its trailing space)
        int nextStart;  // first position on the second line
    } cases[] = {{"سلام دنیا", 4, 5}, {"hello world", 5, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextLayoutSettings s = Persian(c.text);
        s.width = LayoutText(s).width * 0.7f;
        const TextLayout l = LayoutText(s);
        ASSERT_EQ(l.lines.size(), 2u);
        const bool rtl = l.lines[0].rtl;
        const int towardNext = rtl ? -1 : +1;  // Left reads on in right-to-left text
        EXPECT_EQ(MoveCaretOnScreen(l, c.lineEnd, towardNext), c.nextStart);
        EXPECT_EQ(MoveCaretOnScreen(l, c.nextStart, -towardNext), c.lineEnd);
        EXPECT_EQ(CaretLineEnd(l, 1), c.lineEnd);
        EXPECT_EQ(CaretLineHome(l, c.nextStart + 1), c.nextStart);
        EXPECT_EQ(CaretLineEnd(l, c.nextStart), static_cast<int>(l.text.size()));
        // Each line's end is drawn at its end edge: the left one in right-to-left text.
        const LayoutLine& first = l.lines[0];
        EXPECT_NEAR(CaretX(l, c.lineEnd), rtl ? first.x : first.x + first.width, 0.01f);
        // At the ends of the text the caret stays.
        EXPECT_EQ(MoveCaretOnScreen(l, 0, -towardNext), 0);
    }
}

TEST(TextLayout, RichTextTags) {
    const TextLayout l = LayoutText(Persian("<color=#FF000080>سلام</color> <size=48>big</size> <sprite=7> <bogus>"));
    EXPECT_EQ(l.text, DecodeUtf8("سلام big \uFFFC <bogus>"));
    const LayoutGlyph* red = GlyphOf(l, 0);
    ASSERT_NE(red, nullptr);
    EXPECT_TRUE(red->hasColor);
    EXPECT_EQ(red->color, (TextColor{255, 0, 0, 128}));
    EXPECT_FLOAT_EQ(GlyphOf(l, 5)->size, 48.0f);
    EXPECT_FALSE(GlyphOf(l, 5)->hasColor);
    ASSERT_EQ(l.sprites.size(), 1u);
    EXPECT_EQ(l.sprites[0].index, 7);
    EXPECT_FLOAT_EQ(l.sprites[0].rect.width, 32.0f);

    // The sprite is drawn through the atlas where the layout put it.
    InlineSpriteAtlas atlas;
    TextBitmap green(4, 4);
    for (std::size_t i = 0; i < green.pixels.size(); i += 4) green.pixels[i + 1] = green.pixels[i + 3] = 255;
    atlas.Set(7, green);
    const TextBitmap bmp = RenderTextLayout(l, TextColor{0, 0, 0, 255}, atlas.Drawer());
    const auto& r = l.sprites[0].rect;
    const auto* px = bmp.At(static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2));
    EXPECT_EQ(px[1], 255);
    EXPECT_EQ(px[3], 255);

    // A tag inside a word does not break the joining: same glyphs as the plain word.
    auto ids = [](const TextLayout& t) {
        std::vector<std::uint32_t> v;
        for (const auto& g : t.glyphs) v.push_back(g.glyph);
        return v;
    };
    const auto plainWord = ids(LayoutText(Persian("سلام")));
    EXPECT_EQ(ids(LayoutText(Persian("<color=#f00f00>سل</color>ام"))), plainWord);
    EXPECT_EQ(ids(LayoutText(Persian("س<size=40>ل</size>ام"))), plainWord);

    // Without rich text the tags are text.
    TextLayoutSettings plain = Persian("<b>x</b>");
    plain.richText = false;
    EXPECT_EQ(LayoutText(plain).text, U"<b>x</b>");
}

// Text with nothing to parse is laid out exactly as the parser's path lays it out: an empty
// tag pair at the end sends the same text through the parser.
TEST(TextLayout, TextWithoutTagsIsLaidOutAsTheParserReadsIt) {
    const std::string cases[] = {
        "به سرور متصل نیستید. لطفا دوباره تلاش کنید (کد 12)",
        "می\u200Cخواهم Hello, world! 100% + ?",
        "a\uFFFCb",              // only tags make sprites
        "bad \xff byte",         // becomes U+FFFD
        "سَلام\nدو خط",         // a mark, two paragraphs
    };
    for (const std::string& text : cases) {
        TextLayoutSettings s = Persian(text);
        s.width = 300;
        TextLayoutSettings parsed = s;
        parsed.text += "<b></b>";
        const TextLayout a = LayoutText(s), b = LayoutText(parsed);
        EXPECT_EQ(a.text, ParseRichText(text, true).text) << text;
        ExpectSameLayout(a, b, text);
    }
}

// A one-character run (the brackets come from the Latin face inside Persian) is shaped once and
// then remembered on the thread; a layout that finds its runs there places the same glyphs.
TEST(TextLayout, RememberedOneCharacterRunsPlaceWhatShapingPlaces) {
    const std::string cases[] = {
        "لطفا دوباره تلاش کنید (کد 12)",
        "[جایزه] {سکه} «ویژه»",
        "one، two؛ three",  // Arabic punctuation in a left-to-right line
        "(",
    };
    for (const std::string& text : cases) {
        TextLayoutSettings s = Persian(text);
        ForgetRememberedGlyphs();
        const auto before = TextStats::shapeCalls.load();
        const TextLayout shaped = LayoutText(s);
        const auto shapedCalls = TextStats::shapeCalls.load() - before;
        const TextLayout remembered = LayoutText(s);
        EXPECT_LT(TextStats::shapeCalls.load() - before - shapedCalls, shapedCalls) << text;
        ExpectSameLayout(shaped, remembered, text);
    }
}

TEST(TextLayout, CachedLabelIsNotShapedAgain) {
    TextLayoutCache cache(8);
    TextLayoutSettings s = Persian("به سرور متصل نیستید.");
    const auto first = cache.Get(s);
    const auto shapes = TextStats::shapeCalls.load();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(cache.Get(s), first);
    EXPECT_EQ(TextStats::shapeCalls.load(), shapes);

    s.width = 100;  // any part of the key changes the layout
    EXPECT_NE(cache.Get(s), first);
    EXPECT_GT(TextStats::shapeCalls.load(), shapes);
}

TEST(TextLayout, MeasuresPreferredSize) {
    TextLayoutSettings s = Persian("یک دو سه چهار پنج شش هفت");
    const TextLayout unwrapped = LayoutText(s);
    const TextSize one = MeasureText(s, 0);
    EXPECT_FLOAT_EQ(one.width, unwrapped.width);
    EXPECT_FLOAT_EQ(one.height, unwrapped.lines[0].height);
    const TextSize wrapped = MeasureText(s, unwrapped.width / 2);
    EXPECT_FLOAT_EQ(wrapped.width, unwrapped.width);
    EXPECT_GE(wrapped.height, 2 * one.height - 0.01f);
    EXPECT_EQ(LayoutText(Persian("")).height, 0.0f);
}
