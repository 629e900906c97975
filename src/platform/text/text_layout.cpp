#include "platform/text/text_layout.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/text/bidi_levels.h"
#include "platform/text/rich_text.h"
#include "platform/text/utf8.h"

namespace Quillmoor::Platform {

std::atomic<std::uint64_t> TextStats::shapeCalls{0};
std::atomic<std::uint64_t> TextStats::layoutCalls{0};
std::atomic<std::uint64_t> TextStats::wrapSteps{0};

namespace {

bool IsMarkOrFormat(char32_t c) {
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_FORMAT: return true;
        default: return false;
    }
}

bool IsMarkFormatOrJoiner(char32_t c) {
    if (c == U'\u200C' || c == U'\u200D' || (c >= U'\uFE00' && c <= U'\uFE0F')) return true;
    return IsMarkOrFormat(c);
}

// Everything below U+0700 (Latin, the other European scripts and the Arabic block: nearly every
// character of a label) from one table, inline in the layout's face choice, so a text that mixes
// spaces and letters takes the same branch for each.
[[gnu::always_inline]] inline bool Attaches(char32_t c) {
    static const auto below0700 = [] {
        std::array<bool, 0x700> t{};
        for (char32_t k = 0; k < 0x700; ++k) t[k] = IsMarkFormatOrJoiner(k);
        return t;
    }();
    return c < 0x700 ? below0700[c] : IsMarkFormatOrJoiner(c);
}

}  // namespace

bool AttachesToPrevious(char32_t c) { return Attaches(c); }

namespace {

constexpr float kEps = 0.01f;

// Spaces, punctuation and digits take the face of the text around them when it has the glyph,
// so "12" inside Persian uses the Persian face and a Latin phrase stays in one face.
bool FollowsNeighbour(FriBidiCharType t) {
    return FRIBIDI_IS_NEUTRAL(t) || t == FRIBIDI_TYPE_EN || t == FRIBIDI_TYPE_CS || t == FRIBIDI_TYPE_ES ||
           t == FRIBIDI_TYPE_ET || t == FRIBIDI_TYPE_BN;
}

struct ParaGlyph {
    FontFace* face;
    std::uint32_t glyph;
    float advance, xOffset, yOffset, size;
    int cluster;  // paragraph-relative
};

struct Run {
    int start = 0, length = 0;
    FriBidiLevel level = 0;
    FontFace* face = nullptr;  // nullptr: an inline sprite
    int firstGlyph = 0, glyphCount = 0;
};

struct Item {
    FriBidiLevel level;
    const Run* run;
    int glyphBegin, glyphEnd;  // into the paragraph glyphs
};

struct Context {
    const TextLayoutSettings& s;
    const StyledText& st;
    const std::u32string& text;  // the plain text (st's, moved into the layout)
    const FontChain& regular;
    const FontChain& bold;
    hb_buffer_t* buffer;
};

// The per-character arrays of a paragraph, kept from one layout to the next on each thread so
// that a label's layout allocates none of them (a layout calls nothing that lays out again).
struct ParagraphScratch {
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiLevel> levels;
    std::vector<FriBidiBracketType> brackets;
    std::vector<FontFace*> faces;
    std::vector<float> sizes;
    std::vector<int> sprites;
    std::vector<char> noNeighbour;
    std::vector<Run> runs;
    std::vector<ParaGlyph> glyphs;
    std::vector<float> charAdvance;
    std::vector<char> clusterStart;
    std::vector<std::pair<int, int>> lineRanges;
    std::vector<Item> items;
};

// A run of one character that nothing around it can change (no mark, no joining) shapes to the
// same glyph in every text: such runs (a bracket or a digit from the fallback face between
// Persian words) take it from here instead of a shaping call each. Per thread, like the arrays.
class SingleGlyphMemo {
public:
    struct Entry {
        std::uint64_t face = 0;  // FontFace::Serial(); 0: empty
        char32_t c = 0;
        bool rtl = false;
        std::uint32_t glyph = 0;
        hb_position_t xAdvance = 0, xOffset = 0, yOffset = 0;
    };
    static bool Applies(char32_t c) {
        return !Attaches(c) && fribidi_get_joining_type(c) == FRIBIDI_JOINING_TYPE_U;
    }
    const Entry* Find(const FontFace& face, char32_t c, bool rtl) const {
        for (const Entry& e : entries_)
            if (e.face == face.Serial() && e.c == c && e.rtl == rtl) return &e;
        return nullptr;
    }
    void Add(const Entry& e) {
        entries_[next_] = e;
        next_ = (next_ + 1) % entries_.size();
    }
    void Clear() { entries_ = {}; }

private:
    std::array<Entry, 16> entries_{};
    std::size_t next_ = 0;
};

SingleGlyphMemo& Memo() {
    thread_local SingleGlyphMemo memo;
    return memo;
}

// Texts longer than this give their arrays back afterwards, so one long text does not keep
// megabytes on a thread.
constexpr std::size_t kKeptScratchChars = 4096;

ParagraphScratch& Scratch() {
    thread_local ParagraphScratch scratch;
    return scratch;
}

// One paragraph on its way through the phases below; each phase fills what the next one reads.
// Indices are paragraph-relative: character i is ctx.text[start + i].
struct ParagraphWork {
    Context& ctx;
    int start = 0, n = 0;
    const char32_t* cps = nullptr;

