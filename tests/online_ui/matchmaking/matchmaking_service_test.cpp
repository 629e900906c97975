// The matchmaking service against the local server's matchmaker and match handler: the ticket it
// places, the claim race around the bot fallback, the waiting times, the rejoin of a running
// match, the ticket recovery after an add error, and notices a server should not send.
#include <gtest/gtest.h>

#include "online_ui/matchmaking/online_matchmaking_texts.h"
#include "online_ui/matchmaking/matchmaking_fixture.h"
#include "wire.h"

namespace MatchmakingTest {
namespace {

using OU::MatchmakingOutcome;
using OU::MatchmakingPhase;
using Service = OU::OnlineMatch3MatchmakingService;

// ---- the ticket ----

TEST_F(MatchmakingFixture, TheTicketCarriesTheQueryCountsAndPropertiesOfTheSearch) {
    // Each row pairs a requested player count with the bounds and query the ticket must carry. An
    // empty invite means a public search.
    struct Row {
        int count;
        const char* invite;
        // Only a request for 4 keeps four seats. A request for 3 is searched as 2, so its ticket
        // has max 2 and playerCount:2. The minimum stays 2 in every row.
        int min, max;
        const char* query;
    };
    const Row rows[] = {
        {2, "", 2, 2, "+properties.mode:online_match3 +properties.playerCount:2 +properties.queue:public"},
        {3, "", 2, 2, "+properties.mode:online_match3 +properties.playerCount:2 +properties.queue:public"},
        {4, "", 2, 4, "+properties.mode:online_match3 +properties.playerCount:4 +properties.queue:public"},
        {2, "inv-7", 2, 2,
         "+properties.mode:online_match3 +properties.playerCount:2 +properties.queue:private +properties.inviteId:inv-7"},
        {3, "inv-7", 2, 2,
         "+properties.mode:online_match3 +properties.playerCount:2 +properties.queue:private +properties.inviteId:inv-7"},
        {4, "inv-7", 2, 4,
         "+properties.mode:online_match3 +properties.playerCount:4 +properties.queue:private +properties.inviteId:inv-7"},
    };
    auto& me = Player(0);
    const std::string friendId = server->Core().SeedAccount("matchmaking-friend", "0f000000-0000-4000-8000-00000000000f").id;
    const std::string accepted = AcceptedChallenge(me.session.UserId(), friendId);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.count) + " " + row.invite);
        // An empty string must become no invitation rather than an invitation with an empty id,
        // because the service picks the private or public queue by whether the optional holds a
        // value.
        const std::optional<std::string> invite = *row.invite ? std::optional<std::string>(accepted) : std::nullopt;
        std::string query = row.query;
        // The table's inv-7 stands where the challenge id made above belongs, so it is swapped in
        // before comparing. The test of row.invite matters for public rows: searching for an empty
        // string finds position 0, and the replace would then put the id in front of the query.
        if (const auto at = query.find(row.invite); *row.invite && at != std::string::npos)
            query.replace(at, std::string_view(row.invite).size(), accepted);
        // The server's queue of a challenge is for its two players only.
        const bool refused = invite && row.max != 2;
        P::CancellationTokenSource stop;
        auto search = me.service->FindMatchAsync(api, me.session, row.count, stop.Token(), invite);
        // The recorded envelopes pile up over the rows. Waiting for more than this count makes
        // back() the ticket of this row and not of the one before.
        const std::size_t before = Envelopes("matchmaker_add").size();
        ASSERT_TRUE(Pump([&] {
            // A refused ticket never enters the pool, so that row waits for the search to end by
            // itself. The other rows wait until the pool holds the ticket, which the cancel below
            // then has to remove.
            return Envelopes("matchmaker_add").size() > before && (refused ? search.IsCompleted() : Tickets() == 1);
        })) << LogText();
        const Json add = Envelopes("matchmaker_add").back();
        EXPECT_EQ(add.value("query", ""), query);
        EXPECT_EQ(add.value("min_count", 0), row.min);
        EXPECT_EQ(add.value("max_count", 0), row.max);
        EXPECT_TRUE(!add.contains("numeric_properties") || add["numeric_properties"].empty());
        EXPECT_FALSE(add.contains("count_multiple"));
        // The expected playerCount is text and comes from the row's maximum, not from the
        // requested count: a search for 3 sends "2".
        Json strings = {{"mode", "online_match3"},
                        {"playerCount", std::to_string(row.max)},
                        {"queue", invite ? "private" : "public"}};
        if (invite) strings["inviteId"] = *invite;
        EXPECT_EQ(add["string_properties"], strings);
        // The properties in their order: mode, playerCount, queue, inviteId.
        std::vector<std::string> keys;
        // The order is checked on the service's own property list, since the comparison of the
        // envelope above is about keys and values.
        for (const auto& [key, value] : Service::MatchmakerProperties(row.max, invite)) keys.push_back(key);
        EXPECT_EQ(keys, invite ? std::vector<std::string>({"mode", "playerCount", "queue", "inviteId"})
                               : std::vector<std::string>({"mode", "playerCount", "queue"}));
        // The four-player invitation fails without a cancel. It must still leave the pool empty,
        // or the next row's wait for exactly one ticket would count a leftover.
        if (refused) {
            ASSERT_TRUE(Await(search));
            EXPECT_EQ(search.Result().Outcome, MatchmakingOutcome::Failed);
            EXPECT_EQ(Tickets(), 0u);
            continue;
        }
        // Cancelling only after the ticket is in the pool exercises the removal. A cancelled
        // search still completes with a result, carrying CancelledText, instead of ending as a
        // cancelled task.
        stop.Cancel();
        ASSERT_TRUE(Await(search));
        EXPECT_EQ(search.Result().Error, Service::CancelledText);
        EXPECT_EQ(me.service->Phase(), MatchmakingPhase::Cancelled);
        EXPECT_EQ(Tickets(), 0u) << "a cancelled search takes its ticket back";
    }
}

