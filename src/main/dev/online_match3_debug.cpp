/*
 * Plays one online match from connection to settled result without the online screens, as a state
 * machine that the component's Update advances once a frame. Registration prepares preferences,
 * server wiring, the event dispatcher and the launch mode, then leaves a scene builder that
 * creates the online root and the component when the scene loads. The steps start asynchronous
 * tasks, keep them in members and look at them again on later frames, so no step blocks. Success
 * and failure both pass through End, which stores the exit code outside the component and stops
 * the run.
 */
#include "main/dev/online_match3_debug.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <random>
#include <stdexcept>
#include <vector>
#include <algorithm>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <tuple>

#include "core/app/app.h"
#include "economy/currency_name.h"
#include "economy/wallet.h"
#include "main/dev/online_auto_player.h"
#include "main/startup_wiring.h"
#include "match3_view/board/puzzle_camera.h"
#include "online/economy/online_match3_economy_constants.h"
#include "online/economy/online_match3_entry_fee.h"
#include "profile/player_profile.h"
#include "online/economy/online_match3_reward_settler.h"
#include "online/network/online_match3_network_client.h"
#include "online/online_match3_controller.h"
#include "online/presentation/online_match3_level_board.h"
#include "online/presentation/online_presentation_board.h"
#include "online/quick_chat/online_quick_chat_view.h"
#include "online/replay/online_turn_presenter.h"
#include "online/root/online_match3_root.h"
#include "platform/app/engine.h"
#include "platform/files/app_paths.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "platform/random/seeded_random.h"
#include "platform/scene/component.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/util/diag.h"
#include "platform/util/event.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Main {

namespace {

using Online::Json;
using Online::OnlineMatch3Controller;

constexpr double kConnectLimitSeconds = 30;
constexpr double kCountdownSeconds = 3.8;
// Attempts that end without a settlement are counted against this. With the one second pause
// between them, a run gives up after ten attempts and nine pauses, plus the time the attempts
// themselves take.
constexpr int kSettleAttempts = 10;
constexpr double kSettleRetrySeconds = 1;
constexpr double kWindowLingerSeconds = 3;

// The code lives in a function-local static rather than in the component, so it can still be read
// after the scene and its objects are gone. It stays 0 until End stores something else.
int& ExitCode() {
    static int code = 0;
    return code;
}

// Wall-clock seconds: a headless run's frame time is its own, and the server's timers are real.
double Now() { return DevWallSeconds(); }

// The usual path is Connect, Status, Resume, Enter, Play, Settle. A match the server still has
// running jumps from Resume straight to Play. A step changes _step only after it has filled the
// task the next step will poll.
class OnlineMatch3DebugRun : public Platform::Component {
public:
    OnlineDebugMode mode;
    bool autoPlay = false;
    bool printEvents = false;
    bool headless = true;
    std::ostream* out = nullptr;
    Platform::Ref<Online::OnlineMatch3Root> root;

protected:
    void Start() override {
        _startedAt = Now();
        auto* controller = Controller();
        if (!controller) return Fail("the online root is missing");
        // Entries and settlements mirror into this profile's wallet. The coin sync never sees it:
        // the server's balance is the one this run starts from.
        _profile->CheckForNull();
        // The lambda holds its own shared_ptr, so the profile lives as long as this hook does. The
        // hook is static and outlasts the component, which is why OnDestroy clears it again.
        Online::OnlineMatch3EconomyConstants::Profile() = [profile = _profile] { return profile; };
        // The handler captures this, so the connection is kept in a member and cut before the
        // component goes away.
        if (auto* network = controller->NetworkClient()) {
            _events = network->ServerEventReceived.Subscribe([this](const Json& e) { OnEvent(e); });
        }
        if (auto* chat = root.Get() ? root->QuickChat() : nullptr) {
            _phrases = chat->PhraseShown.Subscribe([this](std::size_t stack, const std::string& sender, const std::string& text) {
                if (printEvents) Print("chat " + std::to_string(stack) + " " + sender + " " + text);
            });
        }
    }

