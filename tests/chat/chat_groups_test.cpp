// Groups through the chat host and its group service on a hub over the in-memory local server with
// the game's modules: the state and role mappings, the moderation flag matrix, kick and ban with
// their moderator fallback, paid creation, joining open and closed groups, the member load's
// presence and follows, and one table of rights where a viewer without the right acts and the
// group, the coins and the history stay as they were.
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
using Domain::ChatGroupMembershipState;
using Domain::ChatGroupRole;
using GroupsJson = nlohmann::json;
using Service = Services::GroupManagementService;

// One account stands for each place in the group, and SeedGroup gives each of them its state. The
// player under test is not among them and gets an id from the login.
const std::string kGroupOwner = "1a000000-0000-4000-8000-00000000001a";
const std::string kGroupAdmin = "1b000000-0000-4000-8000-00000000001b";
const std::string kGroupMember = "1c000000-0000-4000-8000-00000000001c";
const std::string kGroupAsker = "1d000000-0000-4000-8000-00000000001d";
const std::string kGroupBanned = "1e000000-0000-4000-8000-00000000001e";
const std::string kGroupMod = "1f000000-0000-4000-8000-00000000001f";
const std::string kGroupId = "2a000000-0000-4000-8000-00000000002a";
// Whether this group is closed depends on the `open` argument of SeedGroup, not on the constant:
// the kick test seeds it as an open group.
const std::string kClosedId = "2b000000-0000-4000-8000-00000000002b";

// ---- the rules ----

TEST(GroupRulesTest, StatesMapToMembershipAndRoles) {
    // `entry` says whether the group came with an entry for the viewer at all. Without one the
    // state counts for nothing, so {2, false} maps to None although 2 is a member's state.
    struct Case {
        int state;
        bool entry;
        ChatGroupMembershipState membership;
        ChatGroupRole role;
    };
    const Case cases[] = {
        {0, true, ChatGroupMembershipState::Owner, ChatGroupRole::Owner},
        {1, true, ChatGroupMembershipState::Admin, ChatGroupRole::Admin},
        {2, true, ChatGroupMembershipState::Member, ChatGroupRole::Member},
        {3, true, ChatGroupMembershipState::JoinRequestPending, ChatGroupRole::Member},
        {4, true, ChatGroupMembershipState::None, ChatGroupRole::Member},
        {-1, true, ChatGroupMembershipState::None, ChatGroupRole::Member},
        {17, true, ChatGroupMembershipState::None, ChatGroupRole::Member},
        {2, false, ChatGroupMembershipState::None, ChatGroupRole::Member},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Service::MapMembershipState(c.state, c.entry), c.membership) << c.state;
        // The role falls back to Member for a pending request, a ban and unknown numbers alike. A
        // role of Member is therefore no proof of membership, and the state has to be asked for
        // that.
        EXPECT_EQ(Service::MapNativeRole(c.state), c.role) << c.state;
        // The expected value is worked out from the state here, so the rows outside 0 to 2 also
        // check that negative and large numbers are not taken for members.
        EXPECT_EQ(Service::IsMemberState(c.state), c.state >= 0 && c.state <= 2) << c.state;
        EXPECT_EQ(Service::CanManageJoinRequests(c.state), c.state == 0 || c.state == 1) << c.state;
    }
    Service::GroupPermissionsResponse marked;
    // The mark sits on "me", so the calls below differ only in the membership, the id asked for
    // and whether there is a reply. An empty id matches no mark, and a null reply leaves the role
    // the membership gives.
    marked.roles = std::map<std::string, std::string>{{"me", "moderator"}};
    // A marked owner or admin keeps that role as viewer; only a member becomes a moderator.
    EXPECT_EQ(Service::ResolveViewerRole("me", ChatGroupMembershipState::Owner, &marked), ChatGroupRole::Owner);
    EXPECT_EQ(Service::ResolveViewerRole("me", ChatGroupMembershipState::Admin, &marked), ChatGroupRole::Admin);
    EXPECT_EQ(Service::ResolveViewerRole("me", ChatGroupMembershipState::Member, &marked), ChatGroupRole::Moderator);
    EXPECT_EQ(Service::ResolveViewerRole("", ChatGroupMembershipState::Member, &marked), ChatGroupRole::Member);
    EXPECT_EQ(Service::ResolveViewerRole("me", ChatGroupMembershipState::Member, nullptr), ChatGroupRole::Member);
}

