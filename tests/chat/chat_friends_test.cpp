// Friends, search and blocking through the chat host on a hub over the in-memory local server, with
// the host on the hub's virtual clock: the 8 s cache and its one shared refresh, the search table,
// requests and their refusals, FriendsChanged, relations with and without a snapshot, and the one
// page of 100.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "chat/application/chat_service_host.h"
#include "economy/chat_ui_strings.h"
#include "server/hub_fixture.h"

namespace Quillmoor::Chat::Testing {
namespace {

using namespace HubTest;
using Application::ChatServiceHost;
using Application::ChatUiStrings;
using Domain::ChatFriendState;
using Json = nlohmann::json;
using Home = HomeDesign::Ui_Menus::IChatApplicationService;

// The ids are fixed so that the tests can compare whole lists and query strings. SearchTable also
// needs a letter in this one: upper-casing it has to give a different text for the same UUID.
const std::string kFriendB = "0b000000-0000-4000-8000-00000000000b";
const std::string kAskerC = "0c000000-0000-4000-8000-00000000000c";
const std::string kAskedD = "0d000000-0000-4000-8000-00000000000d";
const std::string kBlockedE = "0e000000-0000-4000-8000-00000000000e";
const std::string kStrangerF = "0f000000-0000-4000-8000-00000000000f";

// Each test calls Start itself, because some need relations in the graph before the host
// initialises and others need an empty graph at that moment. The server, the hub and the virtual
// clock come from HubFixture.
class FriendsHostTest : public HubFixture {
protected:
    std::shared_ptr<ChatServiceHost> host;
    // Initialisation can raise this too, since the subscription is made before Init. A test that
    // counts events sets it to 0 right before the action.
    int friendsChanged = 0;
    Platform::ConnectionBag watch;

