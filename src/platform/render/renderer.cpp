#include "platform/render/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace Quillmoor::Platform {

namespace {

// x / 255, truncated, for x up to 255 * 255.
inline unsigned Div255(unsigned x) { return (x + 1 + (x >> 8)) >> 8; }

// One pixel of a tinted blend (see BlendTintedCopy). With a = 255 the premultiplication and the
// blend leave s unchanged, and with a = 0 they leave d unchanged, so one formula serves all.
inline void BlendTintedPixel(const std::uint8_t* s, std::uint8_t* d, unsigned mr, unsigned mg, unsigned mb,
                             unsigned ma) {
    const unsigned a = Div255(s[3] * ma);
    const unsigned r = Div255(Div255(s[0] * mr) * a), g = Div255(Div255(s[1] * mg) * a),
                   b = Div255(Div255(s[2] * mb) * a);
    const unsigned rest = 255 - a;
    d[0] = static_cast<std::uint8_t>(r + Div255(rest * d[0]));
    d[1] = static_cast<std::uint8_t>(g + Div255(rest * d[1]));
    d[2] = static_cast<std::uint8_t>(b + Div255(rest * d[2]));
    d[3] = static_cast<std::uint8_t>(a + Div255(rest * d[3]));
}

#if defined(__SSE2__)
// The same sums on two pixels at once, a channel per 16-bit lane (no sum leaves 16 bits).
inline __m128i Div255x8(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

inline __m128i BlendTintedPair(__m128i s, __m128i d, __m128i mod) {
    const __m128i full = _mm_set1_epi16(255);
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i m = Div255x8(_mm_mullo_epi16(s, mod));
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(m, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    // Colours are premultiplied by a; the alpha lane is multiplied by 255, which keeps it.
    const __m128i by = _mm_or_si128(_mm_andnot_si128(alphaLanes, a), _mm_and_si128(alphaLanes, full));
    const __m128i p = Div255x8(_mm_mullo_epi16(m, by));
    return _mm_add_epi16(p, Div255x8(_mm_mullo_epi16(_mm_sub_epi16(full, a), d)));
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// Four pixels at once where the processor has AVX2 (the lanes work as the SSE2 ones, per half).
__attribute__((target("avx2"))) inline __m256i Div255x16(__m256i x) {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

// Whether every one of eight pixels has the alpha `alpha` (0: none shows, 0xFF: all cover).
__attribute__((target("avx2"))) inline bool AlphasAll(__m256i pixels, __m256i alpha) {
    return (static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(pixels, alpha))) & 0x88888888u) == 0x88888888u;
}

__attribute__((target("avx2"))) inline __m256i BlendTintedQuad(__m256i s, __m256i d, __m256i mod) {
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i alphaLanes = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
    const __m256i m = Div255x16(_mm256_mullo_epi16(s, mod));
    const __m256i a =
        _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(m, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i by = _mm256_or_si256(_mm256_andnot_si256(alphaLanes, a), _mm256_and_si256(alphaLanes, full));
    const __m256i p = Div255x16(_mm256_mullo_epi16(m, by));
    return _mm256_add_epi16(p, Div255x16(_mm256_mullo_epi16(_mm256_sub_epi16(full, a), d)));
}

// Returns how many pixels it did (a multiple of eight).
__attribute__((target("avx2"))) int BlendTintedRowAvx2(const std::uint8_t* s, std::uint8_t* d, int w, unsigned mr,
                                                       unsigned mg, unsigned mb, unsigned ma) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i mod = _mm256_set_epi16(short(ma), short(mb), short(mg), short(mr), short(ma), short(mb), short(mg),
                                         short(mr), short(ma), short(mb), short(mg), short(mr), short(ma), short(mb),
                                         short(mg), short(mr));
    const __m256i ones = _mm256_set1_epi8(-1);
    const bool solidTint = ma == 0xFF;
    int i = 0;
    for (; i + 8 <= w; i += 8, s += 32, d += 32) {
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        if (AlphasAll(src, zero))
            continue;
        if (solidTint && AlphasAll(src, ones)) {
            // Eight opaque pixels under an unfaded tint: a = 255 keeps nothing below, and the
            // premultiplication by 255 / 255 leaves the tinted colour (alpha stays 255).
            const __m256i lo = Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(src, zero), mod));
            const __m256i hi = Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(src, zero), mod));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_packus_epi16(lo, hi));
            continue;
        }
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
        const __m256i lo = BlendTintedQuad(_mm256_unpacklo_epi8(src, zero), _mm256_unpacklo_epi8(dst, zero), mod);
        const __m256i hi = BlendTintedQuad(_mm256_unpackhi_epi8(src, zero), _mm256_unpackhi_epi8(dst, zero), mod);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_packus_epi16(lo, hi));
    }
    return i;
}

// The same blend from pixels already tinted and premultiplied (Texture::BlendReadyPixels): the
// sums of BlendTintedPixel after its source steps, so the same bytes, with clear groups skipped
// and opaque ones stored as they are.
__attribute__((target("avx2"))) inline __m256i BlendReadyQuad(__m256i s, __m256i d, __m256i full) {
    const __m256i a =
        _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    return _mm256_add_epi16(s, Div255x16(_mm256_mullo_epi16(_mm256_sub_epi16(full, a), d)));
}

__attribute__((target("avx2"))) void BlendReadyRowAvx2(const std::uint8_t* p, std::uint8_t* d, int w) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi8(-1);
    const __m256i full = _mm256_set1_epi16(255);
    int i = 0;
    for (; i + 8 <= w; i += 8, p += 32, d += 32) {
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        if (AlphasAll(src, zero))
            continue;
        if (AlphasAll(src, ones)) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), src);
            continue;
        }
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
        const __m256i lo = BlendReadyQuad(_mm256_unpacklo_epi8(src, zero), _mm256_unpacklo_epi8(dst, zero), full);
        const __m256i hi = BlendReadyQuad(_mm256_unpackhi_epi8(src, zero), _mm256_unpackhi_epi8(dst, zero), full);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_packus_epi16(lo, hi));
    }
    for (; i < w; ++i, p += 4, d += 4) {
        const unsigned rest = 255 - p[3];
        for (int k = 0; k < 4; ++k) d[k] = static_cast<std::uint8_t>(p[k] + Div255(rest * d[k]));
    }
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

void BlendTintedRow(const std::uint8_t* s, std::uint8_t* d, int w, unsigned mr, unsigned mg, unsigned mb,
                    unsigned ma) {
    int i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (kHasAvx2) {
        i = BlendTintedRowAvx2(s, d, w, mr, mg, mb, ma);
        s += 4 * i;
        d += 4 * i;
    }
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i mod = _mm_set_epi16(short(ma), short(mb), short(mg), short(mr), short(ma), short(mb), short(mg),
                                      short(mr));
    for (; i + 4 <= w; i += 4, s += 16, d += 16) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        // Four clear source pixels leave the target as it is.
        if ((_mm_movemask_epi8(_mm_cmpeq_epi8(src, zero)) & 0x8888) == 0x8888) continue;
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        const __m128i lo = BlendTintedPair(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero), mod);
        const __m128i hi = BlendTintedPair(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero), mod);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < w; ++i, s += 4, d += 4) BlendTintedPixel(s, d, mr, mg, mb, ma);
}

#if defined(__x86_64__) && defined(__GNUC__)
// An untinted blend as SDL's x86-64 blitter does it, which rounds otherwise than the tinted one:
// a clear pixel keeps the target, an opaque one replaces it, and any other gives per channel
// (s * a >> 8) + (d * (255 - a) >> 8), alpha itself counting as s with a = 255.
inline void BlendPlainPixel(const std::uint8_t* s, std::uint8_t* d) {
    const unsigned a = s[3];
    if (a == 0) return;
    if (a == 255) {
        std::memcpy(d, s, 4);
        return;
    }
    const unsigned rest = 255 - a;
    d[0] = static_cast<std::uint8_t>(((s[0] * a) >> 8) + ((d[0] * rest) >> 8));
    d[1] = static_cast<std::uint8_t>(((s[1] * a) >> 8) + ((d[1] * rest) >> 8));
    d[2] = static_cast<std::uint8_t>(((s[2] * a) >> 8) + ((d[2] * rest) >> 8));
    d[3] = static_cast<std::uint8_t>(((a * 255) >> 8) + ((d[3] * rest) >> 8));
}

