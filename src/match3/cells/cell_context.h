#pragma once
// A cell's module container: the module context, keyed by each module's exact class, with
// typed look-ups that the board's scans call often. A cell holds a handful of modules, so the
// look-ups walk a small cached list instead of hashing type names.

#include "core/di/context.h"
#include "match3/modules/base_module.h"

#include <memory>
#include <typeinfo>
#include <vector>

namespace Quillmoor::Match3::Cells {

namespace Modules {
class RestrictionModule;
}

class CellContext : public Core::DI::Context {
public:
    CellContext();

    Core::DI::ModulePtr RegisterModule(const Core::DI::ModuleType& type) override;
    Core::DI::ModulePtr RemoveModule(std::type_index type) override;
    void AddInstance(Core::DI::ModulePtr module) override;
    void RemoveInstance(const Core::DI::IModule& module) override;

    // Exactly class T (a subclass is not found).
    template <typename T>
    T* Find() const {
        for (auto& e : entries_)
            if (e.type == &typeid(T)) return static_cast<T*>(e.module);
        return nullptr;
    }
    template <typename T>
    bool Has() const {
        return Find<T>() != nullptr;
    }
    // Visits the modules that are a T (subclasses included) in container order; stops when
    // the visitor returns true.
    template <typename T, typename F>
    bool AnyOf(F&& visit) const {
        for (auto& e : entries_)
            if (auto* t = dynamic_cast<T*>(e.module))
                if (visit(t)) return true;
        return false;
    }
    // The restriction modules (any subclass), in container order.
    template <typename F>
    bool AnyRestriction(F&& visit) const {
        for (auto& e : entries_)
            if (e.restriction && visit(e.restriction)) return true;
        return false;
    }
    template <typename T>
    std::vector<T*> All() const {
        std::vector<T*> out;
        for (auto& e : entries_)
            if (auto* t = dynamic_cast<T*>(e.module)) out.push_back(t);
        return out;
    }
    std::size_t Size() const { return entries_.size(); }
    // The stored entry of the module's class (which may be another module of that class).
    Modules::ModulePtr Entry(const Modules::BaseModule& module) const;

private:
    struct CachedEntry {
        const std::type_info* type;
        Modules::BaseModule* module;
        Modules::RestrictionModule* restriction;
    };
    void Refresh();
    std::vector<CachedEntry> entries_;
};

}  // namespace Quillmoor::Match3::Cells
