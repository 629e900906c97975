// The price list (shared load, fallback, cache) and the coins-low toast on a headless tween clock.
#include <gtest/gtest.h>

#include <fstream>

#include "economy/config/economy_remote_loader.h"
#include "economy/feedback/insufficient_coins_feedback.h"
#include "economy_fixture.h"
#include "platform/render/screen.h"
#include "platform/resources/resources.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "support/headless_fixture.h"
#include "support/temp_dir.h"
#include "support/reset_statics.h"

namespace Quillmoor::Economy::Testing {
namespace {

// Checks that a usable price list comes back whatever the asset or the server delivers, and that
// the toast plays in its expected order. The default-constructed record here is the yardstick for
// the loader tests: a source that can't be read must yield exactly these values, while a readable
// one overrides just the keys it names. The price tests swap the asset folder or script the
// server's replies; the toast tests move the tween clock by hand. Both halves touch process-wide
// state, so each fixture puts it back in TearDown.
const EconomyRemoteDto kDefaults{};

class PriceList : public EconomyFixture {
protected:
    void SetUp() override {
        EconomyFixture::SetUp();
        savedRoot = Platform::Resources::AssetRoot();
    }
    void TearDown() override {
        // The asset root is shared by the whole process, so it must stop pointing at the temporary
        // folder before that folder goes away with the fixture.
        Platform::Resources::SetAssetRoot(savedRoot);
        EconomyFixture::TearDown();
    }
    void UseAsset(std::optional<std::string> text) {
        std::filesystem::create_directories(assets / "records" / "Economy");
        Platform::Resources::SetAssetRoot(assets.Path());
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before a loader reads it. With no text nothing is written, but a file from an earlier
        // call stays.
        if (text) std::ofstream(assets / "records/Economy/NakamaEconomyConfig.json") << *text;
    }
    std::filesystem::path savedRoot;
    TestSupport::TempDir assets{"economy-assets"};
};

TEST_F(PriceList, TheBuiltInAssetHoldsTheDefaults) {
    EXPECT_EQ(EconomyRemoteLoader::LoadFallback(), kDefaults);
    EXPECT_EQ(kDefaults.avatarChangePrices.at("4"), 1200);
    for (const std::optional<std::string>& asset :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("{broken"),
          std::optional<std::string>("[1]"), std::optional<std::string>(R"({"privateMessageCost":"five"})")}) {
        SCOPED_TRACE(asset.value_or("<missing>"));
        UseAsset(asset);
        // UseAsset does not delete an existing file, so this makes the missing case truly missing
        // wherever it stands among the rows.
        std::filesystem::remove(assets / "records/Economy/NakamaEconomyConfig.json");
        if (asset) std::ofstream(assets / "records/Economy/NakamaEconomyConfig.json") << *asset;
        EXPECT_EQ(EconomyRemoteLoader::LoadFallback(), kDefaults);
    }
    UseAsset(R"({"privateMessageCost":7})");
    // The asset names one price, which becomes 7, and the group price it leaves out keeps its
    // default of 500.
    EXPECT_EQ(EconomyRemoteLoader::LoadFallback().privateMessageCost, 7);
    EXPECT_EQ(EconomyRemoteLoader::LoadFallback().groupCreationCost, 500);
}

TEST_F(PriceList, ConcurrentLoadsShareOneCallAndOnlyServerAnswersAreCached) {
    // Holding the reply keeps the first load unfinished while the second one starts; otherwise the
    // two might run one after the other and make two calls.
    server.HoldRequests("POST", "/v2/rpc/economy_get_config");
    auto a = EconomyRemoteLoader::LoadAsync();
    auto b = EconomyRemoteLoader::LoadAsync();
    DrainQueue();
    server.ReleaseHeld();
    EXPECT_EQ(Await(a).privateMessageCost, 5);
    EXPECT_EQ(Await(b).groupMessageCost, 2);
    EXPECT_EQ(economy.Calls("economy_get_config").size(), 1u);
    // An ASSERT, because the cached value is dereferenced further down.
    ASSERT_TRUE(EconomyRemoteLoader::CachedConfig());

    // A finished load is not reused: the next call asks again.
    economy.NextReply("economy_get_config", R"({"success":true,"config":{"groupCreationCost":900}})");
    EXPECT_EQ(Await(EconomyRemoteLoader::LoadAsync()).groupCreationCost, 900);
    EXPECT_EQ(EconomyRemoteLoader::CachedConfig()->groupCreationCost, 900);
    EXPECT_EQ(economy.Calls("economy_get_config").size(), 2u);

    for (const char* reply : {R"({"success":true})", R"({"success":true,"config":7})", R"({"config":null})", "nonsense"}) {
        SCOPED_TRACE(reply);
        economy.NextReply("economy_get_config", reply);
        // A refused or unreadable config answers with the defaults, not with the cached 900, and
        // leaves that cached value untouched.
        EXPECT_EQ(Await(EconomyRemoteLoader::LoadAsync()), kDefaults);
        EXPECT_EQ(EconomyRemoteLoader::CachedConfig()->groupCreationCost, 900);
    }
    hub->cloudAllowed = false;
    EXPECT_EQ(Await(EconomyRemoteLoader::LoadAsync()), kDefaults);
    // One shared call, one for the 900 reply and four for the bad replies make six; the load with
    // the cloud disallowed adds none.
    EXPECT_EQ(economy.Calls("economy_get_config").size(), 6u);
}

class CoinsLowToast : public Quillmoor::Testing::HeadlessFixture {
protected:
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        // The default tween manager outlives a test, and the last Show below leaves its animation
        // running, so it is dropped here before the next test starts.
        Platform::TweenManager::ResetDefault();
        HeadlessFixture::TearDown();
    }
    Platform::UI::TextLabel& Label() {
        auto& canvas = MakeObject("Canvas");
        Platform::UI::EnsureRectTransform(canvas);
        canvas.AddComponent<Platform::UI::Canvas>();
        auto& child = canvas.CreateChild("Toast");
        Platform::UI::EnsureRectTransform(child);
        return child.AddComponent<Platform::UI::TextLabel>();
    }
};