    // ResolveBidi
    std::vector<FriBidiCharType>& types;
    std::vector<FriBidiLevel>& levels;
    std::vector<FriBidiBracketType>& brackets;
    bool rtl = false;
    // PickFaces
    std::vector<FontFace*>& faces;
    std::vector<float>& sizes;
    std::vector<int>& sprites;  // inline sprite index per character, -1 for text
    std::vector<char>& noNeighbour;
    // SplitRuns, ShapeRuns
    std::vector<Run>& runs;
    std::vector<ParaGlyph>& glyphs;
    std::vector<float>& charAdvance;  // advance of each cluster on its first character
    std::vector<char>& clusterStart;
    // WrapLines: logical [begin, end) of each line, trailing spaces included
    std::vector<std::pair<int, int>>& lineRanges;
    // PlaceLines: one line's pieces
    std::vector<Item>& items;

    ParagraphWork(Context& c, int paraStart, int paraEnd, ParagraphScratch& w)
        : ctx(c), start(paraStart), n(paraEnd - paraStart), cps(c.text.data() + paraStart), types(w.types),
          levels(w.levels), brackets(w.brackets), faces(w.faces), sizes(w.sizes), sprites(w.sprites),
          noNeighbour(w.noNeighbour), runs(w.runs), glyphs(w.glyphs), charAdvance(w.charAdvance),
          clusterStart(w.clusterStart), lineRanges(w.lineRanges), items(w.items) {
        runs.clear();
        glyphs.clear();
        lineRanges.clear();
    }
};

// Bidi types and embedding levels; the paragraph direction from the settings or the first strong letter.
void ResolveBidi(ParagraphWork& p) {
    const TextLayoutSettings& s = p.ctx.s;
    const int n = p.n;
    const auto* fcps = reinterpret_cast<const FriBidiChar*>(p.cps);
    p.types.assign(n, FriBidiCharType{});
    p.levels.assign(n, FriBidiLevel{});
    FriBidiParType base = s.direction == TextDirection::LeftToRight   ? FRIBIDI_PAR_LTR
                          : s.direction == TextDirection::RightToLeft ? FRIBIDI_PAR_RTL
                                                                      : FRIBIDI_PAR_ON;
    if (n > 0) {
        fribidi_get_bidi_types(fcps, n, p.types.data());
        if (ResolveRtlLevels(p.types.data(), n, base, p.levels.data())) {
            p.rtl = true;
            return;
        }
        std::vector<FriBidiBracketType>& brackets = p.brackets;
        brackets.assign(n, FriBidiBracketType{});
        fribidi_get_bracket_types(fcps, n, p.types.data(), brackets.data());
        const FriBidiLevel maxLevelPlusOne =  // 0: failed
            fribidi_get_par_embedding_levels_ex(p.types.data(), brackets.data(), n, &base, p.levels.data());
        if (maxLevelPlusOne == 0) {
            std::fill(p.levels.begin(), p.levels.end(), FriBidiLevel(0));
            base = FRIBIDI_PAR_LTR;
        }
    }
    p.rtl = FRIBIDI_IS_RTL(base);
}

// Face per character.
void PickFaces(ParagraphWork& p) {
    const StyledText& st = p.ctx.st;
    const int n = p.n;
    const char32_t* cps = p.cps;
    p.faces.assign(n, nullptr);
    p.sizes.resize(n);
    p.sprites.assign(n, -1);
    p.noNeighbour.assign(n, 0);
    // Through local pointers: the stores to the char array would otherwise make the compiler
    // load every array's address again after each of them.
    FontFace** faces = p.faces.data();
    float* sizes = p.sizes.data();
    int* sprites = p.sprites.data();
    char* noNeighbour = p.noNeighbour.data();  // a neutral placed without a face before it
    const FriBidiCharType* types = p.types.data();
    const CharStyle* styles = st.styles.data();
    const std::uint16_t* styleOf = st.styleOf.data() + p.start;
    FontFace* prev = nullptr;
    // Whether prev is in the chain asked for: worked out again only when either changes.
    const FontFace* askedFace = nullptr;
    const FontChain* askedChain = nullptr;
    bool prevInChain = false;
    int styleIndex = -1;
    float size = 0;
    for (int i = 0; i < n; ++i) {
        const CharStyle& style = styles[styleOf[i]];
        if (styleOf[i] != styleIndex) {
            styleIndex = styleOf[i];
            size = st.SizeOf(p.start + i, p.ctx.s.size);
        }
        sizes[i] = size;
        const char32_t c = cps[i];
        if (style.sprite >= 0 && c == kInlineSpriteChar) {
            sprites[i] = style.sprite;
            prev = nullptr;
            continue;
        }
        const FontChain& chain = style.bold ? p.ctx.bold : p.ctx.regular;
        if (prev != askedFace || &chain != askedChain) {
            askedFace = prev;
            askedChain = &chain;
            prevInChain = prev && std::find(chain.faces.begin(), chain.faces.end(), prev) != chain.faces.end();
        }
        FontFace* face = nullptr;
        if (prev && Attaches(c)) {
            face = prev;
        } else if (prevInChain && FollowsNeighbour(types[i]) && prev->HasGlyph(c)) {
            face = prev;
        } else {
            face = chain.Pick(c);
            noNeighbour[i] = !prevInChain && FollowsNeighbour(types[i]);
        }
        faces[i] = face;
        prev = face;
    }
    // Neutrals that open the paragraph (or follow a sprite) take the face of what follows them.
    for (int i = n - 2; i >= 0; --i) {
        if (noNeighbour[i] && faces[i + 1] && faces[i + 1]->HasGlyph(cps[i])) faces[i] = faces[i + 1];
    }
}

// Runs: split where the level or the face changes; every sprite is its own run.
void SplitRuns(ParagraphWork& p) {
    const FontFace* const* faces = p.faces.data();
    const FriBidiLevel* levels = p.levels.data();
    const int* sprites = p.sprites.data();
    for (int i = 0, start = 0; i < p.n; start = i) {
        if (faces[i])
            while (++i < p.n && faces[i] == faces[start] && levels[i] == levels[start] && sprites[i] < 0) {}
        else
            ++i;
        p.runs.push_back(Run{start, i - start, levels[start], p.faces[start], 0, 0});
    }
}

// Shape every run with the whole paragraph as context.
void ShapeRuns(ParagraphWork& p) {
    const int n = p.n;
    p.charAdvance.assign(n, 0.0f);
    p.clusterStart.assign(n, 0);
    p.glyphs.reserve(static_cast<std::size_t>(n));
    for (Run& run : p.runs) {
        run.firstGlyph = static_cast<int>(p.glyphs.size());
        if (!run.face && p.sprites[run.start] < 0) continue;  // no fonts at all: nothing to show
        if (!run.face) {
            const float sz = p.sizes[run.start];
            p.glyphs.push_back(ParaGlyph{nullptr, 0, sz, 0, 0, sz, run.start});
            p.charAdvance[run.start] = sz;
            p.clusterStart[run.start] = 1;
            run.glyphCount = 1;
            continue;
        }
        const float upem = static_cast<float>(run.face->UnitsPerEm());
        FontFace* const face = run.face;
        const float* sizes = p.sizes.data();
        float* charAdvance = p.charAdvance.data();
        char* clusterStart = p.clusterStart.data();
        const bool rtl = run.level & 1;
        const bool single = run.length == 1 && SingleGlyphMemo::Applies(p.cps[run.start]);
        if (single) {
            if (const SingleGlyphMemo::Entry* e = Memo().Find(*face, p.cps[run.start], rtl)) {
                const int cl = run.start;
                const float size = sizes[cl], scale = size / upem;
                const float advance = e->xAdvance * scale;
                p.glyphs.push_back(ParaGlyph{face, e->glyph, advance, e->xOffset * scale, e->yOffset * scale, size, cl});
                charAdvance[cl] += advance;
                clusterStart[cl] = 1;
                run.glyphCount = 1;
                continue;
            }
        }
        hb_buffer_t* buf = p.ctx.buffer;
        hb_buffer_clear_contents(buf);
        hb_buffer_add_utf32(buf, reinterpret_cast<const std::uint32_t*>(p.cps), n,
                            static_cast<unsigned>(run.start), run.length);
        // Languages are interned: the same pointer every time.
        static const hb_language_t persian = hb_language_from_string("fa", -1);
        static const hb_language_t english = hb_language_from_string("en", -1);
        if (rtl) {
            hb_buffer_set_direction(buf, HB_DIRECTION_RTL);
            hb_buffer_set_script(buf, HB_SCRIPT_ARABIC);
            hb_buffer_set_language(buf, persian);
        } else {
            hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
            hb_buffer_set_language(buf, english);
            hb_buffer_guess_segment_properties(buf);
        }
        hb_shape(run.face->HbFont(), buf, nullptr, 0);
        ++TextStats::shapeCalls;
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
        if (single && count == 1 && static_cast<int>(info[0].cluster) == run.start)
            Memo().Add({face->Serial(), p.cps[run.start], rtl, info[0].codepoint, pos[0].x_advance, pos[0].x_offset,
                        pos[0].y_offset});
        float size = -1, scale = 0;  // a run's glyphs mostly share one size: one division
        p.glyphs.resize(p.glyphs.size() + count);
        ParaGlyph* dst = p.glyphs.data() + run.firstGlyph;
        for (unsigned k = 0; k < count; ++k) {
            const int cl = static_cast<int>(info[k].cluster);
            if (sizes[cl] != size) {
                size = sizes[cl];
                scale = size / upem;
            }
            const float advance = pos[k].x_advance * scale;
            dst[k] = ParaGlyph{face, info[k].codepoint, advance, pos[k].x_offset * scale, pos[k].y_offset * scale, size, cl};
            charAdvance[cl] += advance;
            clusterStart[cl] = 1;
        }
        run.glyphCount = static_cast<int>(count);
    }
}

// Wrap in logical order, in one pass: every character is measured once for its word and once
// more where a word wider than the line is cut between its clusters.
void WrapLines(ParagraphWork& p) {
    const TextLayoutSettings& s = p.ctx.s;
    const int n = p.n;
    const char32_t* cps = p.cps;
    const std::vector<float>& charAdvance = p.charAdvance;
    std::vector<std::pair<int, int>>& lineRanges = p.lineRanges;
    const bool wrap = s.wrap && s.width > 0;
    if (!wrap || n == 0) {
        lineRanges.emplace_back(0, n);
        return;
    }
    const float maxW = s.width + kEps;
    std::uint64_t steps = 0;
    auto sum = [&](int a, int b) {
        float w = 0;
        for (int k = a; k < b; ++k) w += charAdvance[k];
        steps += static_cast<std::uint64_t>(b - a);
        return w;
    };
    int lineStart = 0, i = 0;
    float cur = 0;  // width of the line so far, its trailing spaces included
    while (i < n) {
        int wEnd = i;
        while (wEnd < n && !IsBreakingSpace(cps[wEnd])) ++wEnd;
        int sEnd = wEnd;
        while (sEnd < n && IsBreakingSpace(cps[sEnd])) ++sEnd;
        const float wordW = sum(i, wEnd);
        if (cur + wordW > maxW && i > lineStart) {
            lineRanges.emplace_back(lineStart, i);
            lineStart = i;
            cur = 0;
        }
        if (cur + wordW <= maxW) {
            cur += wordW + sum(wEnd, sEnd);
            i = sEnd;
            continue;
        }
        // A word wider than the line, alone on it: cut it between clusters, at least one
        // cluster per line, each line as full as it goes.
        for (int k = i; k < wEnd;) {
            int next = k + 1;
            while (next < wEnd && !p.clusterStart[next]) ++next;
            const float cw = sum(k, next);
            if (cur + cw > maxW && k > lineStart) {
                lineRanges.emplace_back(lineStart, k);
                lineStart = k;
                cur = 0;
            }
            cur += cw;
            k = next;
        }
        cur += sum(wEnd, sEnd);
        i = sEnd;
    }
    if (lineStart < n || lineRanges.empty()) lineRanges.emplace_back(lineStart, n);
    TextStats::wrapSteps += steps;
}

// Each line: its runs reordered for display (rule L2), then its glyphs placed on one baseline.
// Lines and runs both come in logical order and a run's clusters are monotone (rising when it
// goes left to right, falling when right to left), so a line finds its glyphs without a scan.
void PlaceLines(ParagraphWork& p, float& top, TextLayout& out) {
    const TextLayoutSettings& s = p.ctx.s;
    const StyledText& st = p.ctx.st;
    const char32_t* cps = p.cps;
    const float asc = p.ctx.regular.ascent, desc = p.ctx.regular.descent;
    std::uint64_t steps = 0;
    std::size_t firstRun = 0;
    for (auto [a, b] : p.lineRanges) {
        int e = b;
        while (e > a && IsBreakingSpace(cps[e - 1])) --e;

        std::vector<Item>& items = p.items;
        items.clear();
        while (firstRun < p.runs.size() && p.runs[firstRun].start + p.runs[firstRun].length <= a) ++firstRun;
        for (std::size_t r = firstRun; r < p.runs.size() && p.runs[r].start < e; ++r) {
            const Run& run = p.runs[r];
            const auto first = p.glyphs.begin() + run.firstGlyph, last = first + run.glyphCount;
            const int lo = a, hi = e;
            auto gb = first, ge = first;
            if (run.level & 1) {
                gb = std::partition_point(first, last, [hi](const ParaGlyph& g) { return g.cluster >= hi; });
                ge = std::partition_point(gb, last, [lo](const ParaGlyph& g) { return g.cluster >= lo; });
            } else {
                gb = std::partition_point(first, last, [lo](const ParaGlyph& g) { return g.cluster < lo; });
                ge = std::partition_point(gb, last, [hi](const ParaGlyph& g) { return g.cluster < hi; });
            }
            steps += 1 + static_cast<std::uint64_t>(ge - gb);
            if (gb != ge)
                items.push_back(Item{run.level, &run, static_cast<int>(gb - p.glyphs.begin()),
                                     static_cast<int>(ge - p.glyphs.begin())});
        }
        // Rule L2: from the highest level down to the lowest odd one, reverse every stretch at
        // that level or above.
        FriBidiLevel maxLevel = 0, minOdd = 127;
        for (const Item& it : items) {
            maxLevel = std::max(maxLevel, it.level);
            if (it.level & 1) minOdd = std::min(minOdd, it.level);
        }
        for (int lvl = maxLevel; lvl >= minOdd && lvl > 0; --lvl) {
            for (std::size_t k = 0; k < items.size();) {
                if (items[k].level < lvl) {
                    ++k;
                    continue;
                }
                std::size_t j = k;
                while (j < items.size() && items[j].level >= lvl) ++j;
                std::reverse(items.begin() + static_cast<std::ptrdiff_t>(k),
                             items.begin() + static_cast<std::ptrdiff_t>(j));
                k = j;
            }
        }

        float maxSize = 0;
        for (int k = a; k < b; ++k) maxSize = std::max(maxSize, p.sizes[k]);
        steps += static_cast<std::uint64_t>(b - a);
        if (maxSize <= 0) maxSize = s.size;
        LayoutLine line;
        const float natural = (asc + desc) * maxSize;
        line.height = natural * s.lineSpacing;
        line.top = top;
        line.baseline = top + asc * maxSize + (line.height - natural) * 0.5f;
        line.firstChar = p.start + a;
        line.endChar = p.start + b;
        line.rtl = p.rtl;
        line.firstGlyph = static_cast<int>(out.glyphs.size());
        line.firstSprite = static_cast<int>(out.sprites.size());

        // The line's glyphs are written in place: room for all its pieces, cut back to what
        // was written (sprites go to their own list).
        std::size_t room = 0;
        for (const Item& it : items) room += static_cast<std::size_t>(it.glyphEnd - it.glyphBegin);
        const std::size_t firstGlyph = out.glyphs.size();
        out.glyphs.resize(firstGlyph + room);
        LayoutGlyph* dst = out.glyphs.data() + firstGlyph;
        // Local pointers: the glyphs' flag bytes are char stores, after which the compiler would
        // load every array's address again.
        const ParaGlyph* glyphs = p.glyphs.data();
        const CharStyle* styles = st.styles.data();
        const std::uint16_t* styleOf = st.styleOf.data() + p.start;
        const int paraStart = p.start;
        const float baseline = line.baseline;
        float pen = 0;
        for (const Item& it : items) {
            for (int g = it.glyphBegin; g < it.glyphEnd; ++g) {
                const ParaGlyph& pg = glyphs[g];
                const CharStyle& style = styles[styleOf[pg.cluster]];
                if (!pg.face) {
                    LayoutSprite sp;
                    sp.index = p.sprites[pg.cluster];
                    sp.rect = TextRectF{pen, line.baseline - pg.size * 0.85f, pg.size, pg.size};
                    sp.cluster = p.start + pg.cluster;
                    sp.hasColor = style.hasColor;
                    sp.color = style.color;
                    out.sprites.push_back(sp);
                } else {
                    LayoutGlyph& lg = *dst++;
                    lg.face = pg.face;
                    lg.glyph = pg.glyph;
                    lg.x = pen + pg.xOffset;
                    lg.y = baseline - pg.yOffset;
                    lg.size = pg.size;
                    lg.advance = pg.advance;
                    lg.cluster = paraStart + pg.cluster;
                    lg.hasColor = style.hasColor;
                    lg.color = style.color;
                }
                pen += pg.advance;
            }
        }
        out.glyphs.resize(static_cast<std::size_t>(dst - out.glyphs.data()));
        line.width = pen;
        line.glyphCount = static_cast<int>(out.glyphs.size()) - line.firstGlyph;
        line.spriteCount = static_cast<int>(out.sprites.size()) - line.firstSprite;
        out.lines.push_back(line);
        top += line.height;
    }
    TextStats::wrapSteps += steps;
}

void LayoutParagraph(Context& ctx, int start, int end, float& top, TextLayout& out) {
    ParagraphWork p(ctx, start, end, Scratch());
    ResolveBidi(p);
    std::copy(p.levels.begin(), p.levels.end(), out.levels.begin() + start);
    if (end < static_cast<int>(out.levels.size())) out.levels[end] = p.rtl ? 1 : 0;  // the line break
    PickFaces(p);
    SplitRuns(p);
    ShapeRuns(p);
    WrapLines(p);
    PlaceLines(p, top, out);
}


// True when parsing would change nothing but the encoding: no tag or entity can start, and
// there is no carriage return or tab to normalise.
bool IsPlainText(std::string_view text, bool richText) {
    auto has = [text](char c) { return !text.empty() && std::memchr(text.data(), c, text.size()) != nullptr; };
    return !has('\r') && !has('\t') && !(richText && (has('<') || has('&')));
}

// The HarfBuzz buffer of this thread's layouts; a long text gets one of its own, so the kept one
// stays small.
struct ShapeBuffer {
    hb_buffer_t* buffer = hb_buffer_create();
    ~ShapeBuffer() { hb_buffer_destroy(buffer); }
};

}  // namespace