// Viewer × target × permissions: kick, ban, promote, demote.
TEST(GroupRulesTest, ModerationFlagMatrix) {
    using R = ChatGroupRole;
    // The two values are the right to kick and the right to ban, in that order.
    const Service::MemberPermissions both{true, true}, none{false, false}, kickOnly{true, false};
    // The permissions are a pointer because a missing reply and a reply that denies everything
    // differ: with null an owner may still kick and ban, with `none` the owner may not.
    struct Case {
        R viewer;
        const Service::MemberPermissions* perms;
        R target;
        const char* flags;  // k b p d
    };
    // The permissions govern kick and ban only; promoting and demoting follow from the owner's
    // role, so an owner with `none` keeps "p" on a member and "d" on an admin. Without permissions
    // owners and admins keep kick and ban, while moderators and members get nothing. Even with
    // both rights an admin gets no flag on another admin, nor a moderator on an admin.
    const Case cases[] = {
        {R::Owner, &both, R::Admin, "kbd"},        {R::Owner, &both, R::Moderator, "kb"},
        {R::Owner, &both, R::Member, "kbp"},       {R::Owner, &both, R::Owner, ""},
        {R::Owner, &none, R::Member, "p"},         {R::Owner, &none, R::Admin, "d"},
        {R::Owner, nullptr, R::Admin, "kbd"},      {R::Owner, nullptr, R::Member, "kbp"},
        {R::Admin, &both, R::Admin, ""},           {R::Admin, &both, R::Moderator, "kb"},
        {R::Admin, &both, R::Member, "kb"},        {R::Admin, nullptr, R::Moderator, "kb"},
        {R::Admin, nullptr, R::Admin, ""},         {R::Admin, &none, R::Member, ""},
        {R::Moderator, &kickOnly, R::Member, "k"}, {R::Moderator, &kickOnly, R::Moderator, ""},
        {R::Moderator, &both, R::Admin, ""},       {R::Moderator, nullptr, R::Member, ""},
        {R::Member, &both, R::Member, ""},         {R::Member, nullptr, R::Member, ""},
    };
    for (const auto& c : cases) {
        Domain::ChatGroupMemberModel m;
        m.User = std::make_shared<Domain::ChatUserModel>();
        m.User->UserId = "target";
        m.Role = c.target;
        Service::ApplyModerationFlags(m, "viewer", c.viewer, c.perms);
        // The letters are joined in the fixed order k, b, p, d, and the whole string is compared,
        // so a flag too many fails as surely as a missing one.
        const std::string flags = std::string(m.CanKick ? "k" : "") + (m.CanBan ? "b" : "") + (m.CanPromote ? "p" : "") +
                                  (m.CanDemote ? "d" : "");
        EXPECT_EQ(flags, c.flags) << static_cast<int>(c.viewer) << " on " << static_cast<int>(c.target)
                                  << (c.perms ? " with" : " without") << " permissions";
    }
    // Never on oneself, and never on a member without a user.
    Domain::ChatGroupMemberModel self;
    self.User = std::make_shared<Domain::ChatUserModel>();
    self.User->UserId = "viewer";
    self.Role = R::Member;
    // An owner acting on a plain member would get "kbp" here, so the cleared flags can only come
    // from the viewer and the target being the same user.
    Service::ApplyModerationFlags(self, "viewer", R::Owner, nullptr);
    EXPECT_FALSE(self.CanKick || self.CanBan || self.CanPromote || self.CanDemote);
    Domain::ChatGroupMemberModel unknown;
    unknown.Role = R::Member;
    Service::ApplyModerationFlags(unknown, "viewer", R::Owner, nullptr);
    EXPECT_FALSE(unknown.CanKick || unknown.CanBan || unknown.CanPromote || unknown.CanDemote);
}

