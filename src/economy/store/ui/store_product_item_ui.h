#pragma once
// StoreProductItemUI: one product row of the store shop screen: its title, its price (loading,
// ready or why it has none) and its buy button, which buys through the store manager.

#include "economy/store/store_configuration.h"
#include "economy/store/store_types.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Store {

class StoreProductItemUI : public Platform::Component {
public:
    static constexpr const char* LoadingPrice = "...";

    Store::ProductId ProductId() const { return _productId; }
    void Configure(Store::ProductId productId, Platform::UI::TextLabel* titleText, Platform::UI::TextLabel* priceText,
                   Platform::UI::Button* buyButton);
    void Refresh(const StoreConfiguration* configuration);
    void SetPurchaseEnabled(bool enabled);
    bool IsPurchaseEnabled() const { return _isPurchaseEnabled; }

    Platform::UI::TextLabel* TitleText() const { return _titleText.Get(); }
    Platform::UI::TextLabel* PriceText() const { return _priceText.Get(); }
    Platform::UI::Button* BuyButton() const { return _buyButton.Get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Attach();
    void Detach();
    void ShowLoadingPrice();
    void ShowUnavailable(const std::string& text);
    void ApplyButtonState();
    void OnBuyClicked();

    Store::ProductId _productId = Store::ProductId::None;
    Platform::Ref<Platform::UI::TextLabel> _titleText, _priceText;
    Platform::Ref<Platform::UI::Button> _buyButton;
    Platform::Connection _click;
    bool _isPurchaseEnabled = false;
};

}  // namespace Quillmoor::Store
