/*
 * Wires a controller, a level board and a drawn view together so that one Sync call runs the path
 * of a server event. The controller takes the snapshot, and its rebuild handoff fills the level
 * board's cells with blocks. The constructor sets up the view and hub before the controller, and
 * the handoff before the match begins. The turn overlay stays unbuilt until ShowOverlay.
 */
#include "support/online/framed_online_board.h"

#include "match3_view/board/board_view.h"
#include "match3_view/board/puzzle_camera.h"
#include "online/online_match3_controller.h"
#include "online/presentation/online_block_spawner.h"
#include "online/presentation/online_block_type_registry.h"
#include "online/presentation/online_board_turn_overlay.h"
#include "online/presentation/online_board_view.h"
#include "online/presentation/online_match3_level_board.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"
#include "support/online/recording_match_network_client.h"

namespace Quillmoor::Online::Testing {

Json FramedOnlineBoard::MaskedLevelConfig() {
    // Indexed [x][y], one inner array per column. Columns 2 to 6 and rows 1 to 7 are true, 35 of
    // the 81 cells.
    Json mask = Json::array();
    for (int x = 0; x < 9; ++x) {
        Json column = Json::array();
        for (int y = 0; y < 9; ++y) column.push_back(x >= MinX && x <= MaxX && y >= MinY && y <= MaxY);
        mask.push_back(column);
    }
    return {{"id", "online_mask"}, {"width", 9},         {"height", 9},          {"blockTypeCount", 6},
            {"turnsPerPlayer", 15}, {"targetScore", 1500}, {"playableMask", mask}, {"boardOffset", {{"x", 0}, {"y", 0}}}};
}

Json FramedOnlineBoard::Snapshot(std::int32_t version) {
    Json cells = Json::array();
    // Types run from 1 to 6 and no two neighbours match: a step in x adds 7 (1 modulo 6), a step
    // in y adds 3. Cell (2,1) gives 17 % 6 = 5, so type 6; (3,1) gives type 1 and (2,2) type 3.
    for (int x = MinX; x <= MaxX; ++x)
        for (int y = MinY; y <= MaxY; ++y) cells.push_back({{"x", x}, {"y", y}, {"blockTypeId", 1 + (x * 7 + y * 3) % 6}});
    Json s = Json::object();
    s["type"] = "state_sync";
    s["stateVersion"] = version;
    s["turnNumber"] = version;
    // It is the rival's turn, while the hub below names the local player "me".
    s["currentPlayerId"] = "rival";
    s["gamePhase"] = "playing";
    s["lifecycle"] = "turn_active";
    s["playerOrder"] = Json::array({"me", "rival"});
    s["scores"] = {{"me", 0}, {"rival", 0}};
    s["turnsRemaining"] = {{"me", 15}, {"rival", 15}};
    s["levelConfig"] = MaskedLevelConfig();
    s["board"] = {{"width", 9}, {"height", 9}, {"cells", cells}};
    s["visualBoard"] = {{"background", "arena-01"}};
    return s;
}

FramedOnlineBoard::FramedOnlineBoard() {
    camera = &Match3::View::Drawn::CreatePuzzleCamera();
    auto& boardObject = Platform::SceneObject::Create("BoardView");
    drawn = &boardObject.AddComponent<Match3::View::Drawn::BoardView>();
    view = std::make_shared<DrawnOnlineBoardView>(*drawn);

    network = std::make_shared<RecordingMatchNetworkClient>();
    OnlineMatch3Hub hub;
    hub.isConnected = [] { return true; };
    hub.localUserId = [] { return std::string("me"); };
    hub.client = [] { return IOnlineMatch3NetworkClient::ServerClient(); };
    // The hub reports a connection but has no session to give.
    hub.session = []() -> std::optional<IOnlineMatch3NetworkClient::Session> { return std::nullopt; };
    auto& root = Platform::SceneObject::Create("OnlineMatch3Root");
    controller = &root.AddComponent<OnlineMatch3Controller>(network, hub);
    // The registry takes its data from the controller, so the controller has to exist first.
    OnlineBlockTypeRegistry::Configure(controller->LevelConfig(), controller->BoardViewData());
    level = &root.AddComponent<OnlineMatch3LevelBoard>();
    level->SetBoardView(view);
    level->Attach(*controller);
    // The callback captures these two component pointers instead of this, so it does not depend on
    // the FramedOnlineBoard staying alive.
    OnlineMatch3LevelBoard* board = level;
    OnlineMatch3Controller* session = controller;
    // Cells are read from the top of the argument, so it must be the board object and not the
    // whole "state_sync". Without a presentation board or cells nothing is spawned, and a cell
    // that GetCell does not find is skipped.
    controller->Handoffs().rebuildFromSnapshot = [board, session](const Json& snapshot) {
        auto* presentation = board->PresentationBoard();
        const Json* cells = JsonRead::Array(snapshot, "cells");
        if (!presentation || !cells) return;
        for (const Json& c : *cells) {
            auto* cell = presentation->GetCell(JsonRead::Int(c, "x").value_or(-1), JsonRead::Int(c, "y").value_or(-1));
            if (cell)
                OnlineBlockSpawner::CreateBlockFromTypeId(*cell, JsonRead::Int(c, "blockTypeId").value_or(0),
                                                          session->BoardViewData());
        }
    };
    auto begun = controller->BeginMatchAfterJoin("match-1");
    (void)begun;
    overlay = &Platform::SceneObject::Create("OnlineUi").AddComponent<OnlineMatch3BoardTurnOverlay>();
}

// Drops the shared view and network references; the raw pointers are not deleted.
FramedOnlineBoard::~FramedOnlineBoard() = default;

void FramedOnlineBoard::Sync(const Json& snapshot) { controller->OnServerEvent(snapshot); }

void FramedOnlineBoard::ShowOverlay(bool visible) {
    overlay->EnsureBuilt(camera, "NotoSansArabic");
    overlay->BindBoard(view);
    // Held in a local because Array returns a pointer, not a copy, and the mask has to live
    // through the call.
    const Json config = MaskedLevelConfig();
    overlay->ConfigureMask(JsonRead::Array(config, "playableMask"), 9, 9);
    overlay->SetVisible(visible);
}

}  // namespace Quillmoor::Online::Testing
