// Both billing clients record a purchase only when the market's signature verifies and the
// signed data names the same SKU and token in state purchased; each refusal logs one line that
// shows no token, signed data or signature.

#include "economy/payment/iap_manager.h"
#include "economy/payment/myket_billing_client.h"
#include "economy/payment/purchase_record_store.h"
#include "economy/payment/purchase_verification.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/scene_object.h"
#include "support/economy/market_fixture.h"

#include <gtest/gtest.h>

namespace Quillmoor::Payment {
namespace {

// Runs one table of good and bad market answers through both billing clients, first as a purchase
// and then as a listing after a restart, and finally calls the signature check directly. In the
// table tests the market owns the purchase in every row, so an empty record store means that the
// client refused it. The fixture's captured log lines are shared by all steps of a row, and
// refusals are counted in them.
class PurchaseVerificationTest : public Testing::MarketFixture {
protected:
    ITolmeBillingClient& Client(bool myket) {
        // The object's name is also how the listing test finds the client again to destroy it, so
        // both places must use the same two names.
        auto& object = MakeObject(myket ? "MyketBillingClient" : "IapManager");
        if (myket) return object.AddComponent<MyketBillingClient>();
        return object.AddComponent<IapManager>();
    }
    // The refusal may show the token's last four characters after an ellipsis. The full token is
    // searched for in every captured line, not only in the refusal. The token must have at least
    // four characters, or substr throws.
    void ExpectOneRedactedRefusal(const std::string& secretToken) {
        auto refused = LogsWith("refused");
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_NE(refused[0].find("token …" + secretToken.substr(secretToken.size() - 4)), std::string::npos) << refused[0];
        for (const auto& line : logs) {
            EXPECT_EQ(line.find(secretToken), std::string::npos) << line;
            EXPECT_EQ(line.find("\"purchaseToken\""), std::string::npos) << line;
        }
    }
};

struct Row {
    const char* what;
    const char* tamper;  // the market's answer differs from what it signed; "" for none
    bool otherKey;       // the game ships another key than the market signs with
    // The purchase is signed as usual but is not in state purchased, so the state alone has to
    // cause the refusal.
    bool refund;
    bool recorded;
};
// Each bad row differs from the valid one in a single respect, so a row that fails points to one
// check.
const Row Rows[] = {
    {"valid", "", false, false, true},
    {"another key", "", true, false, false},
    {"tampered JSON", "json", false, false, false},
    {"signature of other data", "signature", false, false, false},
    {"signed SKU differs", "sku", false, false, false},
    {"signed token differs", "token", false, false, false},
    {"refunded", "", false, true, false},
};

TEST_F(PurchaseVerificationTest, OnThePurchasePath) {
    for (bool myket : {false, true}) {
        for (const auto& r : Rows) {
            SCOPED_TRACE(std::string(myket ? "Myket: " : "Bazaar: ") + r.what);
            TearDown();
            SetUp();
            if (r.otherKey) {
                // A well-formed key from an unrelated pair: initialisation accepts it, and only
                // the check of the purchase's signature can fail. It is written before the client
                // exists, so the client starts with it.
                auto other = Platform::MarketSigning::GenerateKeyPair().publicKeyBase64;
                WriteStoreConfiguration(&other);
            }
            // The tamper text is tested by its first character, so "" selects the plain step. The
            // row "sku" yields {"purchase": [{"result": "tamper", "tamper": "sku"}]}, the valid
            // row {"purchase": [{}]}.
            std::string step = r.refund ? R"({"result": "refund"})"
                               : *r.tamper ? std::string(R"({"result": "tamper", "tamper": ")") + r.tamper + "\"}"
                                           : "{}";
            StartMarket(R"({"purchase": [)" + step + "]}");
            auto& client = Client(myket);
            auto bought = Buy(client, "gem_500");
            EXPECT_EQ(PurchaseRecordStore::Get("gem_500").has_value(), r.recorded);
            if (r.recorded) {
                EXPECT_EQ(bought.successes, 1);
                continue;
            }
            EXPECT_EQ(bought.successes, 0);
            // A refused purchase is reported as a failure, not as a cancellation by the player.
            EXPECT_EQ(bought.failure, false);
            ExpectOneRedactedRefusal(market->Market().Owned().at(0).token);
            // The cast holds because Client(true) creates this type.
            if (myket) { EXPECT_EQ(static_cast<MyketBillingClient&>(client).LastError(), "Myket purchase could not be verified."); }
        }
    }
}

// Each row has two sessions. The first buys with an unaltered answer, or a refunded one; the
// second starts with empty preferences and gets the altered listing or the other key. A record at
// the end can therefore only come from the listing.
TEST_F(PurchaseVerificationTest, OnTheListingPath) {
    for (bool myket : {false, true}) {
        for (const auto& r : Rows) {
            SCOPED_TRACE(std::string(myket ? "Myket: " : "Bazaar: ") + r.what);
            TearDown();
            SetUp();
            StartMarket(r.refund ? R"({"purchase": [{"result": "refund"}]})" : "{}");
            Buy(Client(myket), "gem_500");
            Platform::DestroyImmediate(*Platform::SceneObject::Find(myket ? "MyketBillingClient" : "IapManager"));
            Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
            // The refunded purchase is already refused in the first session. Its line has to go,
            // or the count for the second session would be wrong.
            logs.clear();
            if (r.otherKey) {
                auto other = Platform::MarketSigning::GenerateKeyPair().publicKeyBase64;
                WriteStoreConfiguration(&other);
            }
            // The script key is "purchases", the listing call, where the purchase test uses
            // "purchase".
            StartMarket(*r.tamper ? std::string(R"({"purchases": [{"result": "tamper", "tamper": ")") + r.tamper + "\"}]}" : "{}");
            auto& client = Client(myket);
            RunFrames(4);
            Finish(client.GetPurchases());
            EXPECT_EQ(PurchaseRecordStore::Get("gem_500").has_value(), r.recorded);
            // Myket's provider itself leaves purchases of other states out of the restore.
            if (myket && r.refund) { EXPECT_TRUE(LogsWith("refused").empty()); }
            else if (!r.recorded) ExpectOneRedactedRefusal(market->Market().Owned().at(0).token);
        }
    }
}

// The malformed documents are signed correctly with the test key, so their refusal comes from the
// content and not from the signature.
TEST(CheckSignedPurchase, BadInputIsRefusedWithAReason) {
    const auto keys = Platform::MarketSigning::GenerateKeyPair();
    auto sign = [&](const std::string& json) { return *Platform::MarketSigning::Sign(keys.privateKeyPem, json); };
    const std::string good = R"({"productId":"gem_500","purchaseToken":"t1","purchaseState":0})";
    struct Case {
        const char* what;
        // The JSON is what the market signed; sku and token are what the caller claims. Matching
        // is not enough: an empty token on both sides is still refused.
        std::string json, signature, sku, token;
        bool holds;
    } cases[] = {
        {"valid", good, sign(good), "gem_500", "t1", true},
        {"not JSON", "gem_500 t1", sign("gem_500 t1"), "gem_500", "t1", false},
        {"a JSON array", "[]", sign("[]"), "gem_500", "t1", false},
        {"state as a text", R"({"productId":"gem_500","purchaseToken":"t1","purchaseState":"0"})",
         sign(R"({"productId":"gem_500","purchaseToken":"t1","purchaseState":"0"})"), "gem_500", "t1", false},
        {"unknown state", R"({"productId":"gem_500","purchaseToken":"t1","purchaseState":7})",
         sign(R"({"productId":"gem_500","purchaseToken":"t1","purchaseState":7})"), "gem_500", "t1", false},
        {"no state", R"({"productId":"gem_500","purchaseToken":"t1"})", sign(R"({"productId":"gem_500","purchaseToken":"t1"})"),
         "gem_500", "t1", false},
        {"empty token on both sides", R"({"productId":"gem_500","purchaseToken":"","purchaseState":0})",
         sign(R"({"productId":"gem_500","purchaseToken":"","purchaseState":0})"), "gem_500", "", false},
        {"signature not Base64", good, "*not base64*", "gem_500", "t1", false},
        {"no data", "", "", "gem_500", "t1", false},
    };
    for (const auto& c : cases) {
        // The result is empty when the purchase holds and otherwise carries the reason, hence the
        // negation.
        auto why = CheckSignedPurchase(keys.publicKeyBase64, c.sku, c.token, c.json, c.signature);
        EXPECT_EQ(!why.has_value(), c.holds) << c.what;
    }
    // All other arguments are valid here, so an unreadable key must itself give a reason instead
    // of passing.
    EXPECT_TRUE(CheckSignedPurchase("not a key", "gem_500", "t1", good, sign(good)));
}

}  // namespace
}  // namespace Quillmoor::Payment