// ---- waiting ----

TEST_F(MatchmakingFixture, APublicSearchWithNobodyElseJoinsABotMatchAfterTwentyReports) {
    auto& me = Player(0);
    auto search = Search(me);
    ASSERT_TRUE(Await(search));
    const auto& r = search.Result();
    ASSERT_EQ(r.Outcome, MatchmakingOutcome::SoloWithBots) << r.Error << "\n" << LogText();
    // Twenty reports with the last at 5.0 seconds make an average of a quarter second per report.
    // A change to the wait or to the polling step has to keep both numbers in agreement.
    ASSERT_EQ(me.progress.size(), 20u);
    EXPECT_FLOAT_EQ(me.progress.back().elapsedSeconds, 5.0f);
    EXPECT_EQ(me.progress.back().targetPlayers, 2);
    EXPECT_EQ(Tickets(), 0u);
    // Exactly one removal is sent, for the ticket that was given up before playing with bots.
    EXPECT_EQ(Envelopes("matchmaker_remove").size(), 1u);
    EXPECT_TRUE(MatchLive(r.MatchId));
    EXPECT_EQ(r.MatchId, me.network->MatchId());
    // The searching player counts as a human found, so a bot match reports 1 and not 0. The names
    // likewise hold that player alone; bots get no entry.
    EXPECT_EQ(r.HumansFound, 1);
    ASSERT_TRUE(r.PlayerDisplayNames);
    ASSERT_EQ(r.PlayerDisplayNames->size(), 1u);
    EXPECT_EQ(r.PlayerDisplayNames->begin()->first, me.session.UserId());
    EXPECT_FALSE(r.LevelId.empty());
    EXPECT_EQ(me.service->Phase(), MatchmakingPhase::Joined);
}

