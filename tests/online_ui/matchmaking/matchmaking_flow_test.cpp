// The matchmaking run of the online screens on the local server: the checks before a search in
// their order, a run overtaken by the player, what the screens show of a bot match and a human
// match, and one entry charge per match however it was entered.
#include <gtest/gtest.h>

#include "online/economy/online_entry_confirmation_view.h"
#include "online/names/online_match3_rtl_label.h"
#include "online/online_match3_controller.h"
#include "online_ui/controller/online_match3_ui_controller.h"
#include "online_ui/matchmaking/matchmaking_fixture.h"
#include "online_ui/matchmaking/online_matchmaking_texts.h"
#include "online_ui/overlay/online_match3_ui_root.h"
#include "online_ui/search/online_matchmaking_screen.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"

namespace MatchmakingTest {
namespace {

namespace Texts = OU::MatchmakingTexts;
using Phase = O::OnlineMatch3UiPhase;
using OU::MatchmakingOutcome;

// The arena catalogue read through the player's own client.
P::Task<O::Json> ArenasOf(std::shared_ptr<Nk::Client> client, Nk::Session session) {
    // The client and session are taken by value, so the coroutine keeps its own copies across the
    // await even if the lambda that started it is gone.
    auto call = client->RpcAsync(session, "online_visual_boards", "{}");
    const Nk::RpcResult reply = co_await call;
    co_return O::Json::parse(reply.payload);
}

// The screens' visible phase at the end of every frame.
class MatchmakingPhaseRecorder : public P::Component {
public:
    // Null until Screens() sets it; LateUpdate records nothing before that.
    OU::OnlineMatch3UiController* ui = nullptr;
    // Holds changes, not frames: a phase that stays for many frames is one entry, and coming back
    // to it later adds another. A phase entered and left within one frame is not seen.
    std::vector<O::OnlineMatch3UiPhase> shown;

protected:
    void LateUpdate() override {
        if (ui && (shown.empty() || shown.back() != ui->visiblePhase())) shown.push_back(ui->visiblePhase());
    }
};

// Builds the online screens over the bench's first player and drives them by their buttons. A test
// calls Screens() first, may then replace single steps of the run (the search, the entry status),
// presses a button and pumps frames until the run's task ends. The recorder collects phases along
// the way, so a test can also prove that a phase was not shown in between.
class MatchmakingFlow : public MatchmakingFixture {
protected:
    void SetUp() override {
        MatchmakingFixture::SetUp();
        // Comes after the base set-up, which resets all statics; a prototype registered earlier
        // would be exposed to that reset.
        O::OnlineEntryConfirmationView::RegisterPrototype();
    }

public:  // table rows reach the bench through a reference

    // The online root of player 0 with its screens; `plain` leaves out the search screen.
    OU::OnlineMatch3UiController& Screens(bool plain = false) {
        // Logs in on first use and pumps frames while it does. Tests that loop clear `players`
        // first, so this gives them a new account on the same server.
        me = &Player(0);
        auto& rootObject = MakeObject("OnlineMatch3Root");
        controller = &rootObject.AddComponent<O::OnlineMatch3Controller>(me->network, me->hub);
        ui = &OU::OnlineMatch3UiRoot::Build(rootObject);
        ui->matchmakingHub = me->hub;
        // Readiness is answered at once, so a run goes straight on to its own checks.
        ui->matchmakingSteps.ensureReady = [] { return P::Task<bool>::FromResult(true); };
        auto client = api;
        auto session = me->session;
        ui->matchmakingSteps.arenas = [client, session] { return ArenasOf(client, session); };
        recorder = &rootObject.AddComponent<MatchmakingPhaseRecorder>();
        recorder->ui = ui;
        Step();
        // Once bound: binding looks the search screen up again.
        if (plain) {
            // The object is fetched before the screen pointer is cleared, because it is reached
            // through that pointer and must still be hidden afterwards.
            P::SceneObject* screen = &ui->matchmakingScreen->sceneObject();
            ui->matchmakingScreen = nullptr;
            screen->SetActive(false);
            // The order fixes the indexes used below and by StatusLine, TimerLine and PlayersLine:
            // 0 status, 1 timer, 2 players. Labels are appended, so a test that calls
            // Screens(true) twice has to clear `labels` in between, or the indexes still point at
            // the first set.
            for (const char* name : {"StatusText", "TimerText", "PlayersText"})
                labels.push_back(&ui->matchmakingPanel->CreateChild(name).AddComponent<P::UI::TextLabel>());
            ui->matchmakingStatusText = labels[0];
            ui->matchmakingTimerText = labels[1];
            ui->matchmakingPlayersText = labels[2];
        }
        return *ui;
    }

