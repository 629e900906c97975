// The engine's behaviour, pinned: every built-in level played by the automatic player with
// seeds 1 to 5 must take the same swipes and end on the same board as when the table in
// campaign_digest.h was written. A change that alters any cascade, refill, random draw or
// move choice shows here. To rewrite the table after an intended change of behaviour, run
// this test with QUILLMOOR_WRITE_DIGEST=<path of campaign_digest.h>.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "campaign_level_ids.h"
#include "campaign_digest.h"
#include "match3/cells/cell.h"
#include "match3/level/level_loader.h"
#include "platform/random/seeded_random.h"
#include "states_fixture.h"
#include "support/reset_statics.h"

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;

std::uint64_t Fnv1a(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string MovesText(const std::vector<Editor::PlayerMove>& moves) {
    std::string out;
    for (const auto& m : moves) out += m.position.ToString() + ToString(m.direction) + ";";
    return out;
}

// Every cell with its flags and its modules in container order, each with its members.
std::string BoardText(Board& board) {
    std::string out;
    for (std::int32_t x = 0; x < board.Width(); ++x)
        for (std::int32_t y = 0; y < board.Height(); ++y) {
            Cells::Cell* cell = board.CellAt(x, y);
            if (!cell) continue;
            out += cell->position.ToString() + (cell->IsVisible ? "v" : "-") +
                   std::to_string(static_cast<int>(cell->HitType)) + "/" +
                   std::to_string(static_cast<int>(cell->MatchType)) + "/" + std::to_string(cell->damage) + ":";
            for (auto* m : cell->GetModules()) {
                nlohmann::ordered_json members = nlohmann::ordered_json::object();
                m->WriteJsonMembers(members);
                out += m->type + "|" + m->IdOrEmpty() + "|" + m->layerName.value_or("") + "|" +
                       std::to_string(m->order) + "|" + members.dump() + ",";
            }
            out += "\n";
        }
    // The generator's position: the same number of draws were made.
    Platform::SeededRandom after = board.Random();
    out += std::to_string(after.NextUInt64());
    return out;
}

struct Played {
    std::string outcome;
    std::uint64_t moves, board;
};

Played Play(const std::string& id, std::int32_t seed) {
    Quillmoor::Testing::ResetAllStatics();
    // Some goals aim at a random cell with the app's generator; the level runner seeds it too.
    Platform::AppRandom::Instance().Reseed(seed);
    auto loaded = Level::LevelLibrary::Load(id);
    if (!loaded.Ok()) return {"load error: " + loaded.error, 0, 0};
    Editor::LevelPlayer player(*loaded.level, nullptr, seed);
    const auto outcome = player.PlayAuto();
    return {Editor::ToString(outcome), Fnv1a(MovesText(player.MovesTaken())), Fnv1a(BoardText(player.GetBoard()))};
}

void WriteTable(const char* path, const std::vector<std::pair<std::pair<std::string, std::int32_t>, Played>>& rows) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "#pragma once\n// Written by campaign_digest_test.cpp (QUILLMOOR_WRITE_DIGEST); do not edit by hand.\n"
           "// Per built-in level and seed: how the automatic player's game ended, and digests of the\n"
           "// swipes it made and of the final board.\n\n#include <cstdint>\n\n"
           "namespace Quillmoor::Match3::Testing {\n\n"
           "struct CampaignDigestRow {\n    const char* level;\n    std::int32_t seed;\n    const char* outcome;\n"
           "    std::uint64_t moves;\n    std::uint64_t board;\n};\n\n"
           "inline constexpr CampaignDigestRow kCampaignDigest[] = {\n";
    auto quoted = [](const std::string& text) {
        std::string q = "\"";
        for (char c : text) {
            if (c == '"' || c == '\\') q += '\\';
            q += c;
        }
        return q + "\"";
    };
    char hex[64];
    for (const auto& [key, p] : rows) {
        out << "    {" << quoted(key.first) << ", " << key.second << ", " << quoted(p.outcome) << ", ";
        std::snprintf(hex, sizeof hex, "0x%016llxull, 0x%016llxull", static_cast<unsigned long long>(p.moves),
                      static_cast<unsigned long long>(p.board));
        out << hex << "},\n";
    }
    out << "};\n\n}  // namespace Quillmoor::Match3::Testing\n";
}

class CampaignDigest : public Match3Test {};

TEST_F(CampaignDigest, EveryLevelAndSeedPlaysAsRecorded) {
    Level::LevelLibrary::ResetForTests();
    std::map<std::pair<std::string, std::int32_t>, const CampaignDigestRow*> recorded;
    for (const auto& row : kCampaignDigest) recorded[{row.level, row.seed}] = &row;

    std::vector<std::pair<std::pair<std::string, std::int32_t>, Played>> rows;
    for (const auto& id : Testing::CampaignLevelIds())
        for (std::int32_t seed = 1; seed <= 5; ++seed) rows.push_back({{id, seed}, Play(id, seed)});
    Quillmoor::Testing::ResetAllStatics();

    if (const char* path = std::getenv("QUILLMOOR_WRITE_DIGEST")) {
        WriteTable(path, rows);
        GTEST_SKIP() << "wrote " << path;
    }
    EXPECT_EQ(recorded.size(), rows.size()) << "levels were added or removed since the table was written";
    for (const auto& [key, p] : rows) {
        auto it = recorded.find(key);
        if (it == recorded.end()) {
            ADD_FAILURE() << "level " << key.first << " seed " << key.second << " has no recorded row";
            continue;
        }
        const CampaignDigestRow& r = *it->second;
        EXPECT_EQ(p.outcome, r.outcome) << "level " << key.first << " seed " << key.second;
        EXPECT_EQ(p.moves, r.moves) << "level " << key.first << " seed " << key.second << ": other swipes";
        EXPECT_EQ(p.board, r.board) << "level " << key.first << " seed " << key.second << ": another final board";
    }
}

}  // namespace
}  // namespace Quillmoor::Match3
