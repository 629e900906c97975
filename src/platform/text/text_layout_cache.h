#pragma once
// Layouts keyed by everything that shapes them (text, font, size, width, flags), so a label
// that did not change is never shaped again. Least recently used entries go first.

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "platform/text/text_layout.h"

namespace Quillmoor::Platform {

class TextLayoutCache {
public:
    explicit TextLayoutCache(std::size_t capacity = 512, FontLibrary* fonts = nullptr);

    static TextLayoutCache& Shared();  // on FontLibrary::Shared()

    std::shared_ptr<const TextLayout> Get(const TextLayoutSettings& settings);
    TextSize Measure(const TextLayoutSettings& settings, float width);

    void Clear();
    std::size_t Size() const { return entries_.size(); }
    std::uint64_t Hits() const { return hits_; }
    std::uint64_t Misses() const { return misses_; }

private:
    struct Hash {
        std::size_t operator()(const TextLayoutSettings& s) const;
    };
    struct Entry {
        TextLayoutSettings key;
        std::shared_ptr<const TextLayout> layout;
    };
    FontLibrary& Fonts();

    std::size_t capacity_;
    FontLibrary* fonts_;
    std::uint64_t generation_ = 0;
    std::list<Entry> entries_;  // most recent first
    std::unordered_map<TextLayoutSettings, std::list<Entry>::iterator, Hash> index_;
    std::uint64_t hits_ = 0, misses_ = 0;
};

}  // namespace Quillmoor::Platform