// A wrong type costs only the value that has it: the role of "b" is dropped while the role of "a"
// beside it is still read.
TEST(GroupRulesTest, PermissionRepliesOfTheWrongShapeReadAsAbsentParts) {
    auto wrong = Service::ParsePermissions(R"({"local":"yes","roles":{"a":"moderator","b":7},"members":{"a":{"can_kick":1},"b":true}})");
    ASSERT_TRUE(wrong);
    EXPECT_FALSE(wrong->local);
    EXPECT_EQ(wrong->GetRole("a"), std::optional<std::string>("moderator"));
    EXPECT_FALSE(wrong->GetRole("b"));
    ASSERT_TRUE(wrong->GetMemberPermissions("a"));
    // The entry of "a" exists, but the number 1 is not taken for true, so a badly typed reply
    // gives no right.
    EXPECT_FALSE(wrong->GetMemberPermissions("a")->can_kick);
    EXPECT_FALSE(wrong->GetMemberPermissions("b"));
    // Valid JSON that is not an object gives no permissions, while text that is not JSON throws. A
    // caller has to be ready for both.
    EXPECT_FALSE(Service::ParsePermissions("null"));
    EXPECT_FALSE(Service::ParsePermissions("[1]"));
    EXPECT_THROW(Service::ParsePermissions("{nope"), std::exception);
}

// ---- through the host on the local server ----

class GroupsHostTest : public HubFixture {
protected:
    std::shared_ptr<ChatServiceHost> host;
    // No test sets this back to 0, so the expected values are running totals: a 2 at the end of a
    // test means two changes in the whole test.
    int groupsChanged = 0;
    Platform::ConnectionBag watch;

