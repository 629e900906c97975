#pragma once
// Text layout: rich text → per-character fonts → bidi levels (FriBidi) → runs shaped with
// HarfBuzz (right-to-left runs as Arabic script) → lines wrapped at the requested width in
// logical order → each line's runs reordered for display (rule L2) and placed on one baseline.
//
// A run never breaks inside a word: runs split only where the bidi level or the font changes,
// and shaping sees the whole paragraph as context, so Persian letters join across colour and
// size changes. Digits keep their left-to-right order inside right-to-left text.
//
// Coordinates are pixels, origin at the top-left of the layout box, y down.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/font_library.h"
#include "platform/text/text_types.h"

namespace Quillmoor::Platform {

struct TextLayoutSettings {
    std::string text;
    std::string font = "NotoSansArabic";  // family or face name; unknown names use the default
    float size = 32;                      // pixels per em
    bool bold = false;
    float width = 0;  // wrap width and alignment box; <= 0: no limit, box = widest line
    bool wrap = true;
    bool richText = true;
    TextDirection direction = TextDirection::Auto;
    TextAlign align = TextAlign::Left;  // Auto: the paragraph's start side
    float lineSpacing = 1.0f;           // multiplies the line height

    friend bool operator==(const TextLayoutSettings&, const TextLayoutSettings&) = default;
};

struct LayoutGlyph {
    FontFace* face = nullptr;
    std::uint32_t glyph = 0;
    float x = 0, y = 0;  // pen position on the baseline
    float size = 0;      // pixel size
    float advance = 0;
    int cluster = 0;  // index of the first character it shows, in LayoutResult::text
    bool hasColor = false;
    TextColor color{};
};

struct LayoutSprite {
    int index = 0;
    TextRectF rect;
    int cluster = 0;
    bool hasColor = false;
    TextColor color{};
};

struct LayoutLine {
    float x = 0;         // left edge after alignment
    float top = 0;
    float baseline = 0;
    float width = 0;     // without trailing spaces
    float height = 0;
    int firstChar = 0;   // logical range [firstChar, endChar) in LayoutResult::text
    int endChar = 0;
    bool rtl = false;    // paragraph direction
    int firstGlyph = 0, glyphCount = 0;
    int firstSprite = 0, spriteCount = 0;
};

struct TextLayout {
    std::u32string text;  // plain text, tags removed
    std::vector<std::uint8_t> levels;  // bidi embedding level of each character (odd: right to left)
    std::vector<LayoutGlyph> glyphs;
    std::vector<LayoutSprite> sprites;
    std::vector<LayoutLine> lines;
    float width = 0;     // widest line: the preferred width when unwrapped
    float height = 0;    // sum of line heights
    float boxWidth = 0;  // the alignment box (settings.width, or width when unlimited)

    // Horizontal extent of one character (the glyphs of its cluster); nothing when it shows no glyph.
    std::optional<TextRectF> CharBounds(int charIndex) const;
};

// Spaces a line breaks after; at the end of a line they take no width.
inline bool IsBreakingSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\u3000' || c == U'\u200B';
}

// Characters that belong to the letter before them (marks, joiners, selectors): drawn in its
// face, and a caret before one is drawn at the end of that letter.
bool AttachesToPrevious(char32_t c);

// Debug counters: a cached label must not add to shapeCalls when nothing changed, and wrapSteps
// grows with the length of the text, never with its square (one long word from a player must
// not stall a frame).
struct TextStats {
    static std::atomic<std::uint64_t> shapeCalls;   // HarfBuzz hb_shape calls
    static std::atomic<std::uint64_t> layoutCalls;  // full layouts run
    static std::atomic<std::uint64_t> wrapSteps;    // characters and glyphs visited to wrap and place lines
    static void Reset() {
        shapeCalls = 0;
        layoutCalls = 0;
        wrapSteps = 0;
    }
};

// Runs the whole pipeline (no caching of whole layouts; one-character runs such as a bracket
// from the fallback face reuse their glyph from earlier layouts on the thread).
TextLayout LayoutText(const TextLayoutSettings& settings, FontLibrary& fonts = FontLibrary::Shared());
// Forgets this thread's remembered one-character runs, so the next layout shapes every run.
void ForgetRememberedGlyphs();

struct TextSize {
    float width = 0, height = 0;
};
// Preferred width (the unwrapped widest line) and the height when wrapped at `width` (<= 0: unwrapped).
TextSize MeasureText(const TextLayoutSettings& settings, float width, FontLibrary& fonts = FontLibrary::Shared());

}  // namespace Quillmoor::Platform
