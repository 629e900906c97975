// The stand-in market: signatures, owned purchases across restarts, the two library shapes'
// answers on the main thread, its script and its bad input.

#include "platform/files/file_io.h"
#include "platform/market/market_backend.h"
#include "platform/market/market_signing.h"
#include "platform/market/standin_market.h"
#include "platform/market/standin_market_dialog.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text_label.h"
#include "platform/scene/scene_object.h"
#include "platform/util/diag.h"
#include "support/headless_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace Quillmoor::Platform {
namespace {

namespace Signing = MarketSigning;

TEST(MarketSigning, VerifiesOnlyTheSignedDataUnderItsKey) {
    const auto keys = Signing::GenerateKeyPair();
    const auto other = Signing::GenerateKeyPair();
    const std::string data = R"({"productId":"gem_500","purchaseToken":"t1","purchaseState":0})";
    const auto signature = Signing::Sign(keys.privateKeyPem, data);
    ASSERT_TRUE(signature);
    EXPECT_TRUE(Signing::Verify(keys.publicKeyBase64, data, *signature));
    struct Case {
        const char* what;
        std::string key, data, signature;
    } cases[] = {
        {"another key", other.publicKeyBase64, data, *signature},
        {"changed data", keys.publicKeyBase64, data + " ", *signature},
        {"signature not Base64", keys.publicKeyBase64, data, "%%not base64%%"},
        {"empty signature", keys.publicKeyBase64, data, ""},
        {"key not Base64", "not a key!", data, *signature},
        {"Base64 that is no key", Signing::Base64Encode("hello"), data, *signature},
        {"a few kilobytes of junk", std::string(8000, 'A'), std::string(8000, '{'), std::string(6000, 'B')},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(Signing::Verify(c.key, c.data, c.signature, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    EXPECT_TRUE(Signing::IsValidPublicKey(keys.publicKeyBase64));
    EXPECT_FALSE(Signing::IsValidPublicKey("MIIB"));
    EXPECT_FALSE(Signing::Sign("not pem", data));
}

TEST(MarketSigning, Base64RoundTripsAndRefusesMalformedText) {
    for (std::string bytes : {std::string(), std::string("a"), std::string("ab"), std::string("abc"), std::string("\0\xff\x10", 3)})
        EXPECT_EQ(Signing::Base64Decode(Signing::Base64Encode(bytes)), bytes);
    EXPECT_EQ(Signing::Base64Decode("aGVs\nbG8="), "hello");
    for (const char* bad : {"abc", "ab=c", "a===", "ab$d"}) EXPECT_FALSE(Signing::Base64Decode(bad)) << bad;
}

TEST(MarketScriptParse, ReadsStepsAndNamesWhatIsWrong) {
    auto script = MarketScript::Parse(R"({"device": {"pluginPresent": false, "loadError": "dlopen failed", "isDevice": false},
        "dialog": "cancel", "purchase": [{"result": "tamper", "tamper": "sku", "twice": true, "delayMs": 20}],
        "connect": [{"result": "fail", "status": "LoginBazaar", "delayFrames": 3}]})");
    EXPECT_FALSE(script.pluginPresent);
    EXPECT_EQ(script.loadError, "dlopen failed");
    EXPECT_FALSE(script.isDevice);
    EXPECT_FALSE(script.dialogBuys);
    auto step = script.Next("purchase");
    EXPECT_EQ(step.result, "tamper");
    EXPECT_EQ(step.tamper, "sku");
    EXPECT_TRUE(step.twice);
    EXPECT_EQ(step.delayMs, 20.0);
    EXPECT_EQ(script.Next("purchase").result, "ok");  // ran out: the default
    EXPECT_EQ(script.Next("connect").delayFrames, 3);

    struct Bad {
        const char* text;
        const char* message;
    } bad[] = {
        {"not json", "not JSON"},
        {"[1]", "must be a JSON object"},
        {R"({"buy": []})", "unknown key \"buy\""},
        {R"({"purchase": {}})", "purchase: must be a list of steps"},
        {R"({"purchase": [{"result": "notSupported"}]})", "purchase[0]: result \"notSupported\" is not one of purchase's results"},
        {R"({"purchase": [{"result": "tamper"}]})", "tamper must be"},
        {R"({"consume": [{"delayFrames": -1}]})", "delayFrames must be"},
        {R"({"consume": [{"delayFrames": 1, "delayMs": 1}]})", "not both"},
        {R"({"device": {"isDevice": "yes"}})", "isDevice must be true or false"},
        {R"({"dialog": "maybe"})", "dialog: must be"},
    };
    for (const auto& b : bad) {
        try {
            MarketScript::Parse(b.text);
            ADD_FAILURE() << b.text;
        } catch (const MarketScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << b.text << " -> " << e.what();
        }
    }
}

TEST(MarketBackendsRegistry, NamedBackendsOnly) {
    EXPECT_EQ(MarketBackends::Create("recording")->Name(), "recording");
    EXPECT_THROW(MarketBackends::Create("playstore"), std::invalid_argument);
    MarketLibrary::Use("recording");
    EXPECT_EQ(MarketLibrary::Require().Name(), "recording");
    MarketLibrary::ResetForTests();
    EXPECT_EQ(MarketLibrary::Current(), nullptr);
}

class StandInMarketTest : public Testing::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        keys = Signing::GenerateKeyPair();
        Diag::SetSink([this](Diag::Level, std::string_view, std::string_view m) { diag.emplace_back(m); });
    }
    void TearDown() override {
        Diag::SetSink(nullptr);
        StandInMarket::SetDialog(nullptr);
        HeadlessFixture::TearDown();
    }
    // A restart is a new backend over the same folder.
    StandInMarketBackend& Start(const std::string& script = "{}") {
        StandInOptions options;
        options.dataDir = data.Path();
        options.privateKeyPem = keys.privateKeyPem;
        options.script = MarketScript::Parse(script);
        options.products = {{"gem_500", "500 gems", "45,000"}, {"gem_100", "100 gems", "10,000"}};
        backend = std::make_unique<StandInMarketBackend>(std::move(options));
        payment = backend->CreateBazaarPayment({Bazaar::SecurityCheck::Enable, keys.publicKeyBase64}, nullptr);
        return *backend;
    }
    template <typename T>
    T Await(Task<T> task) {
        EXPECT_TRUE(host().RunUntil([&] { return task.IsCompleted(); }, 600));
        return task.Result();
    }
    Bazaar::Result<Bazaar::PurchaseInfo> Buy(const std::string& sku) {
        Await(payment->Connect(nullptr));
        return Await(payment->Purchase(sku, Bazaar::ProductType::InApp, nullptr, "p"));
    }

    TestSupport::TempDir data{"quill-standin"};
    Signing::KeyPair keys;
    std::unique_ptr<StandInMarketBackend> backend;
    std::unique_ptr<Bazaar::Payment> payment;
    std::vector<std::string> diag;
};

TEST_F(StandInMarketTest, OwnedPurchasesSurviveARestartAndBlockASecondPurchaseUntilConsumed) {
    Start();
    auto bought = Buy("gem_500");
    ASSERT_EQ(bought.status, Bazaar::Status::Success);
    ASSERT_TRUE(bought.data);
    const auto info = *bought.data;
    EXPECT_TRUE(Signing::Verify(keys.publicKeyBase64, info.originalJson, info.dataSignature));
    auto signedData = nlohmann::json::parse(info.originalJson);
    EXPECT_EQ(signedData["productId"], "gem_500");
    EXPECT_EQ(signedData["purchaseToken"], info.purchaseToken);
    EXPECT_EQ(signedData["developerPayload"], "p");
    // Written before the answer came.
    EXPECT_NE(Files::ReadText(data / StandInMarket::StateFileName)->find(info.orderId), std::string::npos);

    Start();
    Await(payment->Connect(nullptr));
    auto listed = Await(payment->GetPurchases(Bazaar::ProductType::All));
    ASSERT_TRUE(listed.data);
    ASSERT_EQ(listed.data->size(), 1u);
    EXPECT_EQ((*listed.data)[0].purchaseToken, info.purchaseToken);
    EXPECT_EQ((*listed.data)[0].purchaseState, Bazaar::PurchaseState::Purchased);

    auto again = Await(payment->Purchase("gem_500", Bazaar::ProductType::InApp, nullptr, ""));
    EXPECT_NE(again.status, Bazaar::Status::Success);
    EXPECT_EQ(again.message, "Item already owned.");

    auto consumed = Await(payment->Consume(info.purchaseToken));
    EXPECT_EQ(consumed.status, Bazaar::Status::Success);
    EXPECT_EQ(consumed.data, true);
    EXPECT_EQ(Await(payment->Consume(info.purchaseToken)).data, false);
    EXPECT_EQ(Await(payment->Purchase("gem_500", Bazaar::ProductType::InApp, nullptr, "")).status, Bazaar::Status::Success);
}

TEST_F(StandInMarketTest, ARefundIsListedWithItsStateInBothShapes) {
    Start();
    auto info = *Buy("gem_100").data;
    ASSERT_TRUE(backend->Market().Refund(info.orderId));
    EXPECT_FALSE(backend->Market().Refund("no-such-order"));
    Start();
    Await(payment->Connect(nullptr));
    auto listed = Await(payment->GetPurchases(Bazaar::ProductType::All));
    ASSERT_EQ(listed.data->size(), 1u);
    EXPECT_EQ((*listed.data)[0].purchaseState, Bazaar::PurchaseState::Refunded);
    EXPECT_EQ(nlohmann::json::parse((*listed.data)[0].originalJson)["purchaseState"], 1);

    // Myket numbers a refund 2.
    auto myket = backend->MyketBilling();
    myket->EnsureEventReceiver();
    std::optional<Myket::Purchases> got;
    auto c1 = myket->events().billingSupported.Subscribe([&] { myket->QueryPurchases(); });
    auto c2 = myket->events().queryPurchasesSucceeded.Subscribe([&](const Myket::Purchases& p) { got = p; });
    myket->Init(keys.publicKeyBase64);
    ASSERT_TRUE(host().RunUntil([&] { return got.has_value(); }, 60));
    ASSERT_EQ((*got)->size(), 1u);
    EXPECT_EQ((*got)->at(0)->purchaseState, Myket::PurchaseState::Refunded);
    c1.Disconnect();
    c2.Disconnect();
}

TEST_F(StandInMarketTest, ACorruptStateFileIsMovedAsideAndTheMarketStartsEmpty) {
    for (const char* text : {"{not json", "[]", R"({"purchases":[{"sku":"gem_500"}]})",
                             R"({"purchases":[{"sku":"a","token":"t","orderId":"o","state":"Lost","purchaseTime":1,"payload":""}]})"}) {
        SCOPED_TRACE(text);
        diag.clear();
        ASSERT_TRUE(Files::WriteText(data / StandInMarket::StateFileName, text));
        Start();
        EXPECT_TRUE(backend->Market().Owned().empty());
        EXPECT_EQ(Files::ReadText(data / "standin_market.json.corrupt"), text);
        EXPECT_FALSE(Files::Exists(data / StandInMarket::StateFileName));
        ASSERT_EQ(diag.size(), 1u);
        EXPECT_NE(diag[0].find("is corrupt"), std::string::npos);
        EXPECT_EQ(Buy("gem_500").status, Bazaar::Status::Success);
    }
}

TEST_F(StandInMarketTest, SideFilesLeftByAKilledWriteAreRemovedAtStart) {
    Start();
    ASSERT_EQ(Buy("gem_500").status, Bazaar::Status::Success);
    const auto state = Files::ReadText(data / StandInMarket::StateFileName);
    for (const char* name : {"standin_market.json.tmp-0123456789ab", "standin_market.json.tmp-ffffffffffff"})
        ASSERT_TRUE(Files::WriteText(data / name, "{\"version\": 1, \"purch"));
    ASSERT_TRUE(Files::WriteText(data / "other.json.tmp-0123456789ab", "kept"));
    Start();
    EXPECT_EQ(backend->Market().Owned().size(), 1u);
    EXPECT_EQ(Files::ReadText(data / StandInMarket::StateFileName), state);
    EXPECT_FALSE(Files::Exists(data / "standin_market.json.tmp-0123456789ab"));
    EXPECT_FALSE(Files::Exists(data / "standin_market.json.tmp-ffffffffffff"));
    EXPECT_TRUE(Files::Exists(data / "other.json.tmp-0123456789ab"));
}

TEST_F(StandInMarketTest, ScriptedBazaarAnswers) {
    Start(R"({"connect": [{"result": "notConnected"}, {}],
              "purchase": [{"result": "cancel"}, {"result": "fail", "error": "bank said no", "status": "LoginBazaar"},
                           {"result": "never"}, {"result": "noPurchase"}, {"result": "ok", "twice": true, "delayMs": 100}]})");
    auto first = Await(payment->Connect(nullptr));
    EXPECT_EQ(first.status, Bazaar::Status::Success);
    EXPECT_EQ(first.data, false);
    // Not connected: the library's own failure.
    EXPECT_EQ(Await(payment->Purchase("gem_100", Bazaar::ProductType::InApp, nullptr, "")).status, Bazaar::Status::Disconnected);
    Await(payment->Connect(nullptr));
    EXPECT_EQ(Await(payment->Purchase("gem_100", Bazaar::ProductType::InApp, nullptr, "")).status, Bazaar::Status::Canceled);
    auto failed = Await(payment->Purchase("gem_100", Bazaar::ProductType::InApp, nullptr, ""));
    EXPECT_EQ(failed.status, Bazaar::Status::LoginBazaar);
    EXPECT_EQ(failed.message, "bank said no");
    auto never = payment->Purchase("gem_100", Bazaar::ProductType::InApp, nullptr, "");
    RunFrames(30);
    EXPECT_FALSE(never.IsCompleted());
    auto empty = Await(payment->Purchase("gem_100", Bazaar::ProductType::InApp, nullptr, ""));
    EXPECT_EQ(empty.status, Bazaar::Status::Success);
    EXPECT_FALSE(empty.data);
    EXPECT_EQ(backend->Market().Owned().size(), 1u);  // paid all the same

