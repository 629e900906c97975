#include "economy/store/ui/store_product_item_ui.h"

#include "economy/store/store_manager.h"
#include "economy/store/ui/store_shop_theme.h"
#include "economy/store/ui/store_ui_price_formatter.h"

namespace Quillmoor::Store {

using namespace Platform::UI;

void StoreProductItemUI::Awake() { Attach(); }

void StoreProductItemUI::OnDestroy() { Detach(); }

void StoreProductItemUI::Attach() {
    if (_click.Connected()) return;
    if (auto* button = _buyButton.Get()) _click = button->onClick.Subscribe([this] { OnBuyClicked(); });
}

void StoreProductItemUI::Detach() { _click.Disconnect(); }

void StoreProductItemUI::Configure(Store::ProductId productId, TextLabel* titleText, TextLabel* priceText, Button* buyButton) {
    Detach();
    _productId = productId;
    _titleText = titleText;
    _priceText = priceText;
    _buyButton = buyButton;
    Attach();
    ShowLoadingPrice();
}

void StoreProductItemUI::ShowLoadingPrice() {
    if (auto* price = _priceText.Get()) {
        price->SetText(LoadingPrice);
        price->SetColor(StoreShopTheme::PriceText);
    }
}

void StoreProductItemUI::ShowUnavailable(const std::string& text) {
    if (auto* title = _titleText.Get())
        title->SetText(_productId == Store::ProductId::None ? "Product" : ProductIdExtensions::ToInternalId(_productId));
    if (auto* price = _priceText.Get()) {
        price->SetText(text);
        price->SetColor(StoreShopTheme::PriceText);
    }
    _isPurchaseEnabled = false;
    ApplyButtonState();
}

void StoreProductItemUI::Refresh(const StoreConfiguration* configuration) {
    if (!configuration || _productId == Store::ProductId::None) return ShowUnavailable("Invalid product");
    const std::string internalId = ProductIdExtensions::ToInternalId(_productId);
    const StoreProduct* product = configuration->GetProduct(internalId);
    if (!product) return ShowUnavailable("Product not found");
    const StoreProductMapping* mapping = product->TryGetMapping(configuration->ActiveMarket);
    if (!mapping || !mapping->HasSku()) return ShowUnavailable("Price unavailable");
    if (auto* title = _titleText.Get()) {
        const auto usable = [](const std::optional<std::string>& s) { return s && !IsBlank(*s); };
        title->SetText(usable(product->DisplayName)    ? *product->DisplayName
                       : usable(mapping->LocalizedTitle) ? *mapping->LocalizedTitle
                                                         : internalId);
    }
    if (!_isPurchaseEnabled) {
        ShowLoadingPrice();
    } else if (auto* price = _priceText.Get()) {
        price->SetText(StoreUIPriceFormatter::Format(mapping->Price.value_or(""), mapping->Currency.value_or("")));
        price->SetColor(StoreShopTheme::PriceReadyText);
    }
    ApplyButtonState();
}

void StoreProductItemUI::SetPurchaseEnabled(bool enabled) {
    _isPurchaseEnabled = enabled;
    ApplyButtonState();
}

void StoreProductItemUI::ApplyButtonState() {
    if (auto* button = _buyButton.Get()) button->SetInteractable(_isPurchaseEnabled);
}

void StoreProductItemUI::OnBuyClicked() {
    if (!_isPurchaseEnabled || _productId == Store::ProductId::None) return;
    StoreManager::Instance().Buy(_productId);
}

}  // namespace Quillmoor::Store