TEST_F(CoinsLowToast, GrowsRisesAndShrinks) {
    auto& label = Label();
    auto& object = label.sceneObject();
    object.SetActive(false);
    int started = 0, finished = 0;
    auto s = InsufficientCoinsFeedback::Started().Subscribe([&] { ++started; });
    auto f = InsufficientCoinsFeedback::Finished().Subscribe([&] { ++finished; });
    // Without a label there is nothing to animate, and Started must stay silent too.
    InsufficientCoinsFeedback::Show(nullptr, false);
    EXPECT_EQ(started, 0);

    InsufficientCoinsFeedback::Show(&label, false);
    EXPECT_TRUE(object.activeSelf());
    // The escape is a zero-width non-joiner, which is part of the expected text though it can't be
    // seen on screen. It takes exactly four hex digits, so the letter after it is not swallowed.
    EXPECT_EQ(label.text(), "سکه\u200cهامون کمه!");
    EXPECT_EQ(started, 1);
    EXPECT_FLOAT_EQ(object.localScale().x, 0);
    EXPECT_FLOAT_EQ(object.position().x, Platform::Screen::width() * 0.5f);
    EXPECT_FLOAT_EQ(object.position().y, Platform::Screen::height() * 0.5f);
    auto& tweens = Platform::TweenManager::Default();
    tweens.Update(0.3, 0.3);
    EXPECT_NEAR(object.localScale().x, 1.5f, 1e-4);
    tweens.Update(0.8, 0.8);
    EXPECT_NEAR(object.localPosition().y, 80.0f, 1e-3);
    // The clock now stands at 0.3 + 0.8 + 0.49 = 1.59 s, and the next 0.02 brings it to 1.61,
    // which pins Finished between those two moments.
    tweens.Update(0.49, 0.49);
    EXPECT_EQ(finished, 0);
    tweens.Update(0.02, 0.02);
    EXPECT_EQ(finished, 1);
    tweens.Update(0.6, 0.6);
    EXPECT_FLOAT_EQ(object.localScale().x, 0);
    // At the end the toast is invisible through its zero scale alone; its object stays active.
    EXPECT_TRUE(object.activeSelf());

    // The flag picks the text, coupons instead of coins, and a second Show on the same label
    // raises Started again.
    InsufficientCoinsFeedback::Show(&label, true);
    EXPECT_EQ(label.text(), "کوپن\u200cهامون کمه!");
    EXPECT_EQ(started, 2);
}

}  // namespace
}  // namespace Quillmoor::Economy::Testing
