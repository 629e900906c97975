#pragma once
// A cell's module container: the module context, keyed by each module's exact class, with
// typed look-ups that the board's scans can call often without allocating.

#include "core/di/context.h"
#include "match3/modules/base_module.h"

#include <memory>
#include <typeindex>
#include <vector>

namespace Quillmoor::Match3::Cells {

class CellContext : public Core::DI::Context {
public:
    CellContext();

    // Exactly class T (a subclass is not found).
    template <typename T>
    T* Find() const {
        const Core::DI::ModulePtr* found = Modules.Find(std::type_index(typeid(T)));
        return found ? static_cast<T*>(found->get()) : nullptr;
    }
    template <typename T>
    bool Has() const {
        return Modules.Contains(std::type_index(typeid(T)));
    }
    // Visits the modules that are a T (subclasses included) in container order; stops when
    // the visitor returns true. The visitor must not change the container.
    template <typename T, typename F>
    bool AnyOf(F&& visit) const {
        bool hit = false;
        Modules.ForEach([&](const std::type_index&, const Core::DI::ModulePtr& m) {
            if (hit) return;
            if (auto* t = dynamic_cast<T*>(m.get())) hit = visit(t);
        });
        return hit;
    }
    template <typename T>
    std::vector<T*> All() const {
        std::vector<T*> out;
        Modules.ForEach([&](const std::type_index&, const Core::DI::ModulePtr& m) {
            if (auto* t = dynamic_cast<T*>(m.get())) out.push_back(t);
        });
        return out;
    }
    // The stored entry of the module's class (which may be another module of that class).
    Modules::ModulePtr Entry(const Modules::BaseModule& module) const;
    void ClearAll() { Modules.Clear(); }
};

}  // namespace Quillmoor::Match3::Cells
