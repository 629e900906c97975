// The end screen: its title for each result, the scores counting up, the settlement with its
// retries and late answers, and the win window once per match.

#include <string>

#include "online/names/online_match3_rtl_label.h"
#include "online_ui/match_end/match_end_fixture.h"

namespace OnlineUiTest {
namespace {

using MatchEndTest = MatchEndFixture;
using W = Quillmoor::Match3::View::Drawn::Match3Win;

// Searched for byte by byte, so it must equal the label's text exactly, down to the zero-width
// non-joiner written as an escape.
constexpr const char* kWaiting = "دریافت پاداش در انتظار اتصال؛ دوباره تلاش می\u200cکنیم…";

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
std::string Repeat(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

TEST_F(MatchEndTest, TheTitleFollowsTheWinnerOrTheTopScore) {
    struct Case {
        int mine, theirs;
        const char* winner;
        bool draw;
        const char* key;
        const char* persian;
        P::Color colour;
    };
    const P::Color green{0.35f, 1, 0.45f, 1}, red{1, 0.22f, 0.18f, 1}, white{1, 1, 1, 1};
    // In the third row the state itself declares the draw through its flag, while the sixth
    // reaches the same title from equal scores alone.
    const Case cases[] = {
        {30, 10, "me", false, "YOU WIN!", "شما برنده شدید!", green},
        {30, 10, "rival", false, "YOU LOSE", "این بار حریف برنده شد", red},
        {20, 20, "", true, "DRAW", "بازی مساوی شد", white},
        // No winner from the server: the single top score decides, a shared one is a draw.
        {40, 10, "", false, "YOU WIN!", "شما برنده شدید!", green},
        {10, 40, "", false, "YOU LOSE", "این بار حریف برنده شد", red},
        {25, 25, "", false, "DRAW", "بازی مساوی شد", white},
        // A winner that is nobody of this match: not the local player.
        {40, 10, "ghost", false, "YOU LOSE", "این بار حریف برنده شد", red},
    };
    MakeEndRoot();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + std::string(" ") + c.winner);
        // A new match id for each row, m1 to m7, so the screen meets another match each time on
        // the same root.
        Finish("m" + std::to_string(++n), c.mine, c.theirs, c.winner);
        State().IsDraw = c.draw;
        Step();
        EXPECT_EQ(ui->visiblePhase(), Phase::MatchEnd);
        // The plain title keeps the English key although the Persian twin is there; both must
        // carry the colour of the result.
        EXPECT_EQ(ui->matchEndTitleText->text(), c.key);
        EXPECT_EQ(ui->matchEndTitleText->color(), c.colour);
        ASSERT_TRUE(ui->matchEndTitleRtl);
        EXPECT_EQ(ui->matchEndTitleRtl->text(), c.persian);
        EXPECT_EQ(ui->matchEndTitleRtl->color(), c.colour);
    }
}

TEST_F(MatchEndTest, ScoresCountUpOverASecondWithHalvesToEven) {
    struct Case {
        std::int32_t score;
        float progress;
        std::string shown;
    };
    // Halves go to the even neighbour: 7 x 0.5 = 3.5 shows 4, 5 x 0.5 = 2.5 shows 2, and 3 x 0.5 =
    // 1.5 shows 2 as well. A negative score shows 0, and progress is held to the range 0 to 1, so
    // 2 shows the full 7 and -1 shows 0.
    const Case cases[] = {{7, 0, "0"}, {7, 0.5f, "4"}, {7, 1, "7"}, {5, 0.5f, "2"}, {3, 0.5f, "2"},
                          {1000000000, 0.5f, "500000000"}, {1000000000, 1, "1000000000"}, {-40, 1, "0"},
                          {7, 2, "7"}, {7, -1, "0"}};
    O::OnlineMatch3State s;
    s.LocalPlayerId = "me";
    s.PlayerOrder = {"rival"};
    s.PlayerLabels = Labels({{"rival", "Dara"}});
    for (const auto& c : cases) {
        s.Scores = Scores({{"rival", c.score}});
        EXPECT_EQ(OU::OnlineMatch3UiController::BuildScoresText(s, c.progress), "Dara  " + c.shown)
            << c.score << " at " << c.progress;
    }
    // A player without a score shows 0; no players, no text.
    s.PlayerOrder = {"rival", "third"};
    s.Scores = Scores({{"rival", 12}});
    EXPECT_EQ(OU::OnlineMatch3UiController::BuildScoresText(s, 1), "Dara  12\nبازیکن  0");
    s.PlayerOrder.clear();
    EXPECT_EQ(OU::OnlineMatch3UiController::BuildScoresText(s, 1), "");

    // On screen: Persian digits, over the second of real time.
    MakeEndRoot();
    Finish("m1", 7, 5);
    Step();
    // Ten frames of 0.05 s bring the count to half: 3.5 shows as 4 and 2.5 as 2, as in the table
    // above.
    Seconds(0.5);
    const std::string half = ScoresShown();
    EXPECT_TRUE(Has(half, "۴")) << half;
    EXPECT_TRUE(Has(half, "۲")) << half;
    Seconds(1);
    const std::string whole = ScoresShown();
    EXPECT_TRUE(Has(whole, "۷") && Has(whole, "۵")) << whole;
    EXPECT_TRUE(Has(whole, "\n\nدر حال دریافت پاداش از سرور…")) << whole;
    // Counted: nothing is shaped again while nothing changes.
    const auto shaped = O::OnlineMatch3RtlLabel::RenderCount();
    Seconds(1);
    // Equal counts over 20 frames mean that the label is not rebuilt on each frame once the
    // numbers have settled.
    EXPECT_EQ(O::OnlineMatch3RtlLabel::RenderCount(), shaped);
}

TEST_F(MatchEndTest, PlayerLabelsAreGuardedCutAndFallBack) {
    O::OnlineMatch3State s;
    s.LocalPlayerId = "me";
    s.PlayerOrder = {"a", "b", "c", "d", "e", "f"};
    // Each entry tries another kind of unsuitable label: 10,000 characters, markup, two bot names,
    // only blanks, and a direction override character.
    s.PlayerLabels = Labels({{"a", Repeat("Dara ", 2000)},
                      {"b", "<color=#FF4040>Red</color>"},
                      {"c", "__bot_7"},
                      {"d", "Bot Rostam"},
                      {"e", "  "},
                      {"f", "\u202Eevil"}});
    s.Scores = Scores({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}, {"f", 6}});
    const std::string text = OU::OnlineMatch3UiController::BuildScoresText(s, 1);
    EXPECT_EQ(text.find('<'), std::string::npos) << text;
    EXPECT_EQ(text.find('>'), std::string::npos) << text;
    EXPECT_EQ(text.find("\u202E"), std::string::npos) << text;
    // The first label alone is 10,000 bytes, so a total under 400 is possible only if it was cut.
    // The cut label ends in two dots, followed by the two spaces and the score.
    EXPECT_LT(text.size(), 400u);
    EXPECT_TRUE(Has(text, "Dara Dara ..  1")) << text;
    // The bot names and the blank one fall back to the word for a player, while the last label
    // loses only its override character and keeps its name.
    EXPECT_TRUE(Has(text, "بازیکن  3\nبازیکن  4\nبازیکن  5\nevil  6")) << text;
    // A raw id is no name.
    s.PlayerOrder = {"2f8c1d3e-0000-4000-8000-00000000aa01"};
    s.PlayerLabels = Labels({{"2f8c1d3e-0000-4000-8000-00000000aa01", "2f8c1d3e-0000-4000-8000-00000000aa01"}});
    s.Scores.clear();
    EXPECT_EQ(OU::OnlineMatch3UiController::BuildScoresText(s, 1), "بازیکن  0");

