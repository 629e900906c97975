#include "platform/ui/text_label.h"

#include <algorithm>
#include <cmath>

#include "platform/text/text_layout_cache.h"
#include "platform/text/utf8.h"
#include "platform/ui/canvas.h"

namespace Quillmoor::Platform::UI {

TextLabel::TextLabel(const TextLabel& o)
    : Graphic(o),
      ILayoutElement(o),
      text_(o.text_),
      font_(o.font_),
      fontSize_(o.fontSize_),
      bold_(o.bold_),
      autoSize_(o.autoSize_),
      fontSizeMin_(o.fontSizeMin_),
      fontSizeMax_(o.fontSizeMax_),
      hAlign_(o.hAlign_),
      vAlign_(o.vAlign_),
      wrap_(o.wrap_),
      overflow_(o.overflow_),
      margins_(o.margins_),
      richText_(o.richText_),
      direction_(o.direction_),
      lineSpacing_(o.lineSpacing_),
      atlas_(o.atlas_) {}

void TextLabel::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    MarkDirty();
}

void TextLabel::SetMargins(RectOffset m) {
    margins_ = m;
    MarkDirty();
}

void TextLabel::MarkDirty() {
    layoutDirty_ = true;
    SetVerticesDirty();
    if (auto* rt = GetComponent<RectTransform>()) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}

void TextLabel::OnEnable() {
    MarkDirty();
}
void TextLabel::OnRectTransformDimensionsChange() {
    Graphic::OnRectTransformDimensionsChange();
    layoutDirty_ = true;
}

TextLayoutSettings TextLabel::Settings(float size, float width) const {
    TextLayoutSettings s;
    s.text = text_;
    s.font = font_;
    s.size = size;
    s.bold = bold_;
    s.width = width;
    s.wrap = wrap_;
    s.richText = richText_;
    s.direction = direction_;
    switch (hAlign_) {
        case HorizontalAlign::Left:
            s.align = TextAlign::Left;
            break;
        case HorizontalAlign::Center:
            s.align = TextAlign::Center;
            break;
        case HorizontalAlign::Right:
            s.align = TextAlign::Right;
            break;
        case HorizontalAlign::Auto:
            s.align = TextAlign::Auto;
            break;
    }
    s.lineSpacing = lineSpacing_;
    return s;
}

namespace {
constexpr float kSlack = 0.5f;  // a fraction of a pixel is not worth a smaller font

// The first `lines` lines of a layout.
std::shared_ptr<const TextLayout> KeepLines(const TextLayout& full, std::size_t lines) {
    auto out = std::make_shared<TextLayout>(full);
    out->lines.resize(std::min(lines, full.lines.size()));
    std::size_t glyphEnd = 0, spriteEnd = 0;
    float height = 0, width = 0;
    for (auto& l : out->lines) {
        glyphEnd = std::max<std::size_t>(glyphEnd, l.firstGlyph + l.glyphCount);
        spriteEnd = std::max<std::size_t>(spriteEnd, l.firstSprite + l.spriteCount);
        height = std::max(height, l.top + l.height);
        width = std::max(width, l.width);
    }
    out->glyphs.resize(std::min(glyphEnd, out->glyphs.size()));
    out->sprites.resize(std::min(spriteEnd, out->sprites.size()));
    out->height = height;
    out->width = width;
    return out;
}
}  // namespace

