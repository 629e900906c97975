#include "platform/render/sorting_group.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/scene/scene_object.h"

namespace Quillmoor::Platform {

namespace {
std::size_t g_live = 0;
std::uint64_t g_nextGroupOrder = 0;

struct SortKey {
    int layer = 0;
    int order = 0;
    std::uint64_t creation = 0;
    bool operator<(const SortKey& o) const {
        if (layer != o.layer) return layer < o.layer;
        if (order != o.order) return order < o.order;
        return creation < o.creation;
    }
    bool operator==(const SortKey&) const = default;
};

// The keys from the outermost group down to the renderer itself, in place (no heap per item).
struct KeyChain {
    static constexpr int kMax = 8;  // groups nested deeper keep their outermost levels
    std::array<SortKey, kMax> keys{};
    int count = 0;
    bool operator<(const KeyChain& o) const {
        return std::lexicographical_compare(keys.begin(), keys.begin() + count, o.keys.begin(), o.keys.begin() + o.count);
    }
};

KeyChain KeysOf(Renderable* r) {
    std::array<SortKey, KeyChain::kMax> inner{};  // innermost first
    int n = 0;
    for (const SceneObject* o = &r->sceneObject(); o; o = o->parent()) {
        const SortingGroup* g = o->GetComponent<SortingGroup>();  // one group per object
        if (!g || !g->isActiveAndEnabled()) continue;
        const SortKey key{g->sortingLayer, g->sortingOrder, g->creationOrder()};
        if (n < KeyChain::kMax - 1)
            inner[static_cast<std::size_t>(n++)] = key;
        else
            inner[KeyChain::kMax - 2] = key;
    }
    KeyChain chain;
    for (int i = n - 1; i >= 0; --i) chain.keys[static_cast<std::size_t>(chain.count++)] = inner[static_cast<std::size_t>(i)];
    chain.keys[static_cast<std::size_t>(chain.count++)] = {r->sortingLayer, r->sortingOrder, r->creationOrder()};
    return chain;
}

bool PlainLess(const Renderable* a, const Renderable* b) {
    if (a->sortingLayer != b->sortingLayer) return a->sortingLayer < b->sortingLayer;
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->creationOrder() < b->creationOrder();
}
}  // namespace

SortingGroup::SortingGroup() : order_(++g_nextGroupOrder) { ++g_live; }
SortingGroup::SortingGroup(const SortingGroup& other)
    : Component(other), sortingLayer(other.sortingLayer), sortingOrder(other.sortingOrder), order_(++g_nextGroupOrder) {
    ++g_live;
}
SortingGroup::~SortingGroup() { --g_live; }

std::size_t SortingGroup::Count() { return g_live; }

std::pair<int, int> OuterSortKey(const Renderable& item) {
    std::pair<int, int> key{item.sortingLayer, item.sortingOrder};
    if (g_live == 0) return key;
    for (const SceneObject* o = &item.sceneObject(); o; o = o->parent()) {
        const SortingGroup* g = o->GetComponent<SortingGroup>();
        if (g && g->isActiveAndEnabled()) key = {g->sortingLayer, g->sortingOrder};
    }
    return key;
}

void SortRenderables(std::vector<Renderable*>& items) {
    if (g_live == 0) {
        std::sort(items.begin(), items.end(), PlainLess);
        return;
    }
    std::vector<std::pair<KeyChain, Renderable*>> keyed;
    keyed.reserve(items.size());
    for (Renderable* r : items) keyed.emplace_back(KeysOf(r), r);
    // Lexicographic: the first level where two chains differ decides (never a tie: creation
    // orders are unique within a kind).
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < items.size(); ++i) items[i] = keyed[i].second;
}

}  // namespace Quillmoor::Platform