__attribute__((target("avx2"))) inline __m256i BlendPlainQuad(__m256i s, __m256i d) {
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i alphaLanes = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
    const __m256i a =
        _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i by = _mm256_or_si256(_mm256_andnot_si256(alphaLanes, a), _mm256_and_si256(alphaLanes, full));
    const __m256i mixed = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(s, by), 8),
                                           _mm256_srli_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(full, a)), 8));
    const __m256i clear = _mm256_cmpeq_epi16(a, _mm256_setzero_si256());
    const __m256i opaque = _mm256_cmpeq_epi16(a, full);
    const __m256i kept = _mm256_or_si256(_mm256_and_si256(clear, d), _mm256_andnot_si256(clear, mixed));
    return _mm256_or_si256(_mm256_and_si256(opaque, s), _mm256_andnot_si256(opaque, kept));
}

__attribute__((target("avx2"))) void BlendPlainRow(const std::uint8_t* s, std::uint8_t* d, int w) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi8(-1);
    int i = 0;
    for (; i + 8 <= w; i += 8, s += 32, d += 32) {
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        if (AlphasAll(src, zero))
            continue;
        if (AlphasAll(src, ones)) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), src);  // eight opaque pixels replace the target
            continue;
        }
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
        const __m256i lo = BlendPlainQuad(_mm256_unpacklo_epi8(src, zero), _mm256_unpacklo_epi8(dst, zero));
        const __m256i hi = BlendPlainQuad(_mm256_unpackhi_epi8(src, zero), _mm256_unpackhi_epi8(dst, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_packus_epi16(lo, hi));
    }
    for (; i < w; ++i, s += 4, d += 4) BlendPlainPixel(s, d);
}
#endif

// A blended fill as SDL's software renderer does it on an RGBA32 surface (its generic per-pixel
// path): the colour premultiplied once, c = c * a / 255, then per channel d = d * (255 - a) / 255
// + c, alpha likewise with a itself (all divisions truncating).
void BlendFillRowScalar(std::uint8_t* d, int w, const unsigned c[4], unsigned inva) {
    for (int i = 0; i < w; ++i, d += 4)
        for (int k = 0; k < 4; ++k) d[k] = static_cast<std::uint8_t>(Div255(inva * d[k]) + c[k]);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) int BlendFillRowAvx2(std::uint8_t* d, int w, const unsigned c[4], unsigned inva) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i add = _mm256_set_epi16(short(c[3]), short(c[2]), short(c[1]), short(c[0]), short(c[3]), short(c[2]),
                                         short(c[1]), short(c[0]), short(c[3]), short(c[2]), short(c[1]), short(c[0]),
                                         short(c[3]), short(c[2]), short(c[1]), short(c[0]));
    const __m256i keep = _mm256_set1_epi16(short(inva));
    int i = 0;
    for (; i + 8 <= w; i += 8, d += 32) {
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
        const __m256i lo = _mm256_add_epi16(Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dst, zero), keep)), add);
        const __m256i hi = _mm256_add_epi16(Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dst, zero), keep)), add);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_packus_epi16(lo, hi));
    }
    return i;
}
#endif

void BlendFillRow(std::uint8_t* d, int w, const unsigned c[4], unsigned inva) {
    int i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (kHasAvx2) {
        i = BlendFillRowAvx2(d, w, c, inva);
        d += 4 * i;
    }
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i add = _mm_set_epi16(short(c[3]), short(c[2]), short(c[1]), short(c[0]), short(c[3]), short(c[2]),
                                      short(c[1]), short(c[0]));
    const __m128i keep = _mm_set1_epi16(short(inva));
    for (; i + 4 <= w; i += 4, d += 16) {
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        const __m128i lo = _mm_add_epi16(Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), keep)), add);
        const __m128i hi = _mm_add_epi16(Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), keep)), add);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
    }
#endif
    BlendFillRowScalar(d, w - i, c, inva);
}

// A blended fill on the software target, with the sums of BlendFillRow; the rectangle cut to
// whole pixels as SDL's software renderer cuts it (toward zero, at least one pixel each way),
// then to the screen and the clip in force. False when SDL must draw it.
bool OwnBlendedFill(SDL_Renderer* renderer, SDL_Surface* surface, Vector2Int out, const Rect& rect, Color color) {
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(renderer, &mode);
    if (mode != SDL_BLENDMODE_BLEND) return false;
    const int x = static_cast<int>(rect.x), y = static_cast<int>(rect.y);
    const int w = std::max(static_cast<int>(rect.width), 1), h = std::max(static_cast<int>(rect.height), 1);
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, std::min(out.x, surface->w)), y1 = std::min(y + h, std::min(out.y, surface->h));
    if (SDL_RenderIsClipEnabled(renderer)) {
        SDL_Rect c;
        SDL_RenderGetClipRect(renderer, &c);
        x0 = std::max(x0, c.x);
        y0 = std::max(y0, c.y);
        x1 = std::min(x1, c.x + c.w);
        y1 = std::min(y1, c.y + c.h);
    }
    SDL_RenderFlush(renderer);  // what SDL still holds goes first
    if (x1 <= x0 || y1 <= y0) return true;
    const unsigned a = color.A8();
    const unsigned c[4] = {color.R8() * a / 255, color.G8() * a / 255, color.B8() * a / 255, a};
    auto* target = static_cast<std::uint8_t*>(surface->pixels);
    const auto pitch = static_cast<std::size_t>(surface->pitch);
    for (int row = y0; row < y1; ++row)
        BlendFillRow(target + static_cast<std::size_t>(row) * pitch + std::size_t(x0) * 4, x1 - x0, c, 255 - a);
    return true;
}

}  // namespace

// ---- the frame's list ----

struct Renderer::Command {
    enum class Op : std::uint8_t { Clear, Fill, OwnBlendFill, Outline, Line, Copy, Geometry, Clip };
    Op op = Op::Clear;
    Color color;                   // Clear, fills, lines; Copy: the tint
    Rect rect;                     // fills, Outline; Copy: the destination
    Rect src;                      // Copy, with hasSrc
    Vector2 a, b;                  // Line; Copy: the pivot in a, with hasPivot
    float rotation = 0;            // Copy
    bool hasSrc = false, hasPivot = false, flipX = false, flipY = false;
    BlendMode blend = BlendMode::Blend;  // OwnBlendFill; Copy: the texture's mode when listed
    bool clipped = false;          // Copy: clip holds the clip in force; Clip: clip is set (else none)
    IntRect clip;
    std::shared_ptr<const Texture> texture;  // Copy, Geometry (may be empty)
    std::vector<Vertex> vertices;  // Geometry
    std::vector<int> indices;
    bool covers = false;           // writes every pixel of the screen, whatever was below

    friend bool operator==(const Command& p, const Command& q) {
        return p.op == q.op && p.color == q.color && p.rect == q.rect && p.src == q.src && p.a == q.a &&
               p.b == q.b && p.rotation == q.rotation && p.hasSrc == q.hasSrc && p.hasPivot == q.hasPivot &&
               p.flipX == q.flipX && p.flipY == q.flipY && p.blend == q.blend && p.clipped == q.clipped &&
               p.clip == q.clip && p.texture == q.texture && p.covers == q.covers &&
               std::equal(p.vertices.begin(), p.vertices.end(), q.vertices.begin(), q.vertices.end(),
                          [](const Vertex& u, const Vertex& v) {
                              return u.position == v.position && u.color == v.color && u.uv == v.uv;
                          }) &&
               p.indices == q.indices;
    }
};

Renderer::Renderer(SDL_Renderer* renderer, SDL_Surface* softwareTarget) : renderer_(renderer) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (softwareTarget && softwareTarget->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(softwareTarget))
        software_ = softwareTarget;
}

