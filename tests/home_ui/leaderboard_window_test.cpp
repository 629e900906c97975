// The leaderboard window against the in-memory game server: page sizes and paging, the player's
// own row, the status lines, load generations, the blocked window, the parts it builds and the
// records it shows safely.
#include <algorithm>

#include "home_ui/windows/window_text.h"
#include "online_fixture.h"
#include "server/hub/nakama_controller_notify.h"

namespace Quillmoor::HomeUiTests {
namespace {

using Server::LeaderboardConstants;

// Runs the hub's leaderboard window against a game server held in memory and checks what the
// player would see. SetUp takes the window from a fresh hub; a test then seeds boards or fixes a
// route's answer, signs in with Connect where it needs a player, and calls OpenBoard, which waits
// for the load to finish. Checks read the rows, the status line and the "More" button, and also
// the requests the server recorded. That second side tells a window that asked and got nothing new
// from one that never asked.
class LeaderboardWindowTest : public OnlineHubFixture {
protected:
    void SetUp() override {
        OnlineHubFixture::SetUp();
        hub = &MakeHub();
        profile = MakeProfile();
        hub->SetProfile(profile.get());
        board = hub->LeaderBoardMenu.Get();
        ASSERT_NE(board, nullptr);
    }
    // Init comes before Open on each opening, although the hub has already run it once while being
    // set up, so Init has to stand being repeated on the same window.
    void OpenBoard() {
        board->Init();
        board->Open();
        Settle();
    }
    // Compares the whole path, so a request to a longer path under the same board is not counted.
    // The queries keep the order in which the server recorded them, and calling
    // server.ClearRequests first limits the result to what one click caused.
    std::vector<std::string> BoardQueries(const std::string& boardId) {
        std::vector<std::string> out;
        for (auto& r : server.Requests("http", "GET"))
            if (r.path == "/v2/leaderboard/" + boardId) out.push_back(r.query);
        return out;
    }
    // Folds a missing label and a switched-off one into "(hidden)", so a test can compare one
    // string whether or not a line is shown. It looks at the label's own active flag, which says
    // nothing about whether the window around it is open.
    std::string Status() const {
        auto* s = board->statusText.Get();
        return s && s->sceneObject().activeSelf() ? s->text() : std::string("(hidden)");
    }
    bool MoreShown() const { return board->moreBtn && board->moreBtn->sceneObject().activeSelf(); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (auto& row : board->Rows()) names.push_back(row->playerName->text());
        return names;
    }
    // ownRank 0: no record.
    void CheckOwn(int ownRank, bool listed, bool pinned, const std::string& rankText) {
        // Connect has to come first because the own record is stored under the user id it returns.
        const std::string me = Connect();
        SeedBoard("global_leaderboard", 45);
        // The extra 500 lifts the player just above the seeded record at that rank, so the two
        // don't tie. For ownRank 3 the seeded third place moves down to fourth.
        if (ownRank > 0) Record("global_leaderboard", me, "me_user", ScoreOfRank(ownRank) + 500);
        OpenBoard();
        const auto& rows = board->Rows();
        // 45 seeded records fit in the first page of 50, so the row count alone shows whether the
        // player's record was added to the list: 46 with it, 45 without it.
        EXPECT_EQ(rows.size(), listed ? 46u : 45u);
        auto mine = std::find_if(rows.begin(), rows.end(),
                                 [&](auto& r) { return r->playerName->text() == "me_user"; });
        EXPECT_EQ(mine != rows.end(), listed);
        if (mine != rows.end()) {
            // The rank and the colour are written out for third place, so a call with listed set
            // to true only fits ownRank 3. Colour channels run from 0 to 1 and are scaled by 255
            // here, with a small tolerance for the float rounding.
            EXPECT_EQ((*mine)->rank->text(), "3");
            const Platform::Color c = (*mine)->backgroundImage->color();
            EXPECT_NEAR(c.r * 255, 205, 0.01);
            EXPECT_NEAR(c.g * 255, 127, 0.01);
            EXPECT_NEAR(c.b * 255, 50, 0.01);
        }
        EXPECT_EQ(board->PinnedRow() != nullptr, pinned);
        EXPECT_EQ(board->pinnedPlayerContainer->sceneObject().activeSelf(), pinned);
        EXPECT_EQ(board->playerRankText->text(), rankText);
        // As with the listed branch, the pinned values are fixed: this branch expects rank 40 and
        // the score recorded for it, formatted with WindowText::N0. Another pinned rank would need
        // these lines to take ownRank.
        if (pinned) {
            EXPECT_EQ(board->PinnedRow()->rank->text(), "40");
            EXPECT_EQ(board->playerScoreText->text(), WindowText::N0(ScoreOfRank(40) + 500));
        } else {
            EXPECT_EQ(board->playerScoreText->text(), "—");
        }
    }

