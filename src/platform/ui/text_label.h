#pragma once
// TextLabel: a text graphic on the text module (HarfBuzz shaping, FriBidi ordering, font fallback).
//   font by name (unknown names use the default family, missing glyphs come from the fallbacks),
//   fontSize, bold, autoSize between fontSizeMin and fontSizeMax (largest size that fits),
//   horizontal and vertical alignment, wrap, overflow (Overflow draws everything, Truncate drops
//   lines that do not fit, Ellipsis ends the last fitting line with "…"), margins, rich text
//   (<color>, <b>, <size>, <sprite=N> from `spriteAtlas`), right-to-left Persian.
// The layout is kept until something that shapes it changes (text, font, size, box); colour and
// alpha changes only re-tint the texture. GetPreferredValues(width) measures without drawing.

#include <memory>
#include <string>

#include "platform/text/text_layout.h"
#include "platform/text/text_renderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"

namespace Quillmoor::Platform::UI {

enum class HorizontalAlign { Left, Center, Right, Auto /* the paragraph's start side */ };
enum class VerticalAlign { Top, Middle, Bottom };
enum class TextOverflow { Overflow, Ellipsis, Truncate };

class TextLabel : public Graphic, public ILayoutElement {
public:
    // Overflowing text taller than this keeps only the rows nearest its aligned edge: no screen
    // shows more, and a texture of every line of a huge text would not fit in memory.
    static constexpr float kMaxTextureHeight = 8192;

    TextLabel() = default;
    TextLabel(const TextLabel& o);

    const std::string& text() const { return text_; }
    void SetText(std::string text);
    const std::string& font() const { return font_; }
    void SetFont(std::string name) { Change(font_, std::move(name)); }
    float fontSize() const { return fontSize_; }
    void SetFontSize(float s) { Change(fontSize_, s); }
    bool bold() const { return bold_; }
    void SetBold(bool b) { Change(bold_, b); }
    bool autoSize() const { return autoSize_; }
    void SetAutoSize(bool v) { Change(autoSize_, v); }
    float fontSizeMin() const { return fontSizeMin_; }
    float fontSizeMax() const { return fontSizeMax_; }
    void SetAutoSizeRange(float min, float max) {
        Change(fontSizeMin_, min);
        Change(fontSizeMax_, max);
    }
    HorizontalAlign horizontalAlignment() const { return hAlign_; }
    VerticalAlign verticalAlignment() const { return vAlign_; }
    void SetAlignment(HorizontalAlign h, VerticalAlign v) {
        Change(hAlign_, h);
        Change(vAlign_, v);
    }
    bool wrap() const { return wrap_; }
    void SetWrap(bool w) { Change(wrap_, w); }
    TextOverflow overflow() const { return overflow_; }
    void SetOverflow(TextOverflow o) { Change(overflow_, o); }
    RectOffset margins() const { return margins_; }
    void SetMargins(RectOffset m);
    bool richText() const { return richText_; }
    void SetRichText(bool r) { Change(richText_, r); }
    TextDirection direction() const { return direction_; }
    void SetDirection(TextDirection d) { Change(direction_, d); }
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s) { Change(lineSpacing_, s); }
    void SetSpriteAtlas(std::shared_ptr<InlineSpriteAtlas> atlas) {
        atlas_ = std::move(atlas);
        textureDirty_ = true;
    }

    // The size the text was drawn at last (after auto-size).
    float resolvedFontSize();
    // Lines shown after overflow handling; the layout in box coordinates (top-left of the box).
    const TextLayout* CurrentLayout();
    // Where the box (the rectangle minus margins) starts, in local space, and its layout offset.
    Vector2 LayoutOrigin();
    bool IsTruncated();
    // The laid-out lines' bounds in local space (what the text covers, wherever it spills), and
    // the box they were laid out in (the rectangle minus margins).
    Rect TextRect();
    Vector2 BoxSize();

    // Preferred width (unwrapped) and the height when wrapped at `width` (margins included).
    Vector2 GetPreferredValues(float width);
    float preferredWidth() const override;
    float preferredHeight() const override;
    float flexibleWidth() const override { return -1; }
    float flexibleHeight() const override { return -1; }

    Texture* MainTexture(Renderer& renderer) override;
    Color DrawColor() const override;

protected:
    void PopulateMesh(UiMesh& mesh) override;
    void OnRectTransformDimensionsChange() override;
    void OnEnable() override;

private:
    template <typename T>
    void Change(T& field, T v) {
        if (field == v) return;
        field = std::move(v);
        MarkDirty();
    }
    void MarkDirty();
    TextLayoutSettings Settings(float size, float width) const;
    void EnsureLayout();

    std::string text_;
    std::string font_ = "NotoSansArabic";
    float fontSize_ = 36;
    bool bold_ = false;
    bool autoSize_ = false;
    float fontSizeMin_ = 18, fontSizeMax_ = 72;
    HorizontalAlign hAlign_ = HorizontalAlign::Left;
    VerticalAlign vAlign_ = VerticalAlign::Top;
    bool wrap_ = true;
    TextOverflow overflow_ = TextOverflow::Overflow;
    RectOffset margins_;
    bool richText_ = true;
    TextDirection direction_ = TextDirection::Auto;
    float lineSpacing_ = 1;
    std::shared_ptr<InlineSpriteAtlas> atlas_;

    // Cached results
    bool layoutDirty_ = true;
    Vector2 layoutBox_{-1, -1};
    float resolvedSize_ = 0;
    bool truncated_ = false;
    bool hasColorTags_ = false;
    float inkX0_ = 0, inkX1_ = 0;  // the columns of the layout box that hold text
    float inkY0_ = 0, inkY1_ = 0;  // the rows of the layout that become texture
    std::shared_ptr<const TextLayout> layout_;
    bool textureDirty_ = true;
    std::shared_ptr<Texture> texture_;
    Renderer* textureFor_ = nullptr;
    Color textureColor_{};
};

}  // namespace Quillmoor::Platform::UI
