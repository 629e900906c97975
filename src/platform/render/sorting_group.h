#pragma once
// SortingGroup: the renderers of its object and of everything under it sort as one unit at the
// group's (sortingLayer, sortingOrder) among the other renderers of a camera; inside the unit
// they sort by their own layer and order. Groups nest (a group inside a group is one item of
// the outer unit). A group that is disabled or inactive groups nothing.
// SortRenderables puts one camera's renderers in drawing order (creation order breaks ties).

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/render/renderable.h"
#include "platform/scene/component.h"

namespace Quillmoor::Platform {

class SortingGroup : public Component {
public:
    SortingGroup();
    SortingGroup(const SortingGroup& other);
    ~SortingGroup() override;

    int sortingLayer = 0;
    int sortingOrder = 0;

    std::uint64_t creationOrder() const { return order_; }
    // Live groups, for the sort's fast path when there are none.
    static std::size_t Count();

private:
    std::uint64_t order_;
};

void SortRenderables(std::vector<Renderable*>& items);
// The (sortingLayer, sortingOrder) a renderer sorts at among a camera's items: its outermost
// active group's, else its own.
std::pair<int, int> OuterSortKey(const Renderable& item);

}  // namespace Quillmoor::Platform
