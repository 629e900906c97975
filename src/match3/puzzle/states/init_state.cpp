#include "match3/puzzle/states/init_state.h"

#include "core/audio/audio_module.h"
#include "core/content/asset_loader.h"
#include "core/logging/log.h"
#include "match3/board/board.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/views/i_board_view.h"
#include "match3/views/board_view_data_loader.h"

#include <exception>
#include <string>

namespace Quillmoor::Match3 {

namespace {
constexpr std::string_view Channel = "Match3";
}  // namespace

void PuzzleController::InitState::OnEnter() {
    PuzzleState::OnEnter();
    Agent->Restart = false;
    Agent->ExitWithoutPlay = false;
    Agent->_boardDisposed = false;
    Agent->_winTheGameFinalized = false;
    stateContext.reset();
    if (Context) {
        if (auto audio = Context->Get<Core::Modules::Audio::AudioModule>()) Agent->_audioPlayer = audio->GetAudioPlayer();
    }
    // Without the asset loader (the editor scene on its own) or a level the machine stays here.
    if (!Context || !Context->Get<Core::AssetStreaming::AssetLoader>() || !Agent->_boardData) return;
    try {
        BuildBoard();
    } catch (const std::exception& e) {
        Logger::Log::Error(Channel, std::string("Unhandled error while building the board: ") + e.what());
        return;
    }
    Finished();
}

void PuzzleController::InitState::BuildBoard() {
    auto& level = *Agent->_boardData;
    View::IBoardView* view = Agent->ActiveView();
    level.Deserialize(false);
    View::HandBoardLook(*view, Agent->_audioPlayer);  // throws on a broken look: the level does not start
    Agent->_board = std::make_unique<Board>(level, view);
    QuestGiver::SetData(*Agent->_board, view, level.questData);
}

}  // namespace Quillmoor::Match3
