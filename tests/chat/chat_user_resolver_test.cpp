// The chat's user records on a hub over the in-memory fake, the avatar step against an in-memory
// profile look-up: one request for the missing users only, fallbacks without a login filled in
// place later, server names, avatar numbers, failed look-ups, and senders of a page at once.
#include <gtest/gtest.h>

#include "chat/infrastructure/chat_user_resolver.h"
#include "profile/player_profile.h"
#include "server/hub_fixture.h"
#include "server/player_profiles/player_avatars.h"

namespace Quillmoor::Chat::Testing {
namespace {

using namespace HubTest;
using Infrastructure::ChatUserResolver;
using Domain::ChatMessageModel;
using Domain::ChatPresenceStatus;

const std::string kB = "0b000000-0000-4000-8000-00000000000b";
const std::string kC = "0c000000-0000-4000-8000-00000000000c";
const std::string kD = "0d000000-0000-4000-8000-00000000000d";

// The look-up passed to the resolver reads avatars and failing and appends to looked. These are
// declared before the resolver, so they exist before it is built and outlive it. A test may change
// them between calls to alter what the next look-up answers.
class ResolverTest : public HubFixture {
protected:
    std::map<std::string, int> avatars;  // the public profiles' avatar numbers; missing: not found
    std::set<std::string> failing;       // look-ups that throw
    std::vector<std::string> looked;
    ChatUserResolver resolver{{}, [this](std::string id) -> Platform::Task<Server::PublicPlayerProfile> {
                                  // The id is recorded before the failure check, so looked lists
                                  // failed look-ups too. A failure is handed back inside a
                                  // finished task, not thrown from the call, so the resolver meets
                                  // it when it takes the result.
                                  looked.push_back(id);
                                  if (failing.count(id))
                                      return Platform::Task<Server::PublicPlayerProfile>::FromException(
                                          std::make_exception_ptr(std::runtime_error("profile service down")));
                                  Server::PublicPlayerProfile p;
                                  p.UserId = id;
                                  if (auto it = avatars.find(id); it != avatars.end()) {
                                      p.Found = true;
                                      p.AvatarId = it->second;
                                  }
                                  return Platform::Task<Server::PublicPlayerProfile>::FromResult(p);
                              }};

    void SetUp() override {
        HubFixture::SetUp();
        // The catalogue holds ids 1 to 6. The tests rely on that range: 5 is kept, while 99 lies
        // outside it.
        std::vector<std::optional<Server::AvatarDefinition>> catalogue;
        for (int id = 1; id <= 6; ++id) catalogue.push_back(Server::AvatarDefinition{id, nullptr});
        Server::PlayerAvatarService::UseCatalog(std::make_shared<Server::PlayerAvatarCatalog>(catalogue));
        Profile::PlayerProfileV3 profile;
        profile.CheckForNull();
        // The local player's avatar is 4, which no test gives to another user, so a 4 in a result
        // can come only from the local profile.
        profile.SetIntVariable("PlayerAvatarId", 4);
        Server::ChatProfileAvatarBridge::SyncFromProfile(&profile);
        server.Core().SeedAccount("resolver-device-b", kB, "be");
        server.Core().SeedAccount("resolver-device-c", kC, "jim");
        server.Core().SeedAccount("resolver-device-d", kD, "dal");
        GlimmarkServer::Store::AccountUpdate named;
        // Only kC gets a display name. The other two have just a username, so their display name
        // has to come from it, as "be" does for kB.
        named.displayName = "جیم";
        server.Core().Data().UpdateAccount(kC, named);
    }
    // Tests call this themselves, because one of them needs a stretch without a login. The ASSERT
    // macros return from the function they stand in, so this helper has to return void.
    void Connect() {
        auto& h = MakeHub();
        auto connect = h.ConnectLocalAsync();
        ASSERT_TRUE(Finish(connect));
        ASSERT_TRUE(connect.Result());
    }
    // Counts only the user requests recorded since the last ClearRequests; the login's other
    // traffic does not disturb the number.
    std::size_t UserRequests() {
        std::size_t n = 0;
        for (auto& r : server.Requests("http", "GET")) n += r.path == "/v2/user";
        return n;
    }
    template <typename T>
    T Run(Platform::Task<T> task) {
        // EXPECT is used because ASSERT does not compile in a function that returns a value.
        EXPECT_TRUE(Finish(task));
        return task.Result();
    }
};

TEST_F(ResolverTest, OnlyTheMissingUsersAreAskedForInOneRequest) {
    Connect();
    // Puts kC in the cache. Clearing the requests afterwards means that only the second resolve is
    // measured.
    auto first = Run(resolver.ResolveManyAsync({kC}));
    server.ClearRequests();
    // Of five entries, the repeated kC collapses into one and the empty and blank ids drop out,
    // leaving two results. kC is already cached, so the query must name kB alone.
    auto result = Run(resolver.ResolveManyAsync({kC, kB, kC, "", "   "}));
    EXPECT_EQ(UserRequests(), 1u);
    auto asked = server.Requests("http", "GET");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().query, "ids=" + kB);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[kC], first[kC]);  // the same record object
    EXPECT_EQ(result[kB]->Username, "be");
    EXPECT_EQ(result[kC]->DisplayName, "جیم");
    EXPECT_EQ(resolver.GetCached(kB), result[kB]);
}

