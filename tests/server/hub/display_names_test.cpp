// The hub's names: normal forms and user-name candidates, the pending display name that waits
// for the next connect, a newer name that stays pending, and the server's names read back.
#include <regex>

#include "server/hub_fixture.h"
#include "profile/player_profile.h"
#include "server/gates/server_startup_services.h"

namespace {

using namespace HubTest;
using Platform::PlayerPrefs;
using Platform::Task;

// Joins whole units, so a letter of several bytes is never cut. A count of 0 gives an empty text.
std::string Repeat(std::string_view unit, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += unit;
    return out;
}

// Sets names through the hub and checks them in the server's account data and in the stored
// preferences, where a name waits under a key that ends in the user id.
class DisplayNamesTest : public HubFixture {
protected:
    template <typename T>
    T Await(Task<T> task) {
        EXPECT_TRUE(Finish(task));
        return task.Result();
    }
    // "(none)" marks a missing account, so it cannot be mistaken for an account whose display name
    // is still empty.
    std::string ServerDisplayName(const std::string& uid) {
        auto account = server.Core().Data().FindAccount(uid);
        return account ? account->displayName : "(none)";
    }
};

TEST_F(DisplayNamesTest, NormalFormsAndUserNameCandidates) {
    const std::string persian100 = Repeat("ب", 100);
    const struct {
        std::string in, out;
    } names[] = {
        {"   ", "Glimmark"},
        {Repeat("\u200D", 3), "Glimmark"},
        {"", "Glimmark"},
        {"  Shirin  ", "Shirin"},
        {persian100, Repeat("ب", 80)},
        {Repeat("ب", 79) + "😀" + "ب", Repeat("ب", 79)},
    };
    // The limit is 80 UTF-16 units, not bytes: 100 Persian letters are cut to 80. In the last case
    // 79 letters plus an emoji of two units make 81, so the emoji is dropped whole and the letter
    // after it does not move up. Names of blanks or zero-width joiners alone fall back to the
    // default.
    for (const auto& n : names) EXPECT_EQ(NakamaControllerNames::NormalizePlayerDisplayName(n.in), n.out) << n.in;

    const struct {
        const char* in;
        std::optional<std::string> out;
    } users[] = {
        {"Blue Fox_99!", "bluefox_99"}, {"Ab-1", std::nullopt}, {"شیرین گلی", std::nullopt},
        {"  ABCDEF ", "abcdef"},        {"", std::nullopt},     {"abcde", std::nullopt},
    };
    // Letters are lowered and blanks and signs dropped before the length counts. "abcde" has five
    // characters and gives nothing, "ABCDEF" has six and passes. Persian letters leave nothing
    // usable.
    for (const auto& u : users) EXPECT_EQ(NakamaControllerNames::ToAsciiNakamaUsernameOrNull(u.in), u.out) << u.in;

    const std::regex guest("guest_[0-9a-f]{12}");
    const std::string a = NakamaControllerNames::MakeRandomGuestUsername(),
                      b = NakamaControllerNames::MakeRandomGuestUsername();
    EXPECT_TRUE(std::regex_match(a, guest)) << a;
    // Twelve random hex digits make an equal pair so unlikely that the test may demand two
    // different names.
    EXPECT_NE(a, b);

    Profile::PlayerProfileV3 profile;
    // A missing profile, a missing entry and a blank one all give no name, not the default one, so
    // a caller can tell that the player has chosen none.
    EXPECT_EQ(NakamaControllerNames::GetLocalPlayerDisplayName(nullptr), std::nullopt);
    EXPECT_EQ(NakamaControllerNames::GetLocalPlayerDisplayName(&profile), std::nullopt);
    (*profile.StringVariables)["PlayerDisplayName"] = "  ";
    EXPECT_EQ(NakamaControllerNames::GetLocalPlayerDisplayName(&profile), std::nullopt);
    (*profile.StringVariables)["PlayerDisplayName"] = " Darya ";
    EXPECT_EQ(NakamaControllerNames::GetLocalPlayerDisplayName(&profile), "Darya");
}

TEST_F(DisplayNamesTest, ANameSentWhileDisconnectedReachesTheServerAtTheNextConnect) {
    auto& h = MakeHub();
    EXPECT_FALSE(Await(h.Names().TryUpdateDisplayNameOnServerAsync("Shirin"))) << "no session: nothing stored";
    ASSERT_TRUE(Await(h.ConnectLocalAsync()));
    const std::string uid = h.Session()->UserId();
    const std::string pending = "PendingPlayerDisplayName." + uid;
    EXPECT_FALSE(PlayerPrefs::HasKey(pending));

    // The session runs out and the next login fails: a session, but not connected.
    clock->Advance(std::chrono::hours(24 * 8));
    server.SetRoute("POST", "/v2/account/authenticate/device", 500, R"({"code":13,"message":"internal"})");
    EXPECT_FALSE(Await(h.ConnectLocalAsync()));
    ASSERT_FALSE(h.IsConnected());
    // The old session object stays after the failed login. Its user id is what allows the name to
    // be stored as pending, which was impossible without a session above.
    ASSERT_TRUE(h.Session());
    EXPECT_FALSE(Await(h.Names().TryUpdateDisplayNameOnServerAsync("  Shirin ")));
    // The trimmed form is stored, not the text as typed.
    EXPECT_EQ(PlayerPrefs::GetString(pending), "Shirin");
    EXPECT_EQ(ServerDisplayName(uid), "");

    server.ClearRoutes();
    Advance(9s, 1s);
    ASSERT_TRUE(Await(h.ConnectLocalAsync()));
    // Gives the update that follows the connect time to reach the server.
    Advance(200ms);
    EXPECT_EQ(ServerDisplayName(uid), "Shirin");
    EXPECT_FALSE(PlayerPrefs::HasKey(pending));
    // Exactly one line, so the pending name was sent once.
    EXPECT_EQ(LinesContaining("UpdateAccount: DisplayName=Shirin"), 1);
}

TEST_F(DisplayNamesTest, ANewerNameStaysPendingUntilItsOwnAnswer) {
    auto& h = MakeHub();
    ASSERT_TRUE(Await(h.ConnectLocalAsync()));
    const std::string uid = h.Session()->UserId();
    const std::string pending = "PendingPlayerDisplayName." + uid;
    server.HoldRequests("PUT", "/v2/account");
    auto a = h.Names().TryUpdateDisplayNameOnServerAsync("A");
    auto b = h.Names().TryUpdateDisplayNameOnServerAsync("B");
    Advance(100ms);
    // Both updates are on their way and unanswered. The pending entry holds "B" by now, as the
    // later call replaced "A".
    ASSERT_EQ(server.HeldCount(), 2u);
    std::string whenAAnswered;
    // The entry is read at the moment the first answer arrives. After the Await it could be too
    // late, as the second answer may have removed the entry by then.
    a.OnCompleted(
        [&] { whenAAnswered = PlayerPrefs::HasKey(pending) ? PlayerPrefs::GetString(pending) : "(none)"; });
    server.ReleaseHeld();
    EXPECT_TRUE(Await(a));
    // The answer for "A" must not clear the entry, because it holds a newer name. Otherwise "B"
    // would be lost if its own update failed.
    EXPECT_EQ(whenAAnswered, "B");
    EXPECT_TRUE(Await(b));
    EXPECT_FALSE(PlayerPrefs::HasKey(pending));
    EXPECT_EQ(ServerDisplayName(uid), "B");

    // A refused update keeps its name pending.
    server.SetRoute("PUT", "/v2/account", 500, R"({"code":13,"message":"internal"})");
    EXPECT_FALSE(Await(h.Names().TryUpdateDisplayNameOnServerAsync("C")));
    EXPECT_EQ(PlayerPrefs::GetString(pending), "C");
}

TEST_F(DisplayNamesTest, ServerNamesReadBack) {
    auto& h = MakeHub();
    Server::ServerStartupServices services;
    EXPECT_FALSE(services.CanChooseNameOnServer());
    ASSERT_TRUE(Await(h.ConnectLocalAsync()));
    EXPECT_TRUE(services.CanChooseNameOnServer());
    // Returns no task to wait for, so the clock is moved on to let the update finish.
    services.SendDisplayName("Darya");
    Advance(200ms);
    EXPECT_EQ(Await(h.Names().TryGetServerDisplayNameAsync()), "Darya");

    // Forgets the requests so far, so that the count of 0 below speaks only for the user name
    // lookup.
    server.ClearRequests();
    const auto fromSession = Await(h.Names().TryGetServerUsernameAsync());
    ASSERT_TRUE(fromSession);
    EXPECT_EQ(*fromSession, h.Session()->Username());
    EXPECT_EQ(NakamaControllerNames::GetLocalNakamaUsername(), fromSession);
    EXPECT_EQ(server.Requests().size(), 0u) << "the session's user name needs no request";

    EXPECT_TRUE(Await(h.Names().TryUpdateUsernameOnServerAsync("darya_99")));
    EXPECT_EQ(server.Core().Data().FindAccount(h.Session()->UserId())->username, "darya_99");
    // A blank user name is refused.
    EXPECT_FALSE(Await(h.Names().TryUpdateUsernameOnServerAsync(" ")));

    server.SetRoute("GET", "/v2/account", 500, R"({"code":13,"message":"internal"})");
    // A failed request gives an empty result and one log line, and no exception reaches the
    // caller.
    EXPECT_FALSE(Await(h.Names().TryGetServerDisplayNameAsync()));
    EXPECT_EQ(LinesContaining("TryGetServerDisplayName: "), 1);

    // The session still exists, yet offline mode alone is enough to close both the name choice and
    // the lookup.
    AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::Offline);
    EXPECT_FALSE(services.CanChooseNameOnServer());
    EXPECT_FALSE(Await(h.Names().TryGetServerUsernameAsync()));
}

}  // namespace