    void SetUp() override {
        HubFixture::SetUp();
        // The game's modules are loaded before the hub logs in, since paid creation and the
        // moderator calls checked below are answered by them.
        server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        for (const auto& [id, name] : {std::pair{kGroupOwner, "owner_p"}, std::pair{kGroupAdmin, "admin_p"},
                                       std::pair{kGroupMember, "member_p"}, std::pair{kGroupAsker, "asker_p"},
                                       std::pair{kGroupBanned, "banned_p"}, std::pair{kGroupMod, "mod_p"}})
            server.Core().SeedAccount(std::string("dev-") + name, id, name);
        auto& h = MakeHub();
        auto connect = h.ConnectLocalAsync();
        ASSERT_TRUE(Finish(connect));
        const auto base = std::chrono::system_clock::now();
        // The host's time is one reading of the wall clock plus the hub's virtual clock, so it
        // moves only when a test advances it.
        host = std::make_shared<ChatServiceHost>([base, c = clock] { return base + c->Now(); });
        watch += host->GroupsChanged.Subscribe([this] { ++groupsChanged; });
        auto init = host->EnsureInitializedAsync();
        ASSERT_TRUE(Finish(init));
        Advance(200ms);
        // Each test starts with 1000 coins, enough for a group at 500 and still enough to show a
        // charge that should not have happened.
        SetCoins(1000);
    }
    void TearDown() override {
        // The handler captures the fixture, so it is disconnected before the host is disposed, and
        // the host goes before the base fixture's own teardown. The host is null if SetUp stopped
        // at the login assertion.
        watch.DisconnectAll();
        if (host) host->Dispose();
        host.reset();
        HubFixture::TearDown();
    }
    std::string Me() const { return hub->Session()->UserId(); }
    void SetCoins(int coins) {
        auto& data = server.Core().Data();
        // An update with no changes gives back the wallet as it stands, which serves as a read. A
        // wallet without coins counts as 0.
        const int now = data.UpdateWallet(Me(), GroupsJson::object()).first.value("coins", 0);
        // The wallet takes differences and not totals: going from 500 to 100 sends -400.
        data.UpdateWallet(Me(), {{"coins", coins - now}});
    }
    int Coins() { return server.Core().Data().UpdateWallet(Me(), GroupsJson::object()).first.value("coins", 0); }
    // The group with the hub's player in `myState` (none: outside it), the others in theirs.
    void SeedGroup(const std::string& id, bool open, std::optional<int> myState, bool markMod = false) {
        // Member states are 0 for an owner, 1 for an admin, 2 for a member, 3 for a pending
        // request and 4 for a ban. Seeding an id again puts the group back to this state, which
        // the rights table relies on between actions.
        GlimmarkServer::Group g;
        g.id = id;
        g.name = "group-" + id.substr(0, 2);
        g.open = open;
        g.members[kGroupOwner].state = 0;
        g.members[kGroupAdmin].state = 1;
        g.members[kGroupMember].state = 2;
        g.members[kGroupAsker].state = 3;
        g.members[kGroupBanned].state = 4;
        // On the server a moderator is a plain member with state 2. What makes the difference is
        // the mark in the storage object written below.
        g.members[kGroupMod].state = 2;
        if (myState) g.members[Me()].state = *myState;
        server.Core().Data().PutGroup(g);
        GroupsJson marks = {{kGroupMod, true}};
        // With `markMod` the player becomes a moderator too. This has an effect only together with
        // state 2, as an owner or admin keeps that role.
        if (markMod) marks[Me()] = true;
        // The marks are stored apart from the group, under the group's id and owned by the system
        // user. Seeding writes both, so a group never keeps marks from an earlier case.
        GlimmarkServer::StorageWrite w;
        w.collection = "chat_group_roles";
        w.key = id;
        w.userId = GlimmarkServer::kSystemUserId;
        w.value = {{"moderators", marks}};
        w.permissionRead = 0;
        w.permissionWrite = 0;
        server.Core().Data().WriteObjects(std::nullopt, {w});
    }
    std::map<std::string, int> Members(const std::string& id) {
        std::map<std::string, int> out;
        // A group that does not exist gives an empty map, so a deletion shows up as a difference
        // when two readings are compared.
        if (auto g = server.Core().Data().FindGroup(id))
            for (const auto& [user, m] : g->members) out[user] = m.state;
        return out;
    }
    std::size_t Calls(const std::string& pathPart) const {
        std::size_t n = 0;
        // The count covers the whole test, because the request log is not cleared in these tests.
        // A check for 1 therefore also says that the earlier steps made no such call.
        for (auto& r : server.Requests()) n += r.kind == "http" && r.path.find(pathPart) != std::string::npos;
        return n;
    }
    template <typename T>
    T Run(Platform::Task<T> task) {
        // A function that returns a value cannot hold a fatal assertion, so a task that does not
        // finish is noted as a failure and its result is still read.
        EXPECT_TRUE(Finish(task));
        return task.Result();
    }
    bool ChannelJoined(const std::string& groupId) {
        Infrastructure::JoinedChatChannel joined;
        // This asks the host's own list of joined channels and not the server. The id has the same
        // form as the one the tests pass to SendMessageAsync.
        return host->Channels().TryGetByChannelId("3." + groupId + "..", joined);
    }
};

