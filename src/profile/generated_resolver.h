#pragma once
// Which types are stored in the game's own position-keyed layouts. The layouts themselves are
// compile-time formatters (the records' VisitFields with the save codec); this table answers, at
// run time, whether a type has one, so callers and tools can ask before they serialise. A type
// that is not listed gets none, and the codec's built-in forms (integers, texts, times, lists,
// maps) serve it.

#include <cstddef>
#include <optional>
#include <string_view>
#include <typeindex>
#include <typeinfo>

namespace Quillmoor::Serialization {

class GeneratedResolver {
public:
    static constexpr std::size_t Capacity = 155;

    struct Entry {
        int number;
        std::string_view name;
    };

    // The listed formatter of `type`, or none for a type without one.
    static std::optional<Entry> GetFormatter(std::type_index type);
    template <class T>
    static std::optional<Entry> GetFormatter() {
        return GetFormatter(std::type_index(typeid(T)));
    }
    static std::size_t Count();
};

}  // namespace Quillmoor::Serialization
