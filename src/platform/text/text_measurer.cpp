/*
 * Estimates text size by counting characters instead of shaping glyphs, and holds the registry
 * that decides whether such a measurer is in use. FixedTextMeasurer strips tags, counts lines and
 * the widest line in whole characters, then scales by its advance and line height. The registry
 * maps names to factories and owns the one selected instance, which the layout cache looks up
 * before measuring with fonts.
 */
#include "platform/text/text_measurer.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "platform/text/rich_text.h"

namespace Quillmoor::Platform {

namespace {

struct FixedLines {
    int lines = 0;
    int widest = 0;  // characters of the widest line, trailing spaces left out
};

// Greedy wrapping in whole characters: a line holds at most `maxChars` (0: no limit).
FixedLines FixedMeasureLines(const std::u32string& text, int maxChars) {
    // Words and spaces are held back until the next break, so spaces count only once a word
    // follows them on the same line. With a limit of 4, "ab cdefghijk" ends the line at "ab", then
    // cuts the 9-character word into 4, 4 and 1: four lines.
    FixedLines out;
    if (text.empty()) return out;
    int line = 0, spaces = 0, word = 0;
    auto endLine = [&] {
        out.widest = std::max(out.widest, line);
        ++out.lines;
        // The pending word is left alone, since placeWord may end a line while still holding it.
        // Clearing the spaces stops them from indenting the next line.
        line = spaces = 0;
    };
    auto placeWord = [&] {
        if (word == 0) return;
        if (maxChars > 0 && line > 0 && line + spaces + word > maxChars) endLine();
        if (maxChars > 0 && line == 0) {
            while (word > maxChars) {
                line = maxChars;
                endLine();
                word -= maxChars;
            }
            line = word;
        } else {
            line += spaces + word;
        }
        spaces = word = 0;
    };
    for (char32_t c : text) {
        if (c == U'\n') {
            placeWord();
            endLine();
        } else if (IsBreakingSpace(c)) {
            placeWord();
            ++spaces;
        } else if (!AttachesToPrevious(c)) {
            ++word;
        }
    }
    placeWord();
    // The last line has no newline of its own, so "a\n" counts as two lines.
    endLine();
    return out;
}

std::u32string FixedPlainText(const TextLayoutSettings& settings) {
    return ParseRichText(settings.text, settings.richText).text;
}

int FixedMaxChars(float advance, float width) {
    if (width <= 0 || advance <= 0) return 0;
    // The small addition keeps a quotient just under a whole number from losing a character. The
    // minimum of 1 matters because 0 means no limit to the caller.
    return std::max(1, static_cast<int>(width / advance + 1e-4f));
}

struct MeasurerRegistry {
    std::map<std::string, TextMeasurers::Factory> factories;
    std::unique_ptr<TextMeasurer> selected;
    MeasurerRegistry() { AddBuiltIns(); }
    void AddBuiltIns() {
        factories = {{"fixed", [] { return std::unique_ptr<TextMeasurer>(new FixedTextMeasurer()); }}};
    }
};

MeasurerRegistry& Measurers() {
    static MeasurerRegistry registry;
    return registry;
}

}  // namespace

int FixedTextMeasurer::LineCount(const TextLayoutSettings& settings, float width) const {
    const float maxWidth = settings.wrap ? width : 0;
    return FixedMeasureLines(FixedPlainText(settings), FixedMaxChars(Advance(settings.size), maxWidth)).lines;
}

TextSize FixedTextMeasurer::Measure(const TextLayoutSettings& settings, float width) const {
    const std::u32string text = FixedPlainText(settings);
    const float advance = Advance(settings.size);
    const int widest = FixedMeasureLines(text, 0).widest;
    // At size 32 with default metrics and spacing 1, "hello world" is 11 × 16 = 176 wide. A width
    // of 100 fits 6 characters, giving two lines and a height of 80.
    const int lines = FixedMeasureLines(text, FixedMaxChars(advance, settings.wrap ? width : 0)).lines;
    return TextSize{widest * advance, lines * LineHeight(settings)};
}

void TextMeasurers::Register(std::string name, Factory factory) {
    Measurers().factories[std::move(name)] = std::move(factory);
}

void TextMeasurers::Use(const std::string& name) {
    MeasurerRegistry& registry = Measurers();
    if (name.empty()) {
        registry.selected.reset();
        return;
    }
    auto it = registry.factories.find(name);
    if (it == registry.factories.end()) throw std::invalid_argument("unknown text measurer '" + name + "'");
    // The factory runs on each selection, and replacing the instance ends the life of any pointer
    // Selected returned earlier. An unknown name throws before this, leaving the selection as it
    // was.
    registry.selected = it->second();
}

const TextMeasurer* TextMeasurers::Selected() {
    return Measurers().selected.get();
}

std::vector<std::string> TextMeasurers::Names() {
    std::vector<std::string> out;
    for (const auto& [name, factory] : Measurers().factories) out.push_back(name);
    return out;
}

void TextMeasurers::ResetForTests() {
    MeasurerRegistry& registry = Measurers();
    registry.selected.reset();
    registry.AddBuiltIns();
}

}  // namespace Quillmoor::Platform
