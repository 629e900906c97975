#pragma once
// The online board rules' tests: the local game server's core with the server modules and the
// rules probe loaded (in-process, no sockets), and the writer of the server's level copy.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "match3/cells/cell.h"
#include "match3/level/board_data.h"
#include "match3/match3_statics.h"
#include "match3/modules/feature_modules.h"
#include "match3/modules/restriction_module.h"
#include "online/online_match3_level_config.h"
#include "server_core.h"
#include "support/temp_dir.h"

namespace Quillmoor::Online::OnlineRulesTest {

inline std::filesystem::path ServerDir() { return GLIMMARK_SERVER_RUNTIME_DIR; }
inline std::filesystem::path ProbeDir() {
    return std::filesystem::path(GLIMMARK_SERVER_RUNTIME_DIR).parent_path() / "tests" / "online" / "modules";
}

// The server type id of a colour: the first mapping of the online configuration that names it.
inline std::int32_t TypeIdOf(Match3::BlockColor colour) {
    for (const auto& m : OnlineMatch3LevelConfig::DefaultBlockTypes())
        if (m.color == colour) return m.typeId;
    return 0;
}

// One level's entry of the server's copy.
inline std::string LevelLua(const Match3::BoardData& level, const std::string& id, std::int32_t targetScore) {
    using Match3::Cells::Modules::GlassModule;
    using Match3::Cells::Modules::SpawnerModule;
    const std::int32_t w = level.width, h = level.height;
    auto cell = [&](std::int32_t x, std::int32_t y) -> Match3::Cells::Cell& {
        return *(*level.cells)[static_cast<std::size_t>(w * y + x)];
    };
    std::int32_t visibleHeight = 0;
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            if (cell(x, y).IsVisible) visibleHeight = y + 1;
    std::ostringstream out;
    out << "    " << id << " = {\n";
    out << "        id = \"" << id << "\",\n";
    out << "        width = " << w << ", height = " << visibleHeight << ", gridHeight = " << h << ",\n";
    out << "        blockTypeCount = " << level.blockTypes.size() << ", turnsPerPlayer = " << level.questData.totalMoves
        << ", targetScore = " << targetScore << ",\n";
    out << "        boardOffset = { x = " << level.boardOffset.x << ", y = " << level.boardOffset.y << " },\n";
    out << "        -- the level's kinds in its own order (a draw's index picks one), as type ids\n";
    out << "        kinds = {";
    for (std::size_t i = 0; i < level.blockTypes.size(); ++i)
        out << (i ? ", " : " ") << (level.blockTypes[i] ? TypeIdOf(level.blockTypes[i]->blockType.color) : 0);
    out << " },\n";
    out << "        -- rows from the top of the grid down: \".\" playable, \"#\" not\n";
    out << "        rows = {\n";
    for (std::int32_t y = h - 1; y >= 0; --y) {
        out << "            \"";
        for (std::int32_t x = 0; x < w; ++x) out << (cell(x, y).IsVisible ? '.' : '#');
        out << "\",\n";
    }
    out << "        },\n";
    out << "        spawners = {";
    for (std::int32_t x = 0; x < w; ++x)
        for (std::int32_t y = 0; y < h; ++y)
            if (cell(x, y).Contains<SpawnerModule>()) out << " { x = " << x << ", y = " << y << " },";
    out << " },\n";
    out << "        glass = {\n";
    for (std::int32_t x = 0; x < w; ++x)
        for (std::int32_t y = 0; y < h; ++y)
            if (auto* glass = cell(x, y).GetModule<GlassModule>())
                out << "            { x = " << x << ", y = " << y << ", id = \"" << glass->IdOrEmpty()
                    << "\", health = " << glass->Health() << " },\n";
    out << "        },\n";
    out << "    },\n";
    return out.str();
}

// The whole of server/online_match3_levels.lua; empty when a record does not load.
inline std::string ServerLevelsText() {
    auto catalog = OnlineMatch3LevelCatalog::LoadDefault();
    auto config = OnlineMatch3LevelConfig::LoadDefault();
    if (!catalog || !config) return {};
    std::ostringstream out;
    out << "-- The online levels as the server's board rules play them. Written from the level records by\n"
           "-- tests/online/online_rules_levels_test.cpp (OnlineRulesLevels.DISABLED_WriteServerLevels);\n"
           "-- do not edit by hand: the drift test compares this file with the records.\n"
           "-- Coordinates are the board's: x from the left, y from the bottom; the grid's hidden top row\n"
           "-- holds each column's spawner.\n\n"
           "return {\n"
           "    order = {";
    for (std::size_t i = 0; i < catalog->levelIds.size(); ++i) out << (i ? ", " : " ") << '"' << catalog->levelIds[i] << '"';
    out << " },\n";
    for (const auto& id : catalog->levelIds) {
        auto level = catalog->LoadBoardData(id);
        if (!level || !level->cells) return {};
        out << LevelLua(*level, id, config->targetScore);
    }
    out << "}\n";
    Match3::ResetMatch3Statics();
    return out.str();
}

// The core with server/ and the probe module in one runtime folder, as a deployment lays them.
class ProbeServer {
public:
    ProbeServer() {
        namespace fs = std::filesystem;
        for (const fs::path& from : {ServerDir(), ProbeDir()})
            for (const auto& entry : fs::directory_iterator(from))
                if (entry.path().extension() == ".lua" || entry.path().extension() == ".json")
                    fs::copy_file(entry.path(), dir_.Path() / entry.path().filename(),
                                  fs::copy_options::overwrite_existing);
        core_ = std::make_unique<GlimmarkServer::Core>();
        core_->LoadRuntime(dir_.Path());
    }

    // The RPC's answer parsed; a failure as {"failure": message}.
    nlohmann::json Call(const std::string& id, const nlohmann::json& payload) {
        return CallText(id, payload.dump());
    }
    nlohmann::json CallText(const std::string& id, const std::string& payload) {
        GlimmarkServer::RpcContext context;
        auto outcome = core_->CallRpc(id, context, payload);
        if (!outcome.found) return {{"failure", "not found: " + id}};
        if (outcome.failure) return {{"failure", outcome.failure->message}};
        return nlohmann::json::parse(outcome.payload, nullptr, false);
    }

private:
    TestSupport::TempDir dir_{"online-rules"};
    std::unique_ptr<GlimmarkServer::Core> core_;
};

}  // namespace Quillmoor::Online::OnlineRulesTest