    // The screen's scores label reads no tags either.
    MakeEndRoot();
    Finish("m1", 3, 4);
    State().PlayerLabels["rival"] = "<size=300>Big";
    Step();
    ASSERT_TRUE(ui->matchEndScoresRtl);
    // With rich text off, a tag that slipped through would be printed as text and could not change
    // the size.
    EXPECT_FALSE(ui->matchEndScoresRtl->richText());
    EXPECT_FALSE(Has(ScoresShown(), "<size")) << ScoresShown();
}

TEST_F(MatchEndTest, AnUnreachableServerIsAskedAgainEveryFiveSecondsUntilItAnswers) {
    MakeEndRoot();
    Finish("m1", 40, 10);
    Step();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].matchId, "m1");
    Seconds(3);
    EXPECT_EQ(requests.size(), 1u);  // one at a time
    Answer(0, std::nullopt);
    EXPECT_TRUE(Has(ScoresShown(), kWaiting)) << ScoresShown();
    // The wait is counted from the empty answer: 4.8 s is too early, and 0.4 s more, 5.2 s in all,
    // passes the five seconds.
    Seconds(4.8);
    EXPECT_EQ(requests.size(), 1u);
    Seconds(0.4);
    ASSERT_EQ(requests.size(), 2u);
    // A failure and an answer about another match count as no answer.
    requests[1].answer->TrySetException(std::make_exception_ptr(std::runtime_error("boom")));
    Step();
    EXPECT_TRUE(Has(ScoresShown(), kWaiting));
    Seconds(5.2);
    ASSERT_EQ(requests.size(), 3u);
    // The answer itself is a paid win, but its match id is not the one on the screen, so neither
    // the reward nor the window may follow from it.
    Answer(2, Paid("other", "win", 40, 2));
    EXPECT_TRUE(Has(ScoresShown(), kWaiting));
    EXPECT_EQ(ui->celebrationsOpened(), 0);
    Seconds(5.2);
    ASSERT_EQ(requests.size(), 4u);
    Answer(3, Paid("m1", "win", 40, 2));
    EXPECT_TRUE(Has(ScoresShown(), "پاداش ثبت شد: ۴۰ سکه و ۲ جم")) << ScoresShown();
    EXPECT_EQ(ui->rewardsSettledMatchId, "m1");
    // Long enough for two more retries at five-second spacing; none may come after a settlement.
    Seconds(12);
    EXPECT_EQ(requests.size(), 4u);
    EXPECT_EQ(ui->celebrationsOpened(), 1);
}

