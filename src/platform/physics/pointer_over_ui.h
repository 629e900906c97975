#pragma once
// The question scene-object taps ask before they act: is the pointer over a UI element?
// The UI event system answers it once it exists; without one the answer is no.

#include <functional>

#include "platform/scene/math_types.h"

namespace Quillmoor::Platform {

class PointerOverUi {
public:
    using Query = std::function<bool(Vector2 screenPosition)>;
    // Installed by the UI event system (nullptr removes it).
    static void SetQuery(Query query) { QueryRef() = std::move(query); }
    static bool HasQuery() { return static_cast<bool>(QueryRef()); }
    static bool IsOverUi(Vector2 screenPosition) { return QueryRef() && QueryRef()(screenPosition); }

private:
    static Query& QueryRef() {
        static Query q;
        return q;
    }
};

}  // namespace Quillmoor::Platform
