#pragma once
// The shop demo's offers and move-pack buttons ("--demo-shop"): the special offers window on the
// built-in catalogue's offers and a button that raises the out-of-moves window's PurchaseMovePack
// with the catalogue's move pack, both bought through the shop module, whose revenue events go to
// the analytics stand-in's file in the data folder. Headless, "--auto-buy" with an offer's SKU or
// the move pack's buys it this way instead of through the shop window.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "economy/payment/billing_client.h"
#include "economy/shop/purchase_success_screen.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::Profile {
class ProfileModule;
}

namespace Quillmoor::Main {

class ShopDemoOffers : public Platform::Component {
public:
    ShopDemoOffers();
    ~ShopDemoOffers() override;

    // The two buttons in a row under `parent` and the offers window over everything.
    static ShopDemoOffers& Build(Platform::SceneObject& root);

    // The shop module on the demo's profile, market and success window.
    void Begin(std::shared_ptr<Profile::ProfileModule> profiles, Payment::ITolmeBillingClient* billing,
               Platform::Ref<HomeDesign::Ui_Menus::PurchaseSuccessScreen> successScreen);
    void OpenOffers();
    void BuyMovePack();

    // Whether --auto-buy SKU goes through here: an offer's SKU or the catalogue's move pack.
    bool Sells(const std::string& sku) const;
    // Starts the purchase of SKU as its button would.
    void Buy(const std::string& sku);
    bool PurchaseEnded() const;
    // The purchase's result, whether the bought offer shows at the next open, and the revenue lines.
    void Describe(nlohmann::ordered_json& result);

private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace Quillmoor::Main
