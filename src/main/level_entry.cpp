/*
 * Plays campaign levels one after another in the main menu scene, without the home screen.
 * WireLevelEntry waits for that scene and puts a LevelEntry in it, which builds the camera, the
 * windows hub and the puzzle controller and then enters a level from Update when _enterNext is
 * set. The controller's win and exit signals come back as the two flags _won and _enterNext, and
 * these decide which level follows. EnterLevelNumber vets the flag's text before any of this is
 * wired.
 */
#include "main/level_entry.h"

#include "core/audio/audio_module.h"
#include "core/controllers/controller.h"
#include "core/logging/log.h"
#include "core/startup/startup_scenes.h"
#include "economy/energy/energy_module.h"
#include "match3/board/board.h"
#include "match3/level/level_loader.h"
#include "match3/puzzle/puzzle_controller.h"
#include "match3_view/board/puzzle_camera.h"
#include "main/dev/play_printer.h"
#include "match3_view/level_windows_hub.h"
#include "platform/random/seeded_random.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "profile/game_data.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"

#include <charconv>
#include <memory>

namespace Quillmoor::Main {

using namespace Platform;

namespace {

class LevelEntry : public Component {
public:
    // The output stream is borrowed and must outlive the component; null means that no printer is
    // made.
    LevelEntry(std::int32_t level, std::optional<std::int32_t> seed, bool autoPlay, std::ostream* playOutput)
        : _level(level), _seed(seed), _autoPlay(autoPlay), _playOutput(playOutput) {}

protected:
    void Start() override {
        // The context may be null; the hub then gets no profile, energy or audio module from here.
        auto context = Core::Controllers::Controller::Context;
        Match3::View::Drawn::CreatePuzzleCamera();
        auto& hub = sceneObject().AddComponent<Match3::View::LevelWindowsHub>();
        if (context) {
            hub.profiles = context->Get<Profile::ProfileModule>();
            hub.energy = context->Get<Economy::EnergyModule>().get();
            if (auto audio = context->Get<Core::Modules::Audio::AudioModule>()) hub.audioPlayer = audio->GetAudioPlayer();
        }
        _hub = &hub;
        _controller = &sceneObject().AddComponent<Match3::PuzzleController>();
        _controller->SetGameUi(&hub);
        _profiles = hub.profiles;
        // The developer's level run keeps the player's progress as the home game does.
        _wins = _controller->WinMatch3Level.Subscribe([this](const Match3::BoardData& level, std::uint32_t, std::uint32_t) {
            // Set before the profile is looked up, so a win still leads on to the next level when
            // no profile is active.
            _won = true;
            auto profile = _profiles ? _profiles->GetLatestActiveProfile() : nullptr;
            if (!profile) return;
            if (profile->State) profile->State->LastMatch3LevelWon = level.index;
            profile->SetIntVariable("CurrentMatch3Retries", 0);
            // A failed save is logged and goes no further: the exception must not travel back into
            // the controller that raised the win signal.
            try {
                _profiles->Save(Profile::SaveReason::LevelWon);
            } catch (const std::exception& e) {
                Logger::Log::Error("Match3", std::string("Saving after a won level failed: ") + e.what());
            }
        });
        // Only marks the change; the next board is made in a later Update, not inside the
        // controller's own Exit signal. From level 7, an exit after a win enters 8, and an exit
        // without one enters 7 again.
        _exits = _controller->Exit.Subscribe([this] {
            if (_won) ++_level;
            _enterNext = true;
        });
        if (_playOutput) _printer = std::make_unique<PlayPrinter>(*_playOutput, hub, *_controller);
        _enterNext = true;
    }
    // The board's views live under this object: the board lets go of them before they are freed.
    void OnDisable() override {
        if (_controller) _controller->DisposeBoard();
    }
    // The flag is lowered before EnterLevel, so a level that cannot be loaded is tried once and
    // not again in each frame.
    void Update() override {
        if (_autoPlay) AutoPlay();
        if (_printer) _printer->Frame();
        if (!_enterNext) return;
        _enterNext = false;
        EnterLevel();
    }

private:
    // Measures how long the start window has been visible without a break; hiding it sets the
    // count back to 0, which arms the press for the next level's window.
    void AutoPlay() {
        auto* start = _hub ? _hub->StartMenu() : nullptr;
        if (!start || !start->sceneObject().activeInHierarchy()) {
            _startShownFor = 0;
            return;
        }
        _startShownFor += Time::deltaTime();
        // True for the one frame in which the count crosses a second. From 0.98 with a frame of
        // 0.03 the count is 1.01, and 1.01 - 0.03 is below 1, so Play is pressed; one frame later
        // 1.04 - 0.03 is past 1 and nothing happens.
        if (_startShownFor < 1.0f || _startShownFor - Time::deltaTime() >= 1.0f) return;
        Logger::Log::Info("Match3", "Auto-start: Play");
        if (auto* play = start->_playButton.Get()) play->Press();
    }

