#pragma once
// TextMeasurer: what a label reports as its preferred size to the layout. By default nothing is
// selected and sizes come from the shaped layout of the real fonts; a test may select a measurer
// by name so that sizes that depend on text do not depend on a font file.
//   TextMeasurers::Register(name, factory), Use(name), Selected(), Names(). Built in: "fixed"
//   (FixedTextMeasurer with its default metrics). A measurer is only used when asked for by
//   name; nothing falls back to one. Use({}) goes back to the fonts.
//
// Only sizes go through a measurer: what a label draws is always shaped with the real fonts.
// Main thread only, like the layout cache that asks it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/text_layout.h"

namespace Quillmoor::Platform {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual const char* Name() const = 0;
    // As MeasureText: the unwrapped width, and the height when wrapped at `width` (<= 0: unwrapped).
    virtual TextSize Measure(const TextLayoutSettings& settings, float width) const = 0;
};

// Every character one fixed advance, every line one fixed height (both in em of the label's size,
// times its line spacing for the height). Lines break at '\n' and wrap at spaces; a word longer
// than the line breaks between characters. Tags are dropped as the real layout drops them.
class FixedTextMeasurer : public TextMeasurer {
public:
    static constexpr float DefaultAdvanceEm = 0.5f;
    static constexpr float DefaultLineHeightEm = 1.25f;

    explicit FixedTextMeasurer(float advanceEm = DefaultAdvanceEm, float lineHeightEm = DefaultLineHeightEm)
        : advanceEm_(advanceEm), lineHeightEm_(lineHeightEm) {}
    const char* Name() const override { return "fixed"; }
    TextSize Measure(const TextLayoutSettings& settings, float width) const override;

    // Lines the text takes at that width (<= 0 or no wrap: only its own line breaks); 0 for no text.
    int LineCount(const TextLayoutSettings& settings, float width) const;
    float Advance(float size) const { return advanceEm_ * size; }
    float LineHeight(const TextLayoutSettings& settings) const {
        return lineHeightEm_ * settings.size * settings.lineSpacing;
    }

private:
    float advanceEm_, lineHeightEm_;
};

class TextMeasurers {
public:
    using Factory = std::function<std::unique_ptr<TextMeasurer>()>;
    static void Register(std::string name, Factory factory);
    // Throws std::invalid_argument for an unknown name; an empty name selects the fonts again.
    static void Use(const std::string& name);
    // The selected measurer; nothing while sizes come from the fonts.
    static const TextMeasurer* Selected();
    static std::vector<std::string> Names();
    // Back to the fonts, with only the built-in measurers registered.
    static void ResetForTests();
};

}  // namespace Quillmoor::Platform
