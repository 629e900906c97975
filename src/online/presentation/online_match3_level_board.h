#pragma once
// OnlineMatch3LevelBoard: the board an online match is shown on, made from the level the server
// names. On each snapshot the session asks it for the level's board: the level record from the
// online levels, adjusted by the server's configuration, or a plain grid of the server's size
// when the level is unknown here. It then builds the view-only presentation board once, keeps
// the board view clipped to the playable cells and enters the gameplay presentation.
//
// Server values are bounded before use: a level id must match [A-Za-z0-9_-]{1,64} to be looked
// up (any other is an unknown level; the raw id stays in the mirror for the settlement), and a
// "width" or "height" outside 1 ... 32 counts as absent.
//
// A component beside the session controller: Attach fills the controller's hand-offs, each of
// which does nothing once this component is gone.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "match3/level/board_data.h"
#include "online/online_json.h"
#include "online/presentation/online_board_view.h"
#include "online/presentation/online_presentation_board.h"
#include "platform/scene/component.h"

namespace Quillmoor::Online {

class OnlineMatch3Controller;

class OnlineMatch3LevelBoard : public Platform::Component {
public:
    static constexpr std::string_view NoBoardViewError = "BoardView is not assigned.";

    ~OnlineMatch3LevelBoard() override;

    void Attach(OnlineMatch3Controller& controller);
    void SetBoardView(std::shared_ptr<IOnlineBoardView> view) { boardView = std::move(view); }
    // Told each time a presentation board is made (the replay is configured with it).
    std::function<void(OnlinePresentationBoard& board, const Match3::View::BoardViewData& viewData)>
        presentationBoardReady;

    void EnsureBoardForLevel(const std::string& levelId, const Json* levelConfig);
    void ApplyLevelConfigFromServer(const Json* levelConfig);
    std::unique_ptr<Match3::BoardData> CreateFallbackBoardData(const Json* levelConfig) const;
    static std::shared_ptr<Match3::Cells::Cell> CreateVisibleEmptyCell(std::int32_t x, std::int32_t y);
    void SetupPresentationBoard();
    void RefreshBoardViewClip();
    // Enters the gameplay presentation with the snapshot's configuration.
    bool TryEnterPresentation(const Json& levelConfig);

    static bool IsAcceptedLevelId(std::string_view levelId);

    const std::shared_ptr<IOnlineBoardView>& BoardView() const { return boardView; }
    Match3::BoardData* LoadedBoardData() const { return loadedBoardData.get(); }
    const std::string& LoadedLevelId() const { return loadedLevelId; }
    bool BoardViewBootstrapped() const { return boardViewBootstrapped; }
    OnlinePresentationBoard* PresentationBoard() const { return presentationBoard.get(); }
    // The server's mask (none when it sent none) and the size the input gate reads it with.
    const Json* PlayableMask() const { return playableMask ? &*playableMask : nullptr; }
    std::int32_t MaskWidth() const;
    std::int32_t MaskHeight() const;
    int BoardLoads() const { return boardLoads; }

    // Drops the presentation board and the level board (a reset or a shut-down session).
    void Reset();

protected:
    void OnDestroy() override;

private:
    OnlineMatch3Controller* Controller() const;

    Platform::Ref<OnlineMatch3Controller> controller;
    std::shared_ptr<IOnlineBoardView> boardView;
    std::unique_ptr<Match3::BoardData> loadedBoardData;
    std::string loadedLevelId;
    bool boardViewBootstrapped = false;
    std::unique_ptr<OnlinePresentationBoard> presentationBoard;
    std::optional<Json> playableMask;
    int boardLoads = 0;
};

}  // namespace Quillmoor::Online
