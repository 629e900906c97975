// The hub's storage reads on the in-memory fake server: user ids, own reads that never connect,
// reads of another account (the system user's by listing), the shop diagnostic, and the update
// record read after connect with its events.
#include <nlohmann/json.hpp>

#include "server/hub_fixture.h"

namespace {

using namespace HubTest;
using Platform::Task;
namespace Upd = Brassloft::Kettlerun::AppUpdate;

// Lower case with dashes is the form the normalizers give back, so results and request bodies are
// compared with this text directly.
constexpr const char* Admin = "7a1d3c55-2f4e-4b8a-9c61-0d5e8f2a4b10";
// The nil UUID, under which Nakama keeps objects that belong to no player.
constexpr const char* System = "00000000-0000-0000-0000-000000000000";

// Tests either take a bare hub from MakeHub, to see which reads connect by themselves, or a
// logged-in one from Connected, with the request list emptied so that counts cover the test's own
// calls.
class StorageReadsTest : public HubFixture {
protected:
    // For tasks expected to succeed. A task that should fail is kept and passed to Finish instead,
    // so that IsFaulted can be looked at, as in OwnReadsAfterConnect.
    template <typename T>
    T Await(Task<T> task) {
        EXPECT_TRUE(Finish(task));
        return task.Result();
    }
    NakamaController& Connected() {
        auto& h = MakeHub();
        EXPECT_TRUE(Await(h.ConnectLocalAsync()));
        // Gives the work that follows a connect 200 ms of virtual time, so its requests arrive
        // before the list is cleared and are not counted against the test.
        Advance(200ms);
        server.ClearRequests();
        HubNeighbourLog::Clear();
        return h;
    }
    // Writes straight into the server's data with no caller, so it adds no request and may write
    // for any owner. Read permission 2 is public, 1 is for the owner alone. Seeding the same key
    // again replaces the value.
    void Seed(const std::string& collection, const std::string& key, const std::string& owner,
              nlohmann::json value, int read = 2) {
        GlimmarkServer::StorageWrite w;
        w.collection = collection;
        w.key = key;
        w.userId = owner;
        w.value = std::move(value);
        w.permissionRead = read;
        server.Core().Data().WriteObjects(std::nullopt, {w});
    }
    std::size_t HttpCount() const { return server.Requests("http", "").size(); }
    // The value is put in as a string, the way Nakama sends it: JSON text inside the JSON reply. A
    // broken value can thus travel in a well-formed reply.
    static std::string ObjectsReply(const std::string& key, const std::string& owner,
                                    const std::string& value) {
        return nlohmann::json{
            {"objects", {{{"collection", "Global"}, {"key", key}, {"user_id", owner}, {"value", value}}}}}
            .dump();
    }
};

TEST_F(StorageReadsTest, UserIdForms) {
    // The two normalizers differ only on the nil UUID, which may own storage but is not a user.
    // Among the refused forms, one ends in the non-hex digit g, one has the right length and
    // number of dashes with one dash misplaced, and one opens with a brace and closes with a
    // parenthesis.
    const struct {
        const char* text;
        const char* asUser;   // nullptr: refused
        const char* asOwner;  // nullptr: refused
    } rows[] = {
        {"7A1D3C55-2F4E-4B8A-9C61-0D5E8F2A4B10", Admin, Admin},
        {"7a1d3c552f4e4b8a9c610d5e8f2a4b10", Admin, Admin},
        {"{7a1d3c55-2f4e-4b8a-9c61-0d5e8f2a4b10}", Admin, Admin},
        {"(7a1d3c55-2f4e-4b8a-9c61-0d5e8f2a4b10)", Admin, Admin},
        {"  7a1d3c55-2f4e-4b8a-9c61-0d5e8f2a4b10 \t", Admin, Admin},
        {System, nullptr, System},
        {"00000000000000000000000000000000", nullptr, System},
        {"not-a-uuid", nullptr, nullptr},
        {"7a1d3c55-2f4e-4b8a-9c61-0d5e8f2a4b1g", nullptr, nullptr},
        {"7a1d3c55-2f4e4b8a-9c61-0d5e8f2a4b10-", nullptr, nullptr},
        {"{7a1d3c55-2f4e-4b8a-9c61-0d5e8f2a4b10)", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        // The marker shows that a refused id leaves the output argument untouched.
        std::string user = "unchanged", owner = "unchanged";
        EXPECT_EQ(NakamaControllerStorage::TryNormalizeNakamaUserId(r.text, user), r.asUser != nullptr);
        EXPECT_EQ(user, r.asUser ? r.asUser : "unchanged");
        EXPECT_EQ(NakamaControllerStorage::TryNormalizeStorageOwnerUserId(r.text, owner), r.asOwner != nullptr);
        EXPECT_EQ(owner, r.asOwner ? r.asOwner : "unchanged");
        EXPECT_EQ(NakamaControllerStorage::IsPublicSystemStorageUserId(r.text),
                  r.asOwner && std::string(r.asOwner) == System);
    }
    auto& h = MakeHub();
    // A blank or malformed setting falls back to the system user, while a valid one is normalized.
    // The setting is looked up at each call, so one hub serves all three cases.
    for (auto [setting, expected] :
         {std::pair{"", System}, {"junk", System}, {" 7A1D3C552F4E4B8A9C610D5E8F2A4B10", Admin}}) {
        h.shopStorageOwnerUserId = setting;
        EXPECT_EQ(h.Storage().ResolveShopStorageOwnerUserId(), expected);
    }
}

TEST_F(StorageReadsTest, OwnReadsNeverConnectButOtherAccountsDo) {
    auto& h = MakeHub();
    // The hub has not connected yet. Own reads give none in that state and do not start a login.
    EXPECT_FALSE(Await(h.Storage().TryReadStorageValueAsync("PlayerData", "profile")));
    EXPECT_FALSE(Await(h.Cloud().TryReadStorageEntryAsync("PlayerData", "json_profile_v3")));
    EXPECT_EQ(HttpCount(), 0u);
    // A blank owner or a bad one costs no request either.
    EXPECT_FALSE(Await(h.Storage().TryReadStorageValueForUserAsync("Global", "update", " ")));
    EXPECT_FALSE(Await(h.Storage().TryReadStorageValueForUserAsync("Global", "update", "not-a-uuid")));
    EXPECT_EQ(HttpCount(), 0u);

    Seed("Global", "notice", Admin, {{"text", "hello"}});
    // A read for another account connects by itself, which is the single device login checked
    // below. The id is given without dashes on purpose.
    auto read =
        Await(h.Storage().TryReadStorageValueForUserAsync("Global", "notice", "7a1d3c552f4e4b8a9c610d5e8f2a4b10"));
    EXPECT_EQ(DeviceLogins(), 1u);
    ASSERT_TRUE(read);
    // Compared as parsed JSON, because the server may space the stored text differently.
    EXPECT_EQ(nlohmann::json::parse(*read), (nlohmann::json{{"text", "hello"}}));
    const auto storage = server.Requests("http", "POST");
    ASSERT_FALSE(storage.empty());
    // The login is a POST too, so the storage request is the last one. Its body holds the dashed
    // id: normalizing happens before sending.
    EXPECT_NE(storage.back().body.find(std::string("\"user_id\":\"") + Admin + "\""), std::string::npos);
}

TEST_F(StorageReadsTest, OwnReadsAfterConnect) {
    auto& h = Connected();
    // The id is known only once the session exists. Seeding with it makes the objects the player's
    // own, so read permission 1 is enough.
    const std::string uid = h.Session()->UserId();
    Seed("PlayerData", "json_profile_v3", uid, {{"adminCurrencyRevision", 3}}, 1);
    Seed("PlayerData", "profile", uid, {{"v", 1}}, 1);

    auto value = Await(h.Storage().TryReadStorageValueAsync("PlayerData", "profile"));
    ASSERT_TRUE(value);
    auto entry = Await(h.Cloud().TryReadStorageEntryAsync("PlayerData", "json_profile_v3"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(nlohmann::json::parse(entry->Value)["adminCurrencyRevision"], 3);
    EXPECT_FALSE(entry->UpdateTime.empty());
    EXPECT_FALSE(Await(h.Storage().TryReadStorageValueAsync("PlayerData", "Profile"))) << "keys match exactly";
    EXPECT_EQ(h.Cloud().AdminCurrencyRevisionOf(uid), 3) << "every own read hands its value to the revision watch";

    // Failures: the main profile document throws, everything else gives none.
    server.SetRoute("POST", "/v2/storage", 500, R"({"code":13,"message":"internal"})");
    // Not awaited through Await, since this task is expected to end in a fault.
    auto failedMain = h.Cloud().TryReadStorageEntryAsync("PlayerData", "json_profile_v3");
    ASSERT_TRUE(Finish(failedMain));
    EXPECT_TRUE(failedMain.IsFaulted());
    (void)failedMain.Exception();
    // The same 500 reply gives none here: throwing takes both the cloud entry read and the main
    // profile key. The plain value read below gives none even for that key.
    EXPECT_FALSE(Await(h.Cloud().TryReadStorageEntryAsync("PlayerData", "profile")));
    EXPECT_FALSE(Await(h.Storage().TryReadStorageValueAsync("PlayerData", "json_profile_v3")));

    // Replies of the wrong shape are failures too; a value that is not JSON is handed on as text.
    for (const char* body : {R"({"objects":{"key":"profile"}})", R"({"objects":[{"key":5}]})", "not json"}) {
        server.SetRoute("POST", "/v2/storage", 200, body);
        EXPECT_FALSE(Await(h.Cloud().TryReadStorageEntryAsync("PlayerData", "profile"))) << body;
    }
    server.SetRoute("POST", "/v2/storage", 200, ObjectsReply("profile", uid, "{not json"));
    EXPECT_EQ(Await(h.Storage().TryReadStorageValueAsync("PlayerData", "profile")).value_or(""), "{not json");
}

TEST_F(StorageReadsTest, SystemUserObjectsAreFoundByOneListing) {
    auto& h = Connected();
    // Keys k000 to k100, one more than a listing of 100 can return. The zero padding makes text
    // order equal to number order, so k099 is the last one inside the listing.
    for (int i = 0; i < 101; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "k%03d", i);
        Seed("online_match3", key, System, {{"i", i}});
    }
    EXPECT_TRUE(Await(h.Storage().TryReadStorageValueForUserAsync("online_match3", "k099", System)));
    EXPECT_FALSE(Await(h.Storage().TryReadStorageValueForUserAsync("online_match3", "k100", System)))
        << "the 101st is not found";
    EXPECT_FALSE(Await(h.Storage().TryReadStorageValueForUserAsync("online_match3", "K099", System)));
    const auto lists = server.Requests("http", "GET");
    // Three reads, three listings: a listing is not kept for the next read, and a missing key does
    // not lead to a second page.
    ASSERT_EQ(lists.size(), 3u);
    for (const auto& r : lists) {
        EXPECT_EQ(r.path, "/v2/storage/online_match3");
        EXPECT_NE(r.query.find("limit=100"), std::string::npos);
        EXPECT_EQ(r.query.find("cursor"), std::string::npos);
    }
    // The gate closed: nothing is asked.
    server.ClearRequests();
    // The hub is still connected here; the launch mode alone stops the read.
    AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::Offline);
    EXPECT_FALSE(Await(h.Storage().TryReadStorageValueForUserAsync("online_match3", "k001", System)));
    EXPECT_EQ(HttpCount(), 0u);
}

TEST_F(StorageReadsTest, ShopDiagnosticLines) {
    auto& h = Connected();
    // The log is not cleared between the runs in this test, so the counts below are totals. Each
    // expected line is therefore specific to its run.
    Await(h.Storage().LogShopStorageDiagnosticAsync(Admin, "shop"));
    EXPECT_EQ(
        LinesContaining(std::string("[SHOP][DIAG] collection='shop' userId='") + Admin + "' → 0 object(s)."),
        1);
    EXPECT_EQ(LinesContaining(
                  "[SHOP][DIAG] No storage in 'shop' for this user. Create shop/products in Nakama Console."),
              1);

    Seed("shop", "products", Admin, {{"a", 1}});
    Seed("shop", "tiers", Admin, {{"b", "xy"}});
    // The owner is not the connected player, so this object must be missing from the count of 2 as
    // well as from the lines.
    Seed("shop", "hidden", Admin, {{"c", 1}}, 1);
    Await(h.Storage().LogShopStorageDiagnosticAsync(Admin, "shop"));
    EXPECT_EQ(
        LinesContaining(std::string("[SHOP][DIAG] collection='shop' userId='") + Admin + "' → 2 object(s)."),
        1);
    EXPECT_EQ(LinesContaining("[SHOP][DIAG] [0] key='products' version="), 1);
    // The length is that of the stored text, which has a space after the colon: {"a": 1} is 8
    // characters and {"b": "xy"} is 11. Seed sets no write permission, so 1 is the default.
    EXPECT_EQ(LinesContaining("readPerm=2 writePerm=1 valueLen=8"), 1);
    EXPECT_EQ(LinesContaining("[SHOP][DIAG] [1] key='tiers'"), 1);
    EXPECT_EQ(LinesContaining("valueLen=11"), 1);
    EXPECT_EQ(LinesContaining("key='hidden'"), 0) << "read permission 1: not listed for another account";

    server.SetRoute("GET", "/v2/storage/shop", 500, R"({"code":13,"message":"internal"})");
    // A failed listing is only logged; the diagnostic itself still completes.
    Await(h.Storage().LogShopStorageDiagnosticAsync(Admin, "shop"));
    EXPECT_EQ(LinesContaining("[SHOP][DIAG] ListUsersStorageObjects failed: "), 1);
}

TEST_F(StorageReadsTest, UpdateRecordReadAndAnnounced) {
    auto& h = Connected();
    int loaded = 0;
    // Holds one entry per event, so the comparison below checks the number of events as well as
    // the flag.
    std::vector<bool> required;  // the force flags raised
    auto a = h.Storage().OnServerUpdateDataLoaded.Subscribe([&](const Upd::UpdateData&) { ++loaded; });
    auto b = h.Storage().OnAppUpdateRequired.Subscribe(
        [&](const Upd::UpdateResult& r) { required.push_back(r.isForceUpdate); });

    // No administrator: skipped, nothing asked.
    for (const char* admin : {"", System}) {
        h.adminUserId = admin;
        EXPECT_FALSE(Await(h.Storage().RefreshAppUpdateFromGlobalStorageAsync()));
    }
    EXPECT_EQ(HttpCount(), 0u);

    h.adminUserId = Admin;
    Seed("Global", "update", Admin,
         {{"releases",
           {{{"version", "9.9.9"}, {"isForceUpdate", true}, {"downloadUrls", {{{"url", "https://x"}}}}}}}});
    // The state is filled in when the task completes, ahead of the events: both records are
    // present while `loaded` and `required` are still zero.
    auto read = h.Storage().RefreshAppUpdateFromGlobalStorageAsync();
    ASSERT_TRUE(read.IsCompleted() || Finish(read));
    EXPECT_TRUE(read.Result());
    ASSERT_TRUE(h.Storage().PendingUpdate());
    ASSERT_TRUE(h.Storage().ServerUpdateData());
    EXPECT_TRUE(h.Storage().ServerUpdateData()->sourceUpdateUrls.empty());
    EXPECT_EQ(loaded + required.size(), 0u) << "raised through the main-thread queue";
    h.DrainMainThreadActions();
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(required, std::vector<bool>{true});

    // Three outcomes. Text that cannot be read as an update document fails and keeps the earlier
    // state. A blank value or an array fails and clears it. An object without releases succeeds,
    // with an empty document and no pending update.
    const struct {
        const char* name;
        std::string value;  // the stored value text
        bool result, keepsState;
    } rows[] = {
        {"not JSON", "{not json", false, true},
        {"releases an object", R"({"releases":{"version":"1"}})", false, true},
        {"too deep", std::string(70, '[') + std::string(70, ']'), false, true},
        {"no releases", "{}", true, false},
        {"blank", " ", false, false},
        {"an array", "[1,2]", false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row first reads a good record, so there is a state to keep or to lose. The route
        // set afterwards hides the stored object behind the row's value.
        Seed("Global", "update", Admin, {{"releases", {{{"version", "9.9.9"}}}}});
        ASSERT_TRUE(Await(h.Storage().RefreshAppUpdateFromGlobalStorageAsync()));
        ASSERT_TRUE(h.Storage().PendingUpdate());
        server.SetRoute("POST", "/v2/storage", 200, ObjectsReply("update", Admin, r.value));
        EXPECT_EQ(Await(h.Storage().RefreshAppUpdateFromGlobalStorageAsync()), r.result);
        EXPECT_EQ(h.Storage().PendingUpdate().has_value(), r.keepsState);
        // The one row where the two records differ: the document is there but no update is
        // pending.
        if (std::string(r.name) == "no releases") {
            ASSERT_TRUE(h.Storage().ServerUpdateData());
            EXPECT_TRUE(h.Storage().ServerUpdateData()->releases.empty());
        } else {
            EXPECT_EQ(h.Storage().ServerUpdateData().has_value(), r.keepsState);
        }
        // Otherwise the next row's good read would get this row's reply.
        server.ClearRoutes();
    }
    // A failed read keeps what was there.
    ASSERT_TRUE(Await(h.Storage().RefreshAppUpdateFromGlobalStorageAsync()));
    server.SetRoute("POST", "/v2/storage", 500, R"({"code":13,"message":"internal"})");
    EXPECT_FALSE(Await(h.Storage().RefreshAppUpdateFromGlobalStorageAsync()));
    EXPECT_TRUE(h.Storage().PendingUpdate());
    // So does an administrator id that is no user id.
    server.ClearRoutes();
    // The skipped read returns false before touching the state, unlike the blank value above,
    // which clears it.
    h.adminUserId = System;
    EXPECT_FALSE(Await(h.Storage().RefreshAppUpdateFromGlobalStorageAsync()));
    EXPECT_TRUE(h.Storage().PendingUpdate());
    EXPECT_TRUE(h.Storage().ServerUpdateData());
}

}  // namespace
