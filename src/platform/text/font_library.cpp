#include "platform/text/font_library.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/files/file_io.h"
#include "platform/resources/resources.h"
#include "platform/util/diag.h"

namespace Quillmoor::Platform {

namespace {
constexpr std::string_view kCategory = "text";
}  // namespace

// ---- FontFace ----

std::unique_ptr<FontFace> FontFace::Create(FT_LibraryRec_* ft, std::string name, std::vector<std::uint8_t> bytes) {
    static std::atomic<std::uint64_t> serials{0};
    std::unique_ptr<FontFace> face(new FontFace());
    face->serial_ = ++serials;
    face->name_ = std::move(name);
    face->bytes_ = std::move(bytes);
    FT_Face ftFace = nullptr;
    if (FT_New_Memory_Face(ft, face->bytes_.data(), static_cast<FT_Long>(face->bytes_.size()), 0, &ftFace) != 0) {
        return nullptr;
    }
    face->ftFace_ = ftFace;

    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(face->bytes_.data()),
                                     static_cast<unsigned>(face->bytes_.size()), HB_MEMORY_MODE_READONLY, nullptr,
                                     nullptr);
    hb_face_t* hbFace = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    face->hbFont_ = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    face->upem_ = static_cast<int>(hb_face_get_upem(hb_font_get_face(face->hbFont_)));
    if (face->upem_ <= 0) face->upem_ = 1000;
    hb_font_set_scale(face->hbFont_, face->upem_, face->upem_);

    hb_font_extents_t ext{};
    if (hb_font_get_h_extents(face->hbFont_, &ext)) {
        face->ascent_ = static_cast<float>(ext.ascender) / face->upem_;
        face->descent_ = static_cast<float>(-ext.descender) / face->upem_;
        face->lineGap_ = static_cast<float>(ext.line_gap) / face->upem_;
    }
    return face;
}

FontFace::~FontFace() {
    if (hbFont_) hb_font_destroy(hbFont_);
    if (ftFace_) FT_Done_Face(ftFace_);
}

bool FontFace::LooksUp(char32_t codepoint) const {
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(hbFont_, codepoint, &glyph) && glyph != 0;
}

void FontFace::FillBlock(std::uint32_t block) const {
    const char32_t first = block << 8;
    for (char32_t c = first; c < first + 256; ++c)
        if (LooksUp(c)) bmpBits_[c >> 6] |= std::uint64_t{1} << (c & 63);
    bmpKnown_[block >> 6] |= std::uint64_t{1} << (block & 63);
}

