// The remote shop catalogue over a fake storage and a fake clock: retries and their waits, the time
// limit, the document's forms, conversion, ordering, bad input, and the loader's one-load state.

#include "economy/economy_statics.h"
#include "economy/shop/shop_catalog.h"
#include "economy/shop/shop_remote_loader.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace Quillmoor::Payment {
namespace {

using nlohmann::json;
using Platform::Task;
using Platform::TaskCompletionSource;

// Timers that end when the test moves the clock on.
struct FakeClock {
    // A timer stays in the list after it has fired and is only marked, so the list keeps the order
    // in which the waits were asked for.
    struct Timer {
        int due;
        TaskCompletionSource<void> done;
        bool fired = false;
    };
    // Returns a task that only Advance can finish. The token is ignored, so a wait that the loader
    // no longer needs still stays in the list and fires when its time comes.
    Task<void> Delay(int ms, Platform::CancellationToken) {
        waits.push_back(ms);
        timers.push_back({now + ms, {}, false});
        return timers.back().done.GetTask();
    }
    // Fires the due timers in order of their due times, the clock standing at each.
    void Advance(int ms) {
        const int target = now + ms;
        // The earliest timer is looked up anew in each round, since finishing one may make the
        // loader ask for another. With a timer due at 1500 whose code then waits 1500 more,
        // Advance(3000) fires both.
        while (Timer* next = Earliest(target)) {
            now = next->due;
            // Marked before the result is set, because the waiting code can run on inside
            // TrySetResult and must find this timer already spent.
            next->fired = true;
            next->done.TrySetResult();
        }
        // The loop leaves the clock at the last timer that fired, so it is moved on to the full
        // distance here, also when none was due.
        now = target;
    }
    // Runs the clock until no timer is left (the awaiting code may add more).
    void RunAll() {
        while (Timer* next = Earliest(INT32_MAX)) Advance(next->due - now);
    }
    // Returns null when nothing is due by the limit, which ends the loops above. Of two timers
    // with the same due time, the one asked for first wins.
    Timer* Earliest(int limit) {
        Timer* best = nullptr;
        for (auto& t : timers)
            if (!t.fired && t.due <= limit && (!best || t.due < best->due)) best = &t;
        return best;
    }
    int now = 0;
    // A deque, because Advance holds a pointer to a timer while resumed code may add another at
    // the back. That leaves pointers to the elements of a deque valid, but could move those of a
    // vector.
    std::deque<Timer> timers;
    // Each length asked for, in the order of asking and not of firing; the time limit's wait is
    // among them.
    std::vector<int> waits;
};

// Answers reads from a script and notes for each one what was asked, for which owner and at which
// time on the fake clock, so the retry timing can be checked as plain text.
struct FakeStorage : IShopStorageHub {
    std::string ResolveShopStorageOwnerUserId() override { return ShopRemoteLoader::PublicSystemStorageUserId; }
    Task<std::optional<std::string>> TryReadStorageValueForUserAsync(std::string collection, std::string key,
                                                                     std::string owner) override {
        reads.push_back(collection + "/" + key + "@" + owner + " t=" + std::to_string(clock->now));
        // The read is noted but left open. Its completion source is kept in pending, where a test
        // can answer it later.
        if (neverAnswers) {
            pending.emplace_back();
            return pending.back().GetTask();
        }
        std::optional<std::string> answer;
        // Takes the answers in order but keeps the last one, so a single scripted answer serves
        // all retries. With no script at all the read finds nothing.
        if (!answers.empty()) {
            answer = answers.front();
            if (answers.size() > 1) answers.pop_front();
        }
        // The task is already finished, so the loader runs straight on without the clock moving.
        return Task<std::optional<std::string>>::FromResult(answer);
    }
    Task<void> LogShopStorageDiagnosticAsync(std::string owner, std::string collection) override {
        diagnostics.push_back(owner + "/" + collection);
        return Platform::CompletedTask();
    }
    FakeClock* clock = nullptr;
    std::deque<std::optional<std::string>> answers;  // the last one repeats
    bool neverAnswers = false;
    std::deque<TaskCompletionSource<std::optional<std::string>>> pending;
    std::vector<std::string> reads, diagnostics;
};

// The smallest product used here: a SKU, a price and one earning of 500 in currency 1, which
// conversion turns into gems. Name, old price, image and discount are left out, so the loader's
// defaults apply.
json ProductJson(const std::string& sku, std::uint32_t price = 45000) {
    // The explicit array keeps the earnings a list. nlohmann guesses the type of nested braces
    // from their shape and turns a list of name and value pairs into an object.
    return {{"sku", sku}, {"price", price}, {"earn", json::array({{{"currency", 1}, {"amount", 500}}})}};
}

json Document(json normal, json bundles = json::array(), int version = 7) {
    return {{"version", version}, {"normalProducts", std::move(normal)}, {"bundleProducts", std::move(bundles)}};
}

// Connects the loader to the fakes through its environment. The loader's state is static, so a
// test that needs a second fresh load resets the statics and calls SetUp again in the middle.
class ShopRemoteLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Quillmoor::Testing::ResetAllStatics();
        // A repeated SetUp gives a new storage with no reads, but the clock is kept: its time,
        // timers and noted waits go on from where they were.
        storage = std::make_shared<FakeStorage>();
        storage->clock = &clock;
        ShopRemoteLoaderEnvironment env;
        // The lambdas read the fixture's flags when they are called, so a test can switch the
        // cloud or the hub off after the environment is installed.
        env.shouldAttemptCloud = [this] { return cloud; };
        env.findHub = [this]() -> std::shared_ptr<IShopStorageHub> { return hubPresent ? storage : nullptr; };
        env.delay = [this](int ms, Platform::CancellationToken token) { return clock.Delay(ms, token); };
        ShopRemoteLoader::Install(std::move(env));
    }
    void TearDown() override { Economy::ResetStatics(); }

    // Runs one load to its end. The text is repeated for all retries, and running the clock out
    // also fires the time limit of a load that has already finished, which must not change its
    // result. An unfinished task is reported and gives null instead of being asked for its result.
    ShopRemoteLoader::Result LoadWith(const std::string& text) {
        storage->answers = {text};
        auto task = ShopRemoteLoader::LoadAsync();
        clock.RunAll();
        EXPECT_TRUE(task.IsCompleted());
        return task.IsCompleted() ? task.Result() : nullptr;
    }
    static std::vector<std::string> Skus(const std::vector<Product>& list) {
        std::vector<std::string> out;
        for (const auto& p : list) out.push_back(p.Sku);
        return out;
    }

    FakeClock clock;
    std::shared_ptr<FakeStorage> storage;
    bool cloud = true;
    bool hubPresent = true;
};

