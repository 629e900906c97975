// Groups on the core: the recorded create, list, join, add and permission rules with their pushes
// as one script, the refusals as a table, the group channel's membership rule and its notices, a
// delete that leaves present members able to send, and groups in the state file and seeds. Then
// the game's group module (server/chat_groups.lua): the permission reply by role, the moderator
// calls, payloads it refuses without changing anything, the after hooks that drop marks, and the
// public profile's group names.
#include <fstream>

#include "server_fixture.h"
#include "support/temp_dir.h"

namespace GlimmarkServerTest {
namespace {

// The first three users take the roles in the rules script; kGd stays outside the group and is
// used for refusals.
const std::string kGa = "3a000000-0000-4000-8000-00000000003a";
const std::string kGb = "3b000000-0000-4000-8000-00000000003b";
const std::string kGc = "3c000000-0000-4000-8000-00000000003c";
const std::string kGd = "3d000000-0000-4000-8000-00000000003d";

// The same pairing as the friend tests' socket, but it hands back whole payloads picked by
// envelope kind. The sink outlives the connection because it is declared first.
struct GroupSocket {
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::unique_ptr<RealtimeConnection> connection;
    // The envelopes since the last call that hold `member`.
    std::vector<Json> Take(const char* member) {
        std::vector<Json> out;
        for (const Json& e : sink->sent)
            if (e.contains(member)) out.push_back(e[member]);
        // Envelopes of other kinds are thrown away too, so taking "notifications" loses any unread
        // "channel_message". Take the kind you need first.
        sink->sent.clear();
        return out;
    }
};

class GroupRulesTest : public ::testing::Test {
protected:
    GroupRulesTest() {
        server.core.SeedAccount("group-dev-a", kGa, "alef");
        server.core.SeedAccount("group-dev-b", kGb, "beth");
        server.core.SeedAccount("group-dev-c", kGc, "gimel");
        server.core.SeedAccount("group-dev-d", kGd, "dalet");
    }
    Reply As(const std::string& user, const std::string& method, const std::string& target, const std::string& body = "") {
        return server.As(server.core.IssueToken(user), method, target, body);
    }
    // Opens a connected user with an empty record. std::get throws if the core refused the socket,
    // and the returned value must be kept for the user to stay connected.
    GroupSocket Socket(const std::string& user) {
        GroupSocket s;
        auto opened = server.core.OpenRealtime({"GET", "/ws?status=true&token=" + server.core.IssueToken(user), {}, ""}, s.sink);
        s.connection = std::move(std::get<std::unique_ptr<RealtimeConnection>>(opened));
        s.connection->OnOpened();
        s.sink->sent.clear();
        return s;
    }
    // The state of `user` in the group, -1 for none (banned included with state=4).
    int StateOf(const std::string& group, const std::string& user) {
        // The unfiltered list leaves out banned users, so a second pass asks for state 4. States
        // read 0 superadmin, 1 admin, 2 member, 3 join request, 4 banned.
        for (const char* filter : {"", "&state=4"}) {
            // Asks as kGa whatever the user looked for. A group that no longer exists answers {}
            // and so ends as -1.
            Reply r = As(kGa, "GET", "/v2/group/" + group + "/user?limit=100" + filter);
            for (const Json& u : r.body.value("group_users", Json::array()))
                if (u["user"]["id"] == user) return u["state"].get<int>();
        }
        return -1;
    }
    // Returns the new group's id, or an empty string after a reported failure if the core refused.
    std::string Create(const std::string& user, const std::string& name, bool open = true) {
        Reply r = As(user, "POST", "/v2/group", Json{{"name", name}, {"open", open}}.dump());
        EXPECT_EQ(r.status, 200) << r.body.dump();
        return r.body.value("id", "");
    }
    ServerFixture server;
};

TEST_F(GroupRulesTest, CreateListJoinAddAndTheRightsOfEachState) {
    // Only name and open are sent, so the maximum of 100 and the language tag are the core's
    // defaults. The edge count of 1 is the creator.
    Reply made = As(kGa, "POST", "/v2/group", R"({"name":"Gr1","open":true})");
    ASSERT_EQ(made.status, 200) << made.body.dump();
    EXPECT_EQ(made.body["edge_count"], 1);
    EXPECT_EQ(made.body["max_count"], 100);
    EXPECT_EQ(made.body["lang_tag"], "en");
    // A description that was not given is left out of the reply, not sent as an empty string.
    EXPECT_FALSE(made.body.contains("description"));
    const std::string g = made.body["id"];
    Reply taken = As(kGb, "POST", "/v2/group", R"({"name":"Gr1"})");
    EXPECT_EQ(taken.status, 409);
    EXPECT_EQ(taken.body, Json({{"code", 6}, {"message", "Group name is in use."}}));
    // This second group is needed further down: it gives the name filter two matches, gives beth a
    // second group of her own, and is what remains after the first group is deleted.
    Create(kGb, "gr1", false);  // names are case-sensitive
    // Listing: one by default, names matched without case and with "%".
    Reply one = As(kGc, "GET", "/v2/group");
    // Two groups exist but one is returned without a limit, so a cursor must come with it.
    EXPECT_EQ(one.body["groups"].size(), 1u);
    EXPECT_TRUE(one.body.contains("cursor"));
    // %25 is an escaped percent sign, so the filter is "GR%", which matches both "Gr1" and "gr1".
    EXPECT_EQ(As(kGc, "GET", "/v2/group?name=GR%25&limit=10").body["groups"].size(), 2u);
    EXPECT_EQ(As(kGc, "GET", "/v2/group?name=nothing").body, Json::object());

    // Opened before either join, so the check on its pushes covers both the open and the closed
    // case.
    GroupSocket a = Socket(kGa);
    EXPECT_EQ(As(kGb, "POST", "/v2/group/" + g + "/join").status, 200);
    // While the group is open a join makes a member at once.
    EXPECT_EQ(StateOf(g, kGb), 2);
    // Closed: a request, and the superadmin is told.
    server.core.Data().SetGroupOpen(g, false);
    EXPECT_EQ(As(kGc, "POST", "/v2/group/" + g + "/join").status, 200);
    EXPECT_EQ(StateOf(g, kGc), 3);
    auto notes = a.Take("notifications");
    // Exactly one push: the request sent it, and beth's direct join before it sent none.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]["notifications"][0]["code"], -5);
    EXPECT_EQ(Json::parse(notes[0]["notifications"][0]["content"].get<std::string>()),
              Json({{"group_id", g}, {"username", "gimel"}}));

    // A member (B) and an outsider (D) may do nothing; an admin may, except on a superadmin.
    const std::vector<std::string> actions{"kick", "ban", "promote", "demote", "add"};
    // gimel, whose request is still pending, is the target throughout. Member and outsider get the
    // same 404, so the reply does not show which of the two the caller is.
    for (const std::string& who : {kGb, kGd})
        for (const std::string& action : actions) {
            Reply r = As(who, "POST", "/v2/group/" + g + "/" + action + "?user_ids=" + kGc);
            EXPECT_EQ(r.status, 404) << action;
            EXPECT_EQ(r.body, Json({{"code", 5}, {"message", "Group not found or permission denied."}})) << action;
        }
    Reply del = As(kGb, "DELETE", "/v2/group/" + g);
    // Delete refuses with 400 and a message of its own, unlike the 404 of the other actions.
    EXPECT_EQ(del.status, 400);
    EXPECT_EQ(del.body["message"], "Group not found or you're not allowed to delete.");
    // None of the refused actions, add and ban included, may have touched the pending request.
    EXPECT_EQ(StateOf(g, kGc), 3);

    // Opened here so that its record holds the push for being added and nothing from before.
    GroupSocket c = Socket(kGc);
    ASSERT_EQ(As(kGa, "POST", "/v2/group/" + g + "/promote?user_ids=" + kGb).status, 200);
    EXPECT_EQ(StateOf(g, kGb), 1);
    // An admin acting on a superadmin gets 200 with no effect, so the state check after these two
    // calls is what proves the rule.
    EXPECT_EQ(As(kGb, "POST", "/v2/group/" + g + "/kick?user_ids=" + kGa).status, 200);
    EXPECT_EQ(As(kGb, "POST", "/v2/group/" + g + "/demote?user_ids=" + kGa).status, 200);
    EXPECT_EQ(StateOf(g, kGa), 0);
    // Adding someone with a pending request accepts it, turning state 3 into 2; an admin may do
    // this.
    EXPECT_EQ(As(kGb, "POST", "/v2/group/" + g + "/add?user_ids=" + kGc).status, 200);
    EXPECT_EQ(StateOf(g, kGc), 2);
    auto added = c.Take("notifications");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]["notifications"][0]["code"], -4);
    EXPECT_EQ(Json::parse(added[0]["notifications"][0]["content"].get<std::string>()), Json({{"group_id", g}, {"name", "Gr1"}}));

