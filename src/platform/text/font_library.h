#pragma once
// Fonts by name. A family is a regular and a bold face; a label asks for a family and the
// library hands out a chain (that family, then the fallback families) from which the layout
// picks a face per character: Noto Sans Arabic has no Latin letters and few symbols, so Latin
// text inside a Persian label comes from Noto Sans.
//
// Main thread only (glyph caches are not locked).

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

struct hb_font_t;
struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace Quillmoor::Platform {

// One rasterised glyph: 8-bit coverage, placed relative to the pen position on the baseline.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;  // pixels from the pen to the bitmap's left edge
    int top = 0;   // pixels from the baseline up to the bitmap's top edge
    std::vector<std::uint8_t> coverage;
};

// One font file.
class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& Name() const { return name_; }
    // Unique for the process's life: what is remembered per face is keyed by it, so a face made
    // later at a freed one's address is never taken for it.
    std::uint64_t Serial() const { return serial_; }
    bool HasGlyph(char32_t codepoint) const {
        // The basic plane from the coverage bits (a layout asks this of every character and
        // every face it tries); the rest from the font's own table.
        if (codepoint >= 0x10000) return LooksUp(codepoint);
        const std::uint32_t block = codepoint >> 8;
        if (!((bmpKnown_[block >> 6] >> (block & 63)) & 1u)) FillBlock(block);
        return (bmpBits_[codepoint >> 6] >> (codepoint & 63)) & 1u;
    }
    // HarfBuzz font at unit scale (units per em); the layout scales positions by size / UnitsPerEm.
    hb_font_t* HbFont() const { return hbFont_; }
    int UnitsPerEm() const { return upem_; }
    // Vertical metrics in em (multiply by the pixel size); descent is positive downwards.
    float Ascent() const { return ascent_; }
    float Descent() const { return descent_; }
    float LineGap() const { return lineGap_; }

    // Rasterised at `pixelSize` with the pen at a quarter-pixel `phase` (0..3). Cached.
    const GlyphBitmap& Glyph(std::uint32_t glyphId, float pixelSize, int phase);
    std::size_t CachedGlyphCount() const { return glyphs_.size(); }

private:
    friend class FontLibrary;
    FontFace() = default;
    static std::unique_ptr<FontFace> Create(FT_LibraryRec_* ft, std::string name, std::vector<std::uint8_t> bytes);
    bool LooksUp(char32_t codepoint) const;
    // Works out the coverage of the 256 code points of one block of the basic plane.
    void FillBlock(std::uint32_t block) const;

    std::string name_;
    std::uint64_t serial_ = 0;
    std::vector<std::uint8_t> bytes_;  // FreeType and HarfBuzz read from this buffer
    hb_font_t* hbFont_ = nullptr;
    FT_FaceRec_* ftFace_ = nullptr;
    int upem_ = 1000;
    float ascent_ = 0.8f, descent_ = 0.2f, lineGap_ = 0;
    long ftSize_ = -1;  // current FreeType char size in 26.6
    std::map<std::tuple<long, std::uint32_t, int>, GlyphBitmap> glyphs_;
    // One bit per code point of the basic plane (whether the font has a glyph for it), filled a
    // block of 256 at a time; bmpKnown_ marks the blocks filled.
    mutable std::array<std::uint64_t, 1024> bmpBits_{};
    mutable std::array<std::uint64_t, 4> bmpKnown_{};
};

// Faces to try for one request, best first.
struct FontChain {
    std::vector<FontFace*> faces;
    float ascent = 0;   // of the first face, in em, so line height does not depend on content
    float descent = 0;
    float lineGap = 0;
    // First face that has the glyph; the first face (its missing-glyph box) when none has it.
    FontFace* Pick(char32_t codepoint) const {
        for (FontFace* f : faces)
            if (f->HasGlyph(codepoint)) return f;
        return faces.empty() ? nullptr : faces.front();
    }
};

class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The process-wide library, with the built-in fonts loaded on first use.
    static FontLibrary& Shared();

    // Names: "NotoSansArabic" (Persian, the default) and "NotoSans" (Latin and symbols); faces
    // also answer by file name ("NotoSans-Bold"). Returns false when a file is missing.
    bool LoadBuiltInFonts(const std::string& fontsDir = {});
    // "fonts" in the asset folder (see Resources::AssetRoot).
    static std::string DefaultFontsDir();

    // Adds a face from a file or from bytes; false (and a diagnostic) when it cannot be read.
    bool AddFace(const std::string& faceName, const std::string& path);
    bool AddFaceFromMemory(const std::string& faceName, std::vector<std::uint8_t> bytes);
    // A family maps to a regular and a bold face (bold may be empty: regular is used).
    void AddFamily(const std::string& family, const std::string& regularFace, const std::string& boldFace);
    // Families tried after the requested one, in order.
    void SetFallbacks(std::vector<std::string> families);
    // Used for unknown or empty names.
    void SetDefaultFamily(const std::string& family);

    FontFace* FindFace(std::string_view faceName) const;
    bool HasFont(std::string_view name) const;
    // The chain for a family or face name; unknown names fall back to the default family.
    const FontChain& Chain(std::string_view name, bool bold);

    // Bumped whenever faces or families change, so caches keyed on layouts can drop old entries.
    std::uint64_t Generation() const { return generation_; }

private:
    struct Family {
        std::string regular, bold;
    };
    FT_LibraryRec_* ft_ = nullptr;
    std::map<std::string, std::unique_ptr<FontFace>, std::less<>> faces_;
    std::vector<std::unique_ptr<FontFace>> retired_;
    std::map<std::string, Family, std::less<>> families_;
    std::vector<std::string> fallbacks_;
    std::string defaultFamily_;
    std::map<std::pair<std::string, bool>, FontChain, std::less<>> chains_;
    std::uint64_t generation_ = 1;
};

}  // namespace Quillmoor::Platform
