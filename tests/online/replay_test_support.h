#pragma once
// The replay tests' bench: the online session bench (headless engine, controller, recording
// socket) with a view-only board on the recording online view, the registry configured with the
// small look, and a turn presenter bound to the controller, its applier on that board.
//   Fill(columns)        - column x from the bottom up: type ids (0: no block)
//   BoardJson()          - the board as a server snapshot ("cells" with type, booster, jumbo)
//   TypesOf()            - the local type ids, column by column (0: no block)
//   Turn(ops, board)     - a "turn_resolved" of version `version` by `mover`, next `next`

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "online/presentation/online_block_spawner.h"
#include "online/presentation/online_block_type_registry.h"
#include "online/presentation/online_presentation_board.h"
#include "online/replay/online_match3_board_applier.h"
#include "online/replay/online_turn_presenter.h"
#include "presentation_test_support.h"
#include "support/match3/recording_views.h"
#include "support/online/online_test_support.h"
#include "support/online/recording_online_board_view.h"

namespace Quillmoor::Online::Testing {

using Columns = std::vector<std::vector<std::int32_t>>;

class ReplayFixture : public OnlineSessionFixture {
protected:
    void SetUp() override {
        OnlineSessionFixture::SetUp();
        services = std::make_unique<Match3::Testing::RecordingBoardServices>();
        look = SmallLook();
        OnlineBlockTypeRegistry::Configure(config, look);
        presenter = &MakeObject("Presenter").AddComponent<OnlineTurnPresenter>();
        presenter->Bind(*controller);
        MakeBoard(8, 8);
    }
    void TearDown() override {
        // Completions still waiting in a manual queue hold their blocks, whose views hold the
        // queue: they are run (as killed animations) so nothing is left holding itself.
        if (presenter) Applier().AbortPendingPresentation();
        view.Queue().Kill();
        presenter = nullptr;
        board.reset();
        services.reset();
        OnlineSessionFixture::TearDown();
    }

    void MakeBoard(std::int32_t width, std::int32_t height) {
        OnlineMatch3LevelConfig size = config;
        size.width = width;
        size.height = height;
        board = std::make_unique<OnlinePresentationBoard>();
        board->Initialize(&view, size);
        Applier().Configure(board.get(), &look);
        Calls().Clear();
    }
    OnlineMatch3BoardApplier& Applier() { return presenter->Applier(); }
    Match3::Testing::ViewLog& Calls() { return view.Calls(); }
    Match3::Testing::CompletionQueue& Queue() { return view.Queue(); }
    std::vector<std::string>& Sounds() { return services->sounds; }

    void Fill(const Columns& columns) {
        for (std::size_t x = 0; x < columns.size(); ++x)
            for (std::size_t y = 0; y < columns[x].size(); ++y) {
                auto* cell = board->GetCell(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
                if (cell && columns[x][y] > 0) OnlineBlockSpawner::CreateBlockFromTypeId(*cell, columns[x][y], look);
            }
        Calls().Clear();
    }
    // Every board cell; a column pattern with 0 for no block gives "blockTypeId": null.
    static Json BoardJsonOf(const Columns& columns) {
        Json cells = Json::array();
        for (std::size_t x = 0; x < columns.size(); ++x)
            for (std::size_t y = 0; y < columns[x].size(); ++y) {
                Json c = {{"x", x}, {"y", y}, {"blockTypeId", nullptr}, {"boosterType", nullptr}, {"jumboCount", 0}};
                if (columns[x][y] > 0) c["blockTypeId"] = columns[x][y];
                cells.push_back(std::move(c));
            }
        return {{"cells", std::move(cells)}};
    }
    Columns TypesOf() const {
        Columns out(static_cast<std::size_t>(board->Width()));
        for (std::int32_t x = 0; x < board->Width(); ++x)
            for (std::int32_t y = 0; y < board->Height(); ++y)
                out[static_cast<std::size_t>(x)].push_back(board->GetBlockTypeId(x, y).value_or(0));
        return out;
    }
    Match3::Cells::Cell& CellAt(std::int32_t x, std::int32_t y) { return *board->GetCell(x, y); }

    Json Turn(Json operations, Json boardJson, std::int32_t version = 2, std::string mover = "me",
              std::string next = "rival") const {
        Json t = Json::object();
        t["type"] = "turn_resolved";
        t["stateVersion"] = version;
        t["turnNumber"] = version;
        t["playerId"] = std::move(mover);
        t["nextPlayerId"] = std::move(next);
        t["gamePhase"] = "playing";
        t["operations"] = std::move(operations);
        t["board"] = std::move(boardJson);
        return t;
    }
    // Frames of `dt` until `done` holds or `seconds` have passed; the seconds it took.
    double StepUntil(const std::function<bool()>& done, double seconds, double dt = 0.01) {
        double t = 0;
        while (!done() && t < seconds) {
            Step(dt);
            t += dt;
        }
        return t;
    }
    void StepFor(double seconds, double dt = 0.01) {
        for (double t = 0; t < seconds - 1e-9; t += dt) Step(dt);
    }

    OnlineMatch3LevelConfig config;
    Match3::View::BoardViewData look;
    RecordingOnlineBoardView view;
    std::unique_ptr<Match3::Testing::RecordingBoardServices> services;
    std::unique_ptr<OnlinePresentationBoard> board;
    OnlineTurnPresenter* presenter = nullptr;
};

}  // namespace Quillmoor::Online::Testing
