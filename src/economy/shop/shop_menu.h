#pragma once
// ShopMenu: the shop window. Init lists the catalogue's gem products as simple buttons and its
// packages as bundle buttons, starts the restore of interrupted purchases and sets the watch-video
// button (ad zone MainPage, shown from the second won level on when a video is ready). A pressed
// button buys its product through the purchase flow; a failure other than a cancel or an ignored
// tap raises PurchaseFailed with the text to show. Build() makes the window with its own art.

#include "economy/ad_receiver_window.h"
#include "economy/payment/billing_client.h"
#include "economy/payment/purchase_transaction_guard.h"
#include "economy/shop/purchase_success_screen.h"
#include "economy/shop/shop_button.h"
#include "economy/shop/shop_data.h"
#include "economy/shop/shop_iap_flow.h"
#include "platform/scene/ref.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/util/event.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Quillmoor::HomeDesign::Ui_Menus {

class ShopRewardHandler;

// The player's profile as the shop window uses it (filled by the profile's folder).
class IShopProfile : public Quillmoor::Payment::IPurchaseProfile {
public:
    virtual std::int32_t LastMatch3LevelWon() const = 0;
    virtual std::int32_t GetIntVariable(const std::string& name) const = 0;
    // Creates the variable with 0 when missing.
    virtual void AddToIntVariable(const std::string& name, std::int32_t delta) = 0;
    virtual void RemoveStringVariable(const std::string& name) = 0;
};

class ShopMenu : public Economy::AdReceiverWindow {
public:
    static constexpr const char* DefaultFailureMessage = "خرید انجام نشد. لطفاً دوباره تلاش کنید.";
    static constexpr const char* ShopVisitsCount = "ShopVisitsCount";
    static constexpr const char* CurrentShopSource = "CurrentShopSource";
    static constexpr float FadeSeconds = 0.2f;
    static constexpr float ResetPosSeconds = 0.1f;

    ShopMenu() = default;
    ShopMenu(const ShopMenu& o);
    ~ShopMenu() override;

    Platform::Ref<Platform::UI::Button> closeBtn;
    Platform::Ref<Platform::UI::Button> watchAdsBtn;
    Platform::Ref<Platform::UI::RectTransform> bundlesParent;
    Platform::Ref<Platform::UI::RectTransform> simplesParent;
    Platform::Ref<Platform::UI::RectTransform> contentPanel;
    Platform::Ref<SimpleShopBtn> simpleTemplate;
    Platform::Ref<BundleShopBtn> bundleTemplate;
    std::vector<CurrencyImagePair> currencyImages;
    std::vector<ShopButtonImagePair> buttonImages;
    Platform::Ref<Platform::UI::CanvasGroup> fadeGroup;
    Platform::Ref<PurchaseSuccessScreen> successScreen;
    Platform::Ref<Platform::UI::Button> moreOffersBtn;

    Platform::Event<const std::string&> PurchaseFailed;

    // The window with its frame, templates, pictures, icons and success window under `parent`
    // (closed until opened).
    static ShopMenu& Build(Platform::SceneObject& parent, const char* name = "ShopMenu");

    using Window::Init;
    void Init(std::shared_ptr<const Quillmoor::Payment::ShopData> shopData, std::shared_ptr<IShopProfile> profile,
              Quillmoor::Payment::ITolmeBillingClient* billingClient);
    // Another catalogue for a menu Init set up (the server's, arrived after the window opened): the
    // buttons are built again, the window stays as it is.
    void ReplaceCatalogue(std::shared_ptr<const Quillmoor::Payment::ShopData> shopData);
    void Open() override;
    void Close() override;
    void OnBackBtnPressed() override;
    void RewardConfirmed() override {}
    void VideoAvailable(bool isAvailable, std::int32_t lastMatch3LevelWon) override;

    void SetUpShopBtns();
    void SetRectSizes(int bundleCount, int simpleCount);
    void ClearBtns();
    static void ClearChildren(Platform::UI::RectTransform* container);
    void ClearShopButtonParents();
    void FullOpen();
    void ResetPos(std::function<void()> callback);
    void ResolveAdsButton();
    void RefreshAdsButton(std::int32_t lastMatch3LevelWon);
    void OnSeeAdsButton() { InvokeAdsBtnClick(); }
    void Btn_ShopBtnClicked(const Quillmoor::Payment::Product& product);
    bool ApplyPurchase(const Quillmoor::Payment::Product& product);

    const std::vector<Platform::Ref<ShopButton>>& ShopBtns() const { return _shopBtns; }
    const std::shared_ptr<std::set<std::string>>& PurchaseInFlight() const { return _purchaseInFlight; }
    // The restore started by the last Init.
    const Platform::Task<void>& LastRestore() const { return _restore; }
    // The last purchase started from a button, with what the flow answered.
    const Platform::Task<Quillmoor::Payment::ShopPurchaseAttemptResult>& LastPurchase() const { return _purchase; }

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static Platform::Task<Quillmoor::Payment::ShopPurchaseAttemptResult> PurchaseAsync(Platform::Ref<ShopMenu> self, Quillmoor::Payment::Product product);

    std::vector<Platform::Ref<ShopButton>> _shopBtns;
    std::shared_ptr<const Quillmoor::Payment::ShopData> _shopData;
    Platform::Vector2 _initPos{};
    std::shared_ptr<IShopProfile> _profileV3;
    Quillmoor::Payment::ITolmeBillingClient* _billingClient = nullptr;
    std::shared_ptr<ShopRewardHandler> _rewardHandler;
    std::shared_ptr<std::set<std::string>> _purchaseInFlight = std::make_shared<std::set<std::string>>();
    bool _isAdAvailable = false;
    Platform::Task<void> _restore;
    Platform::Task<Quillmoor::Payment::ShopPurchaseAttemptResult> _purchase;
    Platform::ConnectionBag _buttons;
    Platform::ConnectionBag _shopBtnConnections;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