TEST_F(MatchmakingFixture, AnInvitationSearchWithNobodyElseFailsWithoutABotMatch) {
    auto& me = Player(0);
    const std::string friendId = server->Core().SeedAccount("matchmaking-friend", "0f000000-0000-4000-8000-00000000000f").id;
    auto search = Search(me, 2, AcceptedChallenge(me.session.UserId(), friendId));
    ASSERT_TRUE(Await(search));
    EXPECT_EQ(search.Result().Outcome, MatchmakingOutcome::Failed);
    EXPECT_EQ(search.Result().Error, OU::MatchmakingTexts::InvitationTimedOut);
    // An invitation waits for 60 reports, three times the 20 of a public search, before it gives
    // up.
    EXPECT_EQ(me.progress.size(), 60u);
    // A bot match would leave the invited friend out, so running out of time must end in a failure
    // with no create call at all.
    EXPECT_EQ(RpcCalls("match3_create"), 0u);
    EXPECT_EQ(Tickets(), 0u);
    EXPECT_EQ(me.service->Phase(), MatchmakingPhase::Failed);
}

TEST_F(MatchmakingFixture, AFriendsSearchMeetsOnlyThatFriendAndLeavesAMatchHoldingAnyoneElseUnjoined) {
    auto& me = Player(0);
    // The friend: the first rival's account, made before its ticket so the challenge can name it.
    const std::string friendId = server->Core().SeedAccount("matchmaking-rival-1", "0f000000-0000-4000-8000-00000000000f").id;
    const std::string id = AcceptedChallenge(me.session.UserId(), friendId);
    auto search = Search(me, 2, id, friendId);
    // The search's own ticket has to be in the pool before the rival is added and the matchmaker
    // ticks, otherwise the tick finds nobody to pair.
    ASSERT_TRUE(Pump([&] { return Tickets() == 1; })) << LogText();
    auto& rival = Rival(2, id);
    Tick();
    ASSERT_TRUE(Await(search));
    ASSERT_EQ(search.Result().Outcome, MatchmakingOutcome::MatchedWithHumans) << search.Result().Error << LogText();
    EXPECT_EQ(rival.notices.size(), 1u);
    EXPECT_EQ(RpcCalls("match3_create"), 0u);

    // A notice naming a stranger (a server that let one into the queue): no join, the ticket goes
    // back, and nothing is paid for that match.
    SetEntryCost(20, 0);
    auto& other = Player(1);
    // The balance starts above zero so that an entry payment would show as a drop below 100.
    GiveCoins(other.session.UserId(), 100);
    // The search above may have made payment calls of its own, so the check at the end compares
    // against this count instead of zero.
    const std::size_t payments = RpcCalls("online_match3_pay_entry");
    const std::string second = AcceptedChallenge(other.session.UserId(), friendId, "7e000000-0000-4000-8000-000000000008");
    auto again = Search(other, 2, second, friendId);
    ASSERT_TRUE(Pump([&] { return !other.service->Ticket().empty(); })) << LogText();
    // The notice is built by hand and given straight to the service, because the server's private
    // queue would not pair this player with a stranger. It carries the running search's real
    // ticket, which leaves the second user as the reason for turning it down.
    Nk::MatchmakerMatched notice;
    notice.ticket = other.service->Ticket();
    notice.matchId = "not-joined.local";
    notice.users.resize(2);
    notice.users[0].presence.userId = other.session.UserId();
    // This id belongs neither to the searcher nor to friendId, the one opponent the search was
    // told to accept.
    notice.users[1].presence.userId = "0e000000-0000-4000-8000-00000000000e";
    other.service->OnMatchmakerMatched(notice);
    ASSERT_TRUE(Await(again));
    EXPECT_EQ(again.Result().Outcome, MatchmakingOutcome::Failed);
    // To the player a match with the wrong opponent reads the same as an invitation nobody
    // answered.
    EXPECT_EQ(again.Result().Error, OU::MatchmakingTexts::InvitationTimedOut);
    EXPECT_TRUE(other.network->MatchId().empty());
    EXPECT_EQ(Tickets(), 0u);
    EXPECT_EQ(Coins(other.session.UserId()), 100);
    EXPECT_EQ(RpcCalls("online_match3_pay_entry"), payments);
}

