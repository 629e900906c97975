#pragma once
// Board-feature modules: the playable-cell marker, spawners, exits, parquet floor, meter
// spawners, cannons and iron walls.

#include "match3/cells/point.h"
#include "match3/cells/restriction.h"
#include "match3/modules/base_module.h"
#include "match3/modules/module_identity.h"
#include "match3/views/i_module_views.h"

#include <functional>

#include <vector>

namespace Quillmoor::Match3::Cells::Modules {

// A module that takes no hits: a hit leaves it in place.
class FixtureModule : public BaseModule {
public:
    void Clear(Cell&, std::int32_t&, HitType, ModuleFinished onFinished) override {
        if (onFinished) onFinished(nullptr);
    }

protected:
    using BaseModule::BaseModule;
};

// A fixture drawn on a fixed layer: setup puts it back there.
class LayeredFixtureModule : public FixtureModule {
public:
    void OnSetup() override {
        layerName = _setupLayer;
        order = _setupOrder;
    }

protected:
    LayeredFixtureModule(std::string typeName, const char* layer, std::int32_t layerOrder)
        : FixtureModule(std::move(typeName)), _setupLayer(layer), _setupOrder(layerOrder) {}

private:
    const char* _setupLayer;
    std::int32_t _setupOrder;
};

class VisibleModule : public LayeredFixtureModule {
public:
    static constexpr const char* LayerName = "cell";
    static constexpr std::int32_t Order = 0;
    VisibleModule() : LayeredFixtureModule("VisibleModule", LayerName, Order) {}
    QUILL_CELL_MODULE(VisibleModule, 2)
};

class SpawnerModule : public LayeredFixtureModule {
public:
    SpawnerModule() : LayeredFixtureModule("SpawnerModule", VisibleModule::LayerName, VisibleModule::Order) {}
    QUILL_CELL_MODULE(SpawnerModule, 3)
};

class ExitModule : public LayeredFixtureModule {
public:
    static constexpr const char* LayerName = "exit-tile";
    static constexpr std::int32_t Order = 6;
    ExitModule() : LayeredFixtureModule("ExitModule", LayerName, Order) {}
    void Clear(Cell& cell, std::int32_t& damage, HitType hitType, ModuleFinished onFinished) override;
    QUILL_CELL_MODULE(ExitModule, 9)
};

class MeterSpawnerModule : public LayeredFixtureModule {
public:
    static constexpr const char* LayerName = "meter";
    static constexpr std::int32_t Order = 10;
    MeterSpawnerModule() : LayeredFixtureModule("MeterSpawnerModule", LayerName, Order) {}
    QUILL_CELL_MODULE(MeterSpawnerModule, 18)
};

class ParquetModule : public LayeredFixtureModule {
public:
    static constexpr const char* LayerName = "parquet";
    static constexpr std::int32_t Order = 1;
    ParquetModule() : LayeredFixtureModule("ParquetModule", LayerName, Order) {}
    // The parquet goal counts parquet laid on the board.
    void InvokeQuestEvent() { InvokeClearEvent(this); }
    void PlayEffect(Point position);
    QUILL_CELL_MODULE(ParquetModule, 17)
};

class CannonModule : public FixtureModule {
public:
    static constexpr const char* LayerName = "Spotlight-Cannon";
    CannonModule() : FixtureModule("CannonModule") { layerName = LayerName; }
    Direction direction = Direction::None;
    void OnSetup() override {}
    void SetCells(std::vector<Cell*> cells) { _cells = std::move(cells); }
    const std::vector<Cell*>& FireCells() const { return _cells; }
    // Fires along the cells, raising the counts of goal blocks it passes; the completion runs
    // once, when the view has shown the end of the shot (at once without cells).
    void Fire(std::function<void()> onFireComplete);
    std::size_t cellIndex = 0;

    QUILL_CELL_MODULE(CannonModule, 10)
    std::uint32_t StoredMemberCount() const override { return 1; }
    void WriteStoredMembers(Serialization::MsgpackWriter& w) const override;
    void ReadStoredMembers(const Serialization::MsgpackArray& a) override;
    void WriteJsonMembers(nlohmann::ordered_json& j) const override;
    void ReadJsonMembers(const nlohmann::ordered_json& j) override;

private:
    void OnCellPassed(Cell* cell);
    void FinishFire();

    std::vector<Cell*> _cells;
    std::function<void()> _onFireComplete;
};

class IronWallModule : public FixtureModule {
public:
    IronWallModule() : FixtureModule("IronWallModule") {}
    std::optional<Match3::Restriction> Restriction;
    void OnSetup() override {}
    void SetNeighbour(Cell* cell) { neighbourCell = cell; }
    Cell* NeighbourCell() const { return neighbourCell; }
    std::int32_t Health() const { return Restriction ? Restriction->health : 1; }
    void SetView(std::shared_ptr<View::IModuleView> moduleView) override;
    // Breaks only when the wall's cell and its neighbour were both hit directly in this pass.
    void Clear(Cell& cell, std::int32_t& damage, HitType hitType, ModuleFinished onFinished) override;

    QUILL_CELL_MODULE(IronWallModule, 11)
    std::uint32_t StoredMemberCount() const override { return 1; }
    void WriteStoredMembers(Serialization::MsgpackWriter& w) const override;
    void ReadStoredMembers(const Serialization::MsgpackArray& a) override;
    void WriteJsonMembers(nlohmann::ordered_json& j) const override;
    void ReadJsonMembers(const nlohmann::ordered_json& j) override;

private:
    Cell* neighbourCell = nullptr;
    View::IRestrictionView* _restrictionView = nullptr;
};

}  // namespace Quillmoor::Match3::Cells::Modules

namespace Quillmoor::Match3 {
class Board;
}

namespace Quillmoor::Match3::BoardModules {

// A board object over a rectangle of cells, kept by the board rather than a cell.
class SofaModule : public Cells::Modules::FixtureModule {
public:
    SofaModule() : FixtureModule("SofaModule") {}
    Cells::Point position;  // the top-left cell
    Cells::Point size;      // x: width, y: height in cells
    void OnSetup() override {}
    void SetView(std::shared_ptr<View::IModuleView> moduleView) override;
    // Takes the board cells of its rectangle, which extends downward from its top-left cell.
    virtual void Init(Board& board);
    using FixtureModule::Init;
    // False while any of its cells is locked against collection; otherwise the sofa clears.
    bool ShouldClear();
    void Collect() {}
    // Collects the sofa: its view goes and goals count it. No completion is called.
    void Clear(Cells::Cell& cell, std::int32_t& damage, HitType hitType, Cells::Modules::ModuleFinished onFinished) override;
    const std::vector<Cells::Cell*>& SofaCells() const { return _cells; }

    QUILL_CELL_MODULE(SofaModule, 8)
    std::uint32_t StoredMemberCount() const override { return 2; }
    void WriteStoredMembers(Serialization::MsgpackWriter& w) const override;
    void ReadStoredMembers(const Serialization::MsgpackArray& a) override;
    void WriteJsonMembers(nlohmann::ordered_json& j) const override;
    void ReadJsonMembers(const nlohmann::ordered_json& j) override;

private:
    std::vector<Cells::Cell*> _cells;
};

}  // namespace Quillmoor::Match3::BoardModules
