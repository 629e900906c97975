#pragma once
// A cell's module container: the module context, keyed by each module's exact class, with
// typed look-ups that the board's scans call on every cell many times a move. A cell holds a
// handful of modules, so they sit in a few slots (reused in the order the context promises:
// a new module takes the most recently freed slot) and each storable kind, keyed by its union
// key, also has its own pointer: `Find<BlockModule>()` is one load, with no type names hashed
// or compared and no casts.

#include "core/di/context.h"
#include "match3/modules/base_module.h"
#include "match3/modules/module_registry.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace Quillmoor::Match3::Cells {

namespace Modules {
class RestrictionModule;

// True when T itself declares a kind (a subclass that declares none has no key of its own).
template <typename T>
constexpr bool HasOwnKind() {
    if constexpr (requires { typename T::KindClass; }) return std::is_same_v<typename T::KindClass, T>;
    else return false;
}
}  // namespace Modules

class CellContext : public Core::DI::Context {
public:
    CellContext();
    // The live counts below follow each container: a copy would count its modules twice.
    CellContext(const CellContext&) = delete;
    CellContext& operator=(const CellContext&) = delete;

    Core::DI::ModulePtr RegisterModule(const Core::DI::ModuleType& type) override;
    Core::DI::ModulePtr FindModule(std::type_index type) const override;
    Core::DI::ModulePtr RemoveModule(std::type_index type) override;
    // Fails with CollectionModifiedError when a module's Init changes the container.
    void Init() override;
    std::vector<Core::DI::ModulePtr> AllModules() const override;
    void AddInstance(Core::DI::ModulePtr module) override;
    void RemoveInstance(const Core::DI::IModule& module) override;
    std::size_t Count() const override { return _count; }

    // The same for cell modules, whose class is known without a cast.
    void AddModule(Modules::ModulePtr module);
    // Takes out the entry of the module's class and returns what it held (nullptr: none).
    Modules::ModulePtr Take(const Modules::BaseModule& module);
    // Takes out the module of exactly class T (which has a kind) and adds it to `target`, as
    // Remove<T>() and then target.AddModule would; false (and nothing moved) when this holds
    // none or the target already holds one.
    template <typename T>
    bool MoveTo(CellContext& target) {
        static_assert(Modules::HasOwnKind<T>());
        return MoveKindTo(T::kKind, target);
    }

