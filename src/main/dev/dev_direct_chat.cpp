/*
 * Plays one side of a direct-chat challenge by itself: it opens the chat window for a peer,
 * presses the window's own buttons to send or accept the challenge, follows the search for the
 * match and can let an automatic player finish it. One component runs this as a state machine,
 * from Home through Chat and Search to Play, with one step handled per frame. Success and failure
 * both finish in End, which stores the exit code where it can be read after the component is gone.
 */
#include "main/dev/dev_direct_chat.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "chat/application/i_chat_application_service.h"
#include "chat_ui/challenge/challenge_texts.h"
#include "chat_ui/direct/direct_chat_window.h"
#include "home_design/meta/meta_controller.h"
#include "home_ui/game_ui_manager.h"
#include "home_ui/routers/chat_router.h"
#include "main/dev/dev_online_steps.h"
#include "main/dev/online_auto_player.h"
#include "match3_view/windows/online_match3_menu.h"
#include "online/online_match3_controller.h"
#include "online/online_match3_state.h"
#include "online/root/online_match3_root.h"
#include "online_ui/arenas/online_board_selection_panel.h"
#include "online_ui/controller/online_match3_ui_controller.h"
#include "platform/app/engine.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/task.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Main {

namespace {

using Online::OnlineMatch3UiPhase;
using OnlineUi::OnlineMatch3UiController;

constexpr double kDirectChatConnectSeconds = 30;
// Used twice, each time from a fresh start: 180 seconds from opening the chat window until the
// challenge launches, then another 180 from there until the match is joined. The Play step is not
// limited by it.
constexpr double kDirectChatLimitSeconds = 180;

// Kept outside the component, so the code can still be read once the scene objects are destroyed.
// It is 0 until a failure sets it to 1.
int& DirectChatCode() {
    static int code = 0;
    return code;
}

class DevDirectChatRun : public Platform::Component {
public:
    std::string peerId;
    // When set, this side sends the challenge for that board; acceptChallenge makes it answer one.
    std::optional<int> challengeBoard;
    bool acceptChallenge = false;
    bool autoPlay = false;
    bool headless = true;

protected:
    void Update() override {
        // Frames can still arrive after the end, above all in a windowed run that stays open, and
        // must not act again.
        if (_done) return;
        const double now = DevWallSeconds();
        switch (_step) {
            case Step::Home: return WaitForHome(now);
            case Step::Chat: return DriveChat(now);
            case Step::Search: return AwaitMatch(now);
            case Step::Play: return Play();
        }
    }
    void LateUpdate() override {
        if (headless) _pacer.Pace();
    }

private:
    enum class Step { Home, Chat, Search, Play };

    void WaitForHome(double now) {
        const DevHome home = DevHomeConnected(now, _homeAt, kDirectChatConnectSeconds);
        // There is no return here, but the next line leaves for every state other than Connected,
        // this one included.
        if (home == DevHome::NotConnected) Fail("not connected to the server");
        if (home != DevHome::Connected) return;
        auto* hub = Quillmoor::Nakama::NakamaController::Instance();
        Print("user " + hub->Session()->UserId());
        auto& root = Platform::SceneObject::Create("DevDirectChat");
        Platform::UI::EnsureRectTransform(root);
        auto& canvas = root.AddComponent<Platform::UI::Canvas>();
        // The window gets a canvas with its own sorting order, so it is drawn above canvases of a
        // lower order.
        canvas.SetOverrideSorting(true);
        canvas.SetSortingOrder(450);
        root.AddComponent<Platform::UI::GraphicRaycaster>();
        auto& window = ChatUi::DirectChatWindow::Build(root);
        _window = &window;
        // The home screen's own chat service: the window joins, sends and reads as in the hub.
        window.BindService(HomeChatService());
        // HomeChatService gives null when the screen or a matching service is not found, so the
        // binding is checked before the window is used.
        if (!window.ChatService()) return Fail("the home screen has no chat service");
        window.OpenForUser(peerId);
        _openedAt = now;
        _step = Step::Chat;
    }

