/*
 * Builds the offers carousel and moves it between pages. Build assembles the scene objects, Init
 * clones the page and dot templates once per offer, and Open decides which clones show before
 * DoAlignWidget centres one. Offers, pages and indicators sit in parallel vectors, so one index,
 * _widgetIndex included, means the same offer in each of them. Pointer events fill _initPos and
 * _finalPos, and DoAlignWidget turns their difference into a step and a slide. Init has to run
 * before Open, or there are no pages to show.
 */
#include "economy/shop/shop_offers_screen.h"
#include "core/ui/layout_node.h"

#include <algorithm>

#include "core/startup/startup_art.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/tween_shortcuts.h"

namespace Quillmoor::HomeDesign::Ui_Menus {
using namespace Platform;
using namespace Platform::UI;
using Core::Modules::GUI::Node;
using Controllers::StartupArt;

namespace {
// With these values the viewport becomes 640 by 940: 600 plus an inset of 20 on both sides, and
// 900 plus 40. SetScrollSize reads spacing and inset back from the layout group, so the group
// stays the one source for them after building.
constexpr Vector2 PageSize{600, 900};
constexpr float PageSpacing = 40;
constexpr float PageInset = 20;
}  // namespace

// Both templates are created beside the containers, not inside them, so the layout groups never
// give them a place among the clones.
ShopOffersScreen& ShopOffersScreen::Build(SceneObject& parent, const char* name) {
    RectTransform& root = EnsureRectTransform(parent.CreateChild(name));
    root.Stretch();
    RectTransform& dim = EnsureRectTransform(root.sceneObject().CreateChild("Dim"));
    dim.Stretch();
    dim.sceneObject().AddComponent<UI::Image>().SetColor({0, 0, 0, 0.65f});

    // The viewport shows one page; the container's left edge sits at its centre, so sliding the
    // container to minus a page's position centres that page.
    RectTransform& viewport =
        Node(root.sceneObject(), "Viewport", {PageSize.x + 2 * PageInset, PageSize.y + 40}, {0, 40});
    // Nearly transparent rather than absent: the image gives the viewport a surface that pointer
    // events can hit between the pages.
    viewport.sceneObject().AddComponent<UI::Image>().SetColor({1, 1, 1, 0.01f});
    auto& catcher = viewport.sceneObject().AddComponent<Core::Modules::GUI::PointerDragEventCatcher>();
    RectTransform& container = Node(viewport.sceneObject(), "Pages", PageSize, {0, 0});
    container.SetPivot({0, 0.5f});
    auto& layout = container.sceneObject().AddComponent<HorizontalLayoutGroup>();
    layout.spacing = PageSpacing;
    layout.padding.left = PageInset;
    layout.childAlignment = TextAnchor::MiddleLeft;
    layout.childForceExpandWidth = false;
    layout.childForceExpandHeight = false;
    // The group only positions the pages and leaves their size alone. SetScrollSize depends on
    // this, because it computes the width from the template's own size.
    layout.childControlWidth = false;
    layout.childControlHeight = false;
    auto& scroll = viewport.sceneObject().AddComponent<ScrollRect>();
    scroll.vertical = false;
    // Without inertia the container stops where the finger leaves it, and the slide in
    // DoAlignWidget alone decides where it comes to rest. Unrestricted movement keeps the scroll
    // rect from pulling the container back to its bounds against that slide.
    scroll.inertia = false;
    scroll.movementType = ScrollRect::MovementType::Unrestricted;
    scroll.SetContent(&container);

    ShopOfferElement& page = ShopOfferElement::Build(root.sceneObject(), "PageTemplate");

    RectTransform& dots = Node(root.sceneObject(), "Indicators", {400, 40}, {0, -520});
    auto& dotsLayout = dots.sceneObject().AddComponent<HorizontalLayoutGroup>();
    dotsLayout.spacing = 24;
    dotsLayout.childAlignment = TextAnchor::MiddleCenter;
    dotsLayout.childForceExpandWidth = false;
    dotsLayout.childForceExpandHeight = false;
    dotsLayout.childControlWidth = false;
    dotsLayout.childControlHeight = false;
    RectTransform& dotRt = Node(root.sceneObject(), "IndicatorTemplate", {24, 24}, {0, 0});
    auto& dot = dotRt.sceneObject().AddComponent<UI::Image>();
    dot.SetSprite(StartupArt::Sprite("art/ui/badge.svg", 24, 24));
    // A dot is decoration and must not catch pointer events.
    dot.raycastTarget = false;
    dotRt.sceneObject().SetActive(false);

    RectTransform& closeRt = Node(root.sceneObject(), "CloseButton", {90, 90}, {300, 540});
    closeRt.sceneObject().AddComponent<UI::Image>().SetSprite(
        StartupArt::Sprite("art/ui/icon_close.svg", 90, 90));
    auto& close = closeRt.sceneObject().AddComponent<Button>();

    auto& window = root.sceneObject().AddComponent<ShopOffersScreen>();
    window.pageTemplate = &page;
    window.pageContainer = &container;
    window.pageLayout = &layout;
    window.scrollRect = &scroll;
    window.indicatorContainer = &dots;
    window.indicatorTemplate = &dot;
    window.pointerCatcher = &catcher;
    window.closeButton = &close;
    // Left closed with its references already set, so the next activation runs OnEnable with a
    // close button to subscribe to.
    root.sceneObject().SetActive(false);
    return window;
}

void ShopOffersScreen::OnEnable() {
    Window::OnEnable();
    if (auto* b = closeButton.Get()) _close = b->onClick.Subscribe([this] { CloseBTnPressed(); });
}

void ShopOffersScreen::OnDisable() {
    _close.Disconnect();
    // A slide still running would go on moving the container of a hidden window.
    _slide.Kill();
    Window::OnDisable();
}

// Can be called again: old pointer connections, pages and dots are dropped before new ones are
// made. Each offer is copied into a shared object that the window and its page both hold, so what
// the availability check writes to it is seen by both. A missing template or container gives no
// pages, but the offers are kept.
void ShopOffersScreen::Init(const std::vector<Profile::ShopOfferData>& offers,
                            std::shared_ptr<IShopOffersProfile> profile,
                            std::shared_ptr<Core::AssetStreaming::AssetLoader> loader) {
    _isInitialized = true;
    _pointer.DisconnectAll();
    if (auto* catcher = pointerCatcher.Get()) {
        _pointer += catcher->OnPointerDownEvent.Subscribe([this](PointerEventData& e) { OnPointerDown(e); });
        _pointer += catcher->OnPointerUpEvent.Subscribe([this](PointerEventData& e) { OnPointerUp(e); });
    }
    _playerProfileV3 = std::move(profile);
    _shopOfferDatas.clear();
    for (const auto& offer : offers)
        _shopOfferDatas.push_back(std::make_shared<Profile::ShopOfferData>(offer));
    DestroyPages();
    DestroyIndicators();
    _widgetIndex = 0;
    _activeOfferCount = 0;
    ShopOfferElement* model = pageTemplate.Get();
    RectTransform* container = pageContainer.Get();
    for (const auto& offer : _shopOfferDatas) {
        if (!model || !container) break;
        SceneObject& object = Instantiate(model->sceneObject(), &container->sceneObject());
        auto* page = object.GetComponent<ShopOfferElement>();
        _pageConnections += page->OnShopBtnClicked.Subscribe(
            [this](const Profile::ShopOfferData& o) { ShopOfferScreen_OnShopBtnClicked(o); });
        // The clone gets its offer while it is still inactive like the template, so it is never
        // active without data.
        page->Init(offer, _playerProfileV3, loader);
        object.SetActive(true);
        _shopOfferScreens.emplace_back(page);
    }
    UI::Image* dotModel = indicatorTemplate.Get();
    RectTransform* dots = indicatorContainer.Get();
    for (std::size_t i = 0; i < _shopOfferDatas.size() && dotModel && dots; ++i) {
        SceneObject& object = Instantiate(dotModel->sceneObject(), &dots->sceneObject());
        object.SetActive(true);
        _focusedOfferIndicators.emplace_back(object.GetComponent<UI::Image>());
    }
    ChangeActiveOffer();
}

void ShopOffersScreen::ChangeActiveOffer() {
    // An empty catalogue has no page to count.
    if (_widgetIndex < 0 || static_cast<std::size_t>(_widgetIndex) >= _shopOfferDatas.size()) return;
    // Runs at the end of Init, when the dots exist and the focus is on index 0.
    ScaleIndicator(_widgetIndex, FocusedIndicatorScale);
    if (!_playerProfileV3) return;
    const std::string name =
        _shopOfferDatas[static_cast<std::size_t>(_widgetIndex)]->UniqueName.value_or(std::string());
    // Tests whether the variable exists, not its value: a stored 0 counts as present. A missing
    // one is created with 0, so successive calls for one offer store 0, 1, 2.
    if (_playerProfileV3->FindIntVariable(name))
        _playerProfileV3->AddToIntVariable(name, 1);
    else
        _playerProfileV3->SetIntVariable(name, 0);
    _playerProfileV3->SaveOfferRecords();
}

// Asks the profile about each offer and applies the answer to the page and the dot at the same
// index. The bounds checks matter because either vector can be shorter than the offers when its
// template was missing. The check takes the offer by mutable reference and may write to the
// profile, so this is more than a query.
std::int32_t ShopOffersScreen::GetActiveOffers() {
    if (!_playerProfileV3 || _shopOfferDatas.empty() || _shopOfferScreens.empty()) return 0;
    std::int32_t count = 0;
    for (std::size_t i = 0; i < _shopOfferDatas.size(); ++i) {
        const bool shown = _playerProfileV3->IsOfferAvailable(*_shopOfferDatas[i]);
        if (i < _shopOfferScreens.size())
            if (auto* page = _shopOfferScreens[i].Get()) page->sceneObject().SetActive(shown);
        if (i < _focusedOfferIndicators.size())
            if (auto* dot = _focusedOfferIndicators[i].Get()) dot->sceneObject().SetActive(shown);
        if (shown) ++count;
    }
    _activeOfferCount = count;
    return count;
}

// Availability comes first, since the start page and the container width both depend on it.
// Alignment comes last, so the slide starts after the window has opened. If no page is shown the
// index stays 0.
void ShopOffersScreen::Open() {
    _widgetIndex = 0;
    if (_playerProfileV3) _playerProfileV3->AddToIntVariable(VisitsCount, 1);
    const std::int32_t count = GetActiveOffers();
    // The carousel starts on the first page shown, and an old drag does not move it again.
    for (std::size_t i = 0; i < _shopOfferScreens.size(); ++i)
        if (IsShown(i)) {
            _widgetIndex = static_cast<std::int32_t>(i);
            break;
        }
    // Equal positions give a distance of 0, so the DoAlignWidget call below centres the chosen
    // page without stepping.
    _initPos = _finalPos = 0;
    SetScrollSize(count);
    Window::Open();
    DoAlignWidget();
}

// Width for the shown pages, the gaps between them and the inset at both ends. Three pages give
// 600 * 3 + 40 * 2 + 2 * 20 = 1920; none give 0 - 40 + 40 = 0.
void ShopOffersScreen::SetScrollSize(std::int32_t count) {
    if (_shopOfferScreens.empty()) return;
    RectTransform* container = pageContainer.Get();
    ShopOfferElement* model = pageTemplate.Get();
    if (!container || !model) return;
    auto* pageRt = model->sceneObject().GetComponent<RectTransform>();
    if (!pageRt) return;
    const Vector2 page = pageRt->sizeDelta();
    const HorizontalLayoutGroup* layout = pageLayout.Get();
    const float spacing = layout ? layout->spacing : 0;
    const float left = layout ? layout->padding.left : 0;
    const float n = static_cast<float>(count);
    container->SetSizeDelta({page.x * n + spacing * (n - 1) + 2 * left, page.y});
}

void ShopOffersScreen::OnPointerDown(PointerEventData& e) {
    // Stops the running slide so that it does not pull against the drag.
    _slide.Kill();
    _isDragging = true;
    _initPos = e.position.x;
}

void ShopOffersScreen::OnPointerUp(PointerEventData& e) {
    _isDragging = false;
    _finalPos = e.position.x;
    DoAlignWidget();
}

void ShopOffersScreen::DraggingStarted(PointerEventData& e) {
    _isDragging = true;
    _initPos = e.position.x;
}

void ShopOffersScreen::DraggingStopped(PointerEventData& e) {
    _isDragging = false;
    _finalPos = e.position.x;
    DoAlignWidget();
}

bool ShopOffersScreen::IsShown(std::size_t index) const {
    if (index >= _shopOfferScreens.size()) return false;
    const ShopOfferElement* page = _shopOfferScreens[index].Get();
    // Reads the page's own flag, not whether it is visible in the hierarchy, because Open asks
    // before the window itself has opened.
    return page && page->sceneObject().activeSelf();
}

void ShopOffersScreen::ScaleIndicator(std::int32_t index, float scale) {
    if (index < 0 || static_cast<std::size_t>(index) >= _focusedOfferIndicators.size()) return;
    if (auto* dot = _focusedOfferIndicators[static_cast<std::size_t>(index)].Get())
        dot->sceneObject().SetLocalScale({scale, scale, 1});
}

// Steps at most one shown page per swipe and skips hidden ones. With pages 0 and 2 shown, a drag
// from 500 to 300 gives -200 and moves from 0 to 2. A distance of exactly 150 does not step, and
// at either end the same page is centred again.
void ShopOffersScreen::DoAlignWidget() {
    if (_shopOfferScreens.empty()) return;
    RectTransform* container = pageContainer.Get();
    // Hiding pages shifts the others, so the layout is brought up to date before a page's position
    // is read below.
    if (container) LayoutRebuilder::ForceRebuildLayoutImmediate(*container);
    ScaleIndicator(_widgetIndex, 1);
    const float d = _finalPos - _initPos;
    const auto n = static_cast<std::int32_t>(_shopOfferScreens.size());
    if (d < -SwipeThreshold) {
        for (std::int32_t i = _widgetIndex + 1; i < n; ++i)
            if (IsShown(static_cast<std::size_t>(i))) {
                _widgetIndex = i;
                break;
            }
    } else if (d > SwipeThreshold) {
        for (std::int32_t i = _widgetIndex - 1; i >= 0; --i)
            if (IsShown(static_cast<std::size_t>(i))) {
                _widgetIndex = i;
                break;
            }
    }
    // The empty check at the top guarantees n is at least 1; clamp needs its upper bound not to be
    // below 0.
    _widgetIndex = std::clamp(_widgetIndex, 0, n - 1);
    if (container) {
        float x = 0;
        if (auto* page = _shopOfferScreens[static_cast<std::size_t>(_widgetIndex)].Get())
            if (auto* rt = page->sceneObject().GetComponent<RectTransform>()) x = rt->anchoredPosition().x;
        _slide.Kill();
        // The slide goes to minus the page's position: a page at x 960 puts the container at -960.
        _slide = Tweens::AnchorPos(*container, {-x, 0}, _tweenTime);
    }
    ScaleIndicator(_widgetIndex, FocusedIndicatorScale);
}

void ShopOffersScreen::ShopPurchaseSuccessful(const Payment::Product&) {
    // The product is not looked at: any successful purchase closes the window if it is on screen
    // and has offers.
    if (sceneObject().activeInHierarchy() && !_shopOfferDatas.empty()) Close();
}

// Offers and dots stay, but without pages GetActiveOffers returns 0 and sizing and alignment
// return early until Init builds pages again.
void ShopOffersScreen::ClearUI() {
    DestroyPages();
}

void ShopOffersScreen::DestroyPages() {
    // Disconnected first, so a page waiting to be destroyed can no longer raise a buy click here.
    _pageConnections.DisconnectAll();
    for (auto& ref : _shopOfferScreens)
        if (ShopOfferElement* page = ref.Get()) {
            // Out of the layout at once; the object itself goes at the end of the frame.
            page->sceneObject().SetActive(false);
            Platform::Destroy(page->sceneObject());
        }
    _shopOfferScreens.clear();
}

void ShopOffersScreen::DestroyIndicators() {
    for (auto& ref : _focusedOfferIndicators)
        if (UI::Image* dot = ref.Get()) {
            // Hidden at once for the same reason as the pages: destruction comes later, and new
            // dots may be added in this frame.
            dot->sceneObject().SetActive(false);
            Platform::Destroy(dot->sceneObject());
        }
    _focusedOfferIndicators.clear();
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