TEST_F(GroupsHostTest, MembersCarryRolesPresenceAndFlagsAndJoinRequestsAreListedApart) {
    // The player is an owner beside kGroupOwner. That brings in a second owner, on whom an owner
    // has no flags, and gives the widest flags on the others.
    SeedGroup(kGroupId, true, 0);
    auto members = Run(host->LoadGroupMembersAsync(kGroupId));
    std::map<std::string, std::pair<ChatGroupRole, std::string>> seen;
    for (const auto& m : members) {
        ASSERT_TRUE(m && m->User);
        // Only kick, promote and demote are noted here. The ban flag is covered by the matrix
        // test.
        seen[m->User->UserId] = {m->Role, std::string(m->CanKick ? "k" : "") + (m->CanPromote ? "p" : "") +
                                              (m->CanDemote ? "d" : "")};
    }
    // The banned and the asker are no members; the marked member is a moderator.
    const std::map<std::string, std::pair<ChatGroupRole, std::string>> expected{
        {Me(), {ChatGroupRole::Owner, ""}},         {kGroupOwner, {ChatGroupRole::Owner, ""}},
        {kGroupAdmin, {ChatGroupRole::Admin, "kd"}}, {kGroupMember, {ChatGroupRole::Member, "kp"}},
        {kGroupMod, {ChatGroupRole::Moderator, "k"}}};
    // The maps have to be equal as a whole, so a banned user or an asker slipping into the list
    // fails here without a check of its own.
    EXPECT_EQ(seen, expected);
    const auto requests = Run(host->LoadGroupJoinRequestsAsync(kGroupId));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]->User->UserId, kGroupAsker);
    // The loop looks at every GET so far, including those of the initialisation, so no list of
    // groups or members may be asked for without the page size.
    for (auto& r : server.Requests("http", "GET"))
        if (r.path.find("/v2/group/") == 0 || r.path.find("/group") != std::string::npos) {
            EXPECT_NE(r.query.find("limit=100"), std::string::npos) << r.path << "?" << r.query;
        }
    // The local player is never followed.
    for (auto& r : server.Requests("ws", "status_follow")) EXPECT_EQ(r.body.find(Me()), std::string::npos) << r.body;
    // The member was seeded as an account but has no connection, so the presence read during the
    // load is Offline.
    EXPECT_EQ(host->Store().GetPresence(kGroupMember), Domain::ChatPresenceStatus::Offline);
}

TEST_F(GroupsHostTest, KickTriesTheServerFirstThenTheModeratorCall) {
    // An admin's kick is the server's own: no moderator call.
    SeedGroup(kGroupId, true, 1);
    // The player has state 1 here. The server accepts the kick itself, and the zero calls below
    // show that the fallback is not tried after a success.
    EXPECT_TRUE(Run(host->KickGroupMemberAsync(kGroupId, kGroupMember)).Success);
    EXPECT_EQ(Calls("chat_moderator_kick"), 0u);
    EXPECT_FALSE(Members(kGroupId).count(kGroupMember));
    EXPECT_EQ(groupsChanged, 1);
    // A moderator: the server refuses, the moderator call kicks.
    SeedGroup(kClosedId, true, 2, true);
    EXPECT_TRUE(Run(host->KickGroupMemberAsync(kClosedId, kGroupMember)).Success);
    EXPECT_EQ(Calls("chat_moderator_kick"), 1u);
    EXPECT_FALSE(Members(kClosedId).count(kGroupMember));
    // Both refuse: the first refusal's text.
    const auto refused = Run(host->BanGroupMemberAsync(kClosedId, kGroupAdmin));
    EXPECT_EQ(refused.ErrorMessage, ChatUiStrings::PermissionDenied());
    // Reading a missing key from this map would give 0 and not 1, so the check also fails if the
    // admin is gone from the group.
    EXPECT_EQ(Members(kClosedId)[kGroupAdmin], 1);
    // Two kicks went through and the refused ban adds nothing, so the total is 2.
    EXPECT_EQ(groupsChanged, 2);
}

TEST_F(GroupsHostTest, ModeratorRepliesAreReadAsTheyCome) {
    SeedGroup(kGroupId, true, 2);
    struct Case {
        const char* reply;
        std::string text;
        bool ok;
    };
    // A missing error text and an empty one are told apart: without the field the player reads
    // PermissionDenied, with "" the text stays empty. Any other text is passed on as it is. A JSON
    // null counts as a denial, while an empty reply is not JSON and gives the generic error.
    const Case cases[] = {{R"({"success":true})", "", true},
                          {R"({"success":false})", ChatUiStrings::PermissionDenied(), false},
                          {R"({"success":false,"error":""})", "", false},
                          {R"({"success":false,"error":"no way"})", "no way", false},
                          {"null", ChatUiStrings::PermissionDenied(), false},
                          {"", ChatUiStrings::ErrorGeneric(), false}};
    for (const auto& c : cases) {
        const std::string reply = c.reply;
        // Registering under the same name takes the place of the module's function for this row.
        // The reply is captured by value, so the handler does not depend on the loop's variables.
        server.Core().RegisterRpc("chat_assign_moderator", [reply](auto&, auto&) { return reply; });
        const auto r = Run(host->AssignModeratorAsync(kGroupId, kGroupMember));
        EXPECT_EQ(r.Success, c.ok) << c.reply;
        // The text is compared for failures only, so the entry in the success row has no meaning.
        if (!c.ok) {
            EXPECT_EQ(r.ErrorMessage, c.text) << c.reply;
        }
    }
}

