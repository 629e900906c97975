#include "main/dev/auto_online.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "home_design/meta/meta_controller.h"
#include "home_ui/game_ui_manager.h"
#include "match3_view/windows/online_match3_menu.h"
#include "main/dev/dev_input_lines.h"
#include "main/dev/dev_online_steps.h"
#include "main/dev/online_auto_player.h"
#include "online/names/online_match3_player_display_names.h"
#include "online/online_match3_controller.h"
#include "online/online_match3_state.h"
#include "online/root/online_match3_root.h"
#include "online_ui/controller/online_match3_ui_controller.h"
#include "online_ui/overlay/online_match3_overlay.h"
#include "platform/app/engine.h"
#include "platform/scene/component.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/scene_tree.h"
#include "platform/tasks/task.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Main {

namespace {

using Online::OnlineMatch3UiPhase;
using OnlineUi::OnlineMatch3UiController;

constexpr double kAutoOnlineConnectSeconds = 30;
constexpr double kAutoOnlineLimitSeconds = 120;
// The end screen asks again every 5 s while the server does not answer.
constexpr double kAutoOnlineSettleSeconds = 60;

int& AutoOnlineCode() {
    static int code = 0;
    return code;
}

class AutoOnlineRun : public Platform::Component {
public:
    int playerCount = 2;
    int matches = 1;
    bool headless = true;
    // Set: the button waits for a "go" line on standard input.
    std::shared_ptr<DevInputLines> hold;

protected:
    void Update() override {
        if (_done) return;
        const double now = DevWallSeconds();
        switch (_step) {
            case Step::Home: return WaitForHome(now);
            case Step::Open: return AwaitOpen();
            case Step::Lobby: return PressPlayers(now);
            case Step::Search: return AwaitMatch(now);
            case Step::Play: return Play(now);
            case Step::Settle: return AwaitSettlement(now);
        }
    }
    void LateUpdate() override {
        if (headless) _pacer.Pace();
    }

private:
    enum class Step { Home, Open, Lobby, Search, Play, Settle };

    void WaitForHome(double now) {
        const DevHome home = DevHomeConnected(now, _homeAt, kAutoOnlineConnectSeconds);
        if (home == DevHome::NotConnected) Fail("not connected to the server");
        if (home != DevHome::Connected) return;
        _open = OnlineUi::OnlineMatch3OverlayEntry::TryGoToMultiplayerSceneAsync();
        _step = Step::Open;
    }

    void AwaitOpen() {

        if (!_open->IsCompleted()) return;
        if (!_open->IsCompletedSuccessfully() || !_open->Result()) return Fail("the online mode did not open");
        _step = Step::Lobby;
    }

    // The screens of the overlay, through the home screen's online menu.
    OnlineMatch3UiController* Screens() const { return DevOnlineScreens(); }

    void PressPlayers(double now) {
        auto* ui = Screens();

        if (!ui || !ui->Controller() || ui->visiblePhase() != OnlineMatch3UiPhase::Lobby) return;
        auto* button = (playerCount == 4 ? ui->fourPlayersButton : ui->twoPlayersButton).Get();
        if (!button || !button->interactable()) return;
        if (hold && !Released()) return;
        _pressedAt = now;
        button->Press();
        _step = Step::Search;
    }

    bool Released() {
        if (!_readyPrinted) {
            _readyPrinted = true;
            Print("lobby ready");
        }
        const bool ended = hold->ended;  // read first: the reader sets it after its last line
        for (const auto& line : hold->Take())
            if (line == "go") return true;
        if (ended) Fail("standard input ended before \"go\"");
        return false;
    }

    void AwaitMatch(double now) {
        auto* ui = Screens();
        if (!ui || !ui->Controller()) return Fail("the online screens are gone");
        const DevSearchOutcome search = ReadDevSearch(*ui, now - _pressedAt);
        if (!search.failure.empty()) return Fail(search.failure);
        if (!search.joined && now - _pressedAt > kAutoOnlineLimitSeconds) return Fail("no match within the time limit");
        if (!search.joined) return;
        for (const auto& line : search.lines) Print(line);
        _step = Step::Play;
    }