TEST_F(MatchEndTest, ARequestThatNeverEndsCountsAsNoAnswer) {
    MakeEndRoot();
    Finish("m1", 40, 10);
    Step();
    ASSERT_EQ(requests.size(), 1u);
    // The task is still open after 15.2 s, yet the screen stops waiting for it and shows the
    // waiting line. The next request follows about five seconds later.
    Seconds(15.2);
    EXPECT_TRUE(Has(ScoresShown(), kWaiting)) << ScoresShown();
    Seconds(5.2);
    EXPECT_EQ(requests.size(), 2u);
    // The first answer, arriving late, settles it all the same; the window opens once.
    Answer(0, Paid("m1", "win", 40, 0));
    // Both requests now carry the same valid answer; the second finds the match settled and opens
    // no further window.
    Answer(1, Paid("m1", "win", 40, 0));
    EXPECT_TRUE(Has(ScoresShown(), "پاداش ثبت شد: ۴۰ سکه")) << ScoresShown();
    EXPECT_FALSE(Has(ScoresShown(), " جم"));
    EXPECT_EQ(ui->celebrationsOpened(), 1);
    EXPECT_EQ(WinWindows(), 1u);
}

TEST_F(MatchEndTest, AWinOpensTheWindowOncePerMatchEvenAfterARestart) {
    MakeEndRoot();
    Finish("m1", 40, 10);
    Step();
    Answer(0, Paid("m1", "win", 40, 2));
    ASSERT_TRUE(ui->onlineWinCelebration);
    EXPECT_TRUE(ui->onlineWinCelebration->IsOnlinePresentation());
    EXPECT_EQ(WinWindows(), 1u);
    // The match id is stored under the local player's id and outlives the root, which is what the
    // second half of the test depends on.
    EXPECT_EQ(P::PlayerPrefs::GetString("OnlineMatch3.Celebration.me"), "m1");
    // Above every other canvas of the online screens, last among its siblings.
    auto* canvas = ui->onlineWinCelebration->sceneObject().GetComponentInParent<P::UI::Canvas>(true);
    ASSERT_NE(canvas, nullptr);
    int highest = 0;
    for (auto* c : ui->sceneObject().GetComponentsInChildren<P::UI::Canvas>(true))
        if (c != canvas) highest = std::max(highest, c->sortingOrder());
    EXPECT_GT(canvas->sortingOrder(), highest);
    // It closes itself and is gone.
    Seconds(12);
    EXPECT_FALSE(ui->onlineWinCelebration);
    EXPECT_EQ(WinWindows(), 0u);

    // A new start reaches the same end screen: settled again, no window.
    P::DestroyImmediate(*root);
    // Indices start again from 0 for the new root, so the next Answer(0) means its first request.
    requests.clear();
    MakeEndRoot();
    Finish("m1", 40, 10);
    Step();
    ASSERT_EQ(requests.size(), 1u);
    Answer(0, Paid("m1", "win", 40, 2));
    EXPECT_EQ(ui->rewardsSettledMatchId, "m1");
    // The count belongs to the new controller, so 0 says that this one opened nothing; the stored
    // m1 held it back.
    EXPECT_EQ(ui->celebrationsOpened(), 0);
    EXPECT_EQ(WinWindows(), 0u);
    // The next won match has its own.
    Finish("m2", 40, 10);
    Step();
    ASSERT_EQ(requests.size(), 2u);
    Answer(1, Paid("m2", "win", 40, 2));
    EXPECT_EQ(ui->celebrationsOpened(), 1);
}

