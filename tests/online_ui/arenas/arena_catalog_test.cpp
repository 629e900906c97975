// The arena catalogue: the strict document rules, the 30-second cache, one fetch shared by
// every caller, the time-out with its late answer dropped, and the error texts.
#include <stdexcept>

#include "online_ui/arenas/arena_fixture.h"
#include "online_ui/arenas/online_arena_texts.h"

namespace {

using namespace ArenaTest;
using Catalog = OU::OnlineVisualBoardCatalog;
namespace Texts = OU::ArenaTexts;

// Turns the outcome into text, so that a table row needs just one expected string. Only
// OnlineBoardsInvalid is caught, so an exception of another type escapes and fails the test
// instead of passing for a refusal.
std::string Refusal(const Json& document) {
    try {
        Catalog::Validate(&document);
        return "accepted";
    } catch (const OU::OnlineBoardsInvalid& e) {
        return e.what();
    }
}

// Faults of the document as a whole (its type, version, configId or number of boards) expect one
// text, and faults inside a single board entry expect another. The rows thus check which rule
// refused as well as the refusal itself.
TEST(ArenaCatalogRules, RefusedAndAcceptedDocuments) {
    const std::string doc(Texts::DocumentInvalid), entry(Texts::EntryInvalid);
    struct Row {
        const char* what;
        std::function<void(Json&)> change;
        std::string expected;
    };
    // List positions count from 0 and ids from 1: erase(6) removes arena 7, and boards[1] is arena
    // 2, so giving it id 1 repeats the id of boards[0]. The 3.0 row keeps the right value and
    // changes only the JSON number type, which is enough for a refusal. A description must be
    // present but may be empty, while a name may not be blank.
    const std::vector<Row> rows{
        {"valid", [](Json&) {}, "accepted"},
        {"six boards", [](Json& d) { d["boards"].erase(6); }, doc},
        {"eight boards", [](Json& d) { d["boards"].push_back(Board(1, 1)); }, doc},
        {"version 0", [](Json& d) { d["version"] = 0; }, doc},
        {"version as text", [](Json& d) { d["version"] = "1"; }, doc},
        {"blank configId", [](Json& d) { d["configId"] = "  "; }, doc},
        {"repeated boardId", [](Json& d) { d["boards"][1]["boardId"] = 1; }, entry},
        {"repeated displayNumber", [](Json& d) { d["boards"][1]["displayNumber"] = 1; }, entry},
        {"id 0", [](Json& d) { d["boards"][0]["boardId"] = 0; }, entry},
        {"id 8", [](Json& d) { d["boards"][0]["boardId"] = 8; }, entry},
        {"number written 3.0", [](Json& d) { d["boards"][2]["displayNumber"] = 3.0; }, entry},
        {"missing description", [](Json& d) { d["boards"][3].erase("description"); }, entry},
        {"empty description", [](Json& d) { d["boards"][3]["description"] = ""; }, "accepted"},
        {"blank name", [](Json& d) { d["boards"][4]["name"] = " "; }, entry},
        {"enabled as text", [](Json& d) { d["boards"][4]["enabled"] = "true"; }, entry},
        {"entry not an object", [](Json& d) { d["boards"][5] = 6; }, entry},
        {"not an object", [](Json& d) { d = Json::array({1, 2}); }, doc},
    };
    // Each row changes a fresh document, so the damage from one row never reaches the next.
    for (const auto& r : rows) {
        Json d = Document();
        r.change(d);
        EXPECT_EQ(Refusal(d), r.expected) << r.what;
    }
    // A null pointer is refused with the same exception type as a bad document.
    EXPECT_THROW(Catalog::Validate(nullptr), OU::OnlineBoardsInvalid);
}

// The code is found inside a longer message as well as alone, and a code with no text of its own
// falls back to the general failure text.
TEST(ArenaCatalogRules, ErrorCodesMapToTheirTexts) {
    EXPECT_EQ(Catalog::Error("NO_ENABLED_BOARDS"), Texts::NoEnabledBoards);
    EXPECT_EQ(Catalog::Error("match3_create: BOARD_UNAVAILABLE (2)"), Texts::BoardUnavailable);
    EXPECT_EQ(Catalog::Error("BOARD_SOMETHING"), Texts::BoardsFailed);
}

class ArenaCatalogLoads : public ArenaFixture {};

TEST_F(ArenaCatalogLoads, TheCacheServesCopiesForThirtySeconds) {
    auto first = Catalog::LoadAsync(false);
    Reply(Document());
    ASSERT_TRUE(first.IsCompletedSuccessfully());
    // The load asked for a single delay, its time-out, of 12000 ms.
    EXPECT_EQ(delays, std::vector<int>{12000});
    Json mine = first.Result();
    mine["boards"][0]["name"] = "edited";

    now += std::chrono::seconds(29);
    auto second = Catalog::LoadAsync(false);
    ASSERT_TRUE(second.IsCompletedSuccessfully());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(second.Result(), Document());  // neither the cache nor this copy saw the edit

    // 29 + 2 = 31 seconds since the fetch, just past the cache's limit, so this load makes a
    // second call, which is answered through replies[1].
    now += std::chrono::seconds(2);
    auto third = Catalog::LoadAsync(false);
    EXPECT_EQ(calls, 2);
    Reply(Document(), 1);
    EXPECT_TRUE(third.IsCompletedSuccessfully());
}

TEST_F(ArenaCatalogLoads, OverlappingLoadsShareOneCallAndOneFailure) {
    auto a = Catalog::LoadAsync(false);
    auto b = Catalog::LoadAsync(true);  // a refreshing load joins the fetch in flight
    auto c = Catalog::LoadAsync(false);
    EXPECT_EQ(calls, 1);
    Reply(Document());
    EXPECT_EQ(a.Result(), Document());
    EXPECT_EQ(b.Result(), Document());
    EXPECT_EQ(c.Result(), Document());

    auto d = Catalog::LoadAsync(true);  // nothing in flight: a new call
    auto e = Catalog::LoadAsync(false);  // the cache is still fresh: served from it
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(e.IsCompletedSuccessfully());
    // The transport's own exception reaches the caller with its type unchanged.
    replies[1].TrySetException(std::make_exception_ptr(std::runtime_error("rpc down")));
    Steps();
    ASSERT_TRUE(d.IsFaulted());
    EXPECT_THROW(d.Result(), std::runtime_error);

    // A failed fetch caches nothing and leaves nothing in flight.
    now += std::chrono::minutes(1);
    // The minute added to the clock has expired the first document, so f has to fetch and g joins
    // it. The third call also shows that the failed fetch of d is no longer being waited for.
    auto f = Catalog::LoadAsync(false);
    auto g = Catalog::LoadAsync(false);
    EXPECT_EQ(calls, 3);
    Json bad = Document();
    bad["boards"][0] = "not an arena";
    Reply(bad, 2);
    ASSERT_TRUE(f.IsFaulted() && g.IsFaulted());
    (void)f.Exception();
    try {
        g.Result();
    } catch (const OU::OnlineBoardsInvalid& err) {
        EXPECT_EQ(std::string(err.what()), Texts::EntryInvalid);
    }
}

TEST_F(ArenaCatalogLoads, NoAnswerInTimeFailsAndTheLateAnswerIsDropped) {
    auto load = Catalog::LoadAsync(false);
    // Completing the first delay plays the part of the timer running out, so the test waits no
    // real time.
    timeouts[0].TrySetResult();
    Steps();
    ASSERT_TRUE(load.IsFaulted());
    try {
        load.Result();
        FAIL();
    } catch (const OU::OnlineBoardsTimeout& e) {
        EXPECT_EQ(std::string(e.what()), Texts::TimedOut);
    }
    // This answers replies[0], the call already given up. If it filled the cache, the next load
    // would complete at once and calls would stay at 1.
    Reply(Document());  // late
    auto again = Catalog::LoadAsync(false);
    EXPECT_EQ(calls, 2);  // nothing was cached from the late answer
    EXPECT_FALSE(again.IsCompleted());

    // A reply that is not JSON at all fails the load too.
    replies[1].TrySetResult(std::string("<html>"));
    Steps();
    EXPECT_TRUE(again.IsFaulted());
    (void)again.Exception();
}

TEST_F(ArenaCatalogLoads, WithoutAHubTheLoadFailsWithTheConnectionText) {
    // Only the delay is set. With no call given, the catalogue fetches through the hub, and this
    // test has none, so the load fails with OnlineBoardsInvalid and not with a time-out.
    OU::OnlineVisualBoardTransport t;
    t.delay = [this](int) {
        timeouts.emplace_back();
        return timeouts.back().GetTask();
    };
    Catalog::UseTransport(t);
    auto load = Catalog::LoadAsync(true);
    Steps();
    ASSERT_TRUE(load.IsFaulted());
    try {
        load.Result();
    } catch (const OU::OnlineBoardsInvalid& e) {
        EXPECT_EQ(std::string(e.what()), Texts::NoConnection);
    }
}

}  // namespace
