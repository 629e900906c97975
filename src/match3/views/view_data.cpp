/*
 * Turns look records into what callers ask for: type lists, a sprite map, kind names and lookups
 * by name. The public name functions only pick a table or a member and leave the search to two
 * local templates, which scan in order and return the first match. A failed lookup gives an empty
 * optional or a null pointer.
 */
#include "match3/views/view_data.h"

#include <stdexcept>

namespace Quillmoor::Match3::View {

// Null entries are skipped too, so the result can be shorter than the input and its indexes need
// not match. Duplicates are kept.
std::vector<BlockType> GetBlockTypes(const std::vector<std::shared_ptr<BlockViewData>>& entries) {
    std::vector<BlockType> out;
    for (auto& e : entries) {
        if (!e || e->blockType.IdIs(BlockIDs::None)) continue;
        out.push_back(e->blockType);
    }
    return out;
}

BlockViewDataBase::SpriteMap BlockViewDataBase::ToDictionary() const {
    SpriteMap out;
    for (auto& e : blockViewDatas) {
        if (!e) continue;
        // emplace leaves an existing entry untouched and reports false. The map's comparer decides
        // which types count as the same.
        if (!out.emplace(e->blockType, e->sprite).second)
            throw std::invalid_argument("two piece looks for " + e->blockType.ToString());
    }
    return out;
}

namespace {
// Each name must stand at its enumerator's value: "candle-shell" is at index 3, as CandleShell is.
// A change of order here or in the enum must be made in both.
constexpr std::string_view kTemplateKinds[] = {"piece-shell",  "booster-shell",    "bucket-shell", "candle-shell",
                                               "cannon-shell", "lock-quest-shell", "exit-shell",   "sweep-trail"};
constexpr std::string_view kEffectKinds[] = {"particle-burst", "collect-flight",  "bucket-spawn",
                                             "bucket-burst",   "collect-counter", "move-warning"};

template <typename E, std::size_t N>
std::optional<E> KindFromName(const std::string_view (&names)[N], std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

// The result points into the list, so it holds only until the vector is changed or destroyed.
template <typename T, typename Key>
const T* FindBy(const std::vector<T>& list, Key T::*key, std::string_view value) {
    for (const auto& e : list)
        if (e.*key == value) return &e;
    return nullptr;
}
}  // namespace

std::string_view ToString(LookTemplateKind kind) { return kTemplateKinds[static_cast<std::size_t>(kind)]; }
std::string_view ToString(EffectKind kind) { return kEffectKinds[static_cast<std::size_t>(kind)]; }
std::optional<LookTemplateKind> LookTemplateKindFromName(std::string_view name) {
    return KindFromName<LookTemplateKind>(kTemplateKinds, name);
}
std::optional<EffectKind> EffectKindFromName(std::string_view name) { return KindFromName<EffectKind>(kEffectKinds, name); }

const CellTile* LayerViewData::FindTile(std::string_view name) const { return FindBy(allTiles, &CellTile::name, name); }
const ObjectTemplate* LayerViewData::FindTemplate(std::string_view name) const {
    return FindBy(templates, &ObjectTemplate::name, name);
}
const EffectTemplate* LayerViewData::FindEffect(std::string_view id) const { return FindBy(effects, &EffectTemplate::id, id); }

}  // namespace Quillmoor::Match3::View
