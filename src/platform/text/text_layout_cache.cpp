/*
 * Keeps finished layouts in a list ordered by last use, with a hash index of iterators into that
 * list. Get drops everything when the font library's generation has moved, then returns a stored
 * layout or runs LayoutText and stores the result. Measure builds sizes from Get, unless a
 * selected measurer answers first. MeasureText joins that path for the shared font library and
 * lays out uncached for others.
 */
#include "platform/text/text_layout_cache.h"

#include <functional>

#include "platform/text/text_measurer.h"

namespace Quillmoor::Platform {

std::size_t TextLayoutCache::Hash::operator()(const TextLayoutSettings& s) const {
    std::size_t h = std::hash<std::string>{}(s.text);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<std::string>{}(s.font));
    mix(std::hash<float>{}(s.size));
    mix(std::hash<float>{}(s.width));
    mix(std::hash<float>{}(s.lineSpacing));
    // Small fields share one word: with bold off, wrap and rich text on give 2 + 4 = 6, and
    // direction and align start at bits 3 and 6.
    mix(static_cast<std::size_t>(s.bold) | static_cast<std::size_t>(s.wrap) << 1 |
        static_cast<std::size_t>(s.richText) << 2 | static_cast<std::size_t>(s.direction) << 3 |
        static_cast<std::size_t>(s.align) << 6);
    return h;
}

TextLayoutCache::TextLayoutCache(std::size_t capacity, FontLibrary* fonts)
    : capacity_(capacity == 0 ? 1 : capacity), fonts_(fonts) {}

TextLayoutCache& TextLayoutCache::Shared() {
    static TextLayoutCache cache;
    return cache;
}

FontLibrary& TextLayoutCache::Fonts() { return fonts_ ? *fonts_ : FontLibrary::Shared(); }

std::shared_ptr<const TextLayout> TextLayoutCache::Get(const TextLayoutSettings& settings) {
    FontLibrary& fonts = Fonts();
    if (fonts.Generation() != generation_) {
        Clear();  // faces changed: every cached layout may point at other glyphs
        generation_ = fonts.Generation();
    }
    if (auto it = index_.find(settings); it != index_.end()) {
        ++hits_;
        // Splicing relinks the node without moving it, so the iterator held in index_ stays valid.
        entries_.splice(entries_.begin(), entries_, it->second);
        return it->second->layout;
    }
    ++misses_;
    auto layout = std::make_shared<const TextLayout>(LayoutText(settings, fonts));
    entries_.push_front(Entry{settings, layout});
    index_.emplace(settings, entries_.begin());
    while (entries_.size() > capacity_) {
        // The index goes first because its key is read from the list entry about to be destroyed.
        // The newest entry survives, as capacity_ is at least 1.
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
    return layout;
}

TextSize TextLayoutCache::Measure(const TextLayoutSettings& settings, float width) {
    if (const TextMeasurer* measurer = TextMeasurers::Selected()) return measurer->Measure(settings, width);
    TextLayoutSettings s = settings;
    s.width = 0;
    s.align = TextAlign::Left;  // alignment does not change sizes; share one entry
    const float preferred = Get(s)->width;
    // The returned width stays unwrapped; only the height follows the wrap. Without wrapping the
    // key is unchanged, so the second Get is a hit.
    if (width > 0 && s.wrap) s.width = width;
    return TextSize{preferred, Get(s)->height};
}

void TextLayoutCache::Clear() {
    entries_.clear();
    index_.clear();
}

TextSize MeasureText(const TextLayoutSettings& settings, float width, FontLibrary& fonts) {
    if (const TextMeasurer* measurer = TextMeasurers::Selected()) return measurer->Measure(settings, width);
    if (&fonts == &FontLibrary::Shared()) return TextLayoutCache::Shared().Measure(settings, width);
    TextLayoutSettings s = settings;
    s.width = 0;
    const float preferred = LayoutText(s, fonts).width;
    if (width > 0 && s.wrap) s.width = width;
    return TextSize{preferred, LayoutText(s, fonts).height};
}

}  // namespace Quillmoor::Platform