    void SetUp() override {
        HubFixture::SetUp();
        server.Core().SeedAccount("friends-b", kFriendB, "beth_player");
        server.Core().SeedAccount("friends-c", kAskerC, "gimel_player");
        server.Core().SeedAccount("friends-d", kAskedD, "dalet_player");
        server.Core().SeedAccount("friends-e", kBlockedE, "he_player");
        server.Core().SeedAccount("friends-f", kStrangerF, "vav_player");
    }
    void TearDown() override {
        // The handler captures this fixture, so it is cut before the host is disposed and nothing
        // raised during disposal reaches the counter. The host then goes before the base fixture
        // takes down what it runs on.
        watch.DisconnectAll();
        // The host is still null when Start stopped at its login assertion.
        if (host) host->Dispose();
        host.reset();
        HubFixture::TearDown();
    }
    // The hub logged in as A and a host on the hub's clock; `graph` puts A's relations in first.
    void Start(bool initialize = true) {
        auto& h = MakeHub();
        // The login comes before any seeding of relations, since Me() reads the user id from the
        // hub's session.
        auto connect = h.ConnectLocalAsync();
        ASSERT_TRUE(Finish(connect));
        // The wall clock is read once and only the virtual clock moves after that, so Advance(9s)
        // ages the host's cache by exactly 9 s however long the test really takes.
        const auto base = std::chrono::system_clock::now();
        host = std::make_shared<ChatServiceHost>([base, c = clock] { return base + c->Now(); });
        // The subscription is made before Init so that events raised during initialisation are not
        // lost. The qualified name picks the event as the Home interface declares it.
        watch += host->Home::FriendsChanged.Subscribe([this] { ++friendsChanged; });
        if (initialize) Init();
    }
    void Init() {
        auto init = host->EnsureInitializedAsync();
        ASSERT_TRUE(Finish(init));
        // A little virtual time passes after the task has ended, so that work it left running can
        // settle before a test starts to count requests.
        Advance(200ms);
    }
    std::string Me() const { return hub->Session()->UserId(); }
    // Friends, an asker, an asked user and a blocked one, as the graph holds them.
    void SeedGraph() {
        // A relation is two directed edges, one seen from each side: 0 is a friend, 1 a request
        // sent, 2 a request received, 3 a block. A asking D is therefore A to D with 1 and D to A
        // with 2. The block is one edge only, on A's side.
        auto& data = server.Core().Data();
        data.PutFriendEdge(Me(), kFriendB, 0);
        data.PutFriendEdge(kFriendB, Me(), 0);
        data.PutFriendEdge(kAskerC, Me(), 1);
        data.PutFriendEdge(Me(), kAskerC, 2);
        data.PutFriendEdge(Me(), kAskedD, 1);
        data.PutFriendEdge(kAskedD, Me(), 2);
        data.PutFriendEdge(Me(), kBlockedE, 3);
    }
    std::size_t FriendFetches() const {
        std::size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise. The path has to match exactly, and
        // the count starts at the last ClearRequests.
        for (auto& r : server.Requests("http", "GET")) n += r.path == "/v2/friend";
        return n;
    }
    std::vector<std::string> UserQueries() const {
        // The queries stay percent-encoded and in the order they were sent, which is what
        // SearchQuery relies on when it takes the first.
        std::vector<std::string> out;
        for (auto& r : server.Requests("http", "GET"))
            if (r.path == "/v2/user") out.push_back(r.query);
        return out;
    }
    // The search's own request: the resolver's look-up of what it found comes after it.
    std::vector<std::string> SearchQuery() const {
        auto all = UserQueries();
        // An empty list stays empty, so a search that sent nothing can be told from one that sent
        // a request.
        if (all.size() > 1) all.resize(1);
        return all;
    }
    std::size_t FriendPosts() const {
        std::size_t n = 0;
        for (auto& r : server.Requests("http", "POST")) n += r.path == "/v2/friend";
        return n;
    }
    template <typename T>
    T Run(Platform::Task<T> task) {
        // A fatal assertion cannot be used in a function that returns a value, so an unfinished
        // task is recorded here as a plain failure and the test goes on.
        EXPECT_TRUE(Finish(task));
        return task.Result();
    }
    // The order of the list is kept, so comparing the result checks the order as well as the
    // members.
    static std::vector<std::string> Ids(const std::vector<std::shared_ptr<Domain::ChatFriendModel>>& list) {
        std::vector<std::string> out;
        for (auto& f : list) out.push_back(f->User->UserId);
        return out;
    }
};

// The first half runs on an empty graph, where a fetched empty list is not kept as a cached
// answer. The second half seeds one friend and follows the age of the cache through 0, 7 and 9
// seconds.
TEST_F(FriendsHostTest, TwoLoadsShareOneFetchAFullListIsServedForEightSecondsAndAnEmptyOneNever) {
    Start();
    server.ClearRequests();
    Run(host->LoadFriendsAsync());
    Run(host->LoadFriendsAsync());
    EXPECT_EQ(FriendFetches(), 2u);  // no friends: every call fetches

    SeedGraph();
    // Nine seconds put any earlier fetch beyond the 8 s limit, so the next load has to go to the
    // server and see the seeded graph.
    Advance(9s, 1s);
    server.ClearRequests();
    // Both calls are started before either is driven to its end. The second finds the first one's
    // refresh under way and waits for it, which is why one fetch serves both.
    auto first = host->LoadFriendsAsync();
    auto second = host->LoadFriendsAsync();
    ASSERT_TRUE(Finish(first));
    ASSERT_TRUE(Finish(second));
    EXPECT_EQ(FriendFetches(), 1u);
    EXPECT_EQ(Ids(first.Result()), std::vector<std::string>{kFriendB});
    EXPECT_EQ(Ids(second.Result()), std::vector<std::string>{kFriendB});
    // 7 s after the fetch is still inside the 8 s, so the count stays at 1. The 2 s that follow
    // make it 9 s and the next load fetches again.
    Advance(7s, 1s);
    Run(host->LoadFriendsAsync());
    EXPECT_EQ(FriendFetches(), 1u);
    Advance(2s, 1s);
    Run(host->LoadFriendsAsync());
    EXPECT_EQ(FriendFetches(), 2u);
}

TEST_F(FriendsHostTest, AFailedRefreshWithNothingStoredGivesNoneAndAnAcceptKeepsThePreviousList) {
    Start();
    // The scripted route answers instead of the server's own friend list until ClearRoutes. At
    // this point no list has been stored, so there is nothing to fall back on and the load gives
    // an empty list without failing.
    server.SetRoute("GET", "/v2/friend", 500, R"({"code":13,"message":"Error while trying to list friends."})");
    EXPECT_TRUE(Run(host->LoadFriendsAsync()).empty());
    server.ClearRoutes();
    SeedGraph();
    Advance(9s, 1s);
    // This fetch fills the stored list with B alone. The accept below then changes the server at
    // once, while the list keeps that content until a later full fetch.
    ASSERT_EQ(Ids(Run(host->LoadFriendsAsync())), std::vector<std::string>{kFriendB});
    ASSERT_TRUE(Run(host->AcceptFriendRequestAsync(kAskerC)).Success);
    EXPECT_EQ(server.Core().Data().FriendState(Me(), kAskerC), 0);
    // Within 8 s of the recount's fetch the store's list is the one of the last full fetch.
    EXPECT_EQ(Ids(Run(host->LoadFriendsAsync())), std::vector<std::string>{kFriendB});
    Advance(9s, 1s);
    EXPECT_EQ(Ids(Run(host->LoadFriendsAsync())), (std::vector<std::string>{kFriendB, kAskerC}));
}

// A request that arrives live within 8 s of the last fetch is counted only once the cache expired.
TEST_F(FriendsHostTest, ALiveRequestWithinEightSecondsOfAFetchIsCountedAfterTheCacheExpires) {
    Start();
    // The initialisation has already fetched an empty graph, and the 8 s window of this test runs
    // from that fetch.
    ASSERT_EQ(host->HubBadgeCount(), 0);
    int heard = 0;
    auto c = host->NotificationReceived.Subscribe([&](const auto& n) { heard += n && n->Code == 103; });
    // The request goes straight into the server's graph, with no client of C involved. The
    // notification for it is therefore built by hand below.
    ASSERT_EQ(server.Core().Data().AddFriends(kAskerC, {Me()}).size(), 1u);
    GlimmarkServer::Notification live;
    live.userId = Me();
    live.subject = "friend request";
    live.code = 103;
    live.senderId = kAskerC;
    live.persistent = true;
    server.Core().SendNotifications({live});
    // The notification first has to arrive, then the drain runs what was queued for the main
    // thread, and the second advance gives the host time to react to it.
    Advance(500ms);
    hub->DrainMainThreadActions();
    Advance(500ms);
    ASSERT_EQ(heard, 1);
    // The notification was heard, yet the badge is still 0: it is counted from the friend list,
    // and that list is still the cached one.
    EXPECT_EQ(host->HubBadgeCount(), 0);
    // With the second already spent above, about 9 s have passed since the fetch, so the refresh
    // below reads the graph again and counts C.
    Advance(8s, 1s);
    auto refresh = host->RefreshHubBadgeAsync();
    ASSERT_TRUE(Finish(refresh));
    EXPECT_EQ(host->HubBadgeCount(), 1);
}

TEST_F(FriendsHostTest, SearchTable) {
    Start();
    const std::string me = Me();
    const std::string myName = server.Core().Data().FindAccount(me)->username;
    std::string upper = kFriendB;
    // std::toupper is undefined for negative values, so each char goes through unsigned char
    // first.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // An empty `sent` means that no request may go out. The value "*" stands for one request whose
    // text is not compared.
    struct Row {
        std::string query;
        std::vector<std::string> sent;  // the /v2/user queries
        std::vector<std::string> found;
    };
    // The text is trimmed and loses one leading @. It is then sent as typed, in lower case, and in
    // lower case without the characters a user name lacks, with repeats and empty forms left out.
    // "John Doe!" gives three forms, the last "johndoe"; "MixedCase_1" gives two; the
    // Arabic-script name gives one, because its last form is empty. A text shaped like a UUID is
    // sent as an id, and one's own id is not sent at all.
    const std::vector<Row> rows = {
        {"", {}, {}},
        {"  ", {}, {}},
        {"@", {}, {}},
        {" @beth_player ", {"usernames=beth_player"}, {kFriendB}},
        {"@@beth_player", {"usernames=%40beth_player&usernames=beth_player"}, {kFriendB}},
        {upper, {"ids=" + upper}, {}},
        {"سارا", {"usernames=%D8%B3%D8%A7%D8%B1%D8%A7"}, {}},
        {"MixedCase_1", {"usernames=MixedCase_1&usernames=mixedcase_1"}, {}},
        {"John Doe!", {"usernames=John%20Doe%21&usernames=john%20doe%21&usernames=johndoe"}, {}},
        {"Beth_Player", {"usernames=Beth_Player&usernames=beth_player"}, {kFriendB}},
        {me, {}, {}},
        {myName, {"*"}, {}},  // one's own name: asked, never listed
    };
    for (const Row& row : rows) {
        server.ClearRequests();
        auto found = Run(host->SearchUsersAsync(row.query));
        if (row.sent == std::vector<std::string>{"*"}) {
            EXPECT_EQ(SearchQuery().size(), 1u) << row.query;
        } else {
            EXPECT_EQ(SearchQuery(), row.sent) << row.query;
        }
        std::vector<std::string> ids;
        for (auto& u : found) ids.push_back(u->UserId);
        EXPECT_EQ(ids, row.found) << row.query;
    }
}

// The refusals come from the host itself, before any POST. The accepted sends are checked on the
// server's graph as well as in the result.
TEST_F(FriendsHostTest, RequestsRefusalsAndTheirFriendsChangedEvents) {
    Start();
    SeedGraph();
    struct Row {
        std::string user;
        std::string error;  // empty: Ok
        bool posted;
        int stateAfter;  // A's edge to the user, -1 for none
    };
    // The rows share one graph and run in order. C starts as an asker and ends as a friend, and
    // the last row leaves an outgoing request to F that the steps after the loop have to clear.
    const std::vector<Row> rows = {
        {Me(), ChatUiStrings::CannotAddSelf(), false, -1},
        {"  ", ChatUiStrings::InvalidUser(), false, -1},
        {kFriendB, ChatUiStrings::AlreadyFriends(), false, 0},
        {kAskedD, ChatUiStrings::RequestAlreadySent(), false, 1},
        {kAskerC, "", true, 0},  // accepted through the add
        {"0a0a0a0a-0000-4000-8000-0000000000aa", "", true, -1},  // unknown: the server ignores it
        {kStrangerF, "", true, 1},
    };
    for (const Row& row : rows) {
        server.ClearRequests();
        friendsChanged = 0;
        const auto result = Run(host->SendFriendRequestAsync(row.user));
        EXPECT_EQ(result.Success, row.error.empty()) << row.user;
        EXPECT_EQ(result.ErrorMessage, row.error) << row.user;
        EXPECT_EQ(FriendPosts(), row.posted ? 1u : 0u) << row.user;
        EXPECT_EQ(server.Core().Data().FriendState(Me(), row.user).value_or(-1), row.stateAfter) << row.user;
        EXPECT_EQ(friendsChanged, row.error.empty() ? 2 : 0) << row.user;  // the warm-up's and the send's
    }
    // The warm-up gets no snapshot: one event.
    server.Core().Data().DeleteFriends(Me(), {kStrangerF});
    // Only the GET is scripted to fail. The POST still reaches the server, so the send succeeds
    // although the host could not read the relations first.
    server.SetRoute("GET", "/v2/friend", 500, R"({"code":13,"message":"Error while trying to list friends."})");
    friendsChanged = 0;
    EXPECT_TRUE(Run(host->SendFriendRequestAsync(kStrangerF)).Success);
    EXPECT_EQ(friendsChanged, 1);
    server.ClearRoutes();

    struct Change {
        // The call is wrapped in a function so that it starts in the loop. Tasks stored directly
        // would all be started while the table is being built.
        std::function<Platform::Task<Domain::ChatServiceResult>()> call;
        int events;
    };
    // D turns from someone A asked into someone asking A, since a rejection needs an incoming
    // request.
    server.Core().Data().PutFriendEdge(kAskedD, Me(), 1);
    server.Core().Data().PutFriendEdge(Me(), kAskedD, 2);
    // The order matters for F: the block replaces the outgoing request sent above, and the unblock
    // then removes the edge, which is why no relation to F is left afterwards. Unblocking raises
    // no FriendsChanged.
    const std::vector<Change> changes = {
        {[&] { return host->RejectFriendRequestAsync(kAskedD); }, 1},
        {[&] { return host->RemoveFriendAsync(kFriendB); }, 1},
        {[&] { return host->BlockUserAsync(kStrangerF); }, 1},
        {[&] { return host->UnblockUserAsync(kStrangerF); }, 0},
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        friendsChanged = 0;
        EXPECT_TRUE(Run(changes[i].call()).Success) << i;
        EXPECT_EQ(friendsChanged, changes[i].events) << i;
    }
    EXPECT_EQ(server.Core().Data().FriendState(Me(), kFriendB), std::nullopt);
    EXPECT_EQ(server.Core().Data().FriendState(Me(), kStrangerF), std::nullopt);
    // A blank unblock goes to the server; its refusal is translated, never InvalidUser.
    server.ClearRequests();
    const auto blank = Run(host->UnblockUserAsync(""));
    // The one DELETE shows that the host does not stop an empty id here, unlike the blank user in
    // the send table.
    EXPECT_EQ(server.Requests("http", "DELETE").size(), 1u);
    EXPECT_NE(blank.ErrorMessage, ChatUiStrings::InvalidUser());
}

// The real server never answers so: each scripted failure text against what the player reads.
TEST_F(FriendsHostTest, AddAndRemoveFailuresSayingNotFoundOrNoUserReadAsUserNotFound) {
    Start();
    struct Row {
        std::string message;
        bool userNotFound;
    };
    // Status and code are the same in every row, so the message text alone decides. The last row
    // proves it: a 404 with code 5 does not read as a missing user. The match ignores case and
    // finds the phrase inside a longer text.
    const std::vector<Row> rows = {
        {"User Not Found", true}, {"message NOT FOUND in channel", true}, {"No User with that id", true},
        {"Error while trying to add friends.", false}};
    for (const Row& row : rows) {
        const std::string body = Json{{"code", 5}, {"message", row.message}}.dump();
        // Both routes are needed, as accepting goes through the POST and removing through the
        // DELETE.
        server.SetRoute("POST", "/v2/friend", 404, body);
        server.SetRoute("DELETE", "/v2/friend", 404, body);
        const auto added = Run(host->AcceptFriendRequestAsync(kStrangerF));
        const auto removed = Run(host->RemoveFriendAsync(kStrangerF));
        for (const auto& r : {added, removed}) {
            EXPECT_FALSE(r.Success) << row.message;
            EXPECT_EQ(r.ErrorMessage == ChatUiStrings::UserNotFound(), row.userNotFound) << row.message;
        }
    }
}

TEST_F(FriendsHostTest, RelationsFromTheSnapshotOrTheServer) {
    // The login comes first because SeedGraph needs Me(), and Init comes last so that its warm-up
    // reads the seeded graph into the snapshot.
    Start(false);
    SeedGraph();
    Init();
    // The warm-up's snapshot: an outgoing request is in no list, yet it is a relation.
    ASSERT_TRUE(host->FriendsSnapshot());
    EXPECT_TRUE(Run(host->LoadIncomingFriendRequestsAsync()).size() == 1u);
    EXPECT_EQ(Ids(Run(host->LoadFriendsAsync())), std::vector<std::string>{kFriendB});
    EXPECT_EQ(Run(host->GetFriendRelationshipAsync(kAskedD, {})), ChatFriendState::InviteSent);
    EXPECT_EQ(Run(host->GetFriendRelationshipAsync(kAskerC, {})), ChatFriendState::InviteReceived);
    EXPECT_EQ(Run(host->GetFriendRelationshipAsync(kBlockedE, {})), std::nullopt);  // kept as it reads
    EXPECT_EQ(host->Store().IncomingFriendRequestCount(), 1);
    // A block leaves no snapshot: the server is asked and tells the block.
    ASSERT_TRUE(Run(host->BlockUserAsync(kStrangerF)).Success);
    ASSERT_FALSE(host->FriendsSnapshot());
    // The same question about E gets two answers: no relation from the snapshot above, Blocked
    // from the server here.
    EXPECT_EQ(Run(host->GetFriendRelationshipAsync(kBlockedE, {})), ChatFriendState::Blocked);
}

// 130 people ask A, 30 more than one page holds, so a second page or an uncapped count would show
// in the numbers below.
TEST_F(FriendsHostTest, OnlyTheFirstPageOfAHundredIsListedLookedUpAndCounted) {
    auto& data = server.Core().Data();
    Start(false);
    for (int i = 0; i < 130; ++i) {
        // The text is 36 characters long, a UUID in form: i = 5 gives
        // 30000005-0000-4000-8000-000000000000.
        char id[48];  // room for any int the compiler sees
        std::snprintf(id, sizeof id, "3%07d-0000-4000-8000-000000000000", i);
        server.Core().SeedAccount("friends-many-" + std::to_string(i), id);
        data.PutFriendEdge(id, Me(), 1);
        data.PutFriendEdge(Me(), id, 2);
    }
    // The log is cleared after the login and before Init, so the checks below see the requests of
    // the initialisation and of the load that follows.
    server.ClearRequests();
    Init();
    for (auto& r : server.Requests("http", "GET"))
        if (r.path == "/v2/friend") {
            EXPECT_NE(r.query.find("limit=100"), std::string::npos) << r.query;
        }
    EXPECT_EQ(host->Store().IncomingFriendRequestCount(), 100);
    EXPECT_EQ(Run(host->LoadIncomingFriendRequestsAsync()).size(), 100u);
    std::size_t looked = 0;
    for (auto& q : UserQueries())
        for (size_t at = q.find("ids="); at != std::string::npos; at = q.find("ids=", at + 1)) ++looked;
    // This is an upper bound, since what matters is that the 30 people beyond the page are not
    // looked up.
    EXPECT_LE(looked, 100u);
}

}  // namespace
}  // namespace Quillmoor::Chat::Testing