const GlyphBitmap& FontFace::Glyph(std::uint32_t glyphId, float pixelSize, int phase) {
    const long size26 = std::max(1L, std::lround(pixelSize * 64.0f));
    phase &= 3;
    auto key = std::make_tuple(size26, glyphId, phase);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    GlyphBitmap& out = glyphs_[key];
    if (ftSize_ != size26) {
        if (FT_Set_Char_Size(ftFace_, 0, size26, 72, 72) != 0) return out;
        ftSize_ = size26;
    }
    // Unhinted outlines keep the advances HarfBuzz computed, so glyphs land where the layout put them.
    if (FT_Load_Glyph(ftFace_, glyphId, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return out;
    FT_GlyphSlot slot = ftFace_->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && phase != 0) {
        FT_Outline_Translate(&slot->outline, phase * 16, 0);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return out;
    const FT_Bitmap& bm = slot->bitmap;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.coverage.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        std::copy(row, row + out.width, out.coverage.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
    }
    return out;
}

// ---- FontLibrary ----

FontLibrary::FontLibrary() {
    if (FT_Init_FreeType(&ft_) != 0) {
        ft_ = nullptr;
        Diag::Error(kCategory, "FreeType could not start");
    }
}

FontLibrary::~FontLibrary() {
    chains_.clear();
    faces_.clear();
    retired_.clear();
    if (ft_) FT_Done_FreeType(ft_);
}

FontLibrary& FontLibrary::Shared() {
    static FontLibrary* lib = [] {
        auto* l = new FontLibrary();  // never destroyed: labels may outlive static teardown order
        l->LoadBuiltInFonts();
        return l;
    }();
    return *lib;
}

std::string FontLibrary::DefaultFontsDir() { return (Resources::AssetRoot() / "fonts").string(); }

bool FontLibrary::LoadBuiltInFonts(const std::string& fontsDir) {
    const std::string dir = fontsDir.empty() ? DefaultFontsDir() : fontsDir;
    bool ok = true;
    for (const char* file : {"NotoSansArabic-Regular", "NotoSansArabic-Bold", "NotoSans-Regular", "NotoSans-Bold"}) {
        if (FindFace(file)) continue;
        ok = AddFace(file, dir + "/" + file + ".ttf") && ok;
    }
    AddFamily("NotoSansArabic", "NotoSansArabic-Regular", "NotoSansArabic-Bold");
    AddFamily("NotoSans", "NotoSans-Regular", "NotoSans-Bold");
    SetFallbacks({"NotoSansArabic", "NotoSans"});
    SetDefaultFamily("NotoSansArabic");
    return ok;
}

bool FontLibrary::AddFace(const std::string& faceName, const std::string& path) {
    // One read of the whole file: a stream read a byte at a time cost milliseconds of every start.
    std::string why;
    std::optional<std::vector<std::uint8_t>> bytes = Files::ReadBytes(path, &why);
    if (!bytes || bytes->empty()) {
        Diag::Error(kCategory, "font file missing or empty: " + path + (why.empty() ? "" : " (" + why + ")"));
        return false;
    }
    return AddFaceFromMemory(faceName, std::move(*bytes));
}

bool FontLibrary::AddFaceFromMemory(const std::string& faceName, std::vector<std::uint8_t> bytes) {
    if (!ft_ || bytes.empty()) return false;
    auto face = FontFace::Create(ft_, faceName, std::move(bytes));
    if (!face) {
        Diag::Error(kCategory, "not a font: " + faceName);
        return false;
    }
    chains_.clear();
    auto& slot = faces_[faceName];
    // Layouts may still point at a replaced face: keep it alive with the library.
    if (slot) retired_.push_back(std::move(slot));
    slot = std::move(face);
    ++generation_;
    return true;
}

void FontLibrary::AddFamily(const std::string& family, const std::string& regularFace, const std::string& boldFace) {
    families_[family] = Family{regularFace, boldFace};
    chains_.clear();
    ++generation_;
}

void FontLibrary::SetFallbacks(std::vector<std::string> families) {
    fallbacks_ = std::move(families);
    chains_.clear();
    ++generation_;
}

void FontLibrary::SetDefaultFamily(const std::string& family) {
    defaultFamily_ = family;
    chains_.clear();
    ++generation_;
}

FontFace* FontLibrary::FindFace(std::string_view faceName) const {
    auto it = faces_.find(faceName);
    return it == faces_.end() ? nullptr : it->second.get();
}

bool FontLibrary::HasFont(std::string_view name) const {
    return families_.find(name) != families_.end() || faces_.find(name) != faces_.end();
}

const FontChain& FontLibrary::Chain(std::string_view name, bool bold) {
    auto key = std::make_pair(std::string(name), bold);
    if (auto it = chains_.find(key); it != chains_.end()) return it->second;

    FontChain chain;
    auto addFace = [&](FontFace* f) {
        if (f && std::find(chain.faces.begin(), chain.faces.end(), f) == chain.faces.end()) chain.faces.push_back(f);
    };
    auto addFamily = [&](std::string_view fam) {
        auto it = families_.find(fam);
        if (it == families_.end()) return false;
        FontFace* face = bold && !it->second.bold.empty() ? FindFace(it->second.bold) : nullptr;
        addFace(face ? face : FindFace(it->second.regular));
        return true;
    };
    if (!addFamily(name)) {
        if (FontFace* f = FindFace(name)) {
            addFace(f);
        } else {
            if (!name.empty()) Diag::Warn(kCategory, "unknown font '" + std::string(name) + "', using the default");
            addFamily(defaultFamily_);
        }
    }
    for (const auto& fb : fallbacks_) addFamily(fb);
    // Lines take the requested face's metrics, whatever fallback glyphs they hold.
    if (!chain.faces.empty()) {
        chain.ascent = chain.faces.front()->Ascent();
        chain.descent = chain.faces.front()->Descent();
        chain.lineGap = chain.faces.front()->LineGap();
    }
    return chains_.emplace(std::move(key), std::move(chain)).first->second;
}

}  // namespace Quillmoor::Platform