    void EnterLevel() {
        auto loaded = Match3::Level::LevelLibrary::Load(std::to_string(_level));
        if (!loaded.Ok()) {
            Logger::Log::Error("Match3", "Level " + std::to_string(_level) + " cannot be entered: " + loaded.error);
            return;
        }
        _won = false;
        // The application's generator is reseeded before the level is entered and the board's own
        // one after it, when the new board exists. This is done anew for each level entered, so a
        // level does not depend on the draws made in those before it.
        if (_seed) Platform::AppRandom::Instance().Reseed(*_seed);
        const Profile::GameData gameData = Profile::GameData::Load();
        // The loaded level gives up its ownership to the shared pointer; loaded.level is empty
        // from here on.
        _controller->Enter(std::shared_ptr<Match3::BoardData>(loaded.level.release()), &gameData, false, false);
        if (_seed)
            if (auto* board = _controller->CurrentBoard()) board->Random().Reseed(*_seed);
        Logger::Log::Info("Match3", "Entered level " + std::to_string(_level));
    }

    std::int32_t _level;
    std::optional<std::int32_t> _seed;
    bool _autoPlay = false;
    std::ostream* _playOutput = nullptr;
    std::unique_ptr<PlayPrinter> _printer;
    float _startShownFor = 0;
    Match3::View::LevelWindowsHub* _hub = nullptr;
    Match3::PuzzleController* _controller = nullptr;
    std::shared_ptr<Profile::ProfileModule> _profiles;
    // The handlers capture this. Being declared after _controller and _profiles, the connections
    // are destroyed before them.
    ScopedConnection _wins;
    ScopedConnection _exits;
    bool _won = false;
    bool _enterNext = false;
};

}  // namespace

// The error text is written only on a refusal, so a caller can tell that from an absent flag.
std::optional<std::int32_t> EnterLevelNumber(const CommandLineOptions& options, std::string* error) {
    auto it = options.developer.find("--enter-level");
    if (it == options.developer.end()) return std::nullopt;
    const std::string& text = it->second;
    std::int32_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text must be the number: "12" passes, "12a" stops at the letter, "+12" does not
    // parse, "0" is below 1, and a value too large for 32 bits sets ec.
    if (ec != std::errc() || end != text.data() + text.size() || n < 1) {
        if (error) *error = "--enter-level needs a level number from 1 up, got '" + text + "'";
        return std::nullopt;
    }
    if (!Match3::Level::LevelLibrary::Has(text)) {
        if (error) *error = "--enter-level: there is no campaign level " + text;
        return std::nullopt;
    }
    return n;
}

void WireLevelEntry(std::int32_t level, std::optional<std::int32_t> seed, bool autoPlay, std::ostream* playOutput) {
    // Static, because the connection has to outlive this call; wiring again replaces the earlier
    // one.
    static ScopedConnection onMainMenu;
    onMainMenu = SceneManager::activeSceneChanged().Subscribe([level, seed, autoPlay, playOutput](Scene*, Scene* next) {
        if (!next || next->name() != HomeDesign::Controllers::StartupScenes::MainMenu) return;
        // Dropped at the first main menu, so coming back to that scene later adds no second
        // LevelEntry.
        onMainMenu.Disconnect();
        next->CreateObject("LevelEntry").AddComponent<LevelEntry>(level, seed, autoPlay, playOutput);
    });
}

}  // namespace Quillmoor::Main
