#pragma once
// The module views drawn as tiles: floor cells, restrictions (glass, wood, grass, iron walls),
// chains, parquet and sofas, and the invisible views of spawners. A restriction repaints its
// tile on every hit and plays its kind's sound and effect; its last layer and a sofa fly their
// goal sprite to the goal counter while that goal is live. A sofa clear never reports.

#include "match3_view/module_views/module_view.h"

namespace Quillmoor::Match3::BoardModules {
class SofaModule;
}

namespace Quillmoor::Match3::View::Drawn {

// Spawners and anything the factory does not know: nothing to draw.
class EmptyModuleView : public ModuleView {
public:
    using ModuleView::ModuleView;
};

class VisibleModuleView : public ModuleView {
public:
    explicit VisibleModuleView(const Cells::Modules::BaseModule* module);
};

class RestrictionView : public ModuleView, public View::IRestrictionView {
public:
    explicit RestrictionView(const Cells::Modules::BaseModule* module);
    void PlayEffect(Cells::Point position, const std::string& effectName) override;
    // Takes the new id (empty below health 1), plays the kind's sound and effect ("glass" for
    // "glass2") and repaints the cell.
    void SetHealth(Cells::Point position, const std::string& id, std::int32_t health) override;
};

class LockModuleView : public RestrictionView, public View::ILockModuleView {
public:
    using RestrictionView::RestrictionView;
    // The chain breaks: its tile is erased and it reports when "chain-unlock" completes.
    void Clear(Cells::Point position, ViewCompletion onFinished) override;
};

// Nothing creates it; a restriction that draws nothing.
class InvisibleRestrictionView : public RestrictionView {
public:
    explicit InvisibleRestrictionView(const Cells::Modules::BaseModule* module) : RestrictionView(module) {
        _visible = false;
    }
};

class ParquetModuleView : public ModuleView, public View::IParquetModuleView {
public:
    explicit ParquetModuleView(const Cells::Modules::BaseModule* module);
    void PlayEffect(Cells::Point position) override;
};

class SofaView : public ModuleView, public View::ISofaView {
public:
    explicit SofaView(const BoardModules::SofaModule* module);

    const BoardModules::SofaModule* sofaModule = nullptr;
    std::string aspectId;  // the goal a sofa counts for: "sofa_square" or "sofa_rect"

    // Erases the sofa's tile; never calls onFinished (the sofa leaves with its tile). The flight
    // starts from the sofa's middle: half its size right and down of the anchor, in whole cells.
    void Clear(ViewCompletion onFinished) override;
};

}  // namespace Quillmoor::Match3::View::Drawn
