#pragma once
// The developer's level test scene: every built-in level, picked by number or stepped through,
// played straight on a board with the head-up display and free power-ups; no profile, wallet,
// energy, windows or rewards. Shows "[ WIN ]" or "[ LOSE ]" at the end and can restart.
// The scene's widgets call the operations below; the state they show is read back from here.

#include "match3/level/board_data.h"
#include "match3/puzzle/i_level_windows.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/util/event.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Match3 {
class Board;
}
namespace Quillmoor::Core::Modules::Audio {
class AudioPlayer;
}

namespace Quillmoor::Match3::View {

class IBoardView;

class LevelSelector : public Platform::Component {
public:
    using Rgba = std::array<float, 4>;
    static constexpr Rgba Red{1, 0, 0, 1};

    LevelSelector();
    ~LevelSelector() override;

    // Levels to choose from; by default every built-in level, loaded at start.
    void SetLevels(std::vector<std::shared_ptr<BoardData>> levels) { _levels = std::move(levels); _levelsSet = true; }
    void SetBoardView(IBoardView* view) { _externalView = view; }
    void SetGameUi(IMatch3GameUi* ui) { _ui = ui; }

    // Scene start: levels, view, the number field ("1") and the panel.
    void Begin();
    // Select and restart.
    void InitGame();
    void NextLevel();
    void PreviousLevel();
    void TogglePanel();
    // One typed character, with the field's text as it was before it; 0 refuses it.
    char OnValidateInput(const std::string& textBefore, char typed);
    // Typing into the field (validated), as the field widget does.
    void Type(char c);
    void Tick(float deltaTime);

    std::string inputText;
    Rgba inputColor{1, 1, 1, 1};
    Rgba normalInputColor{1, 1, 1, 1};
    bool resultShown = false;
    std::string resultText;
    // The panel's slide: its anchored vertical position and the heights it is measured by.
    float panelHeight = 400;
    float toggleButtonHeight = 60;
    float panelY = 0;
    bool Shown() const { return _show; }

    const std::vector<std::shared_ptr<BoardData>>& Levels() const { return _levels; }
    const std::shared_ptr<BoardData>& Selected() const { return _boardData; }
    Board* CurrentBoard() const { return _board.get(); }

protected:
    void Start() override {
        _inScene = true;
        Begin();
    }
    void Update() override;

private:
    std::shared_ptr<BoardData> FindLevel(std::int32_t index) const;
    void DisposeBoard();
    IBoardView* ActiveView();
    // From the built-in prototype "AudioPlayer", once.
    Core::Modules::Audio::AudioPlayer* MakeAudioPlayer();

    std::vector<std::shared_ptr<BoardData>> _levels;
    bool _levelsSet = false;
    bool _inScene = false;  // started by its object (the drawn view goes under it)
    bool _lookFailed = false;
    std::shared_ptr<BoardData> _boardData;
    std::unique_ptr<Board> _board;
    IBoardView* _externalView = nullptr;
    std::unique_ptr<IBoardView> _ownView;
    Platform::Ref<Platform::Component> _drawnView;
    Platform::Ref<Core::Modules::Audio::AudioPlayer> _audioPlayer;
    IMatch3GameUi* _ui = nullptr;
    bool _show = true;
    Platform::ConnectionBag _uiConnections;
    Platform::ConnectionBag _questConnections;
    struct Slide {
        float from = 0, to = 0, elapsed = 0;
    };
    std::optional<Slide> _slide;
};

}  // namespace Quillmoor::Match3::View