TEST_F(ResolverTest, WithoutALoginAFallbackIsCachedAndFilledInPlaceOnceALoginExists) {
    // There has been no Connect yet, so no request can be sent. The record stands in with the id
    // for both names and avatar 1.
    auto fallback = Run(resolver.ResolveAsync(kB));
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->Username, kB);
    EXPECT_EQ(fallback->DisplayName, kB);
    EXPECT_EQ(fallback->AvatarId, 1);
    EXPECT_EQ(resolver.GetCached(kB), fallback);
    EXPECT_EQ(UserRequests(), 0u);
    Connect();
    avatars[kB] = 3;
    auto named = Run(resolver.ResolveAsync(kB));
    // Compares pointers: the fallback object itself must be filled in. A new record would leave
    // everyone who holds the old one showing the bare id.
    EXPECT_EQ(named, fallback);  // lists holding the record see the name
    EXPECT_EQ(fallback->Username, "be");
    EXPECT_EQ(fallback->AvatarId, 3);
    // Asked once: the record is the server's now.
    server.ClearRequests();
    Run(resolver.ResolveManyAsync({kB}));
    EXPECT_EQ(UserRequests(), 0u);
}

TEST_F(ResolverTest, AFailedRequestLeavesFallbacksThatAreAskedAgain) {
    Connect();
    ChatUserResolver::UserMap failed;
    // An error status, a body that is not JSON, users as an object, a number in place of a user,
    // and an array at the top level. Each must end in fallbacks and no exception.
    const std::pair<int, const char*> replies[] = {{500, R"({"code":13,"message":"down"})"}, {200, "not json"},
                                                   {200, R"({"users":{}})"}, {200, R"({"users":[1]})"}, {200, "[]"}};
    for (const auto& [status, body] : replies) {
        server.SetRoute("GET", "/v2/user", status, body);
        // Taken anew in each round, so the check below demands exactly one more line per failed
        // request, not one per user.
        const int logged = LinesContaining("[Chat] Users could not be read");
        failed = Run(resolver.ResolveManyAsync({kB, kD}));
        ASSERT_EQ(failed.size(), 2u) << body;
        EXPECT_EQ(failed[kB]->DisplayName, kB) << body;
        EXPECT_EQ(failed[kB]->AvatarId, 1) << body;
        EXPECT_EQ(LinesContaining("[Chat] Users could not be read"), logged + 1) << body;
    }
    server.ClearRoutes();
    auto again = Run(resolver.ResolveManyAsync({kB, kD}));
    // A fallback left by a failure is not treated as final. The next resolve asks again and fills
    // in the same object that the failed rounds returned.
    EXPECT_EQ(again[kB], failed[kB]);
    EXPECT_EQ(again[kD]->Username, "dal");
}

TEST_F(ResolverTest, ServerNamesMapAsSentAndOnlyAnAbsentNameFallsThrough) {
    Connect();
    // u1 has no names and shows its id for both. u2's empty display name was sent, so it stays
    // empty instead of falling back to n2, while u3 lacks one and takes n3. The entries with an
    // empty or absent id add nothing to the result.
    server.SetRoute("GET", "/v2/user", 200,
                    R"({"users":[{"id":"u1"},{"id":"u2","username":"n2","display_name":""},{"id":"u3","username":"n3"},{"id":""},{"username":"x"}]})");
    auto result = Run(resolver.ResolveManyAsync({"u1", "u2", "u3"}));
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result["u1"]->Username, "u1");
    EXPECT_EQ(result["u1"]->DisplayName, "u1");
    EXPECT_EQ(result["u2"]->DisplayName, "");
    EXPECT_EQ(result["u2"]->Username, "n2");
    EXPECT_EQ(result["u3"]->DisplayName, "n3");
}