TEST_F(GroupsHostTest, CreateChargesOnceTrimsAndOpensTheChannel) {
    // A name of spaces alone is empty after trimming. It is refused in the host, and the zero
    // calls below show that neither the server nor the wallet was involved.
    EXPECT_EQ(Run(host->CreateGroupAsync("   ", "x")).ErrorMessage, ChatUiStrings::EmptyGroupName());
    EXPECT_EQ(Calls("chat_create_group"), 0u);
    const auto made = Run(host->CreateGroupAsync("  Yaran  ", "  hame  "));
    ASSERT_TRUE(made.Success) << made.ErrorMessage;
    // 1000 coins less one charge of 500 leaves 500; a second charge would leave 0.
    EXPECT_EQ(Coins(), 500);
    EXPECT_EQ(groupsChanged, 1);
    // Despite its name, ChannelId holds the bare group id here: the helper builds the channel id
    // around it, and FindGroup takes it as it is.
    EXPECT_TRUE(ChannelJoined(made.ChannelId));
    auto group = server.Core().Data().FindGroup(made.ChannelId);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->name, "Yaran");
    EXPECT_EQ(group->description, "hame");
    EXPECT_TRUE(group->open);
    EXPECT_EQ(group->members.at(Me()).state, 0);
    // The one superadmin cannot leave its group.
    EXPECT_FALSE(Run(host->LeaveGroupAsync(made.ChannelId)).Success);
    // The state is read again because a refusal alone would not show that the owner is still in
    // the group.
    EXPECT_EQ(server.Core().Data().FindGroup(made.ChannelId)->members.at(Me()).state, 0);
    EXPECT_EQ(groupsChanged, 1);
    // A taken name gives the coins back; too few coins refuse before anything.
    const auto taken = Run(host->CreateGroupAsync("Yaran", ""));
    EXPECT_FALSE(taken.Success);
    EXPECT_EQ(taken.EconomyErrorCode, "GROUP_CREATE_FAILED");
    EXPECT_EQ(Coins(), 500);
    // 100 coins are below the price of 500, so the result has to name the coins as the reason and
    // not the name.
    SetCoins(100);
    const auto poor = Run(host->CreateGroupAsync("Dustan", ""));
    EXPECT_TRUE(poor.InsufficientCoins);
    EXPECT_EQ(Coins(), 100);
    // Only the one successful creation was announced; the refused leave and the two failed
    // creations raised nothing.
    EXPECT_EQ(groupsChanged, 1);
    // The client's own creation is refused by the modules: no free group.
    auto own = hub->Client()->CreateGroupAsync(*hub->Session(), {"Free", "", "", "", true, std::nullopt});
    // Finish says only that the task came to an end, so whether it succeeded is checked
    // separately.
    EXPECT_TRUE(Finish(own));
    EXPECT_FALSE(own.IsCompletedSuccessfully());
    EXPECT_FALSE(server.Core().Data().ListGroups("Free", 10, "").first.size());
}

