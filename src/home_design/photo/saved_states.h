#pragma once
// The values a photo run saves before it changes objects and cameras, put back when it ends.

#include <utility>
#include <vector>

#include "platform/scene/ref.h"

namespace Quillmoor::HomeDesign {

// Values saved per object or camera; the first value saved wins.
template <typename T, typename V>
class SavedStates {
public:
    bool Has(const T* key) const { return Find(key) != nullptr; }
    const V* Find(const T* key) const {
        for (const auto& [ref, value] : entries_)
            if (ref.Get() == key && key) return &value;
        return nullptr;
    }
    void SaveIfAbsent(T* key, V value) {
        if (key && !Has(key)) entries_.emplace_back(Platform::Ref<T>(key), value);
    }
    void Clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    const std::vector<std::pair<Platform::Ref<T>, V>>& entries() const { return entries_; }

private:
    std::vector<std::pair<Platform::Ref<T>, V>> entries_;
};

}  // namespace Quillmoor::HomeDesign
