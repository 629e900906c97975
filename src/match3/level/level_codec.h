#pragma once
// The stored forms of a level's cells and sofas (MessagePack arrays and JSON arrays).

#include "core/serialization/msgpack_reader.h"
#include "match3/level/board_data.h"
#include "match3/level/cell_data.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace Quillmoor::Match3::Level {

// Limits of anything a level record may hold; the readers refuse larger input.
struct LevelLimits {
    static constexpr std::size_t kMaxCells = 64 * 64;
    static constexpr std::size_t kMaxModulesPerCell = 32;
    static constexpr std::size_t kMaxLocksPerRestriction = 16;
    static constexpr std::size_t kMaxTextBytes = 8u << 20;
    static constexpr int kMaxJsonDepth = 16;
    static Serialization::MsgpackLimits Msgpack();
};

std::vector<std::uint8_t> CellsToMsgpack(const std::vector<Cells::CellData>& cells);
std::vector<Cells::CellData> CellsFromMsgpack(const std::vector<std::uint8_t>& bytes);
std::string CellsToJson(const std::vector<Cells::CellData>& cells);  // indented
std::vector<Cells::CellData> CellsFromJson(const std::string& text);

std::vector<std::uint8_t> SofasToMsgpack(const SofaList& sofas);
SofaList SofasFromMsgpack(const std::vector<std::uint8_t>& bytes);
std::string SofasToJson(const SofaList& sofas);  // not indented
SofaList SofasFromJson(const std::string& text);

// Parses JSON text with the level limits on size and nesting.
nlohmann::ordered_json ParseLimitedJson(const std::string& text);

void WriteCellData(Serialization::MsgpackWriter& w, const Cells::CellData& cell);
Cells::CellData ReadCellData(const msgpack::object& o);
nlohmann::ordered_json CellDataToJson(const Cells::CellData& cell);
Cells::CellData CellDataFromJson(const nlohmann::ordered_json& j);

}  // namespace Quillmoor::Match3::Level