TEST_F(GroupsHostTest, JoiningOpenAndClosedGroupsAndTheMembershipGate) {
    // The player is outside both groups at first, and the two differ only in the `open` flag.
    SeedGroup(kGroupId, true, std::nullopt);
    SeedGroup(kClosedId, false, std::nullopt);
    EXPECT_TRUE(Run(host->JoinGroupAsync(kGroupId)).Success);
    EXPECT_TRUE(ChannelJoined(kGroupId));
    // Asking to join a closed group counts as a success although the player is not a member yet.
    // The difference shows in the channel, which is opened for the open group only.
    EXPECT_TRUE(Run(host->JoinGroupAsync(kClosedId)).Success);
    EXPECT_FALSE(ChannelJoined(kClosedId));
    // A request to join is announced like a real join, so the two calls give 2.
    EXPECT_EQ(groupsChanged, 2);
    EXPECT_EQ(Run(host->GetGroupMembershipAsync(kClosedId)), ChatGroupMembershipState::JoinRequestPending);
    // A pending request opens nothing and sends nothing.
    const auto opened = Run(host->OpenGroupChatAsync(kClosedId));
    EXPECT_EQ(opened.ErrorMessage, ChatUiStrings::NotGroupMember());
    EXPECT_FALSE(ChannelJoined(kClosedId));
    const auto groups = Run(host->LoadGroupsAsync());
    // The closed group is missing here because a pending request is not membership. It appears
    // among the discoverable groups below instead, marked as pending.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->GroupId, kGroupId);
    EXPECT_FALSE(groups[0]->CanManageJoinRequests);
    bool listedPending = false;
    for (const auto& g : Run(host->LoadDiscoverableGroupsAsync()))
        listedPending |= g->GroupId == kClosedId && g->Membership == ChatGroupMembershipState::JoinRequestPending;
    EXPECT_TRUE(listedPending);
    // Resending to a group the player left: the server wants a join, the gate stops the rejoin.
    ASSERT_TRUE(Run(host->LeaveGroupAsync(kGroupId)).Success);
    EXPECT_FALSE(Run(host->SendMessageAsync("3." + kGroupId + "..", "salam")).Success);
    // The send is made to answer that the channel has not been joined. This is the reply on which
    // the host would join and send again, so it forces the path where the membership gate has to
    // step in.
    server.Core().RegisterRpc("chat_send_message", [](auto&, auto&) {
        return std::string(R"({"success":false,"error_code":"CHANNEL_NOT_JOINED","error":"sender must join first"})");
    });
    // The join count is taken before the send and has to be the same after it: the host must see
    // that the player is no longer a member before it asks the server for the channel.
    const auto joins = server.Requests("ws", "channel_join").size();
    const auto resend = Run(host->SendMessageAsync("3." + kGroupId + "..", "salam"));
    EXPECT_EQ(resend.ErrorMessage, ChatUiStrings::NotGroupMember());
    EXPECT_EQ(server.Requests("ws", "channel_join").size(), joins);
    EXPECT_EQ(Coins(), 1000);
}