    // The last superadmin neither leaves nor demotes or kicks itself; promoting an admin makes a second.
    Reply leave = As(kGa, "POST", "/v2/group/" + g + "/leave");
    EXPECT_EQ(leave.status, 400);
    EXPECT_EQ(leave.body["message"], "Cannot leave group when you are the last superadmin.");
    EXPECT_EQ(As(kGa, "POST", "/v2/group/" + g + "/demote?user_ids=" + kGa).status, 200);
    EXPECT_EQ(As(kGa, "POST", "/v2/group/" + g + "/kick?user_ids=" + kGa).status, 200);
    EXPECT_EQ(StateOf(g, kGa), 0);
    // beth goes from 1 to 0, so from here on the group has two superadmins.
    ASSERT_EQ(As(kGa, "POST", "/v2/group/" + g + "/promote?user_ids=" + kGb).status, 200);
    EXPECT_EQ(StateOf(g, kGb), 0);

    // A ban removes; a banned join is ignored; a full group refuses.
    ASSERT_EQ(As(kGa, "POST", "/v2/group/" + g + "/ban?user_ids=" + kGc).status, 200);
    // The ban keeps an entry in the group with state 4, which is how the later join can be
    // recognised and ignored.
    EXPECT_EQ(StateOf(g, kGc), 4);
    EXPECT_EQ(As(kGc, "POST", "/v2/group/" + g + "/join").status, 200);
    EXPECT_EQ(StateOf(g, kGc), 4);
    // A ban does not count as belonging to the group, so the banned user's own list is empty.
    EXPECT_EQ(As(kGc, "GET", "/v2/user/" + kGc + "/group").body, Json::object());
    Reply mine = As(kGb, "GET", "/v2/user/" + kGb + "/group");
    // The shared group and the "gr1" that beth created herself.
    ASSERT_EQ(mine.body["user_groups"].size(), 2u) << mine.body.dump();

