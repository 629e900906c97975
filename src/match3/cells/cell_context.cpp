/*
 * Stores a cell's modules in reusable slots, with tables by kind so that looking up a class with a
 * kind needs no search. Insert, EraseSlot and MoveKindTo change the entries, and each keeps the
 * slots, kind tables, counts, _version and restriction list in step. Classes without a kind are
 * found by walking the slots and comparing types. The kind counts and s_blockAndBooster span more
 * than one context, so the destructor takes back its own share.
 */
#include "match3/cells/cell_context.h"

#include "core/util/ordered_slot_map.h"
#include "core/util/type_name.h"
#include "match3/modules/block_module.h"
#include "match3/modules/booster_module.h"
#include "match3/modules/restriction_module.h"

#include <stdexcept>

namespace Quillmoor::Match3::Cells {
namespace {
std::shared_ptr<Core::DI::IModuleFactory> SharedFactory() {
    static auto factory = std::make_shared<Core::DI::ModuleFactory>();
    return factory;
}

// Whether each kind is an obstacle with a restriction, learnt from the first module of the kind
// (one cast per kind for the program's life instead of one per module added).
enum class Known : std::int8_t { Unknown, Yes, No };
Known gRestrictionKind[Modules::kUnionKeyCount] = {};

// The remembered answer holds for a whole kind because a kind names one exact class; modules with
// a negative kind are cast each time. A zeroed table entry reads as Unknown.
Modules::RestrictionModule* AsRestriction(Modules::BaseModule* base, std::int32_t kind) {
    if (!base) return nullptr;
    if (kind < 0) return dynamic_cast<Modules::RestrictionModule*>(base);
    Known& known = gRestrictionKind[kind];
    if (known == Known::Unknown) known = dynamic_cast<Modules::RestrictionModule*>(base) ? Known::Yes : Known::No;
    return known == Known::Yes ? static_cast<Modules::RestrictionModule*>(base) : nullptr;
}
}  // namespace

CellContext::CellContext() : Context(SharedFactory()) { _slots.reserve(6); }

// Changing either kKind without changing the mask stops the build here.
static_assert(CellContext::kUncountedKinds ==
              ((1u << Modules::BlockModule::kKind) | (1u << Modules::BoosterModule::kKind)));

CellContext::~CellContext() {
    if (_count > 0) NoteWrite();
    if (HoldsBlockAndBooster()) s_blockAndBooster.fetch_sub(1, std::memory_order_relaxed);
    for (std::int32_t kind = 0; kind < Modules::kUnionKeyCount; ++kind)
        if ((_kindBits >> kind) & 1u) CountKind(kind, -1);
}

bool CellContext::HoldsBlockAndBooster() const {
    constexpr std::uint32_t both = (1u << Modules::BlockModule::kKind) | (1u << Modules::BoosterModule::kKind);
    return (_kindBits & both) == both;
}

// Returns -1 when the class is absent. _slotOfKind keeps its old number after a removal, so it may
// be read only while _byKind holds a pointer.
std::int32_t CellContext::SlotOf(const std::type_info& type, std::int32_t kind) const {
    if (kind >= 0)
        return _byKind[static_cast<std::size_t>(kind)] ? static_cast<std::int32_t>(_slotOfKind[static_cast<std::size_t>(kind)]) : -1;
    // The address test is a shortcut; one type can have several type_info objects, as across
    // shared libraries, so equality is asked too.
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        const Slot& s = _slots[i];
        if (!s.module) continue;
        // A kind names one exact class; classes without a kind compare by type.
        if (kind >= 0 ? s.kind == kind : s.kind < 0 && (s.type == &type || *s.type == type))
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t CellContext::SlotOf(const Core::DI::IModule& module) const {
    auto* base = dynamic_cast<const Modules::BaseModule*>(&module);
    return SlotOf(typeid(module), base ? base->ExactKind() : -1);
}

void CellContext::Insert(Core::DI::ModulePtr module, Modules::BaseModule* base) {
    // Null and duplicate are refused before any field changes, so either throw leaves the context
    // as it was.
    if (!module) throw std::invalid_argument("Value cannot be null. (Parameter 'module')");
    const auto& object = *module;
    const std::type_info& type = typeid(object);
    const std::int32_t kind = base ? base->ExactKind() : -1;
    // A kind names one exact class, whose module (if any) its pointer holds.
    if (kind >= 0 ? _byKind[static_cast<std::size_t>(kind)] != nullptr : SlotOf(type, kind) >= 0)
        throw std::invalid_argument("An item with the same key has already been added. Key: " +
                                    Core::Util::TypeName::Full(type));
    const std::size_t slot = TakeFreeSlot();
    // Taken before the kind bit is set, so the shared counter rises only when this insert
    // completes the pair: a booster added beside a block counts, a third module added to that pair
    // does not.
    const bool both = HoldsBlockAndBooster();
    // TakeFreeSlot can grow _slots and move its elements, so the reference is taken after it.
    Slot& s = _slots[slot];
    s.module = std::move(module);
    s.base = base;
    s.restriction = AsRestriction(base, kind);
    s.type = &type;
    s.kind = kind;
    if (kind >= 0) {
        _byKind[static_cast<std::size_t>(kind)] = base;
        _slotOfKind[static_cast<std::size_t>(kind)] = static_cast<std::uint32_t>(slot);
        _kindBits |= 1u << kind;
        CountKind(kind, 1);
    }
    if (!both && HoldsBlockAndBooster()) s_blockAndBooster.fetch_add(1, std::memory_order_relaxed);
    ++_count;
    ++_version;
    NoteWrite();
    if (s.restriction) RefreshRestrictions();
}

Core::DI::ModulePtr CellContext::EraseSlot(std::size_t slot) {
    Slot& s = _slots[slot];
    // Moved out first and returned, so the module's destructor cannot run while the tables are
    // half updated.
    Core::DI::ModulePtr module = std::move(s.module);
    const bool restriction = s.restriction != nullptr;
    const bool both = HoldsBlockAndBooster();
    NoteWrite();
    if (s.kind >= 0) {
        _byKind[static_cast<std::size_t>(s.kind)] = nullptr;
        _kindBits &= ~(1u << s.kind);
        CountKind(s.kind, -1);
    }
    if (both && !HoldsBlockAndBooster()) s_blockAndBooster.fetch_sub(1, std::memory_order_relaxed);
    Vacate(s);  // the module is moved out already
    _free.push_back(static_cast<std::uint32_t>(slot));
    --_count;
    ++_version;
    if (restriction) RefreshRestrictions();
    return module;
}

void CellContext::Vacate(Slot& slot) {
    slot.base = nullptr;
    slot.restriction = nullptr;
    slot.type = nullptr;
    slot.kind = -1;
}

// Takes the last vacated slot first. With modules in slots 0, 1 and 2, erasing 1 puts the next
// module into slot 1, so walks follow slot order, not the order of adding.
std::size_t CellContext::TakeFreeSlot() {
    if (!_free.empty()) {
        const std::size_t slot = _free.back();
        _free.pop_back();
        return slot;
    }
    _slots.emplace_back();
    return _slots.size() - 1;
}

// Returns false with both contexts unchanged if the kind is missing here or already present there.
// This side is finished before the target is touched, so the kind's count drops by one and then
// rises by one.
bool CellContext::MoveKindTo(std::int32_t kind, CellContext& target) {
    const auto k = static_cast<std::size_t>(kind);
    if (!_byKind[k] || target._byKind[k] || &target == this) return false;
    // This side as EraseSlot leaves it, the target's as Insert leaves it, with the entry's class,
    // kind and restriction carried over instead of asked again.
    const std::size_t from = _slotOfKind[k];
    const bool both = HoldsBlockAndBooster();
    NoteWrite();
    Slot moved = std::move(_slots[from]);
    Vacate(_slots[from]);
    _byKind[k] = nullptr;
    _kindBits &= ~(1u << kind);
    CountKind(kind, -1);
    if (both && !HoldsBlockAndBooster()) s_blockAndBooster.fetch_sub(1, std::memory_order_relaxed);
    _free.push_back(static_cast<std::uint32_t>(from));
    --_count;
    ++_version;
    if (moved.restriction) RefreshRestrictions();

    const std::size_t to = target.TakeFreeSlot();
    const bool targetBoth = target.HoldsBlockAndBooster();
    Slot& s = target._slots[to];
    s = std::move(moved);
    target._byKind[k] = s.base;
    target._slotOfKind[k] = static_cast<std::uint32_t>(to);
    target._kindBits |= 1u << kind;
    CountKind(kind, 1);
    if (!targetBoth && target.HoldsBlockAndBooster()) s_blockAndBooster.fetch_add(1, std::memory_order_relaxed);
    ++target._count;
    ++target._version;
    if (s.restriction) target.RefreshRestrictions();
    return true;
}

// Rebuilds the list in slot order. Callers run it after the slot is filled or vacated; earlier, it
// would miss the new module or keep a pointer to the leaving one.
void CellContext::RefreshRestrictions() {
    _restrictions.clear();
    for (const Slot& s : _slots)
        if (s.restriction) _restrictions.push_back(s.restriction);
    _hasRestrictions = !_restrictions.empty();
}

Core::DI::ModulePtr CellContext::RegisterModule(const Core::DI::ModuleType& type) {
    Core::DI::ModulePtr module = _moduleFactory->CreateModule(type);
    if (!module) throw std::logic_error("The module factory made nothing for " + Core::Util::TypeName::Full(type.type));
    // OnRegister runs before Insert, so a lookup made inside it does not find this module yet.
    module->OnRegister(*this);
    auto* base = dynamic_cast<Modules::BaseModule*>(module.get());
    Insert(module, base);
    return module;
}

Core::DI::ModulePtr CellContext::FindModule(std::type_index type) const {
    // Matches the exact class; asking for a base class does not find a derived module.
    for (const Slot& s : _slots)
        if (s.module && std::type_index(*s.type) == type) return s.module;
    return nullptr;
}

Core::DI::ModulePtr CellContext::RemoveModule(std::type_index type) {
    for (std::size_t i = 0; i < _slots.size(); ++i)
        if (_slots[i].module && std::type_index(*_slots[i].type) == type) return EraseSlot(i);
    return nullptr;
}

void CellContext::Init() {
    const std::uint64_t start = _version;
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        // An Init that adds or removes a module changes _version, and the walk stops with an error
        // before the next slot. A change made by the last Init is caught by the check after the
        // loop.
        if (_version != start) throw Core::Util::CollectionModifiedError();
        if (Core::DI::ModulePtr m = _slots[i].module) m->Init();
    }
    if (_version != start) throw Core::Util::CollectionModifiedError();
}

std::vector<Core::DI::ModulePtr> CellContext::AllModules() const {
    std::vector<Core::DI::ModulePtr> out;
    out.reserve(_count);
    for (const Slot& s : _slots)
        if (s.module) out.push_back(s.module);
    return out;
}

void CellContext::AddInstance(Core::DI::ModulePtr module) {
    auto* base = dynamic_cast<Modules::BaseModule*>(module.get());
    Insert(std::move(module), base);
}

void CellContext::AddModule(Modules::ModulePtr module) {
    Modules::BaseModule* base = module.get();
    Insert(std::move(module), base);
}

void CellContext::RemoveInstance(const Core::DI::IModule& module) {
    // Matched by class, not by address, and an absent class is ignored.
    if (std::int32_t slot = SlotOf(module); slot >= 0) EraseSlot(static_cast<std::size_t>(slot));
}

Modules::ModulePtr CellContext::Take(const Modules::BaseModule& module) {
    const std::int32_t slot = SlotOf(typeid(module), module.ExactKind());
    if (slot < 0) return nullptr;
    // Saved first, because EraseSlot nulls the slot's base. The aliasing constructor then shares
    // ownership with the erased pointer while pointing at the BaseModule, so no cast is needed.
    Modules::BaseModule* base = _slots[static_cast<std::size_t>(slot)].base;
    return Modules::ModulePtr(EraseSlot(static_cast<std::size_t>(slot)), base);
}

// Gives shared ownership of the held module without removing it, or null if the class is absent.
Modules::ModulePtr CellContext::Entry(const Modules::BaseModule& module) const {
    const std::int32_t slot = SlotOf(typeid(module), module.ExactKind());
    if (slot < 0) return nullptr;
    const Slot& s = _slots[static_cast<std::size_t>(slot)];
    return Modules::ModulePtr(s.module, s.base);
}

}  // namespace Quillmoor::Match3::Cells