// ---- the claim race ----

TEST_F(MatchmakingFixture, TwoPlayersSearchingMeetInOneHumanMatchAndTheWaitEndsAtTheNotice) {
    auto& me = Player(0);
    auto& rival = Rival();
    auto search = Search(me);
    // Ticking before this ticket exists would run the matchmaker with the rival alone in the pool,
    // and the single tick would be spent.
    ASSERT_TRUE(Pump([&] { return !me.service->Ticket().empty(); })) << LogText();
    Tick();
    ASSERT_TRUE(Await(search));
    const auto& r = search.Result();
    ASSERT_EQ(r.Outcome, MatchmakingOutcome::MatchedWithHumans) << r.Error << "\n" << LogText();
    EXPECT_EQ(r.HumansFound, 2);
    ASSERT_EQ(rival.notices.size(), 1u);
    EXPECT_EQ(r.MatchId, rival.notices[0].matchId);
    EXPECT_EQ(r.MatchId, me.network->MatchId());
    ASSERT_TRUE(r.PlayerDisplayNames);
    EXPECT_EQ(r.PlayerDisplayNames->size(), 2u);
    EXPECT_TRUE(r.PlayerDisplayNames->contains(me.session.UserId()));
    // The notice gives no display name for the opponent, so the entry holds the placeholder text
    // under the rival's user id.
    EXPECT_EQ(r.PlayerDisplayNames->find(rival.session.UserId())->second, OU::MatchmakingTexts::PlayerPlaceholder);
    EXPECT_TRUE(MatchLive(r.MatchId));
    // The notice ended the wait long before its time, and nobody removed a matched ticket.
    EXPECT_LE(me.progress.size(), 1u) << "the notice came before the first poll ended";
    EXPECT_TRUE(Envelopes("matchmaker_remove").empty());
    EXPECT_EQ(RpcCalls("match3_create"), 0u);

    // A later notice for this search changes nothing.
    Nk::MatchmakerMatched late;
    // This notice names another match and has no ticket. The search is already joined, so its
    // phase must stay as it is.
    late.matchId = "other.nakama1";
    me.service->OnMatchmakerMatched(late);
    EXPECT_EQ(me.service->Phase(), MatchmakingPhase::Joined);
}

TEST_F(MatchmakingFixture, AFourPlayerSearchMeetsAnotherAfterTheMatchmakersLongerWait) {
    auto& me = Player(0);
    auto& rival = Rival(4);
    auto search = Search(me, 4);
    ASSERT_TRUE(Pump([&] { return !me.service->Ticket().empty(); })) << LogText();
    // Short of four, the pool waits its maximum intervals before it settles for two.
    Tick();
    // After one interval two of four seats are filled, which is enough for the minimum of 2 but
    // not for the maximum of 4, so no notice may have gone out yet.
    EXPECT_TRUE(rival.notices.empty());
    Tick();
    ASSERT_TRUE(Await(search));
    const auto& r = search.Result();
    ASSERT_EQ(r.Outcome, MatchmakingOutcome::MatchedWithHumans) << r.Error << "\n" << LogText();
    EXPECT_EQ(r.HumansFound, 2);
    ASSERT_EQ(rival.notices.size(), 1u);
    EXPECT_EQ(r.MatchId, rival.notices[0].matchId);
}