    // Put straight into the store to get a group with one place, already taken by kGa. It is open,
    // so being full is the only reason left to refuse the join.
    GlimmarkServer::Group full;
    full.id = "3e000000-0000-4000-8000-00000000003e";
    full.name = "small";
    full.open = true;
    full.maxCount = 1;
    full.members[kGa].state = 0;
    server.core.Data().PutGroup(full);
    Reply refused = As(kGd, "POST", "/v2/group/" + full.id + "/join");
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.body["message"], "Group is full.");

    // A delete by a superadmin: the group is gone from every list.
    ASSERT_EQ(As(kGa, "DELETE", "/v2/group/" + g).status, 200);
    // Listing the members of a deleted group is not an error; it gives an empty object.
    EXPECT_EQ(As(kGa, "GET", "/v2/group/" + g + "/user").body, Json::object());
    Reply left = As(kGa, "GET", "/v2/group?name=Gr1&limit=10");
    // "Gr1" without a percent sign still matches regardless of case, so the other group is found
    // and must be the only one.
    ASSERT_EQ(left.body["groups"].size(), 1u);
    EXPECT_EQ(left.body["groups"][0]["name"], "gr1");
    // alef has received no notification since the join request was taken above, not even for the
    // ban or the delete.
    EXPECT_TRUE(a.Take("notifications").empty());
}