TextLayout LayoutText(const TextLayoutSettings& s, FontLibrary& fonts) {
    ++TextStats::layoutCalls;
    TextLayout out;
    StyledText st;
    bool oneParagraph = false;  // known without a scan of the decoded text
    if (IsPlainText(s.text, s.richText)) {
        oneParagraph = std::memchr(s.text.data(), '\n', s.text.size()) == nullptr;
        // The parser's result for such a text, without its copies: every character in the plain
        // style, the object replacement character dropped (only tags make sprites).
        st.styles.push_back(CharStyle{});
        st.text = DecodeUtf8(s.text);
        st.text.erase(std::remove(st.text.begin(), st.text.end(), kInlineSpriteChar), st.text.end());
        st.styleOf.assign(st.text.size(), 0);
    } else {
        st = ParseRichText(s.text, s.richText);
        // One line-break form; tabs are spaces.
        std::u32string t;
        std::vector<std::uint16_t> so;
        t.reserve(st.text.size());
        so.reserve(st.text.size());
        for (std::size_t i = 0; i < st.text.size(); ++i) {
            char32_t c = st.text[i];
            if (c == U'\r') {
                if (i + 1 < st.text.size() && st.text[i + 1] == U'\n') continue;
                c = U'\n';
            }
            if (c == U'\t') c = U' ';
            t.push_back(c);
            so.push_back(st.styleOf[i]);
        }
        st.text = std::move(t);
        st.styleOf = std::move(so);
    }
    out.text = std::move(st.text);
    if (out.text.empty()) return out;
    out.levels.assign(out.text.size(), 0);

    out.glyphs.reserve(out.text.size());  // about one glyph a character: no regrowth on long texts
    const bool longText = out.text.size() > kKeptScratchChars;
    thread_local ShapeBuffer kept;
    hb_buffer_t* buffer = longText ? hb_buffer_create() : kept.buffer;
    Context ctx{s, st, out.text, fonts.Chain(s.font, s.bold), fonts.Chain(s.font, true), buffer};
    float top = 0;
    const int total = static_cast<int>(out.text.size());
    int start = 0;
    while (true) {
        int end = oneParagraph ? total : start;
        while (end < total && out.text[end] != U'\n') ++end;
        LayoutParagraph(ctx, start, end, top, out);
        if (end >= total) break;
        start = end + 1;
    }
    if (longText) {
        hb_buffer_destroy(buffer);
        Scratch() = ParagraphScratch{};
    }

    for (const LayoutLine& l : out.lines) out.width = std::max(out.width, l.width);
    out.height = top;
    out.boxWidth = s.width > 0 ? s.width : out.width;
    for (LayoutLine& l : out.lines) {
        TextAlign align = s.align;
        if (align == TextAlign::Auto) align = l.rtl ? TextAlign::Right : TextAlign::Left;
        float dx = 0;
        if (align == TextAlign::Center) dx = (out.boxWidth - l.width) * 0.5f;
        else if (align == TextAlign::Right) dx = out.boxWidth - l.width;
        if (dx == 0) continue;
        l.x += dx;
        for (int g = l.firstGlyph; g < l.firstGlyph + l.glyphCount; ++g) out.glyphs[g].x += dx;
        for (int k = l.firstSprite; k < l.firstSprite + l.spriteCount; ++k) out.sprites[k].rect.x += dx;
    }
    return out;
}