TEST_F(ShopRemoteLoaderTest, ThreeEmptyReadsWaitBetweenThemThenFailWithTheDiagnostic) {
    // A missing value, a blank one and an empty one all count as an empty read and lead to a
    // retry.
    storage->answers = {std::nullopt, std::string("  "), std::string()};
    auto task = ShopRemoteLoader::LoadAsync();
    clock.RunAll();
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), nullptr);
    EXPECT_EQ(storage->reads, (std::vector<std::string>{"shop/products@00000000-0000-0000-0000-000000000000 t=0",
                                                        "shop/products@00000000-0000-0000-0000-000000000000 t=1500",
                                                        "shop/products@00000000-0000-0000-0000-000000000000 t=3000"}));
    // A wait after reads 1 and 2 only (beside the time limit's timer).
    EXPECT_EQ(clock.waits, (std::vector<int>{1500, 15000, 1500}));
    // The reason names the failed reads and not the last answer. The storage diagnostic is logged
    // once for the whole load and not once for each read.
    EXPECT_EQ(ShopRemoteLoader::LastFailureReason(),
              "Storage read failed after all retries — verify shop/products exists for owner UUID with Public Read.");
    EXPECT_EQ(storage->diagnostics, std::vector<std::string>{"00000000-0000-0000-0000-000000000000/shop"});
    EXPECT_EQ(ShopRemoteLoader::State(), ShopRemoteLoadState::Failed);
}

TEST_F(ShopRemoteLoaderTest, AStoreThatNeverAnswersTimesOutAndItsLateAnswerIsDropped) {
    storage->neverAnswers = true;
    auto task = ShopRemoteLoader::LoadAsync();
    // One millisecond short of the limit the load must still be open; the next one ends it, so the
    // limit takes effect at exactly 15000.
    clock.Advance(14999);
    EXPECT_FALSE(task.IsCompleted());
    clock.Advance(1);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), nullptr);
    EXPECT_EQ(ShopRemoteLoader::LastFailureReason(), "Timeout after 15000ms.");
    // The late answer is a valid catalogue, so only the time limit can keep it from turning the
    // state into a success.
    storage->pending.front().TrySetResult(Document(json::array({ProductJson("gem_500")})).dump());
    EXPECT_EQ(ShopRemoteLoader::State(), ShopRemoteLoadState::Failed);
    EXPECT_EQ(ShopRemoteLoader::LastFailureReason(), "Timeout after 15000ms.");
}