    // Exactly class T (a subclass is not found).
    template <typename T>
    T* Find() const {
        if constexpr (Modules::HasOwnKind<T>()) {
            return static_cast<T*>(_byKind[static_cast<std::size_t>(T::kKind)]);
        } else {
            for (const Slot& s : _slots)
                if (s.module && s.type == &typeid(T)) return static_cast<T*>(s.base);
            return nullptr;
        }
    }
    template <typename T>
    bool Has() const {
        if constexpr (Modules::HasOwnKind<T>()) return (_kindBits >> T::kKind) & 1u;
        else return Find<T>() != nullptr;
    }
    // Takes out exactly class T and returns it.
    template <typename T>
    std::shared_ptr<T> Remove() {
        T* found = Find<T>();
        return found ? std::static_pointer_cast<T>(Take(*found)) : nullptr;
    }
    // Visits the modules that are a T (subclasses included) in container order; stops when
    // the visitor returns true.
    template <typename T, typename F>
    bool AnyOf(F&& visit) const {
        for (const Slot& s : _slots)
            if (s.base)
                if (auto* t = dynamic_cast<T*>(s.base))
                    if (visit(t)) return true;
        return false;
    }
    // The restriction modules (any subclass), in container order.
    template <typename F>
    bool AnyRestriction(F&& visit) const {
        for (Modules::RestrictionModule* r : _restrictions)
            if (visit(r)) return true;
        return false;
    }
    bool HasRestrictions() const { return _hasRestrictions; }
    // Bit k: a module of kind k is held (one load for walks that ask of several kinds).
    std::uint32_t KindBits() const { return _kindBits; }
    // Visits every cell module in container order.
    template <typename F>
    void ForEachModule(F&& visit) const {
        for (const Slot& s : _slots)
            if (s.base) visit(s.base);
    }
    template <typename T>
    std::vector<T*> All() const {
        std::vector<T*> out;
        for (const Slot& s : _slots) {
            if (!s.base) continue;
            if constexpr (std::is_same_v<T, Modules::BaseModule>) out.push_back(s.base);
            else if (auto* t = dynamic_cast<T*>(s.base)) out.push_back(t);
        }
        return out;
    }
    std::size_t Size() const { return _count; }
    // How many cell containers (any thread) hold both a block and a booster: none means no
    // cell needs its block dropped from under a booster.
    static std::int64_t HoldingBlockAndBooster() { return s_blockAndBooster.load(std::memory_order_relaxed); }
    // How many cell containers (any thread) hold a module of exactly class T: none means a walk
    // of the board looking for one finds nothing. Kept for the fixtures, not for blocks and
    // boosters, which move every turn.
    // The block's and the booster's union keys (checked against their classes where they are known).
    static constexpr std::uint32_t kUncountedKinds = (1u << 1) | (1u << 13);
    template <typename T>
    static std::int64_t Holding() {
        static_assert(Modules::HasOwnKind<T>() && !((kUncountedKinds >> T::kKind) & 1u));
        return s_holding[static_cast<std::size_t>(T::kKind)].load(std::memory_order_relaxed);
    }
    // Moved by every change of any container (a module in or out, a block or booster moved)
    // and by every write of a held block's kind or restriction: what a reader worked out from
    // the cells at one count holds while the count is the same (a lock's data is not counted:
    // readers read the cells holding one again). The count is odd while
    // a reader keeps something at it: only then does a write move it (most writes then cost a
    // load, not a locked add).
    static std::uint64_t Writes() { return s_writes.load(std::memory_order_relaxed); }
    // The count a reader keeps what it reads next at.
    static std::uint64_t ObserveWrites() { return s_writes.fetch_or(1, std::memory_order_relaxed) | 1u; }
    static void NoteWrite() {
        if (s_writes.load(std::memory_order_relaxed) & 1u) s_writes.fetch_add(1, std::memory_order_relaxed);
    }
    ~CellContext() override;
    // The stored entry of the module's class (which may be another module of that class).
    Modules::ModulePtr Entry(const Modules::BaseModule& module) const;

private:
    struct Slot {
        Core::DI::ModulePtr module;  // empty: a free slot
        Modules::BaseModule* base = nullptr;
        Modules::RestrictionModule* restriction = nullptr;
        const std::type_info* type = nullptr;
        std::int32_t kind = -1;  // the exact class's union key; -1 for classes without one
    };
    // The slot holding the class of `type` (whose union key is `kind`), or -1.
    std::int32_t SlotOf(const std::type_info& type, std::int32_t kind) const;
    std::int32_t SlotOf(const Core::DI::IModule& module) const;
    void Insert(Core::DI::ModulePtr module, Modules::BaseModule* base);
    Core::DI::ModulePtr EraseSlot(std::size_t slot);
    // An entry's slot after its module has been moved out: free, with nothing of the entry left.
    static void Vacate(Slot& slot);
    // The slot a new entry takes: the most recently freed one, else a new one.
    std::size_t TakeFreeSlot();
    bool MoveKindTo(std::int32_t kind, CellContext& target);
    void RefreshRestrictions();

    std::vector<Slot> _slots;
    std::vector<std::uint32_t> _free;  // most recently freed last
    std::array<Modules::BaseModule*, Modules::kUnionKeyCount> _byKind{};
    std::array<std::uint32_t, Modules::kUnionKeyCount> _slotOfKind{};  // where _byKind's entry is
    std::vector<Modules::RestrictionModule*> _restrictions;
    std::size_t _count = 0;
    std::uint64_t _version = 0;
    // Last, so they share a cache line with the cell's flags that follow the container: the
    // board's walks ask these of every cell. Bit k: a module of kind k is held.
    std::uint32_t _kindBits = 0;
    bool _hasRestrictions = false;
    static_assert(Modules::kUnionKeyCount <= 32);
    bool HoldsBlockAndBooster() const;
    static inline std::atomic<std::int64_t> s_blockAndBooster{0};
    static void CountKind(std::int32_t kind, std::int64_t by) {
        if (!((kUncountedKinds >> kind) & 1u))
            s_holding[static_cast<std::size_t>(kind)].fetch_add(by, std::memory_order_relaxed);
    }
    static inline std::atomic<std::uint64_t> s_writes{0};
    static inline std::array<std::atomic<std::int64_t>, Modules::kUnionKeyCount> s_holding{};
};

}  // namespace Quillmoor::Match3::Cells