// The race in order: the match forms, the searcher's notice is held back, the wait runs out, the
// removal goes out, and the notice arrives while the removal is still unanswered.
TEST_F(MatchmakingFixture, ANoticeThatArrivesWhileTheBotFallbackRemovesTheTicketIsStillClaimed) {
    auto& me = Player(0);
    auto& rival = Rival();
    // The match forms during the search, but this player's notice waits until its ticket removal
    // reaches the server, which then answers as a real one does: the ticket is gone.
    const std::string userId = me.session.UserId();
    GlimmarkServer::Core* core = &server->Core();
    // Holding starts before the search does, so the notice cannot slip through early and end the
    // wait in the ordinary way.
    core->HoldPushes(userId);
    // The notice is released first and the error raised afterwards, so the claim reaches the
    // client ahead of the failed removal. The captures are copies, which keeps the handler free of
    // references to the test's locals.
    core->SetRealtimeHandler("matchmaker_remove", [core, userId](GlimmarkServer::RealtimeCall& call) -> std::optional<Json> {
        core->ReleasePushes(userId);
        const std::string ticket = call.body.value("ticket", "");
        // A matched ticket has already left the pool, so Remove returns false and the handler
        // answers with the error instead of the empty object.
        if (!core->Matchmaking().Remove(call.session.sessionId, ticket))
            throw GlimmarkServer::RealtimeError(3, "Matchmaker ticket not found");
        return Json::object();
    });
    auto search = Search(me);
    ASSERT_TRUE(Pump([&] { return !me.service->Ticket().empty(); })) << LogText();
    Tick();
    ASSERT_TRUE(Await(search));
    const auto& r = search.Result();
    ASSERT_EQ(r.Outcome, MatchmakingOutcome::MatchedWithHumans) << r.Error << "\n" << LogText();
    ASSERT_EQ(rival.notices.size(), 1u);
    EXPECT_EQ(r.MatchId, rival.notices[0].matchId);
    // All 20 reports were made, which proves the search had waited its full time and was in the
    // fallback when the notice came.
    EXPECT_EQ(me.progress.size(), 20u);
    EXPECT_EQ(RpcCalls("match3_create"), 0u) << "no bot match for a claimed human match";
    // The failed removal is logged once and goes no further; it must not turn the claimed match
    // into a failed search.
    EXPECT_EQ(Logged("[OnlineMatch3] RemoveMatchmaker: Matchmaker ticket not found"), 1u);
    EXPECT_TRUE(me.service->Ticket().empty());
}

// ---- one search at a time, stopping ----

TEST_F(MatchmakingFixture, ASecondSearchWaitsForTheFirstAndStartsFromSearching) {
    auto& me = Player(0);
    EXPECT_EQ(me.service->Phase(), MatchmakingPhase::Idle);
    // This leaves the phase at Cancelled on purpose: the searches below must start from Searching
    // and not from what an earlier cancel left behind.
    me.service->CancelMatchmakerAsync();
    EXPECT_EQ(me.service->Phase(), MatchmakingPhase::Cancelled) << "no search: only the phase changes";
    EXPECT_TRUE(Envelopes("matchmaker_remove").empty());

    auto first = Search(me);
    // The second search is started without awaiting the first, so both compete for the single
    // search slot.
    auto second = Search(me);
    std::vector<MatchmakingPhase> phases;
    ASSERT_TRUE(Pump([&] {
        // Phases are sampled on each pump and stored only when they change, giving the sequence
        // without repeats.
        if (phases.empty() || phases.back() != me.service->Phase()) phases.push_back(me.service->Phase());
        return second.IsCompleted();
    }));
    ASSERT_TRUE(first.IsCompleted());
    // The second began (its resume call) only once the first had made its bot match.
    std::vector<std::string> calls;
    // Only the two calls that mark a search's start and its bot match are kept, in the order they
    // arrived. Dropping the first 8 characters, "/v2/rpc/", turns "/v2/rpc/match3_create" into
    // "match3_create".
    for (const auto& request : server->Requests("http", "POST"))
        if (request.path == "/v2/rpc/match3_resume" || request.path == "/v2/rpc/match3_create") calls.push_back(request.path.substr(8));
    EXPECT_EQ(calls, std::vector<std::string>({"match3_resume", "match3_create", "match3_resume"}));
    EXPECT_EQ(phases.front(), MatchmakingPhase::Searching);
    EXPECT_EQ(phases.back(), MatchmakingPhase::Joined);
    // The first search's bot match is still running on the server: the second rejoins it.
    EXPECT_EQ(second.Result().Outcome, MatchmakingOutcome::MatchedWithHumans);
    EXPECT_EQ(second.Result().MatchId, first.Result().MatchId);
    // A rejoin has no matchmaker notice to take names from, so the optional is left empty instead
    // of holding an empty map.
    EXPECT_FALSE(second.Result().PlayerDisplayNames);
}