TEST_F(ShopRemoteLoaderTest, WrappedAndPascalCaseDocumentsLoadLikeThePlainOne) {
    const json plain = Document(json::array({ProductJson("gem_500"), ProductJson("gem_1200")}), json::array({ProductJson("bundle_small")}));
    // The names of the two lists start with a capital here, while the version and the products
    // inside keep the plain form.
    json pascal = {{"version", 7}, {"NormalProducts", plain["normalProducts"]}, {"BundleProducts", plain["bundleProducts"]}};
    // The three forms are the plain document, the same document packed as text inside a JSON
    // string, and the capitalised one with white space around it.
    for (const std::string& text : {plain.dump(), json(plain.dump()).dump(), "  " + pascal.dump() + "\n"}) {
        // A success is kept, so without a reset the second form would get the first one's
        // catalogue and never be parsed.
        Quillmoor::Testing::ResetAllStatics();
        SetUp();
        auto data = LoadWith(text);
        ASSERT_TRUE(data) << text << " " << ShopRemoteLoader::LastFailureReason();
        EXPECT_EQ(Skus(data->NormalProducts), (std::vector<std::string>{"gem_500", "gem_1200"}));
        EXPECT_EQ(Skus(data->PackageProducts), std::vector<std::string>{"bundle_small"});
        EXPECT_EQ(ShopRemoteLoader::CachedVersion(), 7);
        EXPECT_EQ(ShopRemoteLoader::LastFailureReason(), "None");
    }
}

TEST_F(ShopRemoteLoaderTest, DisabledProductsDropAndAllDroppedFallsBack) {
    // Either flag set to false removes a product. One with enabled set to true stays, and so does
    // one with neither flag, as a and d show.
    json a = ProductJson("a"), b = ProductJson("b"), c = ProductJson("c"), d = ProductJson("d");
    b["enabled"] = false;
    c["isActive"] = false;
    d["enabled"] = true;
    auto data = LoadWith(Document(json::array({a, b, c, d})).dump());
    ASSERT_TRUE(data);
    EXPECT_EQ(Skus(data->NormalProducts), (std::vector<std::string>{"a", "d"}));

    Quillmoor::Testing::ResetAllStatics();
    SetUp();
    // The document parses well but nothing is left after the flags are applied. That has its own
    // reason text, apart from a bad payload, and the counts in it are those after dropping.
    EXPECT_FALSE(LoadWith(Document(json::array({b, c})).dump()));
    EXPECT_EQ(ShopRemoteLoader::LastFailureReason(),
              "Runtime conversion empty. normalProducts=0, bundleProducts=0 (check enabled/isActive flags on server JSON).");
    ASSERT_TRUE(ShopCatalog::LoadDefault());
}

TEST_F(ShopRemoteLoaderTest, ConversionOfOneProduct) {
    // Holds fields the loader does not know beside values it must replace or drop: an old price of
    // 0, an image number with no picture, an earning with amount 0 and one in a currency that is
    // not accepted.
    json p = {{"sku", "gem_500"}, {"price", 45000}, {"oldPrice", 0}, {"image", 99}, {"discount", 10},
              {"badge", "hot"}, {"extra", 1},
              {"earn", json::array({{{"currency", 1}, {"amount", 500}}, {{"currency", 1}, {"amount", 0}},
                                    {{"currency", 13}, {"amount", 5}}, {{"currency", 3}, {"amount", 30}}})}};
    json bare = {{"sku", "x"}, {"name", "X"}, {"price", 10}, {"oldPrice", 20}, {"image", 13}, {"earn", json::array({{{"currency", 1}, {"amount", 0}}})}};
    auto data = LoadWith(Document(json::array({p, bare})).dump());
    ASSERT_TRUE(data);
    const Product& first = data->NormalProducts.at(0);
    // Without a name the SKU is shown instead, and an old price of 0 becomes the price itself, so
    // the old price is never below what is paid here.
    EXPECT_EQ(first.Name, "gem_500");
    EXPECT_EQ(first.UnDiscountedPrice, 45000u);
    EXPECT_EQ(first.ShopBtnImage, ShopBtnImageName::GemShopLvl01);
    EXPECT_EQ(first.DiscountPercent, 10);
    EXPECT_EQ(first.AdjustCurrency, "USD");
    EXPECT_EQ(first.AdjustEvent, "");
    // Two of the four earnings are left: the one with amount 0 and the one in currency 13 are
    // gone, and the others keep their order.
    EXPECT_EQ(first.Earnings, (std::vector<ProductEarning>{{Economy::CurrencyName::Gem, 500}, {Economy::CurrencyName::Energy, 30}}));
    const Product& second = data->NormalProducts.at(1);
    // Given values are kept as they are: the name, the old price of 20 and image 13, which is a
    // known picture.
    EXPECT_EQ(second.Name, "X");
    EXPECT_EQ(second.UnDiscountedPrice, 20u);
    EXPECT_EQ(second.ShopBtnImage, ShopBtnImageName::MovePack);
    EXPECT_TRUE(second.Earnings.empty());  // listed without earnings
}