TEST_F(GroupRulesTest, RefusalsOfMalformedRequests) {
    // The caller is this group's superadmin, so the refusals that use it come from the arguments
    // and not from missing rights.
    const std::string g = Create(kGa, "refusals");
    struct Case {
        std::string method, target, body;
        int status;
        std::string message;
    };
    // Malformed and unknown ids are told apart: joining "not-a-uuid" gives 400, while a
    // well-formed id without a group gives 404. The name filter is refused as soon as another
    // filter stands beside it.
    const std::vector<Case> cases{
        {"POST", "/v2/group", "{}", 400, "Group name must be set."},
        {"POST", "/v2/group", R"({"name":"x","max_count":-1})", 400, "Group max count must be >= 1 when set."},
        {"GET", "/v2/group?limit=0", "", 400, "Invalid limit - limit must be between 1 and 100."},
        {"GET", "/v2/group?name=x&open=true", "", 400, "name filter cannot be combined with any other filter"},
        {"POST", "/v2/group/not-a-uuid/join", "", 400, "Group ID must be a valid ID."},
        {"POST", "/v2/group/3f000000-0000-4000-8000-00000000003f/join", "", 404, "Group not found."},
        {"POST", "/v2/group/" + g + "/kick", "", 400, "User IDs must be set."},
        {"POST", "/v2/group/" + g + "/kick?user_ids=nope", "", 400, "User ID must be a valid ID."},
        {"GET", "/v2/group/" + g + "/user?state=9", "", 400, "Invalid state - state must be between 0 and 4."},
    };
    for (const Case& c : cases) {
        Reply r = As(kGa, c.method, c.target, c.body);
        EXPECT_EQ(r.status, c.status) << c.target;
        EXPECT_EQ(r.body.value("message", ""), c.message) << c.target;
    }
    // Leaving what one is not in, or an unknown group, is no error.
    EXPECT_EQ(As(kGb, "POST", "/v2/group/" + g + "/leave").status, 200);
    EXPECT_EQ(As(kGb, "POST", "/v2/group/3f000000-0000-4000-8000-00000000003f/leave").status, 200);
}

TEST_F(GroupRulesTest, TheGroupChannelTakesMembersOnlyAndCarriesTheNotices) {
    const std::string g = Create(kGa, "talk");
    // A group channel's id is the channel type 3, the group id and two empty parts, joined by
    // dots.
    const std::string channel = "3." + g + "..";
    GroupSocket a = Socket(kGa), b = Socket(kGb), d = Socket(kGd);
    // Sends a join and returns the reply with the matching cid, since a join may put other
    // envelopes in the record too. It clears the record first, so an answer to an earlier join
    // cannot be mistaken for this one. Without an answer it returns null, and the comparisons
    // below fail.
    auto join = [&](GroupSocket& s) {
        s.sink->sent.clear();
        s.connection->OnText(R"({"cid":"1","channel_join":{"target":")" + g + R"(","type":3,"persistence":true}})");
        for (const Json& e : s.sink->sent)
            if (e.value("cid", "") == "1") return e;
        return Json();
    };
    EXPECT_EQ(join(d)["error"]["message"], "Group not found: Invalid channel target");
    // History follows the same membership rule as joining the channel.
    EXPECT_EQ(As(kGd, "GET", "/v2/channel/" + channel + "?limit=10").body["message"], "Group not found.");
    EXPECT_EQ(join(a)["channel"]["id"], channel);
    // Joining a second time is answered like the first, with the same channel.
    EXPECT_EQ(join(a)["channel"]["group_id"], g);
    // Both joins are done, so what alef's socket records from here on are the notices of the
    // actions below.
    a.sink->sent.clear();
    // Each action's notice names the affected user, with "{}" and its code.
    ASSERT_EQ(As(kGb, "POST", "/v2/group/" + g + "/join").status, 200);
    // beth has to be in the channel as well as in the group, or she would not hear the notice of
    // her own leaving.
    join(b);
    ASSERT_EQ(As(kGa, "POST", "/v2/group/" + g + "/promote?user_ids=" + kGb).status, 200);
    ASSERT_EQ(As(kGa, "POST", "/v2/group/" + g + "/demote?user_ids=" + kGb).status, 200);
    ASSERT_EQ(As(kGb, "POST", "/v2/group/" + g + "/leave").status, 200);
    std::vector<std::pair<int, std::string>> notices;
    for (const Json& m : a.Take("channel_message")) {
        EXPECT_EQ(m["content"], "{}");
        notices.emplace_back(m["code"].get<int>(), m["sender_id"].get<std::string>());
    }
    // Join, promote, demote and leave give 3, 7, 9 and 5 in that order. The sender is beth even
    // for the two actions alef made, because a notice names the user it is about.
    EXPECT_EQ(notices, (std::vector<std::pair<int, std::string>>{{3, kGb}, {7, kGb}, {9, kGb}, {5, kGb}}));
    // The leaver heard its notice, and is out of the channel.
    EXPECT_EQ(b.Take("channel_message").back()["code"], 5);
    b.connection->OnText(R"({"cid":"9","channel_message_send":{"channel_id":")" + channel + R"(","content":"{}"}})");
    // Leaving the group also took her out of the channel, although her connection is still open.
    EXPECT_EQ(b.sink->sent.back()["error"]["message"], "Must join channel before sending messages");
    // The four notices are kept in the history; the refused send added nothing.
    EXPECT_EQ(As(kGa, "GET", "/v2/channel/" + channel + "?limit=10").body["messages"].size(), 4u);

    // Deleted: the present member may still send; a join and the history fail.
    ASSERT_EQ(As(kGa, "DELETE", "/v2/group/" + g).status, 200);
    a.connection->OnText(R"({"cid":"5","channel_message_send":{"channel_id":")" + channel + R"(","content":"{}"}})");
    // Sending depends on being present in the channel, not on the group still existing, so this is
    // acknowledged. Joining again and reading the history look the group up and fail.
    EXPECT_TRUE(a.sink->sent.back().contains("channel_message_ack"));
    EXPECT_EQ(join(a)["error"]["message"], "Group not found: Invalid channel target");
    EXPECT_EQ(As(kGa, "GET", "/v2/channel/" + channel + "?limit=10").status, 400);
}