    int calls = 0;
    const auto frame = engine().scheduler().FrameCount();
    auto twice = payment->Purchase("gem_500", Bazaar::ProductType::InApp, [&](const auto&) { ++calls; }, "");
    EXPECT_EQ(calls, 0);  // never inside the call
    Await(twice);
    EXPECT_EQ(calls, 2);
    EXPECT_GE(engine().scheduler().FrameCount() - frame, 5);  // 100 ms at 60 frames a second
}

TEST_F(StandInMarketTest, MyketAnswersReachTheGameThroughTheReceiverOnly) {
    Start(R"({"init": [{"result": "notSupported", "error": "billingNotSupported: no Myket"}, {}],
              "purchase": [{"result": "noPurchase"}, {"result": "cancel"}]})");
    auto myket = backend->MyketBilling();
    std::vector<std::string> seen;
    ConnectionBag bag;
    auto& e = myket->events();
    bag += e.billingSupported.Subscribe([&] { seen.push_back("supported"); });
    bag += e.billingNotSupported.Subscribe([&](const std::string& m) { seen.push_back("not:" + m); });
    bag += e.purchaseSucceeded.Subscribe([&](const std::optional<Myket::Purchase>& p) { seen.push_back(p ? "bought" : "bought:none"); });
    bag += e.purchaseFailed.Subscribe([&](const std::string& m) { seen.push_back("failed:" + m); });
    myket->PurchaseProduct("gem_100", "");
    RunFrames(5);
    EXPECT_TRUE(seen.empty());  // no receiver in the scene: dropped
    myket->EnsureEventReceiver();
    ASSERT_NE(SceneObject::Find(Myket::MyketEventReceiver::ObjectName), nullptr);
    myket->Init("");
    RunFrames(5);
    myket->PurchaseProduct("gem_100", "");  // not initialised
    RunFrames(5);
    myket->Init("");
    RunFrames(5);
    myket->PurchaseProduct("gem_100", "");
    RunFrames(5);
    myket->PurchaseProduct("gem_500", "");
    RunFrames(5);
    EXPECT_EQ(seen, (std::vector<std::string>{"not:billingNotSupported: no Myket", "failed:Myket billing service is not bound.",
                                              "supported", "bought:none", "failed:User canceled the purchase."}));
    EXPECT_TRUE(myket->IsRunningOnDevice());
}

}  // namespace
}  // namespace Quillmoor::Platform