TEST_F(ShopRemoteLoaderTest, PrioritiesComeFirstSmallestFirstAndOffersAreBuiltIn) {
    json a = ProductJson("A"), b = ProductJson("B"), c = ProductJson("C"), d = ProductJson("D");
    b["priority"] = 2;
    c["priority"] = 1;
    auto data = LoadWith(Document(json::array({a, b, c, d})).dump());
    ASSERT_TRUE(data);
    // C has priority 1 and B has 2, so they lead in that order. A and D have none and follow in
    // the server's order.
    EXPECT_EQ(Skus(data->NormalProducts), (std::vector<std::string>{"C", "B", "A", "D"}));
    // The document says nothing about offers, yet the loaded catalogue has them, so they must
    // match the built-in ones one by one.
    auto builtIn = ShopCatalog::LoadDefault();
    ASSERT_TRUE(builtIn);
    ASSERT_EQ(data->ShopOfferDatas.size(), builtIn->ShopOfferDatas.size());
    for (std::size_t i = 0; i < builtIn->ShopOfferDatas.size(); ++i)
        EXPECT_EQ(data->ShopOfferDatas[i].ShopOfferProduct, builtIn->ShopOfferDatas[i].ShopOfferProduct);
    // Without priorities the server's order stays.
    Quillmoor::Testing::ResetAllStatics();
    SetUp();
    // D is sent before A, so sorting by name would show up as a changed order.
    data = LoadWith(Document(json::array({d, a})).dump());
    EXPECT_EQ(Skus(data->NormalProducts), (std::vector<std::string>{"D", "A"}));
}

TEST_F(ShopRemoteLoaderTest, BadInputFailsAsAnInvalidPayloadAndTheBuiltInCatalogueStays) {
    std::string deep = std::string(20, '[') + std::string(20, ']');
    json deepDoc = Document(json::array({ProductJson("a")}));
    // The pointer walks down one level in each round and the next object is added inside the last.
    // Root and 17 inner objects make 18 levels, which is too deep, although the product in the
    // document is a good one.
    json* at = &deepDoc;
    for (int i = 0; i < 17; ++i) {
        (*at)["n"] = json::object();
        at = &(*at)["n"];
    }
    json big = Document(json::array({ProductJson("a")}));
    // The padding alone fills the whole 1 MiB, so the rest of the document takes it over the
    // limit.
    big["padding"] = std::string(1024 * 1024, 'x');
    auto wrongType = Document(json::array({ProductJson("a")}));
    // A number written as text is not converted, so the document's only product does not count.
    wrongType["normalProducts"][0]["price"] = "45000";
    auto negative = Document(json::array({ProductJson("a")}));
    negative["normalProducts"][0]["price"] = -1;
    auto huge = Document(json::array({ProductJson("a")}));
    // One more than the largest unsigned 32-bit value, 4294967295. Cut down to 32 bits it would
    // become 0, so it has to be refused before it is narrowed.
    huge["normalProducts"][0]["earn"][0]["amount"] = 4294967296ull;
    auto notAList = Document(json::array({ProductJson("a")}));
    notAList["normalProducts"] = 3;
    // All rows end in the same reason with both counts at 0, whether the text cannot be parsed,
    // breaks a limit or just lists nothing.
    const std::string zero = "Invalid payload after parse. normalProducts=0, bundleProducts=0";
    const struct {
        const char* what;
        std::string text;
    } rows[] = {{"not JSON", "{not json"},           {"an array", "[1,2]"},
                {"a string", "\"just text\""},        {"wrong type", wrongType.dump()},
                {"negative price", negative.dump()},  {"amount above 32 bits", huge.dump()},
                {"nested arrays", deep},              {"deep document", deepDoc.dump()},
                {"beyond 1 MiB", big.dump()},         {"products not a list", notAList.dump()},
                {"no products", Document(json::array()).dump()}};
    for (const auto& row : rows) {
        Quillmoor::Testing::ResetAllStatics();
        SetUp();
        EXPECT_FALSE(LoadWith(row.text)) << row.what;
        EXPECT_EQ(ShopRemoteLoader::LastFailureReason(), zero) << row.what;
        EXPECT_EQ(ShopRemoteLoader::State(), ShopRemoteLoadState::Failed) << row.what;
        // A failed remote load must leave the shop with its built-in products, so a known SKU is
        // still found.
        EXPECT_TRUE(ShopCatalog::IsKnownSku("gem_500")) << row.what;
    }
    Quillmoor::Testing::ResetAllStatics();
    SetUp();
    // Both lists are present but empty and there is no version, which gives the same reason as a
    // broken document.
    EXPECT_FALSE(LoadWith(json{{"normalProducts", json::array()}, {"bundleProducts", json::array()}}.dump()));
    EXPECT_EQ(ShopRemoteLoader::LastFailureReason(), zero);
    // Nested up to the bound still loads.
    json ok = Document(json::array({ProductJson("a")}));
    at = &ok;
    // Root and 14 inner objects make 15 levels, which are accepted, unlike the 18 above.
    for (int i = 0; i < 14; ++i) {
        (*at)["n"] = json::object();
        at = &(*at)["n"];
    }
    Quillmoor::Testing::ResetAllStatics();
    SetUp();
    EXPECT_TRUE(LoadWith(ok.dump())) << ShopRemoteLoader::LastFailureReason();
}