TEST_F(MatchEndTest, LossesDrawsAndEmptyRewardsOpenNoWindow) {
    struct Case {
        const char* outcome;
        int mine, theirs, coins, gems;
        const char* status;
    };
    // Coins and gems both at zero give the plain line that the result is recorded. One gem alone
    // is enough for the reward line, and then the coins appear even as 0.
    const Case cases[] = {{"loss", 10, 40, 0, 0, "نتیجه ثبت شد"},
                          {"draw", 20, 20, 5, 0, "پاداش ثبت شد: ۵ سکه"},
                          {"loss", 10, 40, 0, 1, "پاداش ثبت شد: ۰ سکه و ۱ جم"},
                          {"win", 40, 10, 0, 0, "نتیجه ثبت شد"}};
    MakeEndRoot();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const std::string id = "m" + std::to_string(++n);
        Finish(id, c.mine, c.theirs);
        Step();
        Answer(requests.size() - 1, Paid(id, c.outcome, c.coins, c.gems));
        EXPECT_TRUE(Has(ScoresShown(), std::string("\n\n") + c.status)) << ScoresShown();
        if (std::string(c.outcome) != "win") {
            EXPECT_EQ(WinWindows(), 0u);
        }
    }
    // A won match with nothing to pay still celebrates: the win is the server's.
    EXPECT_EQ(ui->celebrationsOpened(), 1);
}

TEST_F(MatchEndTest, PlayAgainClosesTheWinWindowAndStartsASearch) {
    MakeEndRoot();
    Finish("m1", 40, 10);
    Step();
    Answer(0, Paid("m1", "win", 40, 2));
    ASSERT_EQ(WinWindows(), 1u);
    ui->playAgainButton->Press();
    // Three frames are 0.15 s, so it is the press that closes the window and not the passing of
    // its own time.
    RunFrames(3);
    EXPECT_FALSE(ui->onlineWinCelebration);
    EXPECT_EQ(WinWindows(), 0u);
    EXPECT_TRUE(ui->matchmakingActive());
    EXPECT_EQ(ui->visiblePhase(), Phase::Matchmaking);
}

TEST_F(MatchEndTest, ALateSettlementForAnOlderMatchOrScreenIsDropped) {
    MakeEndRoot();
    // The screen was left while the request ran.
    Finish("m1", 40, 10);
    Step();
    ASSERT_EQ(requests.size(), 1u);
    // Leaving the screen makes the open request stale, even though its match id still fits the
    // state.
    ui->AbandonFromNavigation();
    Answer(0, Paid("m1", "win", 40, 2));
    EXPECT_TRUE(ui->rewardsSettledMatchId.empty());
    EXPECT_EQ(ui->celebrationsOpened(), 0);
    // The screen still shows m1 and asks for it again; that one gets no answer.
    ASSERT_EQ(requests.size(), 2u);
    // Answered with nothing, so m1 remains unsettled and the id checked further down can only come
    // from a later match.
    Answer(1, std::nullopt);
    // The state moved on to another match while the request ran.
    Finish("m2", 40, 10);
    Step();
    ASSERT_EQ(requests.size(), 3u);
    Finish("m3", 40, 10);
    Step();
    ASSERT_EQ(requests.size(), 4u);
    Answer(2, Paid("m2", "win", 40, 2));
    EXPECT_TRUE(ui->rewardsSettledMatchId.empty());
    EXPECT_EQ(ui->celebrationsOpened(), 0);
    Answer(3, Paid("m3", "win", 40, 2));
    EXPECT_EQ(ui->rewardsSettledMatchId, "m3");
    EXPECT_EQ(ui->celebrationsOpened(), 1);
}

TEST_F(MatchEndTest, AMissingWinWindowIsAWarningAndTheEndScreenStays) {
    MakeEndRoot();
    ui->winWindowPrefab = "Ui/Windows/Nothing Here";
    Finish("m1", 40, 10);
    Step();
    Answer(0, Paid("m1", "win", 40, 0));
    EXPECT_TRUE(Logged("Ui/Windows/Nothing Here"));
    EXPECT_EQ(ui->visiblePhase(), Phase::MatchEnd);
    EXPECT_TRUE(Has(ScoresShown(), "پاداش ثبت شد: ۴۰ سکه"));
    EXPECT_EQ(WinWindows(), 0u);
}

TEST_F(MatchEndTest, NoEndScreenWhileATurnIsPresentedOrTheMatchIsPlayed) {
    MakeEndRoot();
    Finish("m1", 40, 10);
    State().GamePhase = "playing";
    State().UiPhase = Phase::InGame;
    // The finished state from Finish is overwritten before a frame runs, so the screen never sees
    // a match that has ended and has nothing to settle.
    ui->ShowPhase(Phase::InGame);
    RunFrames(3);
    EXPECT_EQ(ui->visiblePhase(), Phase::InGame);
    EXPECT_TRUE(requests.empty());
}

}  // namespace
}  // namespace OnlineUiTest
