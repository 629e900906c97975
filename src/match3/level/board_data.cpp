/*
 * Moves a level between live objects and its stored fields. Serialize writes cells and sofas in
 * both formats and then drops the live ones; Deserialize reads one format and builds new objects.
 * Booster-host marks travel apart from the cell data, as a list of cell indices that serves both
 * formats.
 */
#include "match3/level/board_data.h"

#include "match3/cells/cell.h"
#include "match3/level/level_codec.h"
#include "match3/modules/feature_modules.h"

namespace Quillmoor::Match3 {

BoardData::BoardData() = default;

void BoardData::Serialize() {
    // Serialize drops the live cells at its end, so a second call in a row stops here and leaves
    // the stored fields intact.
    if (!cells) return;
    boosterHostCells.emplace();
    std::vector<Cells::CellData> stored;
    stored.reserve(cells->size());
    for (std::size_t i = 0; i < cells->size(); ++i) {
        const auto& cell = (*cells)[i];
        Cells::CellData data;
        data.context = std::make_unique<Core::DI::SerializableContext>(std::make_shared<Core::DI::ModuleFactory>());
        // A null cell still gets an empty record, which keeps every later index, and so the
        // booster-host list, in step.
        if (cell) {
            for (auto* module : cell->GetModules()) data.context->AddInstance(module->shared_from_this());
            data.position = cell->position;
            if (cell->IsBoosterHost) boosterHostCells->push_back(static_cast<std::int32_t>(i));
        }
        data.context->Serialize();
        stored.push_back(std::move(data));
    }
    cellDataJson = Level::CellsToJson(stored);
    cellsData = Level::CellsToMsgpack(stored);
    cells.reset();
    if (sofaList) {
        sofaDataJson = Level::SofasToJson(*sofaList);
        sofaData = Level::SofasToMsgpack(*sofaList);
        sofaList.reset();
    }
}

void BoardData::Deserialize(bool withMessagePack) {
    cells.reset();
    std::vector<Cells::CellData> stored =
        withMessagePack ? Level::CellsFromMsgpack(cellsData) : Level::CellsFromJson(cellDataJson);

    CellList built;
    built.reserve(stored.size());
    for (auto& data : stored) {
        if (data.context) data.context->Deserialize();
        built.push_back(std::make_shared<Cells::Cell>(data));
    }

    // The JSON form of the sofas is read whenever it is there, so a level that carries only
    // that form keeps its sofas.
    SofaList sofas;
    if (withMessagePack) {
        if (!sofaData.empty()) sofas = Level::SofasFromMsgpack(sofaData);
    } else if (!sofaDataJson.empty()) {
        sofas = Level::SofasFromJson(sofaDataJson);
    }

    // Indices outside the built cells are ignored: with 81 cells, 80 is marked and 81 is skipped.
    if (boosterHostCells) {
        for (auto index : *boosterHostCells)
            if (index >= 0 && static_cast<std::size_t>(index) < built.size()) built[index]->IsBoosterHost = true;
    }
    // Assigned last, once everything that can throw while reading has succeeded.
    cells = std::move(built);
    sofaList = std::move(sofas);
}

}  // namespace Quillmoor::Match3