    void Play(double now) {
        auto* ui = Screens();
        auto* controller = ui ? ui->Controller() : nullptr;
        if (!controller) return Fail("the online screens are gone");
        const auto& state = controller->State();
        if (!_seatsPrinted && state.PlayerOrder.size() >= 2) {
            _seatsPrinted = true;
            int bots = 0;
            for (const auto& id : state.PlayerOrder) bots += Online::OnlineMatch3PlayerDisplayNames::IsBotPlayerId(id) ? 1 : 0;
            Print("seats " + std::to_string(state.PlayerOrder.size()) + " bots " + std::to_string(bots));
        }
        if (state.GamePhase == Online::ServerStrings::Finished && state.UiPhase == OnlineMatch3UiPhase::MatchEnd) {
            _endedAt = now;
            _step = Step::Settle;
            return;
        }
        _player.Update(*controller, Platform::SceneObject::FindObjectOfType<Online::OnlineMatch3Root>(true));
    }

    // The end screen's settlement of this match, then the next match or the end.
    void AwaitSettlement(double now) {
        auto* ui = Screens();
        auto* controller = ui ? ui->Controller() : nullptr;
        if (!controller) return Fail("the online screens are gone");
        const auto& state = controller->State();
        const auto& settled = ui->lastSettlement();
        if (!settled || state.MatchId.empty() || ui->rewardsSettledMatchId != state.MatchId || settled->MatchId != state.MatchId) {
            if (now - _endedAt > kAutoOnlineSettleSeconds) Fail("the reward was not settled");
            return;
        }
        if (_reportedMatchId != state.MatchId) {
            _reportedMatchId = state.MatchId;
            Report(state, *settled);
            if (++_played >= matches) return End(0);
        }
        auto* again = ui->playAgainButton.Get();
        if (!again || !again->interactable()) return;
        _seatsPrinted = false;
        _pressedAt = now;
        again->Press();
        _step = Step::Search;
    }

    static void Report(const Online::OnlineMatch3State& state, const Online::OnlineMatch3RewardSettler::Settlement& settled) {
        std::string scores;
        auto scoreOf = [&state](const std::string& id) {
            const auto it = state.Scores.find(id);
            return std::to_string(it == state.Scores.end() ? 0 : it->second);
        };
        scores = scoreOf(state.LocalPlayerId);
        for (const auto& id : state.PlayerOrder)
            if (id != state.LocalPlayerId) scores += ":" + scoreOf(id);
        Print("match " + state.MatchId + " result " + settled.Outcome + " scores " + scores + " coins " +
              std::to_string(settled.Coins) + " gems " + std::to_string(settled.Gems));
    }

    void Fail(const std::string& why) {
        Print("auto-online: " + why);
        End(1);
    }
    void End(int code) {
        _done = true;
        AutoOnlineCode() = code;
        if (headless) Platform::Engine::Require().Quit();
    }
    static void Print(const std::string& line) { std::cout << line << std::endl; }

    Step _step = Step::Home;
    bool _done = false;
    bool _seatsPrinted = false;
    bool _readyPrinted = false;
    double _homeAt = -1, _pressedAt = 0, _endedAt = 0;
    int _played = 0;
    std::string _reportedMatchId;
    std::optional<Platform::Task<bool>> _open;
    OnlineAutoPlayer _player;
    WallClockPacer _pacer;
};

}  // namespace

bool WantsAutoOnline(const CommandLineOptions& options) { return options.developer.count("--auto-online") > 0; }

void InstallAutoOnline(Platform::SceneObject& persistent, const CommandLineOptions& options) {
    auto& run = persistent.AddComponent<AutoOnlineRun>();
    run.playerCount = options.developer.at("--auto-online") == "4" ? 4 : 2;
    run.headless = options.headless;
    if (const auto it = options.developer.find("--matches"); it != options.developer.end()) run.matches = std::stoi(it->second);
    if (options.developer.count("--auto-online-hold")) run.hold = StartDevInputReader();
}

int AutoOnlineExitCode() { return AutoOnlineCode(); }

}  // namespace Quillmoor::Main