    void Update() override {
        // After End the state machine is frozen. A headless run has already asked to quit there; a
        // windowed one keeps its last picture until _quitAt and quits here.
        if (_done) {
            if (!headless && Now() >= _quitAt) Platform::Engine::Require().Quit();
            return;
        }
        // The controller is fetched anew each frame because the root may be destroyed while the
        // run is waiting. The steps get it as a reference and need no null check of their own.
        auto* controller = Controller();
        if (!controller) return Fail("the online root is gone");
        switch (_step) {
            case Step::Connect: return Connect();
            case Step::Status: return AwaitStatus();
            case Step::Resume: return AwaitResume(*controller);
            case Step::Enter: return AwaitEnter(*controller);
            case Step::Play: return Play(*controller);
            case Step::Settle: return Settle(*controller);
        }
    }

    // Headless frames run as fast as they can with a fixed step; against a server they keep to
    // the wall clock, so the match's time on both sides agrees (and a core is not spun).
    void LateUpdate() override {
        if (headless) _pacer.Pace();
    }

    // The two subscriptions go first, since their handlers use this object.
    void OnDestroy() override {
        _events.Disconnect();
        _phrases.Disconnect();
        Online::OnlineMatch3EconomyConstants::Profile() = nullptr;
    }

private:
    enum class Step { Connect, Status, Resume, Enter, Play, Settle };

    OnlineMatch3Controller* Controller() const {
        auto* r = root.Get();
        return r ? r->Controller() : nullptr;
    }
    // The cast gives null when the controller is missing or works with another kind of client.
    // EnterWithBots turns that null into an error.
    Online::OnlineMatch3NetworkClient* Network() const {
        auto* c = Controller();
        return c ? dynamic_cast<Online::OnlineMatch3NetworkClient*>(c->NetworkClient()) : nullptr;
    }

    // Polls until the hub exists, is connected and has a session, since a connection alone is not
    // enough to ask for the entry status. Success is tested before the time limit, so a connection
    // that is ready on the very frame the 30 seconds run out still counts.
    void Connect() {
        auto* hub = Quillmoor::Nakama::NakamaController::Instance();
        if (hub && hub->IsConnected() && hub->Session()) {
            _status = Online::OnlineMatch3EntryFee::GetEntryStatusAsync();
            _step = Step::Status;
            return;
        }
        if (Now() - _startedAt > kConnectLimitSeconds) Fail("not connected to the server");
    }

    // A developer run accepts the server's gem price of the entry.
    void AwaitStatus() {
        if (!_status->IsCompleted()) return;
        if (!_status->IsCompletedSuccessfully())
            return Fail("entry status failed: " + Platform::Diag::MessageOf(_status->Exception()));
        // A reply without "gemCost" approves a cost of 0. The approval is stored before any resume
        // or entry is started, so it is in place when the entry is paid.
        Online::OnlineMatch3EntryFee::ApprovedGemCost = _status->Result().value("gemCost", 0);
        _resume = Controller()->TryResumeFromServerAsync();
        _step = Step::Resume;
    }

    void AwaitResume(OnlineMatch3Controller& controller) {
        if (!_resume->IsCompleted()) return;
        if (!_resume->IsCompletedSuccessfully())
            return Fail("resume failed: " + Platform::Diag::MessageOf(_resume->Exception()));
        // A resumed match wins over the command line: with join:MATCH_ID given and another match
        // still running, the running one is played and the mode is not looked at.
        if (_resume->Result()) {
            Print("resumed " + controller.State().MatchId);
            _step = Step::Play;
            return;
        }
        // The three ways in are different calls but all leave a Task<void> in _enter, so
        // AwaitEnter needs to know only one kind of wait.
        switch (mode.kind) {
            case OnlineDebugMode::Kind::Create: _enter = controller.StartOnlineMatch(); break;
            case OnlineDebugMode::Kind::Join: _enter = controller.ReconnectToMatch(mode.matchId); break;
            case OnlineDebugMode::Kind::Bots: _enter = EnterWithBots(controller, Network()); break;
        }
        _step = Step::Enter;
    }