// A viewer without the right: every action is refused by the server, and nothing changes.
TEST_F(GroupsHostTest, RightsTableViewersWithoutTheRightChangeNothing) {
    using Act = std::function<Platform::Task<Domain::ChatServiceResult>(ChatServiceHost&)>;
    const std::vector<std::pair<const char*, Act>> acts{
        {"kick admin", [](auto& h) { return h.KickGroupMemberAsync(kGroupId, kGroupAdmin); }},
        {"ban admin", [](auto& h) { return h.BanGroupMemberAsync(kGroupId, kGroupAdmin); }},
        {"kick owner", [](auto& h) { return h.KickGroupMemberAsync(kGroupId, kGroupOwner); }},
        {"promote", [](auto& h) { return h.PromoteGroupMemberAsync(kGroupId, kGroupMember); }},
        {"demote", [](auto& h) { return h.DemoteGroupMemberAsync(kGroupId, kGroupAdmin); }},
        {"invite", [](auto& h) { return h.InviteToGroupAsync(kGroupId, kGroupBanned); }},
        {"accept", [](auto& h) { return h.AcceptGroupJoinRequestAsync(kGroupId, kGroupAsker); }},
        {"reject", [](auto& h) { return h.RejectGroupJoinRequestAsync(kGroupId, kGroupAsker); }},
        {"delete", [](auto& h) { return h.DeleteGroupAsync(kGroupId); }},
        {"mod-assign", [](auto& h) { return h.AssignModeratorAsync(kGroupId, kGroupMember); }},
        {"mod-remove", [](auto& h) { return h.RemoveModeratorAsync(kGroupId, kGroupMod); }},
        {"send", [](auto& h) { return h.SendMessageAsync("3." + kGroupId + "..", "salam"); }},
    };
    // An action named in `allowed` is skipped for that viewer and not tried. The list says what
    // this test leaves out and proves nothing about those actions succeeding.
    struct Viewer {
        const char* name;
        std::optional<int> state;
        bool mod;
        std::vector<std::string> allowed;  // what this viewer may do of the above
    };
    const Viewer viewers[] = {
        {"moderator", 2, true, {"send"}},
        {"member", 2, false, {"send"}},
        {"join request", 3, false, {}},
        {"outsider", std::nullopt, false, {}},
        {"banned", 4, false, {}},
        // An admin may accept, reject, invite and demote admins; not delete, nor touch the owner.
        {"admin", 1, false, {"accept", "reject", "invite", "promote", "demote", "mod-assign", "mod-remove", "send"}},
    };
    // A moderator goes through 11 of the 12 actions, an outsider through all 12, and an admin
    // through the 4 that are left: kicking or banning the other admin, kicking the owner and
    // deleting the group.
    for (const auto& v : viewers) {
        for (const auto& [name, act] : acts) {
            const bool allowed = std::find(v.allowed.begin(), v.allowed.end(), name) != v.allowed.end();
            if (allowed) continue;
            // Seeding again for each pair keeps the cases independent: whatever an earlier action
            // did to the members or the marks is gone before the next one starts.
            SeedGroup(kGroupId, true, v.state, v.mod);
            // Only states 0 to 2 are members who can open the chat. The others act without a
            // channel, as they would in the game.
            if (v.state && *v.state <= 2) {
                auto open = host->OpenGroupChatAsync(kGroupId);
                ASSERT_TRUE(Finish(open));
            }
            // The readings are taken after the chat was opened, so anything the opening itself
            // changed does not count against the action.
            const auto before = Members(kGroupId);
            const auto coins = Coins();
            // This is the number of messages on the whole server, so a message that ended up in
            // another channel would be noticed too.
            const auto history = server.Core().Data().MessageCount();
            const auto marks = server.Core().Data().ReadObjects(
                std::nullopt, {{"chat_group_roles", kGroupId, GlimmarkServer::kSystemUserId, ""}});
            const auto result = Run(act(*host));
            EXPECT_EQ(Members(kGroupId), before) << v.name << ": " << name;
            EXPECT_EQ(Coins(), coins) << v.name << ": " << name;
            EXPECT_EQ(server.Core().Data().MessageCount(), history) << v.name << ": " << name;
            const auto after = server.Core().Data().ReadObjects(
                std::nullopt, {{"chat_group_roles", kGroupId, GlimmarkServer::kSystemUserId, ""}});
            // This has to be fatal, because the first element of both lists is read below and the
            // size is checked on one of them only.
            ASSERT_EQ(after.size(), marks.size());
            if (!after.empty()) {
                EXPECT_EQ(after[0].value, marks[0].value) << v.name << ": " << name;
            }
            // An admin's kick or ban of the owner or another admin is answered as done; the rest is refused.
            const std::string what = name;
            // For these three the result is left unchecked, as the server answers without an error
            // though it skips the target. What protects the owner and the other admin is shown by
            // the unchanged members above.
            const bool answeredAsDone =
                std::string(v.name) == "admin" && (what == "kick owner" || what == "kick admin" || what == "ban admin");
            if (!answeredAsDone) {
                EXPECT_FALSE(result.Success) << v.name << ": " << name;
            }
        }
    }
}

}  // namespace
}  // namespace Quillmoor::Chat::Testing
