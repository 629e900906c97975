#pragma once
// The special offers window: a swipeable carousel of the catalogue's time-limited offers, one page
// (ShopOfferElement) and one indicator per offer, of which only the offers available now show.
// A swipe of more than 150 units moves to the next or previous shown page, anything shorter slides
// back; the page in focus has its indicator drawn at 1.5 times its size. A buy button raises
// OnShopBtnClicked, which the shop module takes; it calls ShopPurchaseSuccessful afterwards.
// Init builds the pages once per home UI; each Open checks again which offers show.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/content/asset_loader.h"
#include "core/ui/pointer_drag_event_catcher.h"
#include "core/ui/window.h"
#include "economy/shop/shop_data.h"
#include "economy/shop/shop_offer_element.h"
#include "platform/scene/ref.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"
#include "platform/util/event.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class ShopOffersScreen : public Core::Modules::GUI::Window {
public:
    static constexpr float SwipeThreshold = 150;
    static constexpr float FocusedIndicatorScale = 1.5f;
    static constexpr const char* VisitsCount = "ShopOfferVisitsCount";

    ShopOffersScreen() = default;
    ShopOffersScreen(const ShopOffersScreen& o)
        : Window(o),
          pageTemplate(o.pageTemplate),
          pageContainer(o.pageContainer),
          pageLayout(o.pageLayout),
          scrollRect(o.scrollRect),
          indicatorContainer(o.indicatorContainer),
          indicatorTemplate(o.indicatorTemplate),
          pointerCatcher(o.pointerCatcher),
          closeButton(o.closeButton),
          _tweenTime(o._tweenTime) {}

    Platform::Ref<ShopOfferElement> pageTemplate;
    Platform::Ref<Platform::UI::RectTransform> pageContainer;
    Platform::Ref<Platform::UI::HorizontalLayoutGroup> pageLayout;
    Platform::Ref<Platform::UI::ScrollRect> scrollRect;
    Platform::Ref<Platform::UI::RectTransform> indicatorContainer;
    Platform::Ref<Platform::UI::Image> indicatorTemplate;
    Platform::Ref<Core::Modules::GUI::PointerDragEventCatcher> pointerCatcher;
    Platform::Ref<Platform::UI::Button> closeButton;

    Platform::Event<const Profile::ShopOfferData&> OnShopBtnClicked;
    // Offered to the home screen; this window never raises it.
    Platform::Event<> HideSpecialOfferButton;

    // The window with its carousel, page template and indicators under `parent` (closed).
    static ShopOffersScreen& Build(Platform::SceneObject& parent, const char* name = "ShopOffersScreen");

    using Window::Init;
    void Init(const std::vector<Profile::ShopOfferData>& offers, std::shared_ptr<IShopOffersProfile> profile,
              std::shared_ptr<Core::AssetStreaming::AssetLoader> loader);
    bool IsInitialized() const { return _isInitialized; }
    void ChangeActiveOffer();
    // Shows the pages of the offers available now and hides the others; the number shown.
    std::int32_t GetActiveOffers();
    void Open() override;
    void SetScrollSize(std::int32_t count);
    void OnPointerDown(Platform::UI::PointerEventData& e);
    void OnPointerUp(Platform::UI::PointerEventData& e);
    void DraggingStarted(Platform::UI::PointerEventData& e);
    void DraggingStopped(Platform::UI::PointerEventData& e);
    virtual void DoAlignWidget();
    void ShopOfferScreen_OnShopBtnClicked(const Profile::ShopOfferData& offer) {
        OnShopBtnClicked.Raise(offer);
    }
    void ShopPurchaseSuccessful(const Payment::Product& product);
    void CloseBTnPressed() { Close(); }
    void OnBackBtnPressed() override { CloseBTnPressed(); }
    void ClearUI();

    std::int32_t WidgetIndex() const { return _widgetIndex; }
    std::int32_t ActiveOfferCount() const { return _activeOfferCount; }
    bool IsDragging() const { return _isDragging; }
    float TweenTime() const { return _tweenTime; }
    const std::vector<Platform::Ref<ShopOfferElement>>& Pages() const { return _shopOfferScreens; }
    const std::vector<Platform::Ref<Platform::UI::Image>>& Indicators() const {
        return _focusedOfferIndicators;
    }
    const std::vector<std::shared_ptr<Profile::ShopOfferData>>& OfferDatas() const { return _shopOfferDatas; }

    void RemapRefs(const Platform::RefRemapper& r) override {
        Window::RemapRefs(r);
        r.Remap(pageTemplate);
        r.Remap(pageContainer);
        r.Remap(pageLayout);
        r.Remap(scrollRect);
        r.Remap(indicatorContainer);
        r.Remap(indicatorTemplate);
        r.Remap(pointerCatcher);
        r.Remap(closeButton);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool IsShown(std::size_t index) const;
    void ScaleIndicator(std::int32_t index, float scale);
    void DestroyPages();
    void DestroyIndicators();

    std::vector<std::shared_ptr<Profile::ShopOfferData>> _shopOfferDatas;
    std::vector<Platform::Ref<ShopOfferElement>> _shopOfferScreens;
    std::vector<Platform::Ref<Platform::UI::Image>> _focusedOfferIndicators;
    float _tweenTime = 0.5f;
    float _initPos = 0;
    float _finalPos = 0;
    std::int32_t _widgetIndex = 0;
    std::int32_t _activeOfferCount = 0;
    bool _isDragging = false;
    bool _isInitialized = false;
    std::shared_ptr<IShopOffersProfile> _playerProfileV3;
    Platform::Tween _slide;
    Platform::ConnectionBag _pointer;
    Platform::ConnectionBag _pageConnections;
    Platform::ScopedConnection _close;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