void TextLabel::EnsureLayout() {
    RectTransform* rt = GetComponent<RectTransform>();
    Vector2 size = rt ? rt->size() : Vector2{};
    Vector2 box{std::max(0.0f, size.x - margins_.horizontal()), std::max(0.0f, size.y - margins_.vertical())};
    if (!layoutDirty_ && box == layoutBox_ && layout_) return;
    auto& cache = TextLayoutCache::Shared();
    float width = box.x > 0 ? box.x : 0;
    auto fits = [&](const TextLayout& l) {
        return l.height <= box.y + kSlack && (width <= 0 || l.width <= box.x + kSlack);
    };

    float fontSize = fontSize_;
    if (autoSize_ && !text_.empty()) {
        float lo = std::min(fontSizeMin_, fontSizeMax_), hi = std::max(fontSizeMin_, fontSizeMax_);
        if (fits(*cache.Get(Settings(hi, width)))) {
            fontSize = hi;
        } else {
            while (hi - lo > 0.5f) {
                float mid = std::floor((lo + hi) * 2) / 4;  // quarter pixels, stable results
                if (mid <= lo) break;
                if (fits(*cache.Get(Settings(mid, width))))
                    lo = mid;
                else
                    hi = mid;
            }
            fontSize = lo;
        }
    }
    resolvedSize_ = fontSize;
    layout_ = cache.Get(Settings(fontSize, width));
    truncated_ = false;

    bool tooTall = layout_->height > box.y + kSlack;
    bool tooWide = !wrap_ && width > 0 && layout_->width > box.x + kSlack;
    if (overflow_ != TextOverflow::Overflow && (tooTall || tooWide) && !text_.empty()) {
        truncated_ = true;
        // The first line always shows, even in a box too low for it.
        std::size_t keep = 0;
        for (auto& l : layout_->lines)
            if (l.top + l.height <= box.y + kSlack) ++keep;
        keep = std::max<std::size_t>(keep, 1);
        if (overflow_ == TextOverflow::Truncate) {
            layout_ = KeepLines(*layout_, keep);
        } else if (keep >= layout_->lines.size() && !tooWide) {
            // Every line shows (a single line in a box lower than it): nothing is cut, so no "…".
        } else {
            // Largest prefix of the shown text that still fits with "…" after it.
            const std::u32string& plain = layout_->text;
            std::size_t end = std::min<std::size_t>(plain.size(), layout_->lines[keep - 1].endChar);
            TextLayoutSettings s = Settings(fontSize, width);
            s.richText = false;
            auto attempt = [&](std::size_t n) {
                std::u32string t = plain.substr(0, n);
                while (!t.empty() && (t.back() == U' ' || t.back() == U'\n')) t.pop_back();
                t += U'\u2026';
                s.text = EncodeUtf8(t);
                return cache.Get(s);
            };
            auto ok = [&](const TextLayout& l) {
                return l.lines.size() <= keep &&
                       (fits(l) || (keep == 1 && (width <= 0 || l.width <= box.x + kSlack)));
            };
            std::size_t lo = 0, hi = end;
            std::shared_ptr<const TextLayout> best = attempt(0);
            if (auto whole = attempt(end); ok(*whole)) {
                best = whole;
            } else {
                while (lo + 1 < hi) {
                    std::size_t mid = (lo + hi) / 2;
                    auto l = attempt(mid);
                    if (ok(*l)) {
                        lo = mid;
                        best = l;
                    } else {
                        hi = mid;
                    }
                }
            }
            layout_ = best;
        }
    }
    hasColorTags_ = richText_ && text_.find("<color") != std::string::npos;
    // Only the columns with text become texture: a right-aligned word in a wide row is a small
    // blit instead of a mostly transparent one (a few pixels spare for overhanging glyphs).
    inkX0_ = 1e30f;
    inkX1_ = -1e30f;
    for (auto& l : layout_->lines) {
        inkX0_ = std::min(inkX0_, l.x);
        inkX1_ = std::max(inkX1_, l.x + l.width);
    }
    float boxW = std::max(layout_->boxWidth, layout_->width);
    inkX0_ = std::max(0.0f, std::floor(inkX0_ - 4));
    inkX1_ = std::min(std::ceil(boxW), std::ceil(inkX1_ + 4));
    if (inkX1_ <= inkX0_) inkX0_ = inkX1_ = 0;
    float fullH = std::ceil(layout_->height);
    inkY0_ = 0;
    inkY1_ = fullH;
    if (fullH > kMaxTextureHeight) {
        float extra = fullH - kMaxTextureHeight;
        inkY0_ = vAlign_ == VerticalAlign::Top ? 0 : vAlign_ == VerticalAlign::Middle ? std::floor(extra / 2) : extra;
        inkY1_ = inkY0_ + kMaxTextureHeight;
    }
    layoutBox_ = box;
    layoutDirty_ = false;
    textureDirty_ = true;
    SetVerticesDirty();
}

float TextLabel::resolvedFontSize() {
    EnsureLayout();
    return resolvedSize_;
}
const TextLayout* TextLabel::CurrentLayout() {
    EnsureLayout();
    return layout_.get();
}
bool TextLabel::IsTruncated() {
    EnsureLayout();
    return truncated_;
}