TEST_F(ShopRemoteLoaderTest, OneLoadAtATimeAndASuccessIsKept) {
    // An open read holds the first load in progress, so the second call comes while it is still
    // running.
    storage->neverAnswers = true;
    auto first = ShopRemoteLoader::LoadAsync();
    auto second = ShopRemoteLoader::LoadAsync();
    // The second call must join the running load and not start a read of its own.
    EXPECT_EQ(storage->reads.size(), 1u);
    storage->pending.front().TrySetResult(Document(json::array({ProductJson("gem_500")})).dump());
    ASSERT_TRUE(first.IsCompleted());
    ASSERT_TRUE(second.IsCompleted());
    ASSERT_TRUE(first.Result());
    // Both callers get the same catalogue object and not two equal ones.
    EXPECT_EQ(first.Result(), second.Result());
    EXPECT_EQ(storage->reads.size(), 1u);
    auto third = ShopRemoteLoader::LoadAsync();
    EXPECT_EQ(third.Result(), first.Result());
    // After a success there is nothing to retry, so the result is null without another read. A
    // caller must not take this null for a lost catalogue, as LoadAsync still returns the kept
    // one.
    auto retry = ShopRemoteLoader::TryRetryLoadAsync();
    ASSERT_TRUE(retry.IsCompleted());
    EXPECT_EQ(retry.Result(), nullptr);
    EXPECT_FALSE(ShopRemoteLoader::ShouldRetryBeforeShopOpen());
    EXPECT_EQ(storage->reads.size(), 1u);
}

TEST_F(ShopRemoteLoaderTest, AfterAFailureTheNextLoadReadsAgain) {
    EXPECT_FALSE(LoadWith("{bad"));
    const auto readsAfterFirst = storage->reads.size();
    // The retry reads during this call and so still gets the bad text; the answer set on the next
    // line comes too late for it. Had it succeeded, the load with empty text further down would
    // return the kept catalogue and not fail.
    auto retry = ShopRemoteLoader::TryRetryLoadAsync();
    storage->answers = {Document(json::array({ProductJson("gem_500")})).dump()};
    clock.RunAll();
    EXPECT_GT(storage->reads.size(), readsAfterFirst);
    EXPECT_FALSE(LoadWith(""));  // still a failure: empty reads
    // Two kinds of failure came before, bad text and empty reads, and neither may block a later
    // load from succeeding.
    EXPECT_TRUE(LoadWith(Document(json::array({ProductJson("gem_500")})).dump()));
}

TEST_F(ShopRemoteLoaderTest, NoCloudAndNoHubFailWithTheirReasons) {
    // The reason shows which condition stopped the load. The second part turns the cloud back on
    // and removes the hub, with no reset between them, since a failed load may be tried again.
    cloud = false;
    EXPECT_FALSE(LoadWith("{}"));
    EXPECT_EQ(ShopRemoteLoader::LastFailureReason(), "ShouldAttemptNakamaCloud=false (Offline mode or no network).");
    cloud = true;
    hubPresent = false;
    EXPECT_FALSE(LoadWith("{}"));
    EXPECT_EQ(ShopRemoteLoader::LastFailureReason(), "NakamaController not found.");
    // Both conditions are checked before storage is asked, so not a single read was made.
    EXPECT_TRUE(storage->reads.empty());
}

}  // namespace
}  // namespace Quillmoor::Payment