    // Presses the two- or four-player button and waits for the run to end.
    bool Run(int count = 2) {
        (count == 4 ? ui->fourPlayersButton : ui->twoPlayersButton)->Press();
        // Twice Pump's usual limit of wall time, as a run can include a whole search on the real
        // network. The result is false on a timeout, so callers assert it.
        return Pump([&] { return ui->matchmakingRun().IsCompleted(); }, std::chrono::seconds(20));
    }
    // Replaces the server's entry status answer with a fixed one. The reply is turned into text
    // that the handler owns, and it stays in place until it is set again, also across the rows of
    // a test.
    void EntryStatus(const Json& reply) {
        const std::string text = reply.dump();
        server->SetRpc("online_match3_entry_status", [text](const GlimmarkServer::RpcContext&, const std::string&) { return text; });
    }
    // The error screen's text before its digits turn Persian.
    std::string ErrorShown() { return ui->visiblePhase() == Phase::Error ? State().LastError : std::string(); }
    // A live reference into the controller: it shows later changes, and it is valid only while the
    // root built by Screens() exists.
    O::OnlineMatch3State& State() { return controller->State(); }
    // What a plain label shows: its right-to-left twin once the screens made one.
    static std::string TextOf(P::UI::TextLabel* rtl, P::UI::TextLabel* plain) {
        if (rtl) return rtl->text();
        return plain ? plain->text() : std::string();
    }
    // Reads labels[0], so this and the two lines below work only after Screens(true).
    std::string StatusLine() const { return TextOf(ui->matchmakingStatusRtl.Get(), labels[0]); }
    std::string TimerLine() const { return TextOf(ui->matchmakingTimerRtl.Get(), labels[1]); }
    std::string PlayersLine() const { return TextOf(ui->matchmakingPlayersRtl.Get(), labels[2]); }
    static std::string Digits(const std::string& text) { return O::OnlineMatch3RtlLabel::PersianDigits(text); }
    // How often the screens came to that phase.
    int Shown(Phase p) const { return static_cast<int>(std::count(recorder->shown.begin(), recorder->shown.end(), p)); }