    // A coroutine, so its throws end up as the task's exception and AwaitEnter prints them like
    // any other entry failure. It holds the controller by reference and the network by pointer
    // across its waits, so the online root has to outlive the task.
    static Platform::Task<void> EnterWithBots(OnlineMatch3Controller& controller, Online::OnlineMatch3NetworkClient* network) {
        auto* hub = Quillmoor::Nakama::NakamaController::Instance();
        if (!network || !hub) throw std::runtime_error("no match socket");
        auto create = network->CreateMatchWithBotsAsync(hub->Client(), hub->Session(), 2, true);
        const bool joined = co_await create;
        if (!joined) throw std::runtime_error("the match with a bot was not made");
        // The match id is read only after the join succeeded, because the network client learns it
        // from that join.
        auto begin = controller.BeginMatchAfterJoin(network->MatchId());
        co_await begin;
    }

    void AwaitEnter(OnlineMatch3Controller& controller) {
        if (!_enter->IsCompleted()) return;
        if (!_enter->IsCompletedSuccessfully())
            return Fail("entering the match failed: " + Platform::Diag::MessageOf(_enter->Exception()));
        // A task that ended without an exception does not prove that a match was entered, so the
        // id and the client phase are checked as well before play begins.
        const std::string id = controller.State().MatchId;
        if (id.empty() || controller.State().ClientPhase == Online::OnlineClientPhase::Disconnected)
            return Fail("no match was entered");
        // The id is printed for a second player to use: if this run prints "match abc.n1", another
        // is started with join:abc.n1. A joining run was given its id, so it prints none.
        if (mode.kind == OnlineDebugMode::Kind::Create) Print("match " + id);
        _step = Step::Play;
    }

    void Play(OnlineMatch3Controller& controller) {
        auto& state = controller.State();
        // Three things must agree before settling: the server's phase is finished, the local phase
        // has reached the match end, and no turn is still being presented. The server's word alone
        // would cut off the showing of the last turn.
        if (state.GamePhase == Online::ServerStrings::Finished && state.UiPhase == Online::OnlineMatch3UiPhase::MatchEnd &&
            !controller.IsTurnPresentationActive()) {
            _step = Step::Settle;
            return;
        }
        // The online screens' pre-game countdown, without the screens.
        if (state.UiPhase == Online::OnlineMatch3UiPhase::Countdown && !controller.IsPregameCountdownActive &&
            !controller.PregameCountdownCompleted()) {
            controller.BeginPregameCountdown();
            _countdownAt = Now();
        }
        // The time is wall-clock: a countdown begun at 100.0 is completed on the first frame at or
        // after 103.8, whatever the frame rate.
        if (controller.IsPregameCountdownActive && Now() - _countdownAt >= kCountdownSeconds)
            controller.CompletePregameCountdown();
        // Without --auto-play this step still runs the countdown and notices the end, but sends no
        // phrase and makes no move.
        if (!autoPlay) return;
        SayOnePhrase();
        _player.Update(controller, root.Get());
    }

    // One phrase of the tray a match, once chat is ready.
    void SayOnePhrase() {
        auto* chat = root.Get() ? root->QuickChat() : nullptr;
        // Chat that is not ready, or an empty tray, leaves the flag unset and is tried again next
        // frame. Once a button is found the flag is set before sending, so a phrase is not
        // repeated even if its sending fails.
        if (_saidPhrase || !chat || !chat->Ready() || !chat->CanChat()) return;
        const auto buttons = chat->ActiveButtons();
        if (buttons.empty()) return;
        _saidPhrase = true;
        chat->Send(buttons.front()->Id());
    }