    void DriveChat(double now) {
        auto* window = _window.Get();
        if (!window) return Fail("the chat window is gone");
        // The sign that the challenge was launched is both together: the window has hidden itself
        // and launchingInvite is set. A window hidden for another reason does not count.
        if (!window->sceneObject().activeSelf() && window->launchingInvite) {
            _enteredAt = now;
            _step = Step::Search;
            return;
        }
        if (now - _openedAt > kDirectChatLimitSeconds) return Fail("the challenge did not start a match in time");
        // The arena panel of a click: the chosen arena, or the received one already selected.
        if (auto* panel = window->sceneObject().GetComponentInChildren<OnlineUi::OnlineBoardSelectionPanel>(false);
            panel && !panel->Closed()) {
            // The card is found by its object name, so board 3 is looked for as "Card3". It is
            // pressed only while another board, or none, is selected.
            if (challengeBoard && panel->Selected() != challengeBoard)
                for (const auto& card : panel->Cards())
                    if (card && card->sceneObject().name() == "Card" + std::to_string(*challengeBoard) && card->interactable())
                        card->Press();
            if (panel->Selected() && panel->confirm && panel->confirm->interactable()) panel->confirm->Press();
            // While the panel is open the invite button below is left alone, so the challenge
            // isn't pressed a second time.
            return;
        }
        auto* invite = window->inviteButton.Get();
        if (!invite || !invite->interactable() || !window->invitation) return;
        const std::string caption = window->InviteCaption();
        // The caption tells what the button would do now. _sent keeps the sending side to one
        // press, while the accepting side presses whenever an invitation is shown for viewing.
        if ((challengeBoard && !_sent && caption == ChatUi::ChallengeTexts::SendInvite) ||
            (acceptChallenge && caption == ChatUi::ChallengeTexts::ViewInvite)) {
            _sent = true;
            invite->Press();
        }
    }

    OnlineMatch3UiController* Screens() const { return DevOnlineScreens(); }

    static Chat::Application::IChatApplicationService* HomeChatService() {
        auto* home = Platform::SceneObject::FindObjectOfType<HomeDesign::Ui_Menus::GameUiManager>(true);
        if (!home) return nullptr;
        // The cast yields null when the router's service does not offer the wider chat interface.
        return dynamic_cast<Chat::Application::IChatApplicationService*>(
            &home->Router<HomeDesign::Ui_Menus::ChatRouter>().chatService());
    }

    void AwaitMatch(double now) {
        auto* ui = Screens();
        if (!ui || !ui->Controller()) return;
        const DevSearchOutcome search = ReadDevSearch(*ui, now - _enteredAt);
        if (!search.failure.empty()) return Fail(search.failure);
        // Checked after the search was read, so a match joined in the very frame the time runs out
        // still counts.
        if (!search.joined && now - _enteredAt > kDirectChatLimitSeconds) return Fail("no match within the time limit");
        if (!search.joined) return;
        for (const auto& line : search.lines) Print(line);
        if (!autoPlay) return End(0);
        _step = Step::Play;
    }

    void Play() {
        auto* ui = Screens();
        auto* controller = ui ? ui->Controller() : nullptr;
        if (!controller) return Fail("the online screens are gone");
        const auto& state = controller->State();
        // Both have to agree: the game is finished and the screens have reached their end phase.
        // Until then the automatic player keeps getting its turn.
        if (state.GamePhase == Online::ServerStrings::Finished && state.UiPhase == OnlineMatch3UiPhase::MatchEnd) {
            Print("match ended");
            return End(0);
        }
        _player.Update(*controller, Platform::SceneObject::FindObjectOfType<Online::OnlineMatch3Root>(true));
    }

    void Fail(const std::string& why) {
        Print("direct-chat: " + why);
        End(1);
    }
    // Only a headless run quits; otherwise the window stays open and _done stops further steps.
    void End(int code) {
        _done = true;
        DirectChatCode() = code;
        if (headless) Platform::Engine::Require().Quit();
    }
    static void Print(const std::string& line) { std::cout << line << std::endl; }

    Step _step = Step::Home;
    bool _done = false;
    bool _sent = false;
    double _homeAt = -1, _openedAt = 0, _enteredAt = 0;
    Platform::Ref<ChatUi::DirectChatWindow> _window;
    OnlineAutoPlayer _player;
    WallClockPacer _pacer;
};

}  // namespace

bool WantsDevDirectChat(const CommandLineOptions& options) { return options.developer.count("--dev-direct-chat") > 0; }

void InstallDevDirectChat(Platform::SceneObject& persistent, const CommandLineOptions& options) {
    auto& run = persistent.AddComponent<DevDirectChatRun>();
    // at() throws when the option is missing, so WantsDevDirectChat has to be asked first.
    run.peerId = options.developer.at("--dev-direct-chat");
    // The value must begin with a number, because std::stoi throws on anything else.
    if (auto board = options.developer.find("--auto-challenge"); board != options.developer.end())
        run.challengeBoard = std::stoi(board->second);
    run.acceptChallenge = options.developer.count("--auto-accept") > 0;
    run.autoPlay = options.developer.count("--auto-play") > 0;
    run.headless = options.headless;
}

int DevDirectChatExitCode() { return DirectChatCode(); }

}  // namespace Quillmoor::Main