    // This pointer and those below own nothing. Screens() sets them; they dangle once the player
    // list is cleared or the root is destroyed, until Screens() runs again.
    MatchmakingPlayer* me = nullptr;
    O::OnlineMatch3Controller* controller = nullptr;
    OU::OnlineMatch3UiController* ui = nullptr;
    std::vector<P::UI::TextLabel*> labels;
    MatchmakingPhaseRecorder* recorder = nullptr;
};

// ---- the checks, in order ----

TEST_F(MatchmakingFlow, EachCheckBeforeTheSearchStopsTheRunWithItsText) {
    struct Row {
        const char* name;
        std::function<void(MatchmakingFlow&)> setup;
        std::string error;  // empty: no error screen
    };
    // The time left is windowEndsAt minus serverTime, shown in minutes. With 1061 - 1000 = 61 s
    // the text must say 2, so a begun minute counts as whole; with 900 - 1000 = -100 s it must say
    // 0, not a negative number.
    const Json refused = {{"success", true}, {"canEnter", false}, {"gemCost", 5}, {"coinCost", 200}, {"serverTime", 1000}};
    Json late = refused, early = refused;
    late["windowEndsAt"] = 1061;
    early["windowEndsAt"] = 900;
    const Row rows[] = {
        {"no session", [](MatchmakingFlow& t) { t.ui->matchmakingHub.session = [] { return std::optional<Nk::Session>(); }; },
         std::string(Texts::NoSession)},
        {"refused, 61 s left", [late](MatchmakingFlow& t) { t.EntryStatus(late); },
         "موجودی کافی نیست. ورود به این دست 5 جم و 200 سکه هزینه دارد.\nتمدید سهمیه تا 2 دقیقهٔ دیگر."},
        {"refused, window over", [early](MatchmakingFlow& t) { t.EntryStatus(early); },
         "موجودی کافی نیست. ورود به این دست 5 جم و 200 سکه هزینه دارد.\nتمدید سهمیه تا 0 دقیقهٔ دیگر."},
        {"gem price declined",
         [](MatchmakingFlow& t) {
             // Entry is allowed but costs 3 gems, which is what brings up the question. The search
             // is replaced by one that throws, so a run that went on after the refusal could not
             // quietly find a match.
             t.EntryStatus({{"success", true}, {"canEnter", true}, {"gemCost", 3}});
             t.ui->matchmakingSteps.search = [](auto, auto, int, P::CancellationToken, auto) -> P::Task<OU::MatchmakingResult> {
                 throw std::logic_error("searched after a declined price");
             };
         },
         ""},
        {"all arenas closed",
         [](MatchmakingFlow& t) {
             // Closes arenas 1 to 7 in the server's storage. Nothing reopens them during the test,
             // so a row added after this one would find no open arena either.
             GlimmarkServer::StorageWrite w;
             w.collection = "online_match3";
             w.key = "arenas";
             w.userId = "00000000-0000-0000-0000-000000000000";
             w.value = {{"enabled", {{"1", false}, {"2", false}, {"3", false}, {"4", false}, {"5", false}, {"6", false}, {"7", false}}}};
             w.permissionRead = 2;
             t.server->Core().Data().WriteObjects(std::nullopt, {w});
         },
         std::string(Texts::NoArenaOpen)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        players.clear();
        Screens();
        row.setup(*this);
        // The server keeps its requests over all rows, so only the difference from this count
        // belongs to the current row.
        const std::size_t statusCalls = RpcCalls("online_match3_entry_status");
        ui->twoPlayersButton->Press();
        if (row.error.empty()) {
            // The question is asked with the price, and declined.
            ASSERT_TRUE(Pump([&] { return ui->entryConfirmationView && ui->entryConfirmationView->Waiting(); })) << LogText();
            // A declined price is no error: the run ends in the lobby, which is why this row's
            // expected text is empty.
            ui->entryConfirmationView->Cancel();
        }
        ASSERT_TRUE(Pump([&] { return ui->matchmakingRun().IsCompleted(); })) << LogText();
        EXPECT_EQ(ErrorShown(), row.error);
        EXPECT_EQ(ui->visiblePhase(), row.error.empty() ? Phase::Lobby : Phase::Error);
        EXPECT_TRUE(ui->twoPlayersButton->interactable());
        EXPECT_TRUE(Envelopes("matchmaker_add").empty()) << "nothing was searched";
        // Proves the order of the checks: closed arenas end the run before the entry status is
        // requested at all.
        if (std::string(row.name) == "all arenas closed") {
            EXPECT_EQ(RpcCalls("online_match3_entry_status"), statusCalls);
        }
        // Takes down the whole root, the parent of the screens, and steps two frames before the
        // next row clears the player it was built on.
        P::Destroy(*ui->sceneObject().parent());
        Step();
        Step();
    }
}

TEST_F(MatchmakingFlow, AResumableMatchSkipsArenaEntryAndSearch) {
    Screens();
    // The match is made by a direct call with the player's session before any button is pressed,
    // so the run meets a match the server already holds for this user.
    auto created = api->RpcAsync(me->session, "match3_create", R"({"playerCount":2,"fillBots":true})");
    ASSERT_TRUE(Await(created) && created.IsCompletedSuccessfully());
    const std::string matchId = Json::parse(created.Result().payload).value("matchId", "");
    ASSERT_FALSE(matchId.empty()) << created.Result().payload;
    ASSERT_TRUE(Run()) << LogText();
    EXPECT_EQ(State().MatchId, matchId);
    EXPECT_EQ(RpcCalls("online_visual_boards"), 0u);
    EXPECT_EQ(RpcCalls("online_match3_entry_status"), 0u);
    EXPECT_TRUE(Envelopes("matchmaker_add").empty());
    EXPECT_EQ(Shown(Phase::Error), 0);
}

TEST_F(MatchmakingFlow, ARecoveryThatGaveUpShowsTheErrorAndTryAgainResumesTheMatchTheServerStillHolds) {
    // The session's own hub loses its session for as long as the test says.
    auto online = std::make_shared<bool>(true);
    // The hub is changed before Screens(), which hands it to the controller and the screens. The
    // flag is shared, so every copy of the lambda follows the same value when the test flips it.
    MatchmakingPlayer& player = Player(0);
    player.hub.session = [online, s = player.session]() -> std::optional<Nk::Session> {
        if (*online) return s;
        return std::nullopt;
    };
    Screens();
    auto created = api->RpcAsync(me->session, "match3_create", R"({"playerCount":2,"fillBots":true})");
    ASSERT_TRUE(Await(created) && created.IsCompletedSuccessfully());
    const std::string matchId = Json::parse(created.Result().payload).value("matchId", "");
    ASSERT_TRUE(Run()) << LogText();
    ASSERT_EQ(State().MatchId, matchId);

    *online = false;
    // The session is already gone when the loss is reported, so the recovery has none to work with
    // from its start.
    controller->OnConnectionLost("gone");
    // Pump adds its own 0.02 s, so each pass moves virtual time by 0.52 s while little wall time
    // goes by. The deadline is thus reached well inside Pump's wall limit.
    ASSERT_TRUE(Pump([&] {
        Step(0.5);  // the recovery's deadline is on the stepped clock
        return ui->visiblePhase() == Phase::Error;
    })) << LogText();
    EXPECT_EQ(ErrorShown(), O::OnlineMatch3Controller::MatchUnavailableText);
    EXPECT_EQ(TextOf(ui->errorTextRtl.Get(), ui->errorText.Get()), O::OnlineMatch3Controller::MatchUnavailableText);
    EXPECT_TRUE(MatchLive(matchId)) << "the server still holds it";

    *online = true;
    ui->errorTryAgainButton->Press();
    // Both conditions are needed: the first run's task had completed long ago, so a completed task
    // alone would not show that the new attempt got anywhere.
    ASSERT_TRUE(Pump([&] { return ui->visiblePhase() != Phase::Error && ui->matchmakingRun().IsCompleted(); }))
        << LogText();
    EXPECT_EQ(State().MatchId, matchId);
    EXPECT_TRUE(State().LastError.empty());
    EXPECT_TRUE(Envelopes("matchmaker_add").empty()) << "resumed, not searched";
    // Counts both runs: neither the first entry nor the retry asked for the entry status, since
    // both resumed.
    EXPECT_EQ(RpcCalls("online_match3_entry_status"), 0u);
}

TEST_F(MatchmakingFlow, NoPriceMeansNoQuestionAndASecondQuestionAnswersTheFirstWithNo) {
    Screens();
    ASSERT_TRUE(Run()) << LogText();
    EXPECT_FALSE(ui->entryConfirmationView) << "gem price 0: nothing asked";
    EXPECT_EQ(Envelopes("matchmaker_add").size(), 1u);

    // Asks directly, without a run. The second call must finish the first with false before it
    // returns, which is why no frame is pumped before the check; otherwise the first caller would
    // wait for an answer that now belongs to the second.
    auto first = ui->ConfirmEntryPriceAsync(3);
    auto second = ui->ConfirmEntryPriceAsync(4);
    ASSERT_TRUE(first.IsCompleted());
    EXPECT_FALSE(first.Result());
    EXPECT_FALSE(second.IsCompleted());
    ui->entryConfirmationView->Accept();
    ASSERT_TRUE(Pump([&] { return second.IsCompleted(); }));
    EXPECT_TRUE(second.Result());
}

// ---- overtaking ----

TEST_F(MatchmakingFlow, QuickPressesStartOneRunAndPlayAgainDuringASearchDoesNothing) {
    Screens();
    ui->twoPlayersButton->Press();
    ui->twoPlayersButton->Press();
    ui->StartMatchmaking(4);
    // A ticket means the search is really under way, so the play-again call below hits a running
    // search and not the checks before it.
    ASSERT_TRUE(Pump([&] { return !ui->Matchmaking()->Ticket().empty(); })) << LogText();
    // An unchanged generation shows that playing again did not begin a new session of the screens,
    // which would have made the running search stale.
    const int generation = ui->uiSessionGeneration();
    ui->OnPlayAgain();
    EXPECT_EQ(ui->uiSessionGeneration(), generation);
    ASSERT_TRUE(Pump([&] { return ui->matchmakingRun().IsCompleted(); }, std::chrono::seconds(20))) << LogText();
    EXPECT_EQ(RpcCalls("online_match3_entry_status"), 1u);
    EXPECT_EQ(Envelopes("matchmaker_add").size(), 1u);
    // Still 2: the ignored StartMatchmaking(4) did not even change the remembered player count.
    EXPECT_EQ(ui->lastPlayerCount(), 2);
}

TEST_F(MatchmakingFlow, ACancelDuringTheSearchReturnsToTheLobbyOnceAndTheRunShowsNothing) {
    Screens();
    ui->twoPlayersButton->Press();
    ASSERT_TRUE(Pump([&] { return !ui->Matchmaking()->Ticket().empty(); })) << LogText();
    ASSERT_TRUE(ui->cancelMatchmakingButton->interactable());
    // The lobby was already recorded before the search, so the test compares against this count
    // instead of expecting exactly 1.
    const int lobbies = Shown(Phase::Lobby);
    ui->cancelMatchmakingButton->Press();
    ASSERT_TRUE(Pump([&] { return ui->matchmakingRun().IsCompleted() && ui->visiblePhase() == Phase::Lobby; })) << LogText();
    // One more second of virtual time (20 x 0.05 s), so that a late result of the cancelled run
    // would have the chance to show itself.
    for (int i = 0; i < 20; ++i) Step(0.05);
    EXPECT_EQ(Shown(Phase::Lobby), lobbies + 1);
    EXPECT_EQ(Shown(Phase::Error), 0);
    EXPECT_EQ(Shown(Phase::MatchFound), 0);
    EXPECT_TRUE(State().LastError.empty());
    // The cancel also has to reach the server: no ticket may stay in the pool, and no bot match
    // may be created in place of the search.
    EXPECT_EQ(Tickets(), 0u);
    EXPECT_EQ(RpcCalls("match3_create"), 0u);
    EXPECT_TRUE(ui->twoPlayersButton->interactable());
}

TEST_F(MatchmakingFlow, AnEntryFeeRefusedAfterTheMatchWasFoundLeavesItAndShowsTheRefusal) {
    SetEntryCost(20, 0);  // and no coins
    Screens();
    const std::string matchId = server->Core().Matches().CreateMatch(
        "online_match3", Json{{"players", {me->session.UserId()}}, {"playerCount", 2}, {"fillBots", true}});
    O::OnlineMatch3State* state = &State();
    ui->matchmakingSteps.search = [matchId, state](auto, auto, int, P::CancellationToken, auto) {
        // The check below that MatchId is empty means something only because the replaced search
        // sets it first: it must be cleared by leaving the match, not simply never have been
        // filled.
        state->MatchId = matchId;  // as a join leaves it
        OU::MatchmakingResult found;
        found.Outcome = MatchmakingOutcome::SoloWithBots;
        found.MatchId = matchId;
        found.HumansFound = 1;
        return P::Task<OU::MatchmakingResult>::FromResult(found);
    };
    ASSERT_TRUE(Run()) << LogText();
    EXPECT_EQ(ui->visiblePhase(), Phase::Error);
    // rfind with position 0 tests for a prefix, so whatever follows the refusal's first sentence
    // is left open.
    EXPECT_EQ(ErrorShown().rfind("سکه کافی نیست.", 0), 0u) << ErrorShown();
    EXPECT_TRUE(State().MatchId.empty()) << "the found match was left";
    // The fee is settled before the reveal, so a refused player never sees the match announced.
    EXPECT_EQ(Shown(Phase::MatchFound), 0);
}

// ---- what the screens show ----

TEST_F(MatchmakingFlow, ABotMatchIsRevealedWithTheBotOfItsFirstSlotAndPreparesTheGame) {
    Screens();
    ASSERT_TRUE(Run()) << LogText();
    ASSERT_EQ(Shown(Phase::Error), 0) << ErrorShown() << "\n" << LogText();
    const std::string matchId = State().MatchId;
    ASSERT_FALSE(matchId.empty());
    // A bot's profile follows from the match id and the slot key alone, so the test can work out
    // the same name the screens must have shown.
    const auto bot = controller->Names().ResolveDeterministicBotProfile(matchId, "bot_slot_0");
    EXPECT_EQ(ui->revealedPlayers(), std::vector<std::string>({bot.DisplayName}));
    EXPECT_EQ(ui->lastMatchFoundSummary().rfind(std::string(Texts::PreparingMatch), 0), 0u) << ui->lastMatchFoundSummary();
    auto* panel = ui->matchmakingScreen->matchFoundPanel.Get();
    ASSERT_NE(panel, nullptr);
    const std::string found = panel->statusText->text();
    EXPECT_EQ(found.rfind(std::string(Texts::OpponentFound), 0), 0u) << found;
    EXPECT_NE(found.find(Texts::PreparingGame), std::string::npos) << found;
    EXPECT_EQ(Shown(Phase::MatchFound), 1);
    EXPECT_EQ(State().UiPhase, Phase::Waiting) << "handed to the session";
}

TEST_F(MatchmakingFlow, AFourPlayerBotMatchRevealsTheBotsOfSlotsOneToThreeOnTheExtraCards) {
    Screens();
    ASSERT_TRUE(Run(4)) << LogText();
    const std::string matchId = State().MatchId;
    ASSERT_FALSE(matchId.empty()) << ErrorShown();
    std::vector<std::string> bots;
    for (int slot = 0; slot < 4; ++slot)
        bots.push_back(controller->Names().ResolveDeterministicBotProfile(matchId, "bot_slot_" + std::to_string(slot)).DisplayName);
    // The list is in slot order from 0. The cards are offset from it: the third card shows slot 1
    // and the fourth shows slot 2.
    EXPECT_EQ(ui->revealedPlayers(), bots);
    auto* screen = ui->matchmakingScreen.Get();
    EXPECT_EQ(screen->thirdPlayerCard->nameText->text(), O::OnlineMatch3PlayerDisplayNames::FormatForDisplay(bots[1]));
    EXPECT_EQ(screen->fourthPlayerCard->nameText->text(), O::OnlineMatch3PlayerDisplayNames::FormatForDisplay(bots[2]));
}

// The real search's result with the rival named as its account would name it.
P::Task<OU::MatchmakingResult> NamedAfterTheSearch(P::Task<OU::MatchmakingResult> search, std::string userId,
                                                  std::string name) {
    OU::MatchmakingResult found = co_await search;
    // Names are filled in only if the search returned a name table; without one the result passes
    // through unchanged.
    if (found.PlayerDisplayNames) (*found.PlayerDisplayNames)[userId] = name;
    co_return found;
}

TEST_F(MatchmakingFlow, AHumanMatchShowsWhoWasFoundOnThePlainLabelsAndEntersTheGame) {
    struct Row {
        const char* name;  // empty: no account name, the placeholder
        std::string shown;
    };
    const Row rows[] = {
        {"", std::string(Texts::PlayerPlaceholder)},
        // Another player's name shows its characters, never its markup or direction controls.
        {"<b>x</b>\u202E<color=red>y\u2067z\u2069", "\u2039b\u203Ax\u2039/b\u203A\u2039color=red\u203Ayz"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        players.clear();
        labels.clear();
        Screens(true);
        // The rival's ticket is in the pool before the player searches. Rivals are not cleared
        // between rows, so the second row's rival logs in under another device name.
        auto& rival = Rival();
        if (*row.name) {
            auto* screens = ui;
            // Wraps the real search instead of faking it: the ticket, the pairing and the join
            // still go through the server, and only the rival's name is put in afterwards.
            ui->matchmakingSteps.search = [screens, id = rival.session.UserId(), name = std::string(row.name)](
                                              auto client, auto session, int count, P::CancellationToken token, auto invite) {
                return NamedAfterTheSearch(screens->Matchmaking()->FindMatchAsync(client, session, count, token, invite),
                                           id, name);
            };
        }
        ui->twoPlayersButton->Press();
        ASSERT_TRUE(Pump([&] { return !ui->Matchmaking()->Ticket().empty(); })) << LogText();
        // Must wait for the player's ticket. An interval run earlier would find the rival alone in
        // the pool, and the bench's clock moves only when Tick is called.
        Tick();
        ASSERT_TRUE(Pump([&] { return ui->matchmakingRun().IsCompleted(); }, std::chrono::seconds(20))) << LogText();
        ASSERT_EQ(rival.notices.size(), 1u);
        EXPECT_EQ(State().MatchId, rival.notices[0].matchId);
        const std::string summary = std::string(Texts::ConnectedWith) + "\n• " + row.shown;
        EXPECT_EQ(ui->lastMatchFoundSummary(), summary);
        EXPECT_EQ(TextOf(ui->matchFoundStatusRtl.Get(), ui->matchFoundStatusText.Get()),
                  summary + "\n\n" + std::string(Texts::EnteringGame));
        if (!*row.name) {
            EXPECT_EQ(ui->revealedPlayers(), std::vector<std::string>({std::string(Texts::PlayerPlaceholder)}));
        }
        P::Destroy(*ui->sceneObject().parent());
        Step();
        Step();
    }
}

TEST_F(MatchmakingFlow, ThePlainLabelsCountWholeSecondsWithOneToFourDotsAndThenAskToWait) {
    Screens(true);
    ui->matchmakingSteps.search = [](auto, auto, int, P::CancellationToken token, auto) {
        // Nothing is found; the run waits on.
        auto held = std::make_shared<P::TaskCompletionSource<OU::MatchmakingResult>>();
        // The registration is kept by the continuation on the task below, so it lives on after
        // this lambda returns and a cancel can still end the task.
        auto keep = std::make_shared<P::CancellationRegistration>(token.Register([held] { held->TrySetCanceled(); }));
        auto task = held->GetTask();
        task.OnCompleted([keep] {});
        return task;
    };
    ui->twoPlayersButton->Press();
    ASSERT_TRUE(Pump([&] { return ui->matchmakingActive(); })) << LogText();
    std::vector<std::string> timers, statuses;
    for (int frame = 0; frame < 110; ++frame) {  // 5.5 s at 0.05 s
        Step(0.05);
        // Stores a text only when it differs from the last one, which leaves the sequence of
        // changes without repeats.
        if (timers.empty() || timers.back() != TimerLine()) timers.push_back(TimerLine());
        if (statuses.empty() || statuses.back() != StatusLine()) statuses.push_back(StatusLine());
    }
    const std::string wait(Texts::PleaseWait);
    // The dots advance every half second and run on across seconds: second 0 shows one and then
    // two, second 1 three and four, and second 2 starts again with one.
    auto seconds = [](int s, int dots) { return Digits("جستجو: " + std::to_string(s) + " ثانیه" + std::string(dots, '.')); };
    auto has = [&](const std::string& text) { return std::find(timers.begin(), timers.end(), text) != timers.end(); };
    for (const std::string& text : {seconds(0, 1), seconds(0, 2), seconds(1, 3), seconds(1, 4), seconds(2, 1)})
        EXPECT_TRUE(has(text)) << text;
    bool lateSeen = false;
    for (const std::string& t : timers) {
        // Counts the dots at the end: in a text of 20 bytes whose last other byte is at index 17,
        // 20 - 17 - 1 = 2.
        EXPECT_LE(t.size() - t.find_last_not_of('.') - 1, 4u) << t;
        // Once the request to wait has appeared, each later text must begin with it too; a
        // returning count fails the test.
        if (t.rfind(wait, 0) == 0) lateSeen = true;
        else EXPECT_FALSE(lateSeen) << "the count came back after " << t;
    }
    EXPECT_TRUE(lateSeen);
    EXPECT_EQ(statuses, std::vector<std::string>({std::string(Texts::Searching), std::string(Texts::PreparingGame)}));
    EXPECT_EQ(PlayersLine(), Digits("بازیکن\u200cها: 1 از 2"));
    // The replaced search ends only through its token, so without this cancel the run would still
    // be pending when the test finishes.
    ui->CancelMatchmaking();
    ASSERT_TRUE(Pump([&] { return ui->matchmakingRun().IsCompleted(); }));
}

TEST_F(MatchmakingFlow, AnArenaPictureNameThatNeverComesLetsTheTransitionGoOn) {
    Screens(true);
    ui->matchmakingSteps.search = [](auto, auto, int, P::CancellationToken, auto) {
        OU::MatchmakingResult found;
        found.Outcome = MatchmakingOutcome::SoloWithBots;
        // This match was never created on the server, so nothing arrives for it. The run has to
        // stop waiting for the arena picture by itself and still complete.
        found.MatchId = "silent.nakama1";
        found.HumansFound = 1;
        return P::Task<OU::MatchmakingResult>::FromResult(found);
    };
    ui->twoPlayersButton->Press();
    ASSERT_TRUE(Pump([&] { return ui->visiblePhase() == Phase::MatchFound; })) << LogText();
    ASSERT_TRUE(Pump([&] { return ui->matchmakingRun().IsCompleted(); })) << LogText();
    EXPECT_EQ(State().MatchId, "silent.nakama1");
    EXPECT_EQ(ui->lastMatchFoundSummary(), std::string(Texts::OpponentFound));
}

// ---- one charge per match ----

TEST_F(MatchmakingFlow, EveryWayIntoAMatchChargesTheEntryOnce) {
    enum class Way { Bots, Humans, Resumed };
    for (Way way : {Way::Bots, Way::Humans, Way::Resumed}) {
        SCOPED_TRACE(static_cast<int>(way));
        players.clear();
        SetEntryCost(20, 0);
        Screens();
        // The account is known only after Screens(). It is new in each pass, so the balance starts
        // at exactly 100.
        GiveCoins(me->session.UserId(), 100);
        const std::size_t paysBefore = RpcCalls("online_match3_pay_entry");
        // The match exists before the button is pressed, so the run resumes it; its entry still
        // has to be charged once.
        if (way == Way::Resumed) {
            auto created = api->RpcAsync(me->session, "match3_create", R"({"playerCount":2,"fillBots":true})");
            ASSERT_TRUE(Await(created) && created.IsCompletedSuccessfully());
        }
        if (way == Way::Humans) Rival();
        ui->twoPlayersButton->Press();
        if (way == Way::Humans) {
            ASSERT_TRUE(Pump([&] { return !ui->Matchmaking()->Ticket().empty(); })) << LogText();
            Tick();
        }
        ASSERT_TRUE(Pump([&] { return ui->matchmakingRun().IsCompleted(); }, std::chrono::seconds(20))) << LogText();
        ASSERT_FALSE(State().MatchId.empty()) << ErrorShown();
        // 100 - 20 = 80. No charge would leave 100 and a double one 60. The call count below also
        // catches a second payment request that left the wallet unchanged.
        EXPECT_EQ(Coins(me->session.UserId()), 80);
        EXPECT_EQ(RpcCalls("online_match3_pay_entry") - paysBefore, 1u);
        P::Destroy(*ui->sceneObject().parent());
        Step();
        Step();
    }
}

}  // namespace
}  // namespace MatchmakingTest