TEST_F(ResolverTest, AvatarNumbersFromProfilesTheLocalOneWithoutALookUpAndAFailureForOneUserOnly) {
    Connect();
    const std::string me = hub->Session()->UserId();
    avatars = {{kB, 0}, {kC, 99}, {kD, 5}};
    failing = {kC};
    auto result = Run(resolver.ResolveManyAsync({me, kB, kC, kD}));
    EXPECT_EQ(result[me]->AvatarId, 4);
    EXPECT_EQ(result[kB]->AvatarId, 1);  // 0 is no avatar
    EXPECT_EQ(result[kC]->AvatarId, 1);  // its look-up failed: logged, the others go on
    EXPECT_EQ(result[kD]->AvatarId, 5);
    // The local user is missing from the list because that avatar comes from the synced profile.
    // kC is there although its look-up failed, and kD after it shows that the failure did not stop
    // the rest.
    EXPECT_EQ(looked, (std::vector<std::string>{kB, kC, kD}));
    EXPECT_EQ(LinesContaining("[Chat] The avatar of " + kC), 1);
    failing.clear();
    // The failure is lifted, so the number itself is now the obstacle: 99 is outside 1 to 6, and
    // the record must still show 1.
    avatars[kC] = 99;  // not in the catalogue
    Run(resolver.ResolveAsync(kC));
    EXPECT_EQ(resolver.GetCached(kC)->AvatarId, 1);
}

TEST_F(ResolverTest, ThirtyMessagesFromThreeSendersNeedOneResolveAndAnUncachedPresenceCreatesNothing) {
    Connect();
    avatars = {{kB, 2}, {kC, 3}, {kD, 6}};
    std::vector<ChatUserResolver::Message> page;
    const std::string senders[] = {kB, kC, kD};
    for (int i = 0; i < 30; ++i) {
        auto m = std::make_shared<ChatMessageModel>();
        // The senders rotate, ten messages each: index 0 is kB, 1 is kC and 29 is kD.
        m->SenderUserId = senders[i % 3];
        m->SenderDisplayName = "as mapped";
        m->IsOutgoing = i == 29;
        page.push_back(m);
    }
    // A null entry in the page must be passed over without failing the whole step.
    page.push_back(nullptr);
    server.ClearRequests();
    auto apply = resolver.ApplyDisplayNamesAsync(page);
    ASSERT_TRUE(Finish(apply));
    ASSERT_TRUE(apply.IsCompletedSuccessfully());
    EXPECT_EQ(UserRequests(), 1u);
    EXPECT_EQ(looked.size(), 3u);
    EXPECT_EQ(page[0]->SenderDisplayName, "be");
    EXPECT_EQ(page[0]->SenderAvatarId, 2);
    EXPECT_EQ(page[1]->SenderDisplayName, "جیم");
    // Message 29 has kD as its sender, whose avatar is 6. Being outgoing takes precedence, so it
    // shows the local 4.
    EXPECT_EQ(page[29]->SenderAvatarId, 4);  // an own message shows the local avatar
    // Presence for a user who was never resolved must not create a record, since that would be one
    // without a name. For the cached kB it is written to the existing record.
    resolver.SetPresence("0e000000-0000-4000-8000-00000000000e", ChatPresenceStatus::Online);
    EXPECT_FALSE(resolver.GetCached("0e000000-0000-4000-8000-00000000000e"));
    resolver.SetPresence(kB, ChatPresenceStatus::Online);
    EXPECT_EQ(resolver.GetCached(kB)->Presence, ChatPresenceStatus::Online);
    // An incoming message whose sender is unknown keeps its name and gets avatar 1.
    ChatMessageModel stray;
    stray.SenderDisplayName = "as mapped";
    ChatUserResolver::ApplySenderMetadata(&stray, nullptr);
    EXPECT_EQ(stray.SenderDisplayName, "as mapped");
    EXPECT_EQ(stray.SenderAvatarId, 1);
}

}  // namespace
}  // namespace Quillmoor::Chat::Testing