TEST(GroupState, GroupsOutliveARestartAndSeedsMakeClosedOnes) {
    TestSupport::TempDir dir{"glimmark-group-state"};
    // The temporary stream closes the file at the end of the statement, before it is read. The
    // seed holds one superadmin and one open join request.
    std::ofstream(dir.Path() / "seed.json") << Json{
        {"accounts", {{{"device_id", "seed-group-a"}, {"user_id", kGa}, {"username", "alef"}},
                      {{"device_id", "seed-group-b"}, {"user_id", kGb}, {"username", "beth"}}}},
        {"groups", {{{"id", "3e000000-0000-4000-8000-00000000003e"}, {"name", "closed one"}, {"open", false},
                     {"members", {{{"user_id", kGa}, {"state", 0}}, {{"user_id", kGb}, {"state", 3}}}}}}}}.dump();
    ServerOptions options;
    options.statePath = dir.Path() / "state.json";
    {
        // The first core is gone before the second loads the same file, and the second gets no
        // seed, so the group it finds was restored from the state file.
        Core core(options);
        core.ApplySeed(dir.Path() / "seed.json");
        ASSERT_TRUE(core.FlushState());
    }
    Core again(options);
    again.LoadState();
    auto g = again.Data().FindGroup("3e000000-0000-4000-8000-00000000003e");
    // The checks below dereference the result, so a missing group must stop the test here.
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->open);
    EXPECT_EQ(g->members.at(kGb).state, 3);
    // Two entries but a count of 1: a pending request is stored among the members without being
    // counted.
    EXPECT_EQ(g->EdgeCount(), 1);
}

// ---- the game's group module ----

const std::string kMo = "4a000000-0000-4000-8000-00000000004a";  // owner
const std::string kMa = "4b000000-0000-4000-8000-00000000004b";  // admin
// kMm and kMp both have group state 2. What makes kMm a moderator is the mark the module stores,
// not a state of the group.
const std::string kMm = "4c000000-0000-4000-8000-00000000004c";  // moderator
const std::string kMp = "4d000000-0000-4000-8000-00000000004d";  // plain member
const std::string kMx = "4e000000-0000-4000-8000-00000000004e";  // outsider
const std::string kMg = "4f000000-0000-4000-8000-00000000004f";  // the group