void ForgetRememberedGlyphs() { Memo().Clear(); }

std::optional<TextRectF> TextLayout::CharBounds(int charIndex) const {
    for (const LayoutLine& l : lines) {
        if (charIndex < l.firstChar || charIndex >= l.endChar) continue;
        // The cluster holding the character: the largest cluster start not after it.
        int best = -1;
        for (int g = l.firstGlyph; g < l.firstGlyph + l.glyphCount; ++g)
            if (glyphs[g].cluster <= charIndex) best = std::max(best, glyphs[g].cluster);
        for (int k = l.firstSprite; k < l.firstSprite + l.spriteCount; ++k)
            if (sprites[k].cluster <= charIndex) best = std::max(best, sprites[k].cluster);
        if (best < 0) return std::nullopt;
        float x0 = 1e30f, x1 = -1e30f;
        for (int g = l.firstGlyph; g < l.firstGlyph + l.glyphCount; ++g) {
            if (glyphs[g].cluster != best) continue;
            x0 = std::min(x0, glyphs[g].x);
            x1 = std::max(x1, glyphs[g].x + glyphs[g].advance);
        }
        for (int k = l.firstSprite; k < l.firstSprite + l.spriteCount; ++k) {
            if (sprites[k].cluster != best) continue;
            x0 = std::min(x0, sprites[k].rect.x);
            x1 = std::max(x1, sprites[k].rect.x + sprites[k].rect.width);
        }
        if (x0 > x1) return std::nullopt;
        return TextRectF{x0, l.top, x1 - x0, l.height};
    }
    return std::nullopt;
}

}  // namespace Quillmoor::Platform
