#pragma once
// Board-feature modules: the playable-cell marker, spawners, exits, parquet floor, meter
// spawners, cannons and iron walls.

#include "match3/cells/point.h"
#include "match3/cells/restriction.h"
#include "match3/modules/base_module.h"
#include "match3/modules/module_identity.h"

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

class VisibleModule : public FixtureModule {
public:
    static constexpr const char* LayerName = "cell";
    static constexpr std::int32_t Order = 0;
    VisibleModule() : FixtureModule("VisibleModule") {}
    void OnSetup() override {
        layerName = LayerName;
        order = Order;
    }
    QUILL_CELL_MODULE("VisibleModule", 2)
};

class SpawnerModule : public FixtureModule {
public:
    SpawnerModule() : FixtureModule("SpawnerModule") {}
    void OnSetup() override {
        layerName = "cell";
        order = 0;
    }
    QUILL_CELL_MODULE("SpawnerModule", 3)
};

class ExitModule : public FixtureModule {
public:
    static constexpr const char* LayerName = "exit-tile";
    static constexpr std::int32_t Order = 6;
    ExitModule() : FixtureModule("ExitModule") {}
    void OnSetup() override {
        layerName = LayerName;
        order = Order;
    }
    QUILL_CELL_MODULE("ExitModule", 9)
};

class MeterSpawnerModule : public FixtureModule {
public:
    static constexpr const char* LayerName = "meter";
    static constexpr std::int32_t Order = 10;
    MeterSpawnerModule() : FixtureModule("MeterSpawnerModule") {}
    void OnSetup() override {
        layerName = LayerName;
        order = Order;
    }
    QUILL_CELL_MODULE("MeterSpawnerModule", 18)
};

class ParquetModule : public FixtureModule {
public:
    static constexpr const char* LayerName = "parquet";
    static constexpr std::int32_t Order = 1;
    ParquetModule() : FixtureModule("ParquetModule") {}
    void OnSetup() override {
        layerName = LayerName;
        order = Order;
    }
    // The parquet goal counts parquet laid on the board.
    void InvokeQuestEvent() { InvokeClearEvent(this); }
    void PlayEffect(Point position);
    QUILL_CELL_MODULE("ParquetModule", 17)
};

class CannonModule : public FixtureModule {
public:
    static constexpr const char* LayerName = "Spotlight-Cannon";
    CannonModule() : FixtureModule("CannonModule") { layerName = LayerName; }
    Direction direction = Direction::None;
    void OnSetup() override {}
    void SetCells(std::vector<Cell*> cells) { _cells = std::move(cells); }
    const std::vector<Cell*>& FireCells() const { return _cells; }

    QUILL_CELL_MODULE("CannonModule", 10)
    std::uint32_t StoredMemberCount() const override { return 1; }
    void WriteStoredMembers(Serialization::MsgpackWriter& w) const override;
    void ReadStoredMembers(const Serialization::MsgpackArray& a) override;
    void WriteJsonMembers(nlohmann::ordered_json& j) const override;
    void ReadJsonMembers(const nlohmann::ordered_json& j) override;

private:
    std::vector<Cell*> _cells;
};

class IronWallModule : public FixtureModule {
public:
    IronWallModule() : FixtureModule("IronWallModule") {}
    std::optional<Match3::Restriction> Restriction;
    void OnSetup() override {}
    void SetNeighbour(Cell* cell) { neighbourCell = cell; }
    Cell* NeighbourCell() const { return neighbourCell; }

    QUILL_CELL_MODULE("IronWallModule", 11)
    std::uint32_t StoredMemberCount() const override { return 1; }
    void WriteStoredMembers(Serialization::MsgpackWriter& w) const override;
    void ReadStoredMembers(const Serialization::MsgpackArray& a) override;
    void WriteJsonMembers(nlohmann::ordered_json& j) const override;
    void ReadJsonMembers(const nlohmann::ordered_json& j) override;

private:
    Cell* neighbourCell = nullptr;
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
    // Board hook-up comes with the sofa rules.
    virtual void Init(Board&) {}
    using FixtureModule::Init;

    QUILL_MODULE_IDENTITY("Quillmoor.Match3.BoardModules", "SofaModule", 8)
    std::uint32_t StoredMemberCount() const override { return 2; }
    void WriteStoredMembers(Serialization::MsgpackWriter& w) const override;
    void ReadStoredMembers(const Serialization::MsgpackArray& a) override;
    void WriteJsonMembers(nlohmann::ordered_json& j) const override;
    void ReadJsonMembers(const nlohmann::ordered_json& j) override;
};

}  // namespace Quillmoor::Match3::BoardModules