    GameUiManager* hub = nullptr;
    std::shared_ptr<Profile::PlayerProfileV3> profile;
    LeaderBoardMenu* board = nullptr;
};

// The 75 records make each step differ: the first page brings 50, the first "More" 20 for a total
// of 70, and the second the last 5. Only then does the window know that nothing is left and hide
// the button.
TEST_F(LeaderboardWindowTest, FirstPageAsksFiftyAndMoreTwentyUntilTheLastPage) {
    SeedBoard("global_leaderboard", 75);
    Connect();
    OpenBoard();
    ASSERT_EQ(board->Rows().size(), 50u);
    EXPECT_EQ(Status(), "(hidden)");
    EXPECT_TRUE(MoreShown());
    EXPECT_TRUE(board->moreBtn->interactable());
    ASSERT_EQ(BoardQueries("global_leaderboard").size(), 1u);
    EXPECT_EQ(BoardQueries("global_leaderboard")[0], "limit=50");
    EXPECT_EQ(board->Rows()[0]->rank->text(), "1");
    EXPECT_EQ(board->Rows()[0]->score->text(), "99,000");

    // Clearing the log here means the next check sees the request of this one click and not the
    // opening's "limit=50".
    server.ClearRequests();
    board->moreBtn->onClick.Raise();
    Settle();
    EXPECT_EQ(board->Rows().size(), 70u);
    ASSERT_EQ(BoardQueries("global_leaderboard").size(), 1u);
    // rfind with position 0 is a prefix test. The cursor's value is the server's own affair, so
    // the test only asks that one is sent along with the smaller page size.
    EXPECT_EQ(BoardQueries("global_leaderboard")[0].rfind("limit=20&cursor=", 0), 0u);
    board->moreBtn->onClick.Raise();
    Settle();
    EXPECT_EQ(board->Rows().size(), 75u);
    EXPECT_FALSE(board->HasMore());
    EXPECT_FALSE(MoreShown());

    // With no further page "More" hides itself without asking.
    server.ClearRequests();
    // Calls the handler directly because the button is already hidden. The handler has to check
    // for a further page itself and can't rely on the button being out of reach.
    board->OnMoreBtnClicked();
    Settle();
    EXPECT_TRUE(BoardQueries("global_leaderboard").empty());
    EXPECT_FALSE(MoreShown());
}

TEST_F(LeaderboardWindowTest, AUserIdShowsOnceInAnyLetterCase) {
    Connect();
    Json records = Json::array();
    // The six records hold two distinct users: three spellings of abc-1, two of zz-2, and an id of
    // blanks only, which gets no row. Two rows are therefore expected.
    for (const char* id : {"Abc-1", "zz-2", "ABC-1", "abc-1", "ZZ-2", "  "})
        records.push_back({{"leaderboard_id", "global_leaderboard"},
                           {"owner_id", id},
                           {"username", std::string("n_") + id},
                           {"score", "10"},
                           {"rank", "9"}});
    // The cursor in the answer keeps "More" usable, so the second load really happens. As the
    // route is fixed, that load returns the same six records, and the check for known ids has to
    // hold across pages as well as within one.
    server.SetRoute("GET", "/v2/leaderboard/global_leaderboard", 200,
                    Json{{"records", records}, {"next_cursor", "again"}}.dump());
    OpenBoard();
    EXPECT_EQ(board->Rows().size(), 2u);
    // The next page repeats them: nothing new.
    board->OnMoreBtnClicked();
    Settle();
    EXPECT_EQ(board->Rows().size(), 2u);
}

TEST_F(LeaderboardWindowTest, TheOwnRecordRankedThirdIsListedInBronzeWithoutAPinnedRow) {
    // The own rank text stays a dash although the player is third: the texts belong to the pinned
    // area, and a player who already has a row in the list isn't shown a second time.
    CheckOwn(3, true, false, "—");
}
TEST_F(LeaderboardWindowTest, TheOwnRecordRanked40thIsOnlyPinnedWithRankAndScore) {
    // Place 40 of 46 would fit in the first page of 50, yet the list keeps 45 rows. Being on the
    // loaded page is therefore not enough for a row in the list; this record appears in the pinned
    // area alone.
    CheckOwn(40, false, true, "40");
}
TEST_F(LeaderboardWindowTest, WithoutAnOwnRankNeitherAndTheOwnTextsShowADash) {
    CheckOwn(0, false, false, "—");
}

TEST_F(LeaderboardWindowTest, StatusLines) {
    // A game-server hub whose sign-in fails.
    MakeNakama();
    // The count is set high so that repeated sign-in attempts fail as well, and the frames run
    // below give the window time to stop waiting and show its message.
    server.FailNextDeviceLogins(100);
    OpenBoard();
    Frames(100);
    EXPECT_EQ(Status(), LeaderBoardMenu::NotConnectedText);
    EXPECT_FALSE(MoreShown());
    EXPECT_TRUE(board->refreshBtn->interactable());
    // The failed connection is taken down and the leftover login failures are cleared before
    // Connect, or the sign-in that the remaining cases rely on could still fail.
    nakama.reset();
    ConnectivityService::DestroyInstance();
    server.FailNextDeviceLogins(0);

    const std::string me = Connect();
    OpenBoard();
    EXPECT_EQ(Status(), LeaderBoardMenu::EmptyText);
    Record("global_leaderboard", me, "me_user", 5);
    // The list route now answers with no records while the player's own record exists on the
    // server. The window must tell this from an empty board, so it can't choose its message by the
    // row count alone.
    server.SetRoute("GET", "/v2/leaderboard/global_leaderboard", 200, R"({"records":[]})");
    board->OnRefreshBtnClicked();
    Settle();
    EXPECT_EQ(Status(), LeaderBoardMenu::OnlyOwnText);

    server.SetRoute("GET", "/v2/leaderboard/global_leaderboard", 500, R"({"code":13,"message":"db down"})");
    board->OnRefreshBtnClicked();
    Settle();
    EXPECT_EQ(Status(), LeaderBoardMenu::FailedText);
    // After a failed load the refresh button has to be usable again, as it is the player's way to
    // retry without leaving the tab.
    EXPECT_TRUE(board->refreshBtn->interactable());

    // An online board id that is not one of the online boards.
    server.SetRpc("leaderboard_multiplayer_info", [](const GlimmarkServer::RpcContext&, const std::string&) {
        return std::string(R"({"seasonId":"global_leaderboard","globalId":"global_leaderboard"})");
    });
    board->OnMultiplayerGlobalTabClicked();
    Settle();
    EXPECT_EQ(Status(), LeaderBoardMenu::FailedText);

    GoOffline();
    board->OnGlobalTabClicked();
    Settle();
    EXPECT_EQ(Status(), LeaderBoardMenu::OfflineText);
    EXPECT_FALSE(MoreShown());
}

TEST_F(LeaderboardWindowTest, ATabSwitchDuringALoadKeepsTheOldResultsOut) {
    SeedBoard("global_leaderboard", 10, "g");
    const std::string season = LeaderboardConstants::GetCurrentSeasonLeaderboardId();
    SeedBoard(season, 3, "s");
    Connect();
    // Holding the Global request keeps the first load unfinished while the tab changes. On release
    // its answer arrives after the season's rows are in place, which is the order that could
    // overwrite them.
    server.HoldRequests("GET", "/v2/leaderboard/global_leaderboard");
    board->Init();
    board->Open();
    Settle();
    EXPECT_EQ(server.HeldCount(), 1u);
    board->seasonTabBtn->onClick.Raise();
    Settle();
    server.ReleaseHeld();
    Settle();
    EXPECT_EQ(board->ActiveLeaderboardId(), season);
    // The boards were seeded with different sizes, so three names prove that the season's rows
    // stayed. Had the late answer been taken, Global's 10 records would show up here.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Player 1", "Player 2", "Player 3"}));

    // The active tab's button does nothing; a reopening starts on Global.
    const auto version = board->RefreshVersion();
    board->seasonTabBtn->onClick.Raise();
    EXPECT_EQ(board->RefreshVersion(), version);
    board->OnCloseBtnClicked();
    board->Init();
    board->Open();
    Settle();
    EXPECT_EQ(board->activeTab, LeaderboardTab::Global);
    EXPECT_EQ(board->Rows().size(), 10u);
}

TEST_F(LeaderboardWindowTest, TheOnlineTabsReadTheServersBoards) {
    Connect();
    // The season's board id is worked out from the current season, so the test seeds the id the
    // constants give instead of a fixed name. The two boards hold 4 and 2 records, which makes a
    // mix-up of the tabs visible in the row count.
    const std::string mpSeason = LeaderboardConstants::GetCurrentSeasonMultiplayerLeaderboardId();
    SeedBoard("multiplayer_leaderboard", 2, "m");
    SeedBoard(mpSeason, 4, "q");
    OpenBoard();
    board->multiplayerTabBtn->onClick.Raise();
    Settle();
    EXPECT_EQ(board->ActiveLeaderboardId(), mpSeason);
    EXPECT_EQ(board->Rows().size(), 4u);
    board->multiplayerGlobalTabBtn->onClick.Raise();
    Settle();
    EXPECT_EQ(board->ActiveLeaderboardId(), "multiplayer_leaderboard");
    EXPECT_EQ(board->Rows().size(), 2u);
    EXPECT_EQ(board->activeTab, LeaderboardTab::MultiplayerGlobal);
    auto label = [](Platform::UI::Button* b) {
        return b->sceneObject().GetComponentInChildren<Platform::UI::TextLabel>(true);
    };
    EXPECT_TRUE(label(board->multiplayerGlobalTabBtn.Get())->bold());
    EXPECT_FALSE(label(board->globalTabBtn.Get())->bold());
}

TEST_F(LeaderboardWindowTest, ABlockedWindowIgnoresCloseAndBack) {
    OpenBoard();
    int closes = 0;
    auto c = board->CloseBtnClicked.Subscribe([&] { ++closes; });
    // The back handler is called directly and doesn't pass through the canvas group, so switching
    // the group off isn't enough to block it; the handler has to refuse by itself.
    board->SetOverlayBlocked(true);
    board->OnBackBtnPressed();
    board->closeBtn->onClick.Raise();
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(Showing(board));
    auto* group = board->GetComponent<Platform::UI::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->interactable);
    EXPECT_FALSE(group->blocksRaycasts);
    board->SetOverlayBlocked(false);
    EXPECT_TRUE(group->interactable);
    board->OnBackBtnPressed();
    // Exactly one close is counted: the presses made while the window was blocked are dropped, not
    // kept and replayed once it is released.
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(Showing(board));
}

TEST_F(LeaderboardWindowTest, MissingPartsAreBuiltAsLaidOut) {
    // The window as built carries only its list, template and buttons; Init built the rest.
    auto* bar = board->sceneObject().FindChild("Panel/TabBar");
    ASSERT_NE(bar, nullptr);
    auto* rt = bar->GetComponent<Platform::UI::RectTransform>();
    EXPECT_EQ(rt->sizeDelta(), (Platform::Vector2{420, 44}));
    EXPECT_EQ(rt->anchoredPosition(), (Platform::Vector2{0, -120}));
    std::vector<std::string> tabs;
    for (std::size_t i = 0; i < bar->childCount(); ++i) tabs.push_back(bar->GetChild(i).name());
    EXPECT_EQ(tabs,
              (std::vector<std::string>{"GlobalBtn", "SeasonBtn", "MultiplayerBtn", "MultiplayerGlobalBtn"}));
    auto label = [&](const char* name) {
        return bar->FindChild(name)->GetComponentInChildren<Platform::UI::TextLabel>(true);
    };
    EXPECT_EQ(label("GlobalBtn")->text(), "Global");
    EXPECT_EQ(label("MultiplayerBtn")->text(), "فصلی آنلاین");
    EXPECT_EQ(label("MultiplayerGlobalBtn")->text(), "کلی آنلاین");
    EXPECT_EQ(label("MultiplayerBtn")->direction(), Platform::TextDirection::RightToLeft);
    // Guards against one button being bound to both season tabs, in which case one of the two
    // boards could not be reached.
    EXPECT_NE(board->multiplayerTabBtn.Get(), board->seasonTabBtn.Get());
    auto* status = board->sceneObject().FindChild("Panel/StatusText");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetComponent<Platform::UI::RectTransform>()->sizeDelta(), (Platform::Vector2{400, 28}));
    auto* more = board->sceneObject().FindChild("Panel/MoreBtn");
    ASSERT_NE(more, nullptr);
    // "More" is built switched off and appears once a load has found a further page, so an
    // unopened window never offers it.
    EXPECT_FALSE(more->activeSelf());
    EXPECT_EQ(more->GetComponent<Platform::UI::RectTransform>()->anchoredPosition(),
              (Platform::Vector2{0, 120}));
    auto* pinned = board->sceneObject().FindChild("Panel/PinnedPlayerArea");
    ASSERT_NE(pinned, nullptr);
    EXPECT_EQ(pinned->GetComponent<Platform::UI::RectTransform>()->sizeDelta(), (Platform::Vector2{873, 72}));

