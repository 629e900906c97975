/*
 * Runs one test level at a time on a real board, from choosing it by number to showing its result.
 * Begin must come first: it fills the level list, picks a view and records whether the board's
 * look loaded, which InitGame checks before it builds anything. InitGame turns the field's text
 * into a level, tears down the previous run, then wires view, head-up display, board and
 * QuestGiver together. Tick moves the panel and the board forward, while the result arrives
 * through the QuestGiver subscription.
 */
#include "match3/editor/level_selector.h"

#include "core/logging/log.h"
#include "core/ui/clickable_object.h"
#include "match3/board/board.h"
#include "match3/level/level_loader.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/views/board_view_data_loader.h"
#include "core/audio/audio_player.h"
#include "match3/views/board_view_factory.h"
#include "match3/views/i_grid_click_detector.h"
#include "match3/views/null_board_view.h"
#include "platform/render/camera.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/scene_tree.h"
#include "platform/time/time.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

namespace Quillmoor::Match3::View {

namespace {

// Accepts only text that is a 32-bit integer from start to end: "12" gives 12, while "12a", a lone
// "+" and 2147483648 give nothing.
std::optional<std::int32_t> ParseInt(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars takes a minus sign but no plus, so a leading plus is skipped by hand.
    if (*begin == '+') ++begin;
    std::int32_t value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

LevelSelector::LevelSelector() = default;

LevelSelector::~LevelSelector() {
    // The handlers capture this, so they are cut before any member is destroyed.
    _uiConnections.DisconnectAll();
    _questConnections.DisconnectAll();
    DisposeBoard();
}

// Picks a view in order of preference: the one set from outside, the drawn one already made, a new
// drawn one, then a NullBoardView. A drawn view needs an installed factory and a started
// component, since it is created under the scene object.
IBoardView* LevelSelector::ActiveView() {
    if (_externalView) return _externalView;
    if (auto* drawn = dynamic_cast<IBoardView*>(_drawnView.Get())) return drawn;
    if (BoardViewFactory::Installed() && _inScene) {
        _drawnView = BoardViewFactory::Create(sceneObject());
        if (auto* drawn = dynamic_cast<IBoardView*>(_drawnView.Get())) return drawn;
    }
    if (!_ownView) _ownView = std::make_unique<NullBoardView>();
    return _ownView.get();
}

Core::Modules::Audio::AudioPlayer* LevelSelector::MakeAudioPlayer() {
    using Core::Modules::Audio::AudioPlayer;
    // Reused while the reference still resolves, so calling Begin again adds no second player.
    if (_audioPlayer) return _audioPlayer.Get();
    auto* tree = Platform::SceneTree::Current();
    if (!tree) return nullptr;
    if (!tree->HasPrototype(AudioPlayer::PrototypeName))
        tree->RegisterPrototype(std::string(AudioPlayer::PrototypeName), &AudioPlayer::BuildPrototype);
    Platform::SceneObject& object = Platform::Instantiate(AudioPlayer::PrototypeName, nullptr);
    _audioPlayer = object.GetComponent<AudioPlayer>();
    return _audioPlayer.Get();
}

void LevelSelector::Begin() {
    // Levels given through SetLevels are kept, even an empty list; otherwise the library is read
    // once, and a level that fails to load is logged and left out.
    if (!_levelsSet) {
        _levels.clear();
        for (const auto& id : Level::LevelLibrary::Ids()) {
            auto loaded = Level::LevelLibrary::Load(id);
            if (loaded.Ok())
                _levels.push_back(std::shared_ptr<BoardData>(loaded.level.release()));
            else
                Logger::Log::Warn("Match3", "Level " + id + " skipped: " + loaded.error);
        }
        _levelsSet = true;
    }
    normalInputColor = inputColor;
    IBoardView* view = ActiveView();
    // logged; no level starts on a broken look
    const bool drawn = _drawnView && view == dynamic_cast<IBoardView*>(_drawnView.Get());
    // Only the drawn view gets an audio player; an external or null view is handed nullptr.
    _lookFailed = !TryHandBoardLook(*view, drawn ? MakeAudioPlayer() : nullptr);
    inputText = "1";
    _show = true;
    resultShown = false;
}

// Matches the level's own index field, not its place in the list; null entries are passed over and
// the first match wins.
std::shared_ptr<BoardData> LevelSelector::FindLevel(std::int32_t index) const {
    for (const auto& level : _levels)
        if (level && level->index == index) return level;
    return nullptr;
}

char LevelSelector::OnValidateInput(const std::string& textBefore, char typed) {
    if (auto number = ParseInt(textBefore)) {
        // The lookup sees the text without the new character: typing '2' after "1" selects level 1
        // here, and InitGame later parses the whole "12".
        _boardData = FindLevel(*number);
        inputColor = _boardData ? normalInputColor : Red;
    } else {
        inputColor = normalInputColor;
    }
    return std::isdigit(static_cast<unsigned char>(typed)) ? typed : '\0';
}

void LevelSelector::Type(char c) {
    if (char accepted = OnValidateInput(inputText, c)) inputText.push_back(accepted);
}

// A text that is not a number gives 0; never below 0.
static std::string Step(const std::string& text, std::int32_t delta) {
    auto n = ParseInt(text);
    if (!n) return "0";
    // Widened to 64 bits so that 2147483647 plus 1 cannot overflow before the clamp brings it back
    // to 2147483647.
    const std::int64_t next = static_cast<std::int64_t>(*n) + delta;
    return std::to_string(std::clamp<std::int64_t>(next, 0, std::numeric_limits<std::int32_t>::max()));
}

void LevelSelector::NextLevel() {
    inputText = Step(inputText, 1);
    resultShown = false;
}

void LevelSelector::PreviousLevel() {
    inputText = Step(inputText, -1);
    resultShown = false;
}

// Quest handlers go first, so nothing QuestGiver or the board does while shutting down can reach
// this object. The _board pointer stays set afterwards; InitGame replaces it.
void LevelSelector::DisposeBoard() {
    _questConnections.DisconnectAll();
    QuestGiver::Dispose();
    if (_board) _board->Dispose();
}

// An unknown number turns the field red and leaves the running board alone. Text that is not a
// number, such as an empty field, restarts the level selected before, if there is one.
void LevelSelector::InitGame() {
    if (auto number = ParseInt(inputText)) {
        _boardData = FindLevel(*number);
        if (!_boardData) {
            inputColor = Red;
            return;
        }
    } else if (!_boardData) {
        return;
    }
    if (_lookFailed) return;

    // Without this, each restart would add another set of handlers and one power-up press would be
    // handled several times.
    _uiConnections.DisconnectAll();
    DisposeBoard();

    auto& level = *_boardData;
    // Rebuilds the cells from the stored JSON, so a restart does not begin with the cells of the
    // last run. It has to precede the view and the board, which both receive this level.
    level.Deserialize(false);
    IBoardView* view = ActiveView();
    view->SetBoardData(level);
    if (_ui) {
        _ui->Init(level, nullptr, false, 0);
        _ui->EnableDebugPowerUps();
        _uiConnections += _ui->PowerUpSelected.Subscribe([this](const Profile::PowerUpData& pack) {
            _ui->SelectPowerUp(pack);
            if (_board) _board->CacheBoosterUnderFinger(pack.BoosterType);
        });
        _uiConnections += _ui->PowerUpReleased.Subscribe([this](const Profile::PowerUpData& pack) {
            _ui->UnSelectPowerUp(pack);
            if (_board) _board->ClearBoosterUnderFinger();
        });
    }
    _board = std::make_unique<Board>(level, view);
    // The board camera of the scene takes the presses.
    if (auto* tagged = Platform::SceneObject::FindWithTag("match3_camera"))
        if (auto* camera = tagged->GetComponent<Platform::Camera>()) {
            IGridClickDetector::SetCamera(camera);
            if (auto* clicks = Utilities::ClickableObjectSystem::Instance()) clicks->SetCamera(camera, false, true);
        }
    QuestGiver::SetData(*_board, view, level.questData);
    _questConnections += QuestGiver::OnBlocksMatched().Subscribe([this](const MoveData& move) {
        if (_ui) _ui->UpdateOnMatches(move);
    });
    // Clears the event before subscribing; the other way round would drop the handler added below.
    QuestGiver::OnFinished().Clear();
    _questConnections += QuestGiver::OnFinished().Subscribe([this](const Match3Result& result) {
        resultShown = true;
        resultText = result.winStatus == WinStatus::Win ? "[ WIN ]" : "[ LOSE ]";
    });
    resultShown = false;
}

void LevelSelector::TogglePanel() {
    // With the default heights this is 2 * (400 - 2 * 60) = 560, so a shown panel heads for -560
    // and a hidden one for 560.
    const float d = 2.0f * (panelHeight - 2.0f * toggleButtonHeight);
    // Starts from the current panelY. Toggling during a slide restarts it towards the same end,
    // because _show flips only when a slide completes.
    _slide = Slide{panelY, _show ? -d : d, 0.0f};
    resultShown = false;
}

void LevelSelector::Tick(float deltaTime) {
    if (_slide) {
        _slide->elapsed += deltaTime;
        // A slide lasts one second: from 0 to -560, panelY is -140 after 0.25 s. The cap keeps a
        // long frame from overshooting.
        const float t = std::min(_slide->elapsed / 1.0f, 1.0f);
        panelY = _slide->from + (_slide->to - _slide->from) * t;
        if (t >= 1.0f) {
            _slide.reset();
            _show = !_show;
        }
    }
    if (_board) _board->Update(deltaTime);
}

void LevelSelector::Update() { Tick(Platform::Time::deltaTime()); }

}  // namespace Quillmoor::Match3::View