Vector2 TextLabel::LayoutOrigin() {
    EnsureLayout();
    Rect r = rectTransform().rect();
    float boxTop = r.yMax() - margins_.top;
    float boxH = std::max(0.0f, r.height - margins_.vertical());
    float h = layout_ ? layout_->height : 0;
    float f = vAlign_ == VerticalAlign::Top ? 0.0f : vAlign_ == VerticalAlign::Middle ? 0.5f : 1.0f;
    return {r.x + margins_.left, boxTop - (boxH - h) * f};
}

Rect TextLabel::TextRect() {
    EnsureLayout();
    if (!layout_ || layout_->lines.empty()) return {};
    const Vector2 o = LayoutOrigin();
    float x0 = 1e30f, x1 = -1e30f;
    for (auto& l : layout_->lines) {
        x0 = std::min(x0, l.x);
        x1 = std::max(x1, l.x + l.width);
    }
    return {o.x + x0, o.y - layout_->height, std::max(0.0f, x1 - x0), layout_->height};
}

Vector2 TextLabel::BoxSize() {
    EnsureLayout();
    return layoutBox_;
}

Vector2 TextLabel::GetPreferredValues(float width) {
    auto& cache = TextLayoutCache::Shared();
    float inner = width > 0 ? std::max(0.0f, width - margins_.horizontal()) : 0;
    TextSize s = cache.Measure(Settings(fontSize_, inner), inner);
    return {s.width + margins_.horizontal(), s.height + margins_.vertical()};
}

float TextLabel::preferredWidth() const {
    TextSize s = TextLayoutCache::Shared().Measure(Settings(fontSize_, 0), 0);
    return s.width + margins_.horizontal();
}

float TextLabel::preferredHeight() const {
    auto* rt = GetComponent<RectTransform>();
    float inner = rt ? std::max(0.0f, rt->size().x - margins_.horizontal()) : 0;
    TextSize s = TextLayoutCache::Shared().Measure(Settings(fontSize_, inner), inner);
    return s.height + margins_.vertical();
}

void TextLabel::PopulateMesh(UiMesh& mesh) {
    EnsureLayout();
    if (!layout_ || layout_->lines.empty()) return;
    Vector2 o = LayoutOrigin();
    float w = inkX1_ - inkX0_;  // the bitmap covers the inked columns and the kept rows
    if (w <= 0 || inkY1_ <= inkY0_) return;
    mesh.AddQuad({o.x + inkX0_, o.y - inkY1_}, {o.x + inkX1_, o.y - inkY0_}, {0, 1}, {1, 0}, Color::White());
}

Texture* TextLabel::MainTexture(Renderer& renderer) {
    EnsureLayout();
    if (!layout_ || layout_->lines.empty()) return nullptr;
    Color rgb{color_.r, color_.g, color_.b, 1};
    if (textureDirty_ || textureFor_ != &renderer || (hasColorTags_ && rgb != textureColor_)) {
        // Without colour tags the texture is white and the vertex colour tints it, so colour
        // and fade tweens never redraw the text.
        TextColor base{255, 255, 255, 255};
        if (hasColorTags_) base = {rgb.R8(), rgb.G8(), rgb.B8(), 255};
        TextBitmap bitmap(int(inkX1_ - inkX0_), int(inkY1_ - inkY0_));
        if (!bitmap.Empty())
            DrawTextLayout(*layout_, bitmap, -inkX0_, -inkY0_, base, atlas_ ? atlas_->Drawer() : InlineSpriteDrawer{});
        texture_ = bitmap.Empty()
                       ? nullptr
                       : Texture::FromPixels(renderer, bitmap.width, bitmap.height, bitmap.pixels.data());
        if (texture_) texture_->SetSmooth(true);
        textureFor_ = &renderer;
        textureColor_ = rgb;
        textureDirty_ = false;
    }
    return texture_.get();
}

Color TextLabel::DrawColor() const {
    if (hasColorTags_) return Color{1, 1, 1, color_.a} * tint_;
    return color_ * tint_;
}

}  // namespace Quillmoor::Platform::UI