// Runs the real Lua modules against a bare core and calls their functions directly, without HTTP.
// Each test starts with one group that has an owner, an admin, a moderator and a plain member,
// plus one user outside it.
class GroupModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The runtime comes first, because the set-up itself calls one of the module's functions
        // at the end.
        core.LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        for (const auto& [id, name] : {std::pair{kMo, "mo"}, std::pair{kMa, "ma"}, std::pair{kMm, "mm"},
                                       std::pair{kMp, "mp"}, std::pair{kMx, "mx"}})
            core.SeedAccount(std::string("module-dev-") + name, id, name);
        // The group is written to the store directly, since the module refuses a group created by
        // a client, as the last test shows.
        Group g;
        g.id = kMg;
        g.name = "bazaar";
        g.open = true;
        g.members[kMo].state = 0;
        g.members[kMa].state = 1;
        g.members[kMm].state = 2;
        g.members[kMp].state = 2;
        core.Data().PutGroup(g);
        // The moderator is appointed through the module, so the mark has the form the module
        // itself writes. If this fails, the assertion keeps the test body from running.
        Json assigned = Call(kMo, "chat_assign_moderator", {{"group_id", kMg}, {"user_id", kMm}});
        ASSERT_EQ(assigned, Json({{"success", true}}));
    }
    Json Call(const std::string& caller, const std::string& id, const Json& payload) { return CallText(caller, id, payload.dump()); }
    // Takes raw text so that tests can send payloads that are not JSON. A refusal is an ordinary
    // reply with success false; a failure of the call itself is always reported as an error here.
    Json CallText(const std::string& caller, const std::string& id, const std::string& payload) {
        RpcContext ctx;
        ctx.userId = caller;
        RpcOutcome out = core.CallRpc(id, ctx, payload);
        EXPECT_FALSE(out.failure) << id << ": " << (out.failure ? out.failure->message : "");
        // Exceptions are off, so a reply that is not JSON becomes a discarded value instead of
        // throwing.
        return Json::parse(out.payload, nullptr, false);
    }
    Json Marks() {
        // Reads the module's record of roles: one stored object per group, keyed by the group id
        // and owned by the system user. Null means there is no such object, which differs from an
        // object with an empty list of moderators.
        auto objects = core.Data().ReadObjects(std::nullopt, {{"chat_group_roles", kMg, kSystemUserId, ""}});
        return objects.empty() ? Json() : Json::parse(objects[0].value);
    }
    std::map<std::string, int> States() {
        std::map<std::string, int> out;
        // A deleted group gives an empty map.
        const std::optional<Group> g = core.Data().FindGroup(kMg);
        if (g)
            for (const auto& [user, m] : g->members) out[user] = m.state;
        return out;
    }
    Core core;
};

TEST_F(GroupModuleTest, PermissionsFollowTheRoleOfTheCaller) {
    struct Case {
        std::string caller;
        bool local;
        std::set<std::string> targets;  // whom the caller may kick and ban
    };
    // Each role may act on those below it: the owner on three users, the admin on the moderator
    // and the plain member, the moderator on the plain member, and the plain member on nobody.
    const std::vector<Case> cases{{kMo, true, {kMa, kMm, kMp}}, {kMa, true, {kMm, kMp}}, {kMm, true, {kMp}}, {kMp, false, {}}};
    for (const Case& c : cases) {
        Json r = Call(c.caller, "chat_get_group_permissions", {{"group_id", kMg}});
        EXPECT_EQ(r["local"], Json({{"can_kick", c.local}, {"can_ban", c.local}})) << c.caller;
        // Every member sees the same roles, the plain member included. Owner and admin are not
        // listed, as they carry no mark.
        EXPECT_EQ(r["roles"], Json({{kMm, "moderator"}})) << c.caller;
        // Gathers the users with both rights and compares the exact set, so an extra target, such
        // as the caller itself, fails just as a missing one does.
        std::set<std::string> may;
        for (auto it = r["members"].begin(); it != r["members"].end(); ++it)
            if ((*it)["can_kick"] == true && (*it)["can_ban"] == true) may.insert(it.key());
        EXPECT_EQ(may, c.targets) << c.caller;
    }
    // An outsider gets the bare refusal, without roles or members.
    EXPECT_EQ(Call(kMx, "chat_get_group_permissions", {{"group_id", kMg}}), Json({{"success", false}}));
}

