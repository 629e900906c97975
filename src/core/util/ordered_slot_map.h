#pragma once
// A map that enumerates in slot order with slot reuse: a new entry takes the most recently freed
// slot, else a new slot at the end; clearing starts numbering again. Without removals this is
// insertion order. Enumeration fails when the map changes while a walk is running.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quillmoor::Core::Util {

class CollectionModifiedError : public std::logic_error {
public:
    CollectionModifiedError() : std::logic_error("Collection was modified; enumeration operation may not execute.") {}
};

template <typename K, typename V, typename Hash = std::hash<K>>
class OrderedSlotMap {
public:
    // False (map unchanged) when the key is present.
    bool TryAdd(const K& key, V value) {
        if (index_.count(key)) return false;
        std::size_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
            slots_[slot].emplace(key, std::move(value));
        } else {
            slot = slots_.size();
            slots_.emplace_back(std::in_place, key, std::move(value));
        }
        index_.emplace(key, slot);
        ++version_;
        return true;
    }

    bool Remove(const K& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        slots_[it->second].reset();
        free_.push_back(it->second);
        index_.erase(it);
        ++version_;
        return true;
    }

    void Clear() {
        slots_.clear();
        free_.clear();
        index_.clear();
        ++version_;
    }

    V* Find(const K& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &slots_[it->second]->second;
    }
    const V* Find(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &slots_[it->second]->second;
    }
    bool Contains(const K& key) const { return index_.count(key) != 0; }
    std::size_t Size() const { return index_.size(); }
    bool Empty() const { return index_.empty(); }

    // Visits key and value in slot order. The visitor must not change the map.
    template <typename F>
    void ForEach(F&& visit) const {
        const std::uint64_t start = version_;
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (version_ != start) throw CollectionModifiedError();
            if (slots_[i]) visit(slots_[i]->first, slots_[i]->second);
        }
        if (version_ != start) throw CollectionModifiedError();
    }

    // Slot of a key, for tests and tools.
    std::optional<std::size_t> SlotOf(const K& key) const {
        auto it = index_.find(key);
        if (it == index_.end()) return std::nullopt;
        return it->second;
    }

private:
    std::vector<std::optional<std::pair<K, V>>> slots_;
    std::vector<std::size_t> free_;  // most recently freed last
    std::unordered_map<K, std::size_t, Hash> index_;
    std::uint64_t version_ = 0;
};

}  // namespace Quillmoor::Core::Util