TEST_F(MatchmakingFixture, ACancelWhileWaitingForTheSlotEndsTheTaskAsCancelled) {
    auto& me = Player(0);
    auto first = Search(me);
    P::CancellationTokenSource stop;
    // This search gets its own token instead of going through Search, which uses the player's
    // shared cancel source. Cancelling that one would stop the first search too.
    auto second = me.service->FindMatchAsync(api, me.session, 2, stop.Token());
    stop.Cancel();
    ASSERT_TRUE(Pump([&] { return second.IsCompleted(); }));
    // Cancelled before it held the slot, the task itself ends as cancelled and there is no result
    // to read. A search cancelled after it started completes with CancelledText instead.
    EXPECT_TRUE(second.IsCanceled());
    ASSERT_TRUE(Await(first));
    EXPECT_EQ(first.Result().Outcome, MatchmakingOutcome::SoloWithBots);
    // The slot came back: a third search runs.
    auto third = Search(me);
    ASSERT_TRUE(Await(third));
    // The first search's bot match may still be running, so the third may rejoin it or start anew.
    // Either shows that the abandoned wait did not keep the slot.
    EXPECT_NE(third.Result().Outcome, MatchmakingOutcome::Failed);
}

// ---- resume ----

TEST_F(MatchmakingFixture, OnlyAnUnfinishedMatchOfTheResumeReplyIsRejoined) {
    auto& me = Player(0);
    // The match is a real one on the server, so the row that should rejoin can go all the way
    // through the join.
    const std::string running = server->Core().Matches().CreateMatch(
        "online_match3", Json{{"players", {me.session.UserId()}}, {"playerCount", 2}, {"fillBots", true}});
    struct Row {
        Json reply;
        bool rejoined;
    };
    // The presence of the result key decides, not its value: a result of null already counts as
    // finished. An empty match id is treated as no match.
    const Row rows[] = {
        {Json{{"matchId", running}}, true},
        {Json{{"matchId", running}, {"result", nullptr}}, false},
        {Json{{"matchId", running}, {"result", {{"winnerId", "x"}}}}, false},
        {Json{{"matchId", ""}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reply.dump());
        const std::string reply = row.reply.dump();
        server->SetRpc("match3_resume", [reply](const GlimmarkServer::RpcContext&, const std::string&) { return reply; });
        auto search = Search(me);
        if (!row.rejoined) {
            // A row that is not rejoined goes on to place a ticket. Cancelling there ends it at
            // once instead of waiting out the time and making a bot match.
            ASSERT_TRUE(Pump([&] { return Tickets() == 1 || search.IsCompleted(); }));
            me.cancel.Cancel();
        }
        ASSERT_TRUE(Await(search));
        // A cancelled source stays cancelled, so the next row needs a new one or its search would
        // stop immediately.
        me.cancel = P::CancellationTokenSource();
        const auto& r = search.Result();
        if (row.rejoined) {
            EXPECT_EQ(r.Outcome, MatchmakingOutcome::MatchedWithHumans) << r.Error;
            EXPECT_EQ(r.MatchId, running);
            EXPECT_EQ(r.HumansFound, 1);
            EXPECT_FALSE(r.PlayerDisplayNames);
        } else {
            EXPECT_EQ(r.Error, Service::CancelledText) << "fresh matchmaking followed";
        }
    }
}

// ---- the ticket's recovery ----

TEST_F(MatchmakingFixture, AnAddErrorReconnectsAndTheRetrySucceedsOnTheNewSocket) {
    auto& me = Player(0);
    // A session that already holds three tickets: the server refuses a fourth.
    auto connect = me.network->EnsureSocketConnectedAsync(api, me.session);
    ASSERT_TRUE(Await(connect) && connect.Result());
    // Kept only to compare addresses later; after the reconnect it must not be used as a socket.
    Nk::Socket* old = me.network->Socket();
    for (int i = 0; i < 3; ++i) {
        Nk::MatchmakerAdd add;
        // These tickets ask for a mode no search here has, so they fill the session's limit
        // without ever pairing with the player.
        add.query = "+properties.mode:elsewhere";
        add.stringProperties = {{"mode", "elsewhere" + std::to_string(i)}};
        auto placed = old->AddMatchmakerAsync(add);
        ASSERT_TRUE(Await(placed) && placed.IsCompletedSuccessfully());
    }
    auto search = Search(me);
    ASSERT_TRUE(Pump([&] { return !me.service->Ticket().empty(); })) << LogText();
    // Only the retried ticket is left: the three fillers went away with the session of the old
    // socket.
    EXPECT_EQ(Tickets(), 1u);
    EXPECT_EQ(Logged("[OnlineMatch3] AddMatchmaker failed (Error adding to matchmaker); leaving match and reconnecting socket."), 1u);
    EXPECT_NE(me.network->Socket(), old);
    EXPECT_FALSE(me.service->Ticket().empty());
    me.cancel.Cancel();
    ASSERT_TRUE(Await(search));
    EXPECT_EQ(search.Result().Error, Service::CancelledText);
    EXPECT_EQ(Envelopes("matchmaker_add").size(), 5u) << "three, the refused one and one retry";
}

TEST(MatchmakingRules, AddErrorsAreNamedByTheWordMatchmakerInAnyCase) {
    EXPECT_FALSE(Service::IsMatchmakerAddError(nullptr));
    EXPECT_TRUE(Service::IsMatchmakerAddError(std::make_exception_ptr(std::runtime_error("Error adding to MATCHMAKER"))));
    // The decision rests on the message text, so a plain runtime error and a socket error with the
    // same words are both recognised. A null exception pointer, checked above, is simply not an
    // add error.
    EXPECT_TRUE(Service::IsMatchmakerAddError(
        std::make_exception_ptr(Nk::SocketError(Nk::SocketErrorKind::Server, "Error adding to matchmaker", 0))));
    EXPECT_FALSE(Service::IsMatchmakerAddError(std::make_exception_ptr(std::runtime_error("Socket not connected"))));
}

TEST(MatchmakingRules, TheArenaLineIsTheTrimmedNameInRedWithoutAngleBrackets) {
    OU::MatchmakingResult r;
    for (const char* blank : {"", "   ", "\t"}) {
        r.VisualBoardName = blank;
        EXPECT_FALSE(Service::FormatArenaDisplayLine(r)) << "'" << blank << "'";
    }
    r.VisualBoardName = "  <Arena 3>  ";
    EXPECT_EQ(Service::FormatArenaDisplayLine(r), "<color=#FF4040>Arena 3</color>");
    r.VisualBoardName = "a<b>c</b>";
    // Only the bracket characters are dropped; tags are not parsed. So "a<b>c</b>" leaves "abc/b",
    // and a board name cannot open or close a tag inside the coloured line.
    EXPECT_EQ(Service::FormatArenaDisplayLine(r), "<color=#FF4040>abc/b</color>");
}

TEST(MatchmakingRules, NamesSkipUsersWithoutAPresenceAndNameEveryoneButMeAPlayer) {
    O::OnlineMatch3Hub hub;
    hub.localUserId = [] { return std::string("me"); };
    // Building names needs nothing but the local user id from the hub, so the service runs here
    // with a null first argument.
    Service service(nullptr, hub);
    Nk::MatchmakerMatched notice;
    notice.self.presence.userId = "me";
    // The third user keeps an empty presence and must be skipped, which is why three users give
    // two names.
    notice.users.resize(3);
    notice.users[0].presence.userId = "me";
    notice.users[1].presence.userId = "rival";
    // The username is set, with markup in it, to show that it is not used: the rival still gets
    // the placeholder.
    notice.users[1].presence.username = "<b>rival</b>";
    const auto names = service.BuildDisplayNames(std::nullopt, &notice);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(names.contains("me"));
    EXPECT_EQ(names.find("rival")->second, OU::MatchmakingTexts::PlayerPlaceholder);
    EXPECT_TRUE(service.BuildDisplayNames(std::nullopt, nullptr).empty());
}

// ---- bad input ----

TEST_F(MatchmakingFixture, ATokenOnlyNoticeFailsTheJoin) {
    auto& me = Player(0);
    auto search = Search(me);
    ASSERT_TRUE(Pump([&] { return Tickets() == 1; }));
    // The notice carries the right ticket and a token but no match id, so it reaches the running
    // search and the join then fails.
    server->SendToSockets(Json{{"matchmaker_matched",
                                {{"ticket", me.service->Ticket()},
                                 {"token", "eyJhbGciOiJIUzI1NiJ9.e30.c2ln"},
                                 {"users", Json::array({{{"presence", {{"user_id", me.session.UserId()}}}}})},
                                 {"self", {{"presence", {{"user_id", me.session.UserId()}}}}}}}}
                              .dump());
    ASSERT_TRUE(Await(search));
    EXPECT_EQ(search.Result().Error, Service::JoinFailedText);
    // The player is told exactly once, and no bot match is created behind the message.
    EXPECT_EQ(me.errors, std::vector<std::string>({"دعوت معتبر نیست یا ساخت مسابقه ناموفق بود؛ دوباره دعوت بفرستید."}));
    EXPECT_EQ(RpcCalls("match3_create"), 0u);
}

TEST_F(MatchmakingFixture, MalformedNoticesNeverCrashTheSearch) {
    Json many = Json::array();
    for (int i = 0; i < 1000; ++i) many.push_back({{"presence", {{"user_id", "user-" + std::to_string(i)}}}});
    // The first notice has text where the user list should be; the second is well formed with 1000
    // users but names a match that does not run here.
    const Json notices[] = {
        Json{{"matchmaker_matched", {{"match_id", "nowhere.nakama1"}, {"users", "everyone"}}}},
        Json{{"matchmaker_matched", {{"match_id", "nowhere.nakama1"}, {"users", many}}}},
    };
    auto& me = Player(0);
    // Every search starts afresh, not from the bot match of the one before.
    server->SetRpc("match3_resume", [](const GlimmarkServer::RpcContext&, const std::string&) { return std::string("{}"); });
    for (const Json& notice : notices) {
        auto search = Search(me);
        ASSERT_TRUE(Pump([&] { return Tickets() == 1; }));
        server->SendToSockets(notice.dump());
        ASSERT_TRUE(Await(search));
        // Unreadable: the search runs on to its bots; readable: a join that fails.
        const auto& r = search.Result();
        EXPECT_TRUE(r.Outcome == MatchmakingOutcome::SoloWithBots || r.Error == Service::JoinFailedText)
            << r.Error << "\n" << notice.dump().substr(0, 120);
        // Whatever this search joined is left before the next one begins. There may be nothing to
        // leave, so the outcome is not checked.
        auto leave = me.network->LeaveCurrentMatchIfAnyAsync();
        Await(leave);
    }
}

TEST_F(MatchmakingFixture, ATicketReplyWithoutATicketFailsTheSearch) {
    // The reply has the right envelope but an empty body. The search must fail at once, as it
    // would have no ticket to match a notice against or to take back.
    server->Core().SetRealtimeHandler("matchmaker_add", [](GlimmarkServer::RealtimeCall&) -> std::optional<Json> {
        return Json{{"matchmaker_ticket", Json::object()}};
    });
    auto& me = Player(0);
    auto search = Search(me);
    ASSERT_TRUE(Await(search));
    EXPECT_EQ(search.Result().Outcome, MatchmakingOutcome::Failed);
    EXPECT_EQ(search.Result().Error, "Matchmaker returned no ticket.");
    EXPECT_EQ(me.service->Phase(), MatchmakingPhase::Failed);
}

}  // namespace
}  // namespace MatchmakingTest