Renderer::~Renderer() {
    // The queued frames may hold the last reference to a texture: let those go while the SDL
    // renderer that owns the textures still exists.
    list_.clear();
    lastFrame_.clear();
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

SDL_Renderer* Renderer::Native() const {
    Settle();
    lastFrameValid_ = false;  // whatever it draws is not in the list
    frameSplit_ = true;
    return renderer_;
}

void Renderer::Record(Command command) {
    if (command.covers) {
        // Everything listed before is hidden; the clip in force stays as it was last set.
        const Command* lastClip = nullptr;
        for (const Command& c : list_)
            if (c.op == Command::Op::Clip) lastClip = &c;
        std::vector<Command> kept;
        if (lastClip) kept.push_back(*lastClip);
        list_.swap(kept);
        kept_ = 0;
    }
    list_.push_back(std::move(command));
}

void Renderer::SetDrawOnRead(bool enabled) {
    if (!enabled) Settle();
    drawOnRead_ = enabled;
}

void Renderer::BeforeTextureChange(const Texture& texture) {
    const auto uses = [&](const Command& c) { return c.texture.get() == &texture; };
    // What the last frame drew with it no longer shows it; the next frame draws those parts again.
    if (lastFrameValid_ && std::find(changedTextures_.begin(), changedTextures_.end(), &texture) == changedTextures_.end() &&
        std::any_of(lastFrame_.begin(), lastFrame_.end(), uses))
        changedTextures_.push_back(&texture);
    if (kept_ == 0 || running_) return;
    const auto end = list_.begin() + static_cast<std::ptrdiff_t>(kept_);
    if (std::none_of(list_.begin(), end, uses)) return;
    // The earlier frames draw with the pixels they were listed with; this frame's part waits.
    running_ = true;
    for (auto it = list_.begin(); it != end; ++it) Run(*it);
    running_ = false;
    list_.erase(list_.begin(), end);
    kept_ = 0;
    frameSplit_ = true;
    lastFrameValid_ = false;
}

void Renderer::Settle(bool frameEnd) const {
    auto* self = const_cast<Renderer*>(this);
    if (frameEnd && repeatFrames_ && !frameSplit_ && lastFrameValid_) {
        if (list_ == lastFrame_ && std::none_of(list_.begin(), list_.end(),
                                                [&](const Command& c) { return UsesChangedTexture(c); })) {
            list_.clear();  // the surface already shows this frame
            self->kept_ = 0;
            self->changedTextures_.clear();
            ++self->framesRepeated_;
            return;
        }
        self->running_ = true;
        const bool drawn = software_ && self->DrawChangedPart();
        self->running_ = false;
        if (drawn) {
            lastFrame_.swap(list_);
            list_.clear();
            self->kept_ = 0;
            self->changedTextures_.clear();
            return;
        }
    }
    self->changedTextures_.clear();
    if (list_.empty()) return;
    self->kept_ = 0;
    self->running_ = true;
    self->keptValid_ = false;
    self->RunWhole(list_.size());
    self->running_ = false;
    if (frameEnd && !frameSplit_) {
        lastFrame_.swap(list_);
        lastFrameValid_ = true;
    } else {
        frameSplit_ = true;
        lastFrameValid_ = false;
        self->keptValid_ = false;
    }
    list_.clear();
}

bool Renderer::UsesChangedTexture(const Command& c) const {
    return c.texture && !changedTextures_.empty() &&
           std::find(changedTextures_.begin(), changedTextures_.end(), c.texture.get()) != changedTextures_.end();
}

Renderer::ClipState Renderer::SdlClip() const {
    if (!SDL_RenderIsClipEnabled(renderer_)) return std::nullopt;
    SDL_Rect c;
    SDL_RenderGetClipRect(renderer_, &c);
    return IntRect{c.x, c.y, c.w, c.h};
}

void Renderer::SetSdlClip(const ClipState& clip) {
    if (!clip) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const SDL_Rect r{clip->x, clip->y, clip->w, clip->h};
    SDL_RenderSetClipRect(renderer_, &r);
}

void Renderer::RunWhole(std::size_t keepAt) {
    lastFrameStartClip_ = SdlClip();
    const Vector2Int out = OutputSize();
    for (std::size_t i = 0; i < list_.size(); ++i) {
        if (i == keepAt && out.x > 0 && out.y > 0 && out.x <= software_->w && out.y <= software_->h) {
            SDL_RenderFlush(renderer_);
            const std::size_t row = static_cast<std::size_t>(out.x) * 4;
            keptCopy_.resize(row * static_cast<std::size_t>(out.y));
            const auto* from = static_cast<const std::uint8_t*>(software_->pixels);
            for (int y = 0; y < out.y; ++y)
                std::memcpy(keptCopy_.data() + row * std::size_t(y), from + std::size_t(y) * std::size_t(software_->pitch), row);
            keptAt_ = keepAt;
            keptSize_ = out;
            keptValid_ = true;
            framesSinceCopy_ = 0;
        }
        Run(list_[i]);
    }
}

namespace {

using IntRect = Renderer::IntRect;

bool Empty(const IntRect& r) { return r.w <= 0 || r.h <= 0; }

IntRect Intersect(const IntRect& a, const IntRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return x1 > x0 && y1 > y0 ? IntRect{x0, y0, x1 - x0, y1 - y0} : IntRect{};
}

IntRect Union(const IntRect& a, const IntRect& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Contains(const IntRect& outer, const IntRect& inner) {
    return Empty(inner) || (inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
                            inner.y + inner.h <= outer.y + outer.h);
}

// The whole pixels a float box touches, a margin of pad around it for SDL's own rounding; the
// whole screen for coordinates too large to trust.
IntRect PixelBox(float x0, float y0, float x1, float y1, int pad, Vector2Int out) {
    constexpr float kFar = 1e6f;
    if (!(std::fabs(x0) < kFar && std::fabs(y0) < kFar && std::fabs(x1) < kFar && std::fabs(y1) < kFar))
        return {0, 0, out.x, out.y};
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    const int ix0 = static_cast<int>(std::floor(x0)) - pad, iy0 = static_cast<int>(std::floor(y0)) - pad;
    const int ix1 = static_cast<int>(std::ceil(x1)) + pad, iy1 = static_cast<int>(std::ceil(y1)) + pad;
    return {ix0, iy0, ix1 - ix0, iy1 - iy0};
}

}  // namespace

Renderer::IntRect Renderer::Bounds(const Command& c, const ClipState& clip, Vector2Int out) const {
    const IntRect screen{0, 0, out.x, out.y};
    IntRect box;
    bool clipped = true;
    switch (c.op) {
        case Command::Op::Clip:
            return {};
        case Command::Op::Clear:
            return screen;  // SDL's clear ignores the clip
        case Command::Op::Fill:
        case Command::Op::OwnBlendFill:
            box = PixelBox(c.rect.x, c.rect.y, c.rect.x + std::max(c.rect.width, 1.0f),
                           c.rect.y + std::max(c.rect.height, 1.0f), 1, out);
            break;
        case Command::Op::Outline:
            box = PixelBox(c.rect.x, c.rect.y, c.rect.xMax(), c.rect.yMax(), 2, out);
            break;
        case Command::Op::Line:
            box = PixelBox(std::min(c.a.x, c.b.x), std::min(c.a.y, c.b.y), std::max(c.a.x, c.b.x),
                           std::max(c.a.y, c.b.y), 2, out);
            break;
        case Command::Op::Copy: {
            if (c.rotation == 0) {
                box = PixelBox(c.rect.x, c.rect.y, c.rect.xMax(), c.rect.yMax(), 1, out);
            } else {
                // Turned about its pivot: inside the circle through its farthest corner.
                const Vector2 pivot = c.hasPivot ? c.a : Vector2{c.rect.width / 2, c.rect.height / 2};
                const float px = c.rect.x + pivot.x, py = c.rect.y + pivot.y;
                const float dx = std::max(std::fabs(pivot.x), std::fabs(c.rect.width - pivot.x));
                const float dy = std::max(std::fabs(pivot.y), std::fabs(c.rect.height - pivot.y));
                const float radius = std::sqrt(dx * dx + dy * dy);
                box = PixelBox(px - radius, py - radius, px + radius, py + radius, 2, out);
            }
            // The renderer's own copies keep to the clip they were listed with, SDL's to its own.
            clipped = c.clipped ? (clip && *clip == c.clip) : !clip;
            break;
        }
        case Command::Op::Geometry: {
            if (c.vertices.empty()) return {};
            float x0 = c.vertices[0].position.x, y0 = c.vertices[0].position.y, x1 = x0, y1 = y0;
            for (const Vertex& v : c.vertices) {
                x0 = std::min(x0, v.position.x);
                y0 = std::min(y0, v.position.y);
                x1 = std::max(x1, v.position.x);
                y1 = std::max(y1, v.position.y);
            }
            box = PixelBox(x0, y0, x1, y1, 2, out);
            break;
        }
    }
    box = Intersect(box, screen);
    if (clipped && clip) box = Intersect(box, *clip);
    return box;
}

bool Renderer::CutsExactly(const Command& c, const ClipState& clip) {
    switch (c.op) {
        case Command::Op::Clip:
        case Command::Op::Clear:
        case Command::Op::Fill:
        case Command::Op::OwnBlendFill:
            return true;  // a pixel's colour does not depend on its neighbours
        case Command::Op::Outline:
        case Command::Op::Line:
            return false;  // SDL moves a cut line's pixels
        case Command::Op::Copy:
        case Command::Op::Geometry:
            break;
    }
    if (!c.texture) return false;
    listClip_ = clip;
    probe_ = true;
    bool own = false;
    if (c.op == Command::Op::Copy)
        own = c.rotation == 0 && !c.flipX && !c.flipY &&
              OwnCopy(*c.texture, c.hasSrc ? &c.src : nullptr, c.rect, c.color, c.clipped ? &c.clip : nullptr, c.blend);
    else
        own = OwnQuads(*c.texture, c.vertices, c.indices);
    probe_ = false;
    return own;
}

bool Renderer::DrawChangedPart() {
    const Vector2Int out = OutputSize();
    if (out.x <= 0 || out.y <= 0 || out.x > software_->w || out.y > software_->h) return false;
    // Both frames must start from what covers the screen, so neither depends on what was below.
    const auto opens = [](const std::vector<Command>& l) {
        for (std::size_t i = 0; i < l.size() && i < 2; ++i) {
            if (l[i].covers) return true;
            if (l[i].op != Command::Op::Clip) return false;
        }
        return false;
    };
    if (!opens(list_) || !opens(lastFrame_)) return false;

    // The clip in force at each entry.
    const auto clipsOf = [](const std::vector<Command>& l, ClipState clip) {
        std::vector<ClipState> clips(l.size());
        for (std::size_t i = 0; i < l.size(); ++i) {
            if (l[i].op == Command::Op::Clip) clip = l[i].clipped ? ClipState(l[i].clip) : std::nullopt;
            clips[i] = clip;
        }
        return std::pair(std::move(clips), clip);
    };
    const ClipState startClip = SdlClip();
    auto [clips, endClip] = clipsOf(list_, startClip);
    const auto lastClips = clipsOf(lastFrame_, lastFrameStartClip_).first;
    const std::size_t n = list_.size(), m = lastFrame_.size();
    const auto same = [&](std::size_t i, std::size_t j) {
        return clips[i] == lastClips[j] && list_[i] == lastFrame_[j] && !UsesChangedTexture(list_[i]);
    };
    // The entries both frames open and end with; what lies between changed.
    std::size_t prefix = 0;
    while (prefix < n && prefix < m && same(prefix, prefix)) ++prefix;
    std::size_t suffix = 0;
    while (suffix < n - prefix && suffix < m - prefix && same(n - 1 - suffix, m - 1 - suffix)) ++suffix;
    IntRect part;
    for (std::size_t i = prefix; i < n - suffix; ++i) part = Union(part, Bounds(list_[i], clips[i], out));
    for (std::size_t j = prefix; j < m - suffix; ++j) part = Union(part, Bounds(lastFrame_[j], lastClips[j], out));
    part = Intersect(part, IntRect{0, 0, out.x, out.y});

    // The kept copy holds the first keptAt_ entries of the last frame drawn.
    if (keptValid_ && (keptAt_ > prefix || keptSize_ != out)) keptValid_ = false;
    const bool stable = prefix == lastPrefix_;
    lastPrefix_ = prefix;
    ++framesSinceCopy_;
    lastFrameStartClip_ = startClip;
    if (Empty(part)) {
        SetSdlClip(endClip);
        return true;
    }
    // The pixels the entries before a point draw inside a rectangle (clears aside: they cost what
    // restoring a copy costs).
    const auto drawnBefore = [&](std::size_t end, const IntRect& within) {
        std::int64_t area = 0;
        for (std::size_t i = 0; i < end; ++i) {
            if (list_[i].op == Command::Op::Clear || list_[i].op == Command::Op::Clip) continue;
            const IntRect b = Intersect(Bounds(list_[i], clips[i], out), within);
            area += std::int64_t(b.w) * b.h;
        }
        return area;
    };
    const IntRect screen{0, 0, out.x, out.y};
    const std::int64_t screenArea = std::int64_t(out.x) * out.y;
    // A point where frames keep starting to differ is worth a copy of the surface there, when
    // what comes before it draws more than a screen.
    constexpr int kFramesBetweenCopies = 30;
    if (stable && prefix >= 2 && (!keptValid_ || (prefix > keptAt_ && framesSinceCopy_ >= kFramesBetweenCopies)) &&
        drawnBefore(prefix, screen) >= screenArea) {
        RunWhole(prefix);
        return true;
    }
    // The copy is restored only where it spares more drawing than it copies.
    const bool fromCopy = keptValid_ && drawnBefore(keptAt_, part) > std::int64_t(part.w) * part.h;
    const std::size_t start = fromCopy ? keptAt_ : 0;
    if (!fromCopy && part == screen) return false;

    // Grown until every drawing SDL makes that reaches it lies wholly inside.
    std::vector<IntRect> bounds(n);
    std::vector<signed char> exact(n, -1);
    for (std::size_t i = start; i < n; ++i) bounds[i] = Bounds(list_[i], clips[i], out);
    for (bool grown = true; grown;) {
        grown = false;
        for (std::size_t i = start; i < n; ++i) {
            if (Empty(Intersect(bounds[i], part)) || Contains(part, bounds[i])) continue;
            if (exact[i] < 0) exact[i] = CutsExactly(list_[i], clips[i]) ? 1 : 0;
            if (exact[i]) continue;
            part = Union(part, bounds[i]);
            grown = true;
        }
    }

    SDL_RenderFlush(renderer_);
    if (fromCopy) {
        const std::size_t row = static_cast<std::size_t>(out.x) * 4;
        auto* to = static_cast<std::uint8_t*>(software_->pixels);
        for (int y = part.y; y < part.y + part.h; ++y)
            std::memcpy(to + std::size_t(y) * std::size_t(software_->pitch) + std::size_t(part.x) * 4,
                        keptCopy_.data() + row * std::size_t(y) + std::size_t(part.x) * 4, std::size_t(part.w) * 4);
        ++framesFromCopy_;
    }
    const auto cut = [&](const ClipState& clip) {
        const IntRect r = clip ? Intersect(*clip, part) : part;
        return Empty(r) ? IntRect{-1, -1, 1, 1} : r;  // an empty rect would clip nothing
    };
    listClip_ = start > 0 ? clips[start - 1] : startClip;
    SetSdlClip(cut(listClip_));
    for (std::size_t i = start; i < n; ++i) {
        const Command& c = list_[i];
        if (c.op == Command::Op::Clip) {
            listClip_ = clips[i];
            SetSdlClip(cut(listClip_));
            continue;
        }
        if (Empty(Intersect(bounds[i], part))) continue;
        if (exact[i] < 0) exact[i] = CutsExactly(c, clips[i]) ? 1 : 0;
        listClip_ = clips[i];
        if (exact[i]) {
            restrict_ = &part;
            Run(c);
            restrict_ = nullptr;
        } else {
            SetSdlClip(listClip_);
            Run(c);
            SetSdlClip(cut(listClip_));
        }
    }
    SetSdlClip(endClip);
    ++framesInPart_;
    return true;
}


void Renderer::EndFrame() {
    if (drawOnRead_ && software_) {
        // Kept for whoever reads next; a list no frame ever covers is drawn before it grows long.
        constexpr std::size_t kMaxKept = 8192;
        lastFrameValid_ = false;
        if (list_.size() > kMaxKept) Settle();
        kept_ = list_.size();
        return;
    }
    // The surface's kept copy is made at the first frame drawn, with its pages touched: made at the
    // first copy, it cost a busy frame (the biggest blast's) a millisecond and a half of zeroing
    // and page faults. A run that draws only when read never needs one.
    if (software_ && keptCopy_.empty()) {
        const Vector2Int out = OutputSize();
        if (out.x > 0 && out.y > 0) keptCopy_.assign(std::size_t(out.x) * 4 * std::size_t(out.y), 0);
    }
    Settle(true);
}

void Renderer::Run(const Command& c) {
    switch (c.op) {
        case Command::Op::Clear:
            ClearNow(c.color);
            break;
        case Command::Op::Fill: {
            if (software_ && targets_.empty() && OwnBlendedFill(renderer_, software_, OutputSize(), c.rect, c.color))
                break;
            SetColor(c.color);
            const SDL_FRect r{c.rect.x, c.rect.y, c.rect.width, c.rect.height};
            SDL_RenderFillRectF(renderer_, &r);
            break;
        }
        case Command::Op::OwnBlendFill: {
            if (c.blend == BlendMode::Blend && software_ && targets_.empty() &&
                OwnBlendedFill(renderer_, software_, OutputSize(), c.rect, c.color))
                break;
            SDL_BlendMode previous;
            SDL_GetRenderDrawBlendMode(renderer_, &previous);
            SDL_SetRenderDrawBlendMode(renderer_, c.blend == BlendMode::None ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SetColor(c.color);
            const SDL_FRect r{c.rect.x, c.rect.y, c.rect.width, c.rect.height};
            SDL_RenderFillRectF(renderer_, &r);
            SDL_SetRenderDrawBlendMode(renderer_, previous);
            break;
        }
        case Command::Op::Outline: {
            SetColor(c.color);
            const SDL_FRect r{c.rect.x, c.rect.y, c.rect.width, c.rect.height};
            SDL_RenderDrawRectF(renderer_, &r);
            break;
        }
        case Command::Op::Line:
            SetColor(c.color);
            SDL_RenderDrawLineF(renderer_, c.a.x, c.a.y, c.b.x, c.b.y);
            break;
        case Command::Op::Copy:
            DrawTextureNow(*c.texture, c.hasSrc ? &c.src : nullptr, c.rect, c.color, c.rotation,
                           c.hasPivot ? &c.a : nullptr, c.flipX, c.flipY, c.clipped ? &c.clip : nullptr, c.blend);
            break;
        case Command::Op::Geometry:
            DrawGeometryNow(c.texture.get(), c.vertices, c.indices);
            break;
        case Command::Op::Clip:
            if (c.clipped) {
                const SDL_Rect r{c.clip.x, c.clip.y, c.clip.w, c.clip.h};
                SDL_RenderSetClipRect(renderer_, &r);
            } else {
                SDL_RenderSetClipRect(renderer_, nullptr);
            }
            break;
    }
}

// ---- drawing ----

Vector2Int Renderer::OutputSize() const {
    if (!targets_.empty()) {
        int w = 0, h = 0;
        SDL_QueryTexture(targets_.back(), nullptr, nullptr, &w, &h);
        return {w, h};
    }
    if (outputOverride_.x > 0) return outputOverride_;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {w, h};
}

void Renderer::SetOutputSize(Vector2Int size) {
    Settle();
    lastFrameValid_ = false;
    outputOverride_ = size;
    SDL_Rect vp{0, 0, size.x, size.y};
    SDL_RenderSetViewport(renderer_, size.x > 0 ? &vp : nullptr);
}

void Renderer::SetColor(Color c) {
    SDL_SetRenderDrawColor(renderer_, c.R8(), c.G8(), c.B8(), c.A8());
}

void Renderer::Clear(Color color) {
    // Clear ignores the clip rect in SDL; a clear inside a clip fills the clip.
    if (!clips_.empty()) {
        FillRect(clips_.back(), color);
        return;
    }
    ++drawCalls_;
    if (!Recording()) {
        ClearNow(color);
        return;
    }
    Command c;
    c.op = Command::Op::Clear;
    c.color = color;
    c.covers = true;
    Record(std::move(c));
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);  // the state a clear leaves
}

void Renderer::ClearNow(Color color) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SetColor(color);
    if (restrict_ && !(outputOverride_.x > 0 && targets_.empty())) {
        // A clear ignores the clip: the part alone, whatever the list clipped to.
        const SDL_Rect r{restrict_->x, restrict_->y, restrict_->w, restrict_->h};
        const ClipState clip = SdlClip();
        SDL_RenderSetClipRect(renderer_, &r);
        SDL_RenderFillRect(renderer_, &r);
        SetSdlClip(clip);
    } else if (outputOverride_.x > 0 && targets_.empty()) {
        // SDL clears the whole target; a surface larger than the screen only needs the screen part.
        SDL_Rect r{0, 0, outputOverride_.x, outputOverride_.y};
        SDL_RenderFillRect(renderer_, &r);
    } else {
        SDL_RenderClear(renderer_);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void Renderer::FillRect(const Rect& rect, Color color) {
    ++drawCalls_;
    Command c;
    c.op = Command::Op::Fill;
    c.color = color;
    c.rect = rect;
    if (Recording()) Record(std::move(c));
    else Run(c);
}

void Renderer::FillRect(const Rect& rect, Color color, BlendMode mode) {
    ++drawCalls_;
    Command c;
    c.op = Command::Op::OwnBlendFill;
    c.color = color;
    c.rect = rect;
    c.blend = mode == BlendMode::None ? BlendMode::None : BlendMode::Blend;
    // An unblended fill of the whole screen hides all below it (SDL cuts the rectangle to whole
    // pixels toward zero).
    const Vector2Int out = OutputSize();
    c.covers = mode == BlendMode::None && clips_.empty() && rect.x <= 0 && rect.y <= 0 &&
               static_cast<int>(rect.x) == 0 && static_cast<int>(rect.y) == 0 &&
               static_cast<int>(rect.width) >= out.x && static_cast<int>(rect.height) >= out.y;
    if (Recording()) Record(std::move(c));
    else Run(c);
}

void Renderer::DrawRect(const Rect& rect, Color color, float thickness) {
    if (thickness <= 1) {
        ++drawCalls_;
        Command c;
        c.op = Command::Op::Outline;
        c.color = color;
        c.rect = rect;
        if (Recording()) Record(std::move(c));
        else Run(c);
        return;
    }
    float t = std::min({thickness, rect.width / 2, rect.height / 2});
    FillRect({rect.x, rect.y, rect.width, t}, color);
    FillRect({rect.x, rect.y + rect.height - t, rect.width, t}, color);
    FillRect({rect.x, rect.y + t, t, rect.height - 2 * t}, color);
    FillRect({rect.x + rect.width - t, rect.y + t, t, rect.height - 2 * t}, color);
}

void Renderer::DrawLine(Vector2 a, Vector2 b, Color color) {
    ++drawCalls_;
    Command c;
    c.op = Command::Op::Line;
    c.color = color;
    c.a = a;
    c.b = b;
    if (Recording()) Record(std::move(c));
    else Run(c);
}

void Renderer::DrawTexture(const Texture& texture, const Rect* src, const Rect& dst, Color tint,
                           float rotationDegrees, const Vector2* pivot, bool flipX, bool flipY) {
    ++drawCalls_;
    const IntRect clip = clips_.empty() ? IntRect{} : AppliedClip();
    std::shared_ptr<const Texture> keep = Recording() ? texture.weak_from_this().lock() : nullptr;
    if (!keep) {
        Settle();
        frameSplit_ = true;  // drawn outside the list
        lastFrameValid_ = false;
        DrawTextureNow(texture, src, dst, tint, rotationDegrees, pivot, flipX, flipY, clips_.empty() ? nullptr : &clip,
                       texture.blendMode());
        return;
    }
    Command c;
    c.op = Command::Op::Copy;
    c.color = tint;
    c.rect = dst;
    c.hasSrc = src != nullptr;
    if (src) c.src = *src;
    c.hasPivot = pivot != nullptr;
    if (pivot) c.a = *pivot;
    c.rotation = rotationDegrees;
    c.flipX = flipX;
    c.flipY = flipY;
    c.blend = texture.blendMode();
    c.clipped = !clips_.empty();
    c.clip = clip;
    c.covers = rotationDegrees == 0 && !flipX && !flipY && clips_.empty() && CoversScreen(texture, src, dst, tint);
    c.texture = std::move(keep);
    Record(std::move(c));
}

void Renderer::DrawTextureNow(const Texture& texture, const Rect* src, const Rect& dst, Color tint,
                              float rotationDegrees, const Vector2* pivot, bool flipX, bool flipY,
                              const IntRect* clip, BlendMode blend) {
    if (rotationDegrees == 0 && !flipX && !flipY && OwnCopy(texture, src, dst, tint, clip, blend)) return;
    SDL_Texture* t = texture.Native();
    // The mode the texture had when the copy was listed, for this copy.
    const BlendMode current = texture.blendMode();
    if (blend != current) const_cast<Texture&>(texture).SetBlendMode(blend);
    SDL_SetTextureColorMod(t, tint.R8(), tint.G8(), tint.B8());
    SDL_SetTextureAlphaMod(t, tint.A8());
    SDL_Rect s{};
    if (src)
        s = SDL_Rect{static_cast<int>(std::lround(src->x)), static_cast<int>(std::lround(src->y)),
                     static_cast<int>(std::lround(src->width)), static_cast<int>(std::lround(src->height))};
    SDL_FRect d{dst.x, dst.y, dst.width, dst.height};
    int flip = SDL_FLIP_NONE;
    if (flipX) flip |= SDL_FLIP_HORIZONTAL;
    if (flipY) flip |= SDL_FLIP_VERTICAL;
    if (rotationDegrees == 0 && flip == SDL_FLIP_NONE) {
        SDL_RenderCopyF(renderer_, t, src ? &s : nullptr, &d);
    } else {
        SDL_FPoint c{pivot ? pivot->x : dst.width / 2, pivot ? pivot->y : dst.height / 2};
        SDL_RenderCopyExF(renderer_, t, src ? &s : nullptr, &d, rotationDegrees, &c,
                          static_cast<SDL_RendererFlip>(flip));
    }
    if (blend != current) {
        SDL_RenderFlush(renderer_);
        const_cast<Texture&>(texture).SetBlendMode(current);
    }
}

bool Renderer::CoversScreen(const Texture& texture, const Rect* src, const Rect& dst, Color tint) const {
    // An opaque, unfaded, unscaled copy this renderer makes itself, over the whole screen.
    if (!software_ || texture.CpuPixels().empty() || texture.blendMode() != BlendMode::Blend || !texture.IsOpaque() ||
        tint.A8() != 0xFF)
        return false;
    SDL_Rect s{0, 0, texture.width(), texture.height()};
    if (src) {
        const SDL_Rect want{static_cast<int>(std::lround(src->x)), static_cast<int>(std::lround(src->y)),
                            static_cast<int>(std::lround(src->width)), static_cast<int>(std::lround(src->height))};
        if (!SDL_IntersectRect(&want, &s, &s)) return false;
    }
    const Vector2Int out = OutputSize();
    const int x = static_cast<int>(dst.x), y = static_cast<int>(dst.y);
    if (static_cast<int>(dst.width) != s.w || static_cast<int>(dst.height) != s.h) return false;
    return x <= 0 && y <= 0 && x + s.w >= out.x && y + s.h >= out.y;
}

// SDL draws a tinted blend (colour or alpha modulation with blending) through its generic
// blitter; this does the same sums for the same pixels: the source rectangle clipped to the
// texture, the destination cut to whole pixels as SDL's software renderer cuts it (toward zero)
// and clipped to the viewport and clip rectangle, then per pixel and channel (all divisions
// truncating): s = s * mod / 255, a = a * modA / 255, s = s * a / 255 when a < 255, and
// d = s + (255 - a) * d / 255 (alpha likewise). An untinted blend, a scaled copy and anything
// else stay with SDL, whose own sums for those differ.
//
// An untinted blend of an opaque texture is a plain copy (SDL's blend copies opaque pixels), done
// here a row at a time; an untinted blend of a translucent one uses the sums of SDL's x86-64
// blitter (BlendPlainRow).
bool Renderer::OwnCopy(const Texture& texture, const Rect* src, const Rect& dst, Color tint, const IntRect* clipRect,
                       BlendMode blend) {
    const std::vector<std::uint8_t>& pixels = texture.CpuPixels();
    if (!software_ || !targets_.empty() || pixels.empty() || blend != BlendMode::Blend) return false;
    const unsigned mr = tint.R8(), mg = tint.G8(), mb = tint.B8(), ma = tint.A8();
    const bool untinted = (mr & mg & mb) == 0xFF && ma == 0xFF;
    // An untinted blend of a translucent texture is done here where SDL's blitter is known.
#if defined(__x86_64__) && defined(__GNUC__)
    const bool plainBlend = untinted && !texture.IsOpaque();
    if (plainBlend && !kHasAvx2) return false;
#else
    const bool plainBlend = false;
    if (untinted && !texture.IsOpaque()) return false;
#endif

    SDL_Rect s{0, 0, texture.width(), texture.height()};
    if (src) {
        const SDL_Rect want{static_cast<int>(std::lround(src->x)), static_cast<int>(std::lround(src->y)),
                            static_cast<int>(std::lround(src->width)), static_cast<int>(std::lround(src->height))};
        if (!SDL_IntersectRect(&want, &s, &s)) return true;  // nothing of the texture: SDL draws nothing
    }
    const Vector2Int out = OutputSize();
    const SDL_FRect viewport{0, 0, static_cast<float>(out.x), static_cast<float>(out.y)};
    const SDL_FRect d{dst.x, dst.y, dst.width, dst.height};
    if (!SDL_HasIntersectionF(&d, &viewport)) return true;
    int x = static_cast<int>(d.x), y = static_cast<int>(d.y);
    const int dw = static_cast<int>(d.w), dh = static_cast<int>(d.h);
    if (dw != s.w || dh != s.h) return ScaledOwnCopy(texture, s.x, s.y, s.w, s.h, x, y, dw, dh, tint, clipRect);

    // The clip: the viewport, cut by the clip rectangle.
    IntRect clip{0, 0, out.x, out.y};
    if (clipRect) {
        const IntRect c = *clipRect;
        const int x0 = std::max(clip.x, c.x), y0 = std::max(clip.y, c.y);
        const int x1 = std::min(clip.x + clip.w, c.x + c.w), y1 = std::min(clip.y + clip.h, c.y + c.h);
        clip = {x0, y0, x1 - x0, y1 - y0};
        if (clip.w <= 0 || clip.h <= 0) return true;
    }
    int sx = s.x, sy = s.y, w = s.w, h = s.h;
    const auto cutTo = [&](const IntRect& c) {
        if (int cut = c.x - x; cut > 0) w -= cut, x += cut, sx += cut;
        if (int cut = x + w - c.x - c.w; cut > 0) w -= cut;
        if (int cut = c.y - y; cut > 0) h -= cut, y += cut, sy += cut;
        if (int cut = y + h - c.y - c.h; cut > 0) h -= cut;
    };
    cutTo(clip);
    if (w <= 0 || h <= 0) return true;
    if (probe_) return true;
    // Drawing a part: the same pixels, fewer of them.
    if (restrict_) cutTo(*restrict_);
    if (w <= 0 || h <= 0) return true;

    // Opaque and not faded: every pixel becomes its tinted source (a = 255 keeps nothing below).
    const bool opaqueCopy = texture.IsOpaque() && ma == 0xFF;
    SDL_RenderFlush(renderer_);  // what SDL still holds goes first
    const std::size_t srcPitch = static_cast<std::size_t>(texture.width()) * 4;
    auto* target = static_cast<std::uint8_t*>(software_->pixels);
    const auto targetPitch = static_cast<std::size_t>(software_->pitch);
    if (opaqueCopy) {
        const std::vector<std::uint8_t>& from =
            untinted ? pixels
                     : texture.TintedPixels(static_cast<std::uint8_t>(mr), static_cast<std::uint8_t>(mg),
                                            static_cast<std::uint8_t>(mb));
        for (int row = 0; row < h; ++row)
            std::memcpy(target + static_cast<std::size_t>(y + row) * targetPitch + std::size_t(x) * 4,
                        from.data() + static_cast<std::size_t>(sy + row) * srcPitch + std::size_t(sx) * 4,
                        std::size_t(w) * 4);
        return true;
    }
#if defined(__x86_64__) && defined(__GNUC__)
    if (plainBlend) {
        for (int row = 0; row < h; ++row)
            BlendPlainRow(pixels.data() + static_cast<std::size_t>(sy + row) * srcPitch + std::size_t(sx) * 4,
                          target + static_cast<std::size_t>(y + row) * targetPitch + std::size_t(x) * 4, w);
        return true;
    }
#endif
#if defined(__x86_64__) && defined(__GNUC__)
    // A texture drawn with the same tint frame after frame keeps its pixels tinted and premultiplied.
    if (const std::vector<std::uint8_t>* ready =
            kHasAvx2 ? texture.BlendReadyPixels(static_cast<std::uint8_t>(mr), static_cast<std::uint8_t>(mg),
                                                static_cast<std::uint8_t>(mb), static_cast<std::uint8_t>(ma))
                     : nullptr) {
        // Only the part of each row that is not clear is read and blended.
        const std::vector<int>& rows = texture.BlendReadyRows();
        for (int row = 0; row < h; ++row) {
            const std::size_t at = static_cast<std::size_t>(sy + row) * 2;
            const int c0 = std::max(rows[at] - sx, 0), c1 = std::min(rows[at + 1] - sx, w);
            if (c1 <= c0) continue;
            BlendReadyRowAvx2(ready->data() + static_cast<std::size_t>(sy + row) * srcPitch + std::size_t(sx + c0) * 4,
                              target + static_cast<std::size_t>(y + row) * targetPitch + std::size_t(x + c0) * 4,
                              c1 - c0);
        }
        return true;
    }
#endif
    for (int row = 0; row < h; ++row)
        BlendTintedRow(pixels.data() + static_cast<std::size_t>(sy + row) * srcPitch + std::size_t(sx) * 4,
                       target + static_cast<std::size_t>(y + row) * targetPitch + std::size_t(x) * 4, w, mr, mg, mb, ma);
    return true;
}


std::array<int, 4> Renderer::PartOf(int x, int y, int w, int h) const {
    int c0 = 0, c1 = w, r0 = 0, r1 = h;
    if (restrict_) {
        c0 = std::clamp(restrict_->x - x, 0, w);
        c1 = std::clamp(restrict_->x + restrict_->w - x, c0, w);
        r0 = std::clamp(restrict_->y - y, 0, h);
        r1 = std::clamp(restrict_->y + restrict_->h - y, r0, h);
    }
    return {c0, c1, r0, r1};
}

void Renderer::DrawGeometry(const Texture* texture, std::span<const Vertex> vertices,
                            std::span<const int> indices) {
    if (vertices.empty()) return;
    ++drawCalls_;
    std::shared_ptr<const Texture> keep = texture && Recording() ? texture->weak_from_this().lock() : nullptr;
    if (!Recording() || (texture && !keep)) {
        Settle();
        frameSplit_ = true;  // drawn outside the list
        lastFrameValid_ = false;
        DrawGeometryNow(texture, vertices, indices);
        return;
    }
    Command c;
    c.op = Command::Op::Geometry;
    c.texture = std::move(keep);
    c.vertices.assign(vertices.begin(), vertices.end());
    c.indices.assign(indices.begin(), indices.end());
    Record(std::move(c));
}

void Renderer::DrawGeometryNow(const Texture* texture, std::span<const Vertex> vertices,
                               std::span<const int> indices) {
    if (texture && OwnQuads(*texture, vertices, indices)) return;
    std::vector<SDL_Vertex> v;
    v.reserve(vertices.size());
    for (const auto& x : vertices) {
        v.push_back(SDL_Vertex{SDL_FPoint{x.position.x, x.position.y},
                               SDL_Color{x.color.R8(), x.color.G8(), x.color.B8(), x.color.A8()},
                               SDL_FPoint{x.uv.x, x.uv.y}});
    }
    SDL_RenderGeometry(renderer_, texture ? texture->Native() : nullptr, v.data(), static_cast<int>(v.size()),
                       indices.empty() ? nullptr : indices.data(), static_cast<int>(indices.size()));
}

// A scaled copy as SDL's software blitter makes it when the copy lands wholly inside the clip
// and the screen. Nearest sampling: the texel stepped in 16.16 fixed point from half a step in,
// blended with the sums of the tinted copies (SDL blends every such copy with those). Smooth
// sampling: SDL's linear stretch of the source, kept with the texture, then blended as an
// unscaled copy. A copy the clip or the screen's edge cuts stays with SDL, which trims the
// source by its own rounding.
bool Renderer::ScaledOwnCopy(const Texture& texture, int sx, int sy, int sw, int sh, int x, int y, int w, int h,
                             Color tint, const IntRect* clipRect) {
    if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return false;
    const Vector2Int out = OutputSize();
    IntRect clip{0, 0, out.x, out.y};
    if (clipRect) {
        const IntRect c = *clipRect;
        const int x0 = std::max(clip.x, c.x), y0 = std::max(clip.y, c.y);
        const int x1 = std::min(clip.x + clip.w, c.x + c.w), y1 = std::min(clip.y + clip.h, c.y + c.h);
        clip = {x0, y0, x1 - x0, y1 - y0};
    }
    if (x < clip.x || y < clip.y || x + w > clip.x + clip.w || y + h > clip.y + clip.h) return false;
    if (x + w > software_->w || y + h > software_->h) return false;
    const std::vector<std::uint8_t>& pixels = texture.CpuPixels();
    const unsigned mr = tint.R8(), mg = tint.G8(), mb = tint.B8(), ma = tint.A8();
    auto* target = static_cast<std::uint8_t*>(software_->pixels);
    const auto targetPitch = static_cast<std::size_t>(software_->pitch);
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(texture.Native(), &mode);
    if (mode != SDL_ScaleModeNearest) {
        // SDL stretches the source to the drawn size first and blends that picture unscaled,
        // with the sums of an unscaled copy.
        const bool untinted = (mr & mg & mb) == 0xFF && ma == 0xFF;
        const bool opaqueCopy = untinted && texture.IsOpaque();
#if defined(__x86_64__) && defined(__GNUC__)
        if (untinted && !opaqueCopy && !kHasAvx2) return false;
#else
        if (untinted && !opaqueCopy) return false;
#endif
        const std::vector<std::uint8_t>* stretched = texture.StretchedPixels(sx, sy, sw, sh, w, h);
        if (!stretched) return false;
        if (probe_) return true;
        const auto [c0, c1, r0, r1] = PartOf(x, y, w, h);
        SDL_RenderFlush(renderer_);
        for (int r = r0; r < r1; ++r) {
            const std::uint8_t* from =
                stretched->data() + (static_cast<std::size_t>(r) * std::size_t(w) + std::size_t(c0)) * 4;
            std::uint8_t* to = target + static_cast<std::size_t>(y + r) * targetPitch + std::size_t(x + c0) * 4;
            if (opaqueCopy) {
                std::memcpy(to, from, std::size_t(c1 - c0) * 4);
                continue;
            }
#if defined(__x86_64__) && defined(__GNUC__)
            if (untinted) {
                BlendPlainRow(from, to, c1 - c0);
                continue;
            }
#endif
            BlendTintedRow(from, to, c1 - c0, mr, mg, mb, ma);
        }
        return true;
    }
    if (probe_) return true;
    // Drawing a part: the columns and rows of the copy inside it, each sampled as in the whole.
    const auto [c0, c1, r0, r1] = PartOf(x, y, w, h);
    SDL_RenderFlush(renderer_);  // what SDL still holds goes first
    thread_local std::vector<std::uint8_t> row;
    row.resize(static_cast<std::size_t>(w) * 4);
    const std::size_t srcPitch = static_cast<std::size_t>(texture.width()) * 4;
    const std::uint32_t incX = (static_cast<std::uint32_t>(sw) << 16) / static_cast<std::uint32_t>(w);
    const std::uint32_t incY = (static_cast<std::uint32_t>(sh) << 16) / static_cast<std::uint32_t>(h);
    std::uint32_t posY = incY / 2;
    // Opaque and not faded: each pixel becomes its tinted texel (the blend keeps nothing below),
    // and a row drawn from the same texel row as the one above is that row again.
    const bool opaqueCopy = texture.IsOpaque() && ma == 0xFF;
    const bool untinted = (mr & mg & mb) == 0xFF;
    const std::vector<std::uint8_t>& opaqueFrom =
        opaqueCopy && !untinted ? texture.TintedPixels(static_cast<std::uint8_t>(mr), static_cast<std::uint8_t>(mg),
                                                       static_cast<std::uint8_t>(mb))
                                : pixels;
    int lastTexelRow = -1;
    const std::uint8_t* lastRow = nullptr;
    const std::uint32_t posX0 = incX / 2 + static_cast<std::uint32_t>(c0) * incX;
    const int cw = c1 - c0;
    posY += static_cast<std::uint32_t>(r0) * incY;
    for (int r = r0; r < r1; ++r, posY += incY) {
        const int texelRow = sy + static_cast<int>(posY >> 16);
        std::uint8_t* to = target + static_cast<std::size_t>(y + r) * targetPitch + std::size_t(x + c0) * 4;
        if (opaqueCopy) {
            if (texelRow == lastTexelRow) {
                std::memcpy(to, lastRow, std::size_t(cw) * 4);
                continue;
            }
            const std::uint8_t* from = opaqueFrom.data() + static_cast<std::size_t>(texelRow) * srcPitch + std::size_t(sx) * 4;
            std::uint32_t posX = posX0;
            for (int c = 0; c < cw; ++c, posX += incX)
                std::memcpy(to + std::size_t(c) * 4, from + std::size_t(posX >> 16) * 4, 4);
            lastTexelRow = texelRow;
            lastRow = to;
            continue;
        }
        const std::uint8_t* srcRow = pixels.data() + static_cast<std::size_t>(texelRow) * srcPitch + std::size_t(sx) * 4;
        std::uint32_t posX = posX0;
        for (int c = 0; c < cw; ++c, posX += incX)
            std::memcpy(row.data() + std::size_t(c) * 4, srcRow + std::size_t(posX >> 16) * 4, 4);
        BlendTintedRow(row.data(), to, cw, mr, mg, mb, ma);
    }
    return true;
}

namespace {

// Two triangles that make one upright rectangle in one colour, laid out as the sprites and
// images send them: top-left first, the two sharing the top-left to bottom-right diagonal.
// SDL's software renderer turns such a pair into a copy; this finds the same copy.
bool AsUprightCopy(std::span<const Vertex> vertices, const int* six, int textureWidth, int textureHeight, Rect& src,
                   Rect& dst, Color& tint) {
    for (int k = 0; k < 6; ++k)
        if (six[k] < 0 || static_cast<std::size_t>(six[k]) >= vertices.size()) return false;
    if (six[3] != six[0] || six[4] != six[2]) return false;
    const Vertex& tl = vertices[six[0]];
    const Vertex& tr = vertices[six[1]];
    const Vertex& br = vertices[six[2]];
    const Vertex& bl = vertices[six[5]];
    if (!(tl.color == tr.color && tl.color == br.color && tl.color == bl.color)) return false;
    const bool upright = tr.position.y == tl.position.y && tr.position.x == br.position.x &&
                         bl.position.x == tl.position.x && bl.position.y == br.position.y;
    const bool turnedLayout = tr.position.x == tl.position.x && tr.position.y == br.position.y &&
                              bl.position.y == tl.position.y && bl.position.x == br.position.x;
    if (!upright && !turnedLayout) return false;
    if (!(br.position.x > tl.position.x && br.position.y > tl.position.y)) return false;
    // Texture coordinates follow the axes, unflipped: the copy is the rectangle between them.
    if (!(tr.uv.x == (upright ? br.uv.x : tl.uv.x) && tr.uv.y == (upright ? tl.uv.y : br.uv.y) &&
          bl.uv.x == (upright ? tl.uv.x : br.uv.x) && bl.uv.y == (upright ? br.uv.y : tl.uv.y)))
        return false;
    if (!(br.uv.x > tl.uv.x && br.uv.y > tl.uv.y && tl.uv.x >= 0 && tl.uv.y >= 0 && br.uv.x <= 1 && br.uv.y <= 1))
        return false;
    const float tw = static_cast<float>(textureWidth), th = static_cast<float>(textureHeight);
    src = Rect{tl.uv.x * tw, tl.uv.y * th, br.uv.x * tw - tl.uv.x * tw, br.uv.y * th - tl.uv.y * th};
    dst = Rect{tl.position.x, tl.position.y, br.position.x - tl.position.x, br.position.y - tl.position.y};
    tint = tl.color;
    return true;
}

}  // namespace

// SDL's software renderer turns each upright rectangle of a geometry into a copy; the copies
// it would make are made here instead, by rows, where the renderer knows SDL's sums.
bool Renderer::OwnQuads(const Texture& texture, std::span<const Vertex> vertices, std::span<const int> indices) {
    if (!software_ || texture.CpuPixels().empty() || texture.blendMode() != BlendMode::Blend || indices.empty() ||
        indices.size() % 6 != 0)
        return false;
    struct Quad {
        Rect src, dst;
        Color tint;
    };
    thread_local std::vector<Quad> quads;
    quads.clear();
    for (std::size_t i = 0; i < indices.size(); i += 6) {
        Quad q;
        if (!AsUprightCopy(vertices, indices.data() + i, texture.width(), texture.height(), q.src, q.dst, q.tint))
            return false;
        quads.push_back(q);
    }
    // While a part is drawn SDL's clip is cut to it; the copies keep to the list's.
    const std::optional<IntRect> clip = restrict_ || probe_ ? listClip_ : SdlClip();
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const Quad& q = quads[i];
        // SDL takes whole texels for the copy, and draws a rectangle narrower than a texel as
        // triangles.
        const float sx = std::trunc(q.src.x), sy = std::trunc(q.src.y);
        const Rect src{sx, sy, std::trunc(q.src.xMax() - sx), std::trunc(q.src.yMax() - sy)};
        if (src.width > 0 && src.height > 0 &&
            OwnCopy(texture, &src, q.dst, q.tint, clip ? &*clip : nullptr, BlendMode::Blend))
            continue;
        if (probe_) return false;
        // The same two triangles over the same four corners, for SDL to make its copy of.
        const int corners[4] = {indices[i * 6], indices[i * 6 + 1], indices[i * 6 + 2], indices[i * 6 + 5]};
        SDL_Vertex v[4];
        for (int k = 0; k < 4; ++k) {
            const Vertex& x = vertices[corners[k]];
            v[k] = SDL_Vertex{SDL_FPoint{x.position.x, x.position.y},
                              SDL_Color{x.color.R8(), x.color.G8(), x.color.B8(), x.color.A8()},
                              SDL_FPoint{x.uv.x, x.uv.y}};
        }
        const int order[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer_, texture.Native(), v, 4, order, 6);
    }
    return true;
}

void Renderer::PushClipRect(const Rect& rect) {
    Rect r = rect;
    if (!clips_.empty()) {
        const Rect& p = clips_.back();
        float x0 = std::max(r.x, p.x), y0 = std::max(r.y, p.y);
        float x1 = std::min(r.xMax(), p.xMax()), y1 = std::min(r.yMax(), p.yMax());
        r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clips_.push_back(r);
    Command c;
    c.op = Command::Op::Clip;
    c.clipped = true;
    c.clip = AppliedClip();
    if (Recording()) Record(std::move(c));
    else Run(c);
}

void Renderer::PopClipRect() {
    if (!clips_.empty()) clips_.pop_back();
    Command c;
    c.op = Command::Op::Clip;
    c.clipped = !clips_.empty();
    if (c.clipped) c.clip = AppliedClip();
    if (Recording()) Record(std::move(c));
    else Run(c);
}

Renderer::IntRect Renderer::AppliedClip() const {
    const Rect& c = clips_.back();
    IntRect r{static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)),
              static_cast<int>(std::ceil(c.width)), static_cast<int>(std::ceil(c.height))};
    if (r.w <= 0 || r.h <= 0) r = IntRect{-1, -1, 1, 1};  // clip everything (an empty rect disables clipping)
    return r;
}

bool Renderer::BeginTarget(SDL_Texture* target) {
    if (!target) return false;
    Settle();
    lastFrameValid_ = false;
    frameSplit_ = true;
    if (SDL_SetRenderTarget(renderer_, target) != 0) return false;
    targets_.push_back(target);
    SDL_RenderSetClipRect(renderer_, nullptr);
    return true;
}

void Renderer::EndTarget() {
    if (targets_.empty()) return;
    targets_.pop_back();
    SDL_SetRenderTarget(renderer_, targets_.empty() ? nullptr : targets_.back());
    if (targets_.empty() && outputOverride_.x > 0) {
        SDL_Rect vp{0, 0, outputOverride_.x, outputOverride_.y};
        SDL_RenderSetViewport(renderer_, &vp);
    }
}

Image Renderer::ReadTargetPixels(SDL_Texture* target) const {
    if (!target) return {};
    Settle();
    int w = 0, h = 0;
    if (SDL_QueryTexture(target, nullptr, nullptr, &w, &h) != 0 || w <= 0 || h <= 0) return {};
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, target) != 0) return {};
    Image img(w, h);
    SDL_Rect r{0, 0, w, h};
    const int rc = SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, img.pixels().data(), w * 4);
    SDL_SetRenderTarget(renderer_, previous);
    if (previous == nullptr && outputOverride_.x > 0) {
        SDL_Rect vp{0, 0, outputOverride_.x, outputOverride_.y};
        SDL_RenderSetViewport(renderer_, &vp);
    }
    auto* self = const_cast<Renderer*>(this);
    self->lastFrameValid_ = false;
    self->frameSplit_ = true;
    return rc == 0 ? img : Image{};
}

Image Renderer::ReadPixels() const {
    Image img;
    ReadPixels(img);
    return img;
}

bool Renderer::ReadPixels(Image& into) const {
    Settle();
    const Vector2Int size = OutputSize();
    if (size.x <= 0 || size.y <= 0) {
        into = Image{};
        return true;
    }
    if (into.width() != size.x || into.height() != size.y) into = Image(size.x, size.y);
    SDL_Rect r{0, 0, size.x, size.y};
    if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, into.pixels().data(), size.x * 4) != 0) {
        into = Image{};
        return false;
    }
    return true;
}

}  // namespace Quillmoor::Platform
