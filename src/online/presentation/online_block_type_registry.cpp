/*
 * Holds one shared state that Configure fills and the lookups read. Ids are resolved afresh
 * through the stored configuration, while types are looked up in a map built once by Configure.
 */
#include "online/presentation/online_block_type_registry.h"

namespace Quillmoor::Online {

OnlineBlockTypeRegistry::State& OnlineBlockTypeRegistry::Current() {
    static State state;
    return state;
}

void OnlineBlockTypeRegistry::Configure(const OnlineMatch3LevelConfig& config,
                                        const Match3::View::BoardViewData& viewData) {
    State& s = Current();
    s.config = config;
    s.viewData = viewData;
    s.BlockToTypeId.clear();
    // Uses the stored copies, as ResolveType does, so both directions agree. If ids 3 and 7
    // resolve to one type, with 7 listed later, GetTypeId answers 7 for it.
    for (const auto& mapping : s.config->blockTypes)
        s.BlockToTypeId[s.config->ResolveBlockType(mapping.typeId, *s.viewData)] = mapping.typeId;
}

Match3::BlockType OnlineBlockTypeRegistry::ResolveType(std::int32_t typeId) {
    const State& s = Current();
    if (!s.config || !s.viewData) return Match3::BlockType::None();
    return s.config->ResolveBlockType(typeId, *s.viewData);
}

std::int32_t OnlineBlockTypeRegistry::GetTypeId(const Match3::BlockType& type) {
    const State& s = Current();
    // Before any configuration the map is empty, so the answer is 0.
    auto it = s.BlockToTypeId.find(type);
    return it == s.BlockToTypeId.end() ? 0 : it->second;
}

bool OnlineBlockTypeRegistry::IsConfigured() {
    return Current().config && Current().viewData;
}

void OnlineBlockTypeRegistry::ResetStatics() {
    Current() = State{};
}

}  // namespace Quillmoor::Online