    // A bare window builds them on itself; a list whose grandparent has no parent builds none.
    SceneObject& bare = MakeObject("Bare");
    Platform::UI::EnsureRectTransform(bare);
    auto& plain = bare.AddComponent<LeaderBoardMenu>();
    plain.Init();
    EXPECT_NE(bare.FindChild("StatusText"), nullptr);
    EXPECT_NE(bare.FindChild("TabBar/MultiplayerGlobalBtn"), nullptr);
    SceneObject& lone = MakeObject("Lone");
    SceneObject& list = lone.CreateChild("List");
    SceneObject& windowObject = list.CreateChild("Window");
    // The object is switched off before the component is added, so the window is never active
    // while its leaderboardContainer is still unset.
    windowObject.SetActive(false);
    auto& orphan = windowObject.AddComponent<LeaderBoardMenu>();
    orphan.leaderboardContainer = &Platform::UI::EnsureRectTransform(list.CreateChild("Content"));
    orphan.Init();
    // With no place to build on, Init leaves these references empty and returns normally, so code
    // that uses them has to allow for a window without status line, "More" or tabs.
    EXPECT_FALSE(orphan.statusText);
    EXPECT_FALSE(orphan.moreBtn);
    EXPECT_FALSE(orphan.globalTabBtn);
}