TEST_F(GroupModuleTest, RefusedCallsChangeNothing) {
    // Taken after the set-up, so the marks already name one moderator, and a refused call must
    // leave that mark alone.
    const auto before = States();
    const Json marks = Marks();
    struct Case {
        std::string caller, id, payload;
    };
    // The cases cover the caller's rank, the target's rank, and payloads with a wrong id, type or
    // form. The admin is refused on a moderator here even though the permission reply lists that
    // user among the admin's targets, so that reply does not tell what this call accepts.
    const std::vector<Case> cases{
        {kMm, "chat_moderator_kick", Json{{"group_id", kMg}, {"user_id", kMa}}.dump()},   // an admin
        {kMm, "chat_moderator_ban", Json{{"group_id", kMg}, {"user_id", kMm}}.dump()},    // itself
        {kMp, "chat_moderator_kick", Json{{"group_id", kMg}, {"user_id", kMm}}.dump()},   // no moderator
        {kMa, "chat_moderator_kick", Json{{"group_id", kMg}, {"user_id", kMm}}.dump()},   // a moderator
        {kMx, "chat_moderator_kick", Json{{"group_id", kMg}, {"user_id", kMp}}.dump()},   // an outsider
        {kMm, "chat_assign_moderator", Json{{"group_id", kMg}, {"user_id", kMp}}.dump()},
        {kMo, "chat_assign_moderator", Json{{"group_id", kMg}, {"user_id", kMa}}.dump()},  // not a plain member
        {kMo, "chat_remove_moderator", Json{{"group_id", kMg}, {"user_id", kMx}}.dump()},
        {kMo, "chat_moderator_kick", Json{{"group_id", "not-a-uuid"}, {"user_id", kMp}}.dump()},
        {kMo, "chat_moderator_kick", Json{{"group_id", kMx}, {"user_id", kMp}}.dump()},  // no such group
        {kMo, "chat_moderator_kick", Json{{"group_id", kMg}, {"user_id", ""}}.dump()},
        {kMo, "chat_moderator_ban", Json{{"group_id", kMg}, {"user_id", Json::array({kMp, kMp})}}.dump()},
        {kMo, "chat_assign_moderator", "not json"},
        {kMo, "chat_get_group_permissions", "[]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CallText(c.caller, c.id, c.payload), Json({{"success", false}})) << c.id << " " << c.payload;
        // The state is compared after each case, so a call that says no but still changes
        // something is caught at once.
        EXPECT_EQ(States(), before) << c.id << " " << c.payload;
        EXPECT_EQ(Marks(), marks) << c.id << " " << c.payload;
    }
    // No notice was written to the group channel either, which a kick or ban carried out halfway
    // could have left.
    EXPECT_EQ(core.Data().MessageCount(), 0u);
}

TEST_F(GroupModuleTest, AModeratorKicksAMemberAndMarksGoWithTheirUsers) {
    // The moderator is a plain member to the core, which refuses kicks from state 2, so the module
    // has to check the mark and carry out the kick itself.
    EXPECT_EQ(Call(kMm, "chat_moderator_kick", {{"group_id", kMg}, {"user_id", kMp}}), Json({{"success", true}}));
    EXPECT_FALSE(States().count(kMp));
    // A moderator who is promoted no longer counts as one; leaving drops the mark.
    ASSERT_EQ(core.Handle({"POST", "/v2/group/" + kMg + "/leave", {{"Authorization", "Bearer " + core.IssueToken(kMm)}}, ""}).status,
              200);
    // Leaving went through the normal HTTP route, so it is the after hook that removed the mark.
    // The object itself stays, with no moderators in it.
    EXPECT_EQ(Marks()["moderators"], Json::object());
    ASSERT_EQ(core.Handle({"DELETE", "/v2/group/" + kMg, {{"Authorization", "Bearer " + core.IssueToken(kMo)}}, ""}).status, 200);
    // Deleting the group removes the whole object. This has to come after the leave check, which
    // still needs it.
    EXPECT_TRUE(Marks().is_null());
}

TEST_F(GroupModuleTest, TheirOwnCreationIsRefusedAndTheProfileListsGroups) {
    HttpResponse own = core.Handle(
        {"POST", "/v2/group", {{"Authorization", "Bearer " + core.IssueToken(kMx)}}, R"({"name":"free","open":true})"});
    // A client's own request to create a group is turned down once the game's modules are loaded.
    EXPECT_NE(own.status, 200);
    // The status alone would not show that nothing was stored, so the group is looked up by name
    // as well.
    EXPECT_TRUE(core.Data().ListGroups("free", 10, "").first.empty());
    // A second group for the plain member, so the profile has more than one name to list.
    Group other;
    other.id = "4f000000-0000-4000-8000-000000000050";
    other.name = "teahouse";
    other.members[kMp].state = 2;
    other.members[kMo].state = 0;
    core.Data().PutGroup(other);
    Json member = Call(kMx, "player_public_profile_get", {{"user_id", kMp}});
    std::vector<std::string> names = member["groups"].get<std::vector<std::string>>();
    // The names are sorted first, so the test does not depend on the order the profile gives them
    // in.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"bazaar", "teahouse"}));
    // Someone in no group gets an empty array, so the field is present either way.
    EXPECT_EQ(Call(kMp, "player_public_profile_get", {{"user_id", kMx}})["groups"], Json::array());
}

}  // namespace
}  // namespace GlimmarkServerTest