    // Handles three situations in turn: an attempt still running, an attempt that just ended, and
    // no attempt. An exception and an empty result are treated alike, as a failed attempt.
    void Settle(OnlineMatch3Controller& controller) {
        if (_settle && !_settle->IsCompleted()) return;
        if (_settle) {
            if (_settle->IsCompletedSuccessfully() && _settle->Result()) return Finish(controller, *_settle->Result());
            // The ended task is dropped so that the next pass sees no attempt and waits for
            // _settleAt. That time starts at 0, so the first attempt is not delayed; one that
            // fails at 50.0 is repeated from 51.0.
            _settle.reset();
            if (++_settleAttempts >= kSettleAttempts) return Fail("the result was not settled");
            _settleAt = Now() + kSettleRetrySeconds;
        }
        if (Now() < _settleAt) return;
        _settle = Online::OnlineMatch3RewardSettler::TrySettleAsync(&controller.State());
    }

    void Finish(OnlineMatch3Controller& controller, const Online::OnlineMatch3RewardSettler::Settlement& settled) {
        const auto& state = controller.State();
        std::string scores;
        // Scores follow the seat order and not the map's order, and a player without an entry
        // counts as 0. With order a, b and only a's 120 in the map, the text is "120:0".
        for (const auto& player : state.PlayerOrder) {
            if (!scores.empty()) scores += ":";
            const auto it = state.Scores.find(player);
            scores += std::to_string(it == state.Scores.end() ? 0 : it->second);
        }
        Print("result " + settled.Outcome + " scores " + scores + " coins " +
              std::to_string(_profile->Wallet->GetAmount(Economy::CurrencyName::Coin)));
        End(0);
    }

    void OnEvent(const Json& e) {
        if (!printEvents || !e.is_object()) return;
        // Only the listed keys that the event really has are copied, so lines stay short and
        // larger parts of an event, such as a board, are left out.
        Json line = Json::object();
        for (const char* key : {"type", "stateVersion", "turnNumber", "lifecycle", "playerId", "currentPlayerId",
                                "nextPlayerId", "turnReason", "scores", "disconnectedPlayers", "reason", "winnerId"})
            if (e.contains(key)) line[key] = e[key];
        Print("event " + line.dump());
    }

    void Fail(const std::string& why) {
        if (out) *out << "online-debug: " << why << std::endl;
        End(1);
    }
    // Marks the run as done before quitting, so a frame that still comes after the request does
    // not run a step again. A windowed run only gets its quit time here, 3 seconds ahead.
    void End(int code) {
        _done = true;
        ExitCode() = code;
        _quitAt = Now() + kWindowLingerSeconds;
        if (headless) Platform::Engine::Require().Quit();
    }
    void Print(const std::string& line) {
        if (out) *out << line << std::endl;
    }

    Step _step = Step::Connect;
    WallClockPacer _pacer;
    OnlineAutoPlayer _player;
    bool _done = false;
    bool _saidPhrase = false;
    double _startedAt = 0, _countdownAt = 0, _settleAt = 0, _quitAt = 0;
    int _settleAttempts = 0;
    // A profile made for this run alone and shared with the economy hook. Finish reads the coins
    // it prints from its wallet.
    std::shared_ptr<Profile::PlayerProfileV3> _profile = std::make_shared<Profile::PlayerProfileV3>();
    // The four tasks are empty until the step before them starts them. The waiting steps for
    // status, resume and entry use theirs without checking for that, so a new path into one of
    // these steps must fill its task first.
    std::optional<Platform::Task<Json>> _status;
    std::optional<Platform::Task<bool>> _resume;
    std::optional<Platform::Task<void>> _enter;
    std::optional<Platform::Task<std::optional<Online::OnlineMatch3RewardSettler::Settlement>>> _settle;
    Platform::ScopedConnection _events;
    Platform::ScopedConnection _phrases;
};

}  // namespace