namespace Quillmoor::Platform {
namespace {

TEST_F(StandInMarketTest, TheWindowDialogTakesThePaymentOnlyOnBuy) {
    StandInMarketDialog::Use();
    Start();
    auto connect = payment->Connect(nullptr);
    host().RunUntil([&] { return connect.IsCompleted(); });
    for (bool buy : {false, true}) {
        auto task = payment->Purchase("gem_500", Bazaar::ProductType::InApp, nullptr, "");
        ASSERT_TRUE(host().RunUntil([] { return StandInMarketDialog::Active() != nullptr; }, 10));
        auto* dialog = StandInMarketDialog::Active();
        EXPECT_EQ(dialog->GetComponent<UI::Canvas>()->sortingOrder(), 32768);
        EXPECT_EQ(dialog->FindChild("Panel/Title/Text")->GetComponent<UI::TextLabel>()->text(), "500 gems");
        EXPECT_EQ(dialog->FindChild("Panel/Price/Text")->GetComponent<UI::TextLabel>()->text(), "45,000 تومان");
        RunFrames(20);
        EXPECT_FALSE(task.IsCompleted());  // waits for the player
        EXPECT_TRUE(backend->Market().Owned().empty());
        ASSERT_TRUE(StandInMarketDialog::Press(buy));
        ASSERT_TRUE(host().RunUntil([&] { return task.IsCompleted(); }, 10));
        EXPECT_EQ(task.Result().status, buy ? Bazaar::Status::Success : Bazaar::Status::Canceled);
        EXPECT_EQ(backend->Market().Owned().size(), buy ? 1u : 0u);
        RunFrames(2);
        EXPECT_EQ(StandInMarketDialog::Active(), nullptr);
        EXPECT_EQ(SceneObject::Find(StandInMarketDialog::ObjectName), nullptr);
    }
    StandInMarket::SetDialog(nullptr);
}

}  // namespace
}  // namespace Quillmoor::Platform