TEST_F(LeaderboardWindowTest, OddRecordsAreShownSafely) {
    Connect();
    const std::string longName(400, 'W');
    // The first record carries markup, direction controls, the largest signed 64-bit score and a
    // negative rank; the second has nothing but its owner; the third has a 400-letter name, a
    // negative score and a rank too large for 32 bits.
    Json records = Json::array({
        {{"owner_id", "u1"},
         {"username", "<color=red>x</color>\u202Eevil\u2066"},
         {"score", "9223372036854775807"},
         {"rank", "-4"}},
        {{"owner_id", "u2"}},
        {{"owner_id", "u3"}, {"username", longName}, {"score", "-77"}, {"rank", "99999999999"}},
    });
    server.SetRoute("GET", "/v2/leaderboard/global_leaderboard", 200, Json{{"records", records}}.dump());
    OpenBoard();
    ASSERT_EQ(board->Rows().size(), 3u);
    auto* first = board->Rows()[0].Get();
    // With rich text off the colour tag stays visible as plain letters. The two direction controls
    // are removed, since they would otherwise reorder the text around the name.
    EXPECT_FALSE(first->playerName->richText());
    EXPECT_EQ(first->playerName->text(), "<color=red>x</color>evil");
    // A negative rank is shown as a dash, while a negative score is a valid value and keeps its
    // sign.
    EXPECT_EQ(first->rank->text(), "—");
    EXPECT_EQ(first->score->text(), "9,223,372,036,854,775,807");
    EXPECT_FALSE(board->Rows()[1]->playerName->text().empty());
    EXPECT_EQ(board->Rows()[1]->score->text(), "0");
    EXPECT_EQ(board->Rows()[2]->rank->text(), "99999999999");
    EXPECT_EQ(board->Rows()[2]->score->text(), "-77");
    EXPECT_EQ(board->Rows()[2]->playerName->overflow(), Platform::UI::TextOverflow::Ellipsis);
}

TEST_F(LeaderboardWindowTest, ARowTapRaisesItsEntry) {
    SeedBoard("global_leaderboard", 2);
    Connect();
    OpenBoard();
    std::vector<std::string> tapped;
    auto c =
        board->RowClicked.Subscribe([&](const Server::LeaderboardEntry& e) { tapped.push_back(e.UserId); });
    auto* button = board->Rows()[1]->GetComponent<Platform::UI::Button>();
    ASSERT_NE(button, nullptr);
    button->onClick.Raise();
    // The second row must hand over the second record's user id, which shows that each row's tap
    // is tied to its own entry and not to the first or last one built.
    EXPECT_EQ(tapped, (std::vector<std::string>{Uuid("p", 2)}));
    // The rank label must not catch pointer hits, or a tap on the number would land on the label
    // and not on the row's button.
    EXPECT_FALSE(board->Rows()[1]->rank->raycastTarget);
}

}  // namespace
}  // namespace Quillmoor::HomeUiTests