// Matching is exact and case-sensitive. "join:abc.n1" gives Join with the id "abc.n1"; "join:"
// alone, an id of 81 characters or one with a space gives no value.
std::optional<OnlineDebugMode> OnlineDebugMode::Parse(const std::string& text) {
    if (text == "create") return OnlineDebugMode{Kind::Create, {}};
    if (text == "bots") return OnlineDebugMode{Kind::Bots, {}};
    constexpr std::string_view join = "join:";
    // Searching backwards from position 0 can match only at the start, so this is a plain prefix
    // test.
    if (text.rfind(join, 0) == 0) {
        const std::string id = text.substr(join.size());
        // A server's match id: "<uuid>.<node>" in letters, digits, dots, dashes and underscores.
        if (id.empty() || id.size() > 80 || id.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_") != std::string::npos)
            return std::nullopt;
        return OnlineDebugMode{Kind::Join, id};
    }
    return std::nullopt;
}

bool WantsOnlineMatch3Debug(const CommandLineOptions& options) { return options.developer.count("--online-debug") > 0; }

// Call it only when WantsOnlineMatch3Debug is true, since the flag's value is read with at(),
// which throws when the flag is absent. The data folder is set first because the preferences are
// opened inside it.
void RegisterOnlineMatch3DebugScene(Platform::Engine& engine, const CommandLineOptions& options, std::ostream& out) {
    if (!options.dataDir.empty()) Platform::AppPaths::Configure(std::filesystem::path(options.dataDir));
    // The device's seen results and paid entries outlive the run, as in the game.
    try {
        // Preferences that can't be opened are reported and the run goes on, since a match can be
        // played without them.
        Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::OpenInDataFolder()));
    } catch (const std::exception& e) {
        out << "online-debug: preferences not opened: " << e.what() << std::endl;
    }
    WireGameServer(options);
    // The network's callbacks reach the game through the frame dispatcher.
    Platform::SceneObject& dispatcher = Platform::SceneObject::Create("_EventDispatcher");
    // Loading the debug scene would otherwise remove the dispatcher together with the scene it was
    // created in.
    Platform::DontDestroyOnLoad(dispatcher);
    dispatcher.AddComponent<EventDispatcherHost>();
    Online::OnlineMatch3Root::RegisterPrototype();
    // A value that Parse refuses falls back to the default mode, which creates a match.
    OnlineDebugMode mode = OnlineDebugMode::Parse(options.developer.at("--online-debug")).value_or(OnlineDebugMode{});
    const bool autoPlay = options.developer.count("--auto-play") > 0;
    const bool printEvents = options.developer.count("--print-events") > 0;
    const bool headless = options.headless;
    std::ostream* output = &out;
    // The builder runs later, when the scene is loaded, so it takes copies of the mode and flags.
    // The output stream is only pointed to and must live as long as the scene.
    engine.scenes().RegisterScene(kOnlineMatch3DebugScene, [=](Platform::Scene& scene) {
        Match3::View::Drawn::CreatePuzzleCamera();
        auto& matchRoot = Platform::Instantiate(Online::OnlineMatch3Root::PrototypeName);
        auto& run = scene.CreateObject("OnlineMatch3DebugRun").AddComponent<OnlineMatch3DebugRun>();
        run.mode = mode;
        run.autoPlay = autoPlay;
        run.printEvents = printEvents;
        run.headless = headless;
        run.out = output;
        // The root is handed over here because the component's Start already needs it to reach the
        // controller.
        run.root = matchRoot.GetComponent<Online::OnlineMatch3Root>();
    });
    // The hub comes with the online launch mode; its start-up connect runs on its own.
    AppLifeCycle::App::SetBootstrapLaunchMode(HomeDesign::Controllers::GameMode::RemoteHost);
}

int OnlineMatch3DebugExitCode() { return ExitCode(); }

}  // namespace Quillmoor::Main
