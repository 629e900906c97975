/*
 * Builds the shop window's scene tree, fills it with one button per catalogue product and starts a
 * purchase when a button is pressed. Build leaves two inactive templates behind; Init stores the
 * catalogue, profile and billing client, after which SetUpShopBtns clones the templates and
 * SetRectSizes places the clones. A press travels through Btn_ShopBtnClicked into PurchaseAsync, a
 * coroutine that looks the menu up again after its wait. Close destroys the product buttons once
 * the fade ends, so the list stays empty until the catalogue is set up again.
 */
#include "economy/shop/shop_menu.h"
#include "core/ui/layout_node.h"

#include "core/startup/startup_art.h"
#include "economy/earning_ui.h"
#include "economy/shop/shop_reward_handler.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/tween_shortcuts.h"

#include <algorithm>
#include <cctype>

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using namespace Platform::UI;
using Core::Modules::GUI::Node;
using Controllers::StartupArt;
using Economy::CurrencyName;
using Payment::ShopBtnImageName;

namespace {

constexpr float Spacing = 50;  // between buttons of one row
constexpr float RowGap = 20;   // between the two rows of simple buttons
constexpr float Margin = 60;   // before the bundles and between bundles and simples

// Pictures ignore taps unless `raycast` is true. Only the images that carry a Button or act as a
// card pass true, so decorations on top of a card do not swallow its taps.
UI::Image& MenuArt(SceneObject& parent, const char* name, const char* art, Vector2 size, Vector2 pos, bool raycast = false) {
    RectTransform& rt = Node(parent, name, size, pos);
    UI::Image& img = StartupArt::Fill(rt, art, size);
    img.raycastTarget = raycast;
    return img;
}

// Labels never take taps, so pressing a caption still reaches the button under it. The text itself
// is left to the caller.
TextLabel& MenuText(SceneObject& parent, const char* name, Vector2 size, Vector2 pos, float fontSize, Color color, bool bold = false) {
    RectTransform& rt = Node(parent, name, size, pos);
    auto& label = rt.sceneObject().AddComponent<TextLabel>();
    label.SetFontSize(fontSize);
    label.SetColor(color);
    label.SetBold(bold);
    label.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    label.raycastTarget = false;
    return label;
}

const Color Ink = Color::FromRGBA8(0x4A, 0x2C, 0x12);
const Color Faded = Color::FromRGBA8(0x8A, 0x6E, 0x55);

// The price block shared by both templates: old price struck through, paid price, badge.
void PriceBlock(ShopButton& button, SceneObject& card, float oldY, float paidY, Vector2 badgePos, float width) {
    TextLabel& old = MenuText(card, "OldPrice", {width, 44}, {0, oldY}, 26, Faded);
    button.Price = &old;
    // Shares `oldY` with the old price so that it crosses the middle of the text. At 0.62 of the
    // block's width it is about 167 wide on a simple card (270) and about 236 on a bundle (380).
    UI::Image& line = MenuArt(card, "RedLine", "art/ui/strike_line.svg", {width * 0.62f, 14}, {0, oldY});
    button.discountRedLine = &line.sceneObject();
    TextLabel& paid = MenuText(card, "PaidPrice", {width, 52}, {0, paidY}, 32, Ink, true);
    button.paidPrice = &paid;
    // In the card's corner, inside its edge.
    UI::Image& badge = MenuArt(card, "DiscountBadge", "art/shop/discount_badge.svg", {86, 86}, badgePos);
    button.discountBadge = &badge.sceneObject();
    // A child of the badge, not of the card, so hiding or moving the badge takes its text along.
    button.discountText = &MenuText(badge.sceneObject(), "DiscountText", {76, 44}, {0, 0}, 24, Color::White(), true);
}

// The template stays inactive and is never shown itself; SetUpShopBtns clones it and switches the
// clone on. The card's size is also the layout's input: SetRectSizes reads width and height from
// the clones, so changing 300 x 330 here moves the whole grid.
SimpleShopBtn& BuildSimpleTemplate(SceneObject& parent) {
    UI::Image& card = MenuArt(parent, "SimpleShopBtn", "art/shop/btn_simple.svg", {300, 330}, {0, 0}, true);
    SceneObject& o = card.sceneObject();
    auto& button = o.AddComponent<SimpleShopBtn>();
    button.buyButton = &o.AddComponent<Button>();
    button.ShowName = &MenuText(o, "Name", {270, 44}, {0, 130}, 26, Ink);
    button.Image = &MenuArt(o, "Picture", "art/shop/pic_GemShopLvl01.svg", {170, 120}, {0, 50});
    button.gemAmount = &MenuText(o, "GemAmount", {270, 56}, {0, -30}, 40, Ink, true);
    // Offsets count from the card's centre. The 86-wide badge at (104, 120) reaches 147 and 163,
    // just inside the card's half size of 150 x 165.
    PriceBlock(button, o, -82, -128, {104, 120}, 270);
    o.SetActive(false);
    return button;
}

BundleShopBtn& BuildBundleTemplate(SceneObject& parent) {
    UI::Image& card = MenuArt(parent, "BundleShopBtn", "art/shop/btn_bundle.svg", {420, 700}, {0, 0}, true);
    SceneObject& o = card.sceneObject();
    auto& button = o.AddComponent<BundleShopBtn>();
    button.buyButton = &o.AddComponent<Button>();
    button.ShowName = &MenuText(o, "Name", {380, 56}, {0, 295}, 34, Ink, true);
    button.Image = &MenuArt(o, "Picture", "art/shop/pic_bundle1.svg", {280, 210}, {0, 145});
    MenuArt(o, "GemIcon", "art/ui/icon_gem.svg", {60, 60}, {-80, 0});
    button.gemAmount = &MenuText(o, "GemAmount", {200, 64}, {40, 0}, 44, Ink, true);
    RectTransform& items = Node(o, "Items", {400, 120}, {0, -110});
    button.itemsParent = &items.sceneObject();
    // A pattern for one entry of the bundle's contents. It is switched off below and handed to the
    // button as `elementTemplate`, so it does not show up as an entry of its own.
    RectTransform& element = Node(items.sceneObject(), "ElementTemplate", {110, 120}, {0, 0});
    auto& bundleElement = element.sceneObject().AddComponent<BundleElement>();
    bundleElement.icon = &MenuArt(element.sceneObject(), "Icon", "art/ui/icon_energy.svg", {70, 70}, {0, 18});
    bundleElement.count = &MenuText(element.sceneObject(), "Count", {116, 40}, {0, -40}, 24, Ink, true);
    element.sceneObject().SetActive(false);
    button.elementTemplate = &bundleElement;
    PriceBlock(button, o, -215, -272, {160, 300}, 380);
    o.SetActive(false);
    return button;
}

// Case is ignored and the match is a plain substring: "WatchAdsBtn" matches, "CloseBtn" and
// "MoreOffersBtn" do not.
bool NameHasAd(const std::string& name) {
    std::string lower(name);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("ad") != std::string::npos;
}

// Gives 0 for a button that is gone or has no RectTransform, so the layout sums still work.
float WidthOf(const Ref<ShopButton>& button) {
    if (auto* b = button.Get())
        if (auto* rt = b->sceneObject().GetComponent<RectTransform>()) return rt->sizeDelta().x;
    return 0;
}

}  // namespace

// Copies only what Build or a scene sets up: references, templates and pictures. Catalogue,
// profile, product buttons, connections, running tasks and the in-flight set start fresh, so a
// copied menu needs its own Init. A new reference field must be added both here and in RemapRefs.
ShopMenu::ShopMenu(const ShopMenu& o)
    : AdReceiverWindow(o),
      closeBtn(o.closeBtn),
      watchAdsBtn(o.watchAdsBtn),
      bundlesParent(o.bundlesParent),
      simplesParent(o.simplesParent),
      contentPanel(o.contentPanel),
      simpleTemplate(o.simpleTemplate),
      bundleTemplate(o.bundleTemplate),
      currencyImages(o.currencyImages),
      buttonImages(o.buttonImages),
      fadeGroup(o.fadeGroup),
      successScreen(o.successScreen),
      moreOffersBtn(o.moreOffersBtn) {}

ShopMenu::~ShopMenu() = default;

// Lists each Ref that the copy constructor takes over, so that a cloned window works on its own
// children instead of the source's. The two image lists are left out because they hold pictures,
// not scene references.
void ShopMenu::RemapRefs(const RefRemapper& r) {
    AdReceiverWindow::RemapRefs(r);
    r.Remap(closeBtn);
    r.Remap(watchAdsBtn);
    r.Remap(bundlesParent);
    r.Remap(simplesParent);
    r.Remap(contentPanel);
    r.Remap(simpleTemplate);
    r.Remap(bundleTemplate);
    r.Remap(fadeGroup);
    r.Remap(successScreen);
    r.Remap(moreOffersBtn);
}

ShopMenu& ShopMenu::Build(SceneObject& parent, const char* name) {
    RectTransform& root = EnsureRectTransform(parent.CreateChild(name));
    root.Stretch();
    SceneObject& r = root.sceneObject();
    auto& group = r.AddComponent<CanvasGroup>();
    RectTransform& dim = EnsureRectTransform(r.CreateChild("Dim"));
    dim.Stretch();
    dim.sceneObject().AddComponent<UI::Image>().SetColor({0, 0, 0, 0.55f});

    UI::Image& frame = MenuArt(r, "Frame", "art/shop/frame.svg", {700, 1180}, {0, -10});
    SceneObject& f = frame.sceneObject();
    MenuText(f, "Title", {400, 80}, {0, 520}, 46, Ink, true).SetText("فروشگاه");  // on the teal ribbon
    UI::Image& closeImage = MenuArt(f, "CloseBtn", "art/ui/icon_close.svg", {86, 86}, {300, 540}, true);
    auto& close = closeImage.sceneObject().AddComponent<Button>();

    RectTransform& viewport = Node(f, "Viewport", {650, 860}, {0, 30});
    viewport.sceneObject().AddComponent<RectMask2D>();
    auto& viewportHit = viewport.sceneObject().AddComponent<UI::Image>();
    // Fully transparent, yet still a graphic that can be hit, so a drag can also start in the gaps
    // between the cards.
    viewportHit.SetColor({1, 1, 1, 0});
    auto& scroll = viewport.sceneObject().AddComponent<ScrollRect>();
    scroll.vertical = false;
    scroll.movementType = ScrollRect::MovementType::Clamped;
    RectTransform& content = EnsureRectTransform(viewport.sceneObject().CreateChild("Content"));
    // Anchor and pivot sit at the left edge, so when SetRectSizes widens the content it grows to
    // the right and its start stays in view.
    content.SetAnchors({0, 0.5f}, {0, 0.5f});
    content.SetPivot({0, 0.5f});
    content.SetSizeDelta({650, 840});
    content.SetAnchoredPosition({0, 0});
    scroll.SetContent(&content);
    scroll.SetViewport(&viewport);
    // Rows start with zero width; SetRectSizes sets width and x later and keeps the height. The
    // left-middle anchor makes those x values count from the content's left edge. A height of 800
    // holds a 700-high bundle card, or two simple cards with their gaps: 2 * (330 + 20) = 700.
    auto row = [&](const char* rowName) -> RectTransform& {
        RectTransform& rt = EnsureRectTransform(content.sceneObject().CreateChild(rowName));
        rt.SetAnchors({0, 0.5f}, {0, 0.5f});
        rt.SetPivot({0, 0.5f});
        rt.SetSizeDelta({0, 800});
        return rt;
    };
    RectTransform& bundles = row("BundlesParent");
    RectTransform& simples = row("SimplesParent");

    UI::Image& watchImage = MenuArt(f, "WatchAdsBtn", "art/shop/btn_watch_video.svg", {460, 120}, {0, -480}, true);
    auto& watch = watchImage.sceneObject().AddComponent<Button>();
    MenuArt(watchImage.sceneObject(), "Icon", "art/ui/icon_gem.svg", {64, 64}, {-170, 0});
    // One line between the gem and the art's play mark, shrinking rather than wrapping out of the button.
    TextLabel& watchLabel = MenuText(watchImage.sceneObject(), "Label", {260, 80}, {0, 0}, 32, Color::White(), true);
    watchLabel.SetWrap(false);
    watchLabel.SetAutoSize(true);
    watchLabel.SetAutoSizeRange(20, 32);
    watchLabel.SetText("تماشای ویدیو، الماس رایگان");

    UI::Image& moreImage = MenuArt(f, "MoreOffersBtn", "art/ui/button.svg", {260, 90}, {0, -480}, true);
    auto& more = moreImage.sceneObject().AddComponent<Button>();
    TextLabel& moreLabel = MenuText(moreImage.sceneObject(), "Label", {240, 80}, {0, 0}, 30, Color::White(), true);
    moreLabel.SetWrap(false);
    moreLabel.SetAutoSize(true);
    moreLabel.SetAutoSizeRange(20, 30);
    moreLabel.SetText("پیشنهادهای بیشتر");
    // Occupies the same spot as the watch button, (0, -480), so it starts hidden.
    moreImage.sceneObject().SetActive(false);

    // The templates live outside the two rows because ClearShopButtonParents destroys every child
    // of a row and would take them with it.
    RectTransform& templates = Node(r, "Templates", {10, 10}, {0, 0});
    SimpleShopBtn& simple = BuildSimpleTemplate(templates.sceneObject());
    BundleShopBtn& bundle = BuildBundleTemplate(templates.sceneObject());

    PurchaseSuccessScreen& success = PurchaseSuccessScreen::Build(r);

    auto& menu = r.AddComponent<ShopMenu>();
    menu.closeBtn = &close;
    menu.watchAdsBtn = &watch;
    menu.bundlesParent = &bundles;
    menu.simplesParent = &simples;
    menu.contentPanel = &content;
    menu.simpleTemplate = &simple;
    menu.bundleTemplate = &bundle;
    menu.fadeGroup = &group;
    menu.successScreen = &success;
    menu.moreOffersBtn = &more;
    // Walks the enum from 0 until the first value that is no name, so the values must be
    // contiguous: a gap would drop every picture after it.
    for (int i = 0; Payment::IsShopBtnImageName(i); ++i) {
        const auto imageName = static_cast<ShopBtnImageName>(i);
        const std::string path = std::string("art/shop/pic_") + Payment::ToString(imageName) + ".svg";
        // Depends on the enum's order: names from bundle1 on are drawn at 280 x 210, the bundle
        // card's picture box, and the earlier ones at 170 x 120, the simple card's box. MovePack
        // comes out small wherever it stands.
        const bool wide = i >= static_cast<int>(ShopBtnImageName::bundle1) && imageName != ShopBtnImageName::MovePack;
        menu.buttonImages.push_back({imageName, StartupArt::Sprite(path, wide ? 280 : 170, wide ? 210 : 120)});
    }
    // One icon per currency, drawn at 70 x 70 to match the icon box of the bundle's element
    // template.
    for (int i = 0; i < Economy::CurrencyCount; ++i) {
        const auto currency = Economy::CurrencyAt(i);
        menu.currencyImages.push_back({currency, StartupArt::Sprite(Economy::EarningUI::IconOf(currency), 70, 70)});
    }
    r.SetActive(false);
    return menu;
}

// Subscriptions made here go into `_buttons` and are dropped in OnDisable, so showing the window
// repeatedly does not make one press count several times. Product buttons use a separate bag that
// lives until ClearBtns.
void ShopMenu::OnEnable() {
    AdReceiverWindow::OnEnable();
    // Must come before the subscriptions below, since it may be what fills `watchAdsBtn`.
    ResolveAdsButton();
    if (auto* b = closeBtn.Get()) _buttons += b->onClick.Subscribe([this] { Close(); });
    if (auto* b = watchAdsBtn.Get()) _buttons += b->onClick.Subscribe([this] { OnSeeAdsButton(); });
}

void ShopMenu::OnDisable() {
    _buttons.DisconnectAll();
    AdReceiverWindow::OnDisable();
}

// May be called again: the old buttons go first, then the new data is stored, and only then are
// buttons built from it. A null catalogue leaves the shop empty. The billing client is kept as a
// raw pointer, so its owner must keep it alive while the menu may still buy or restore.
void ShopMenu::Init(std::shared_ptr<const Payment::ShopData> shopData, std::shared_ptr<IShopProfile> profile,
                    Payment::ITolmeBillingClient* billingClient) {
    Window::Init();
    AdZone = Ads::EAdZone::MainPage;
    ClearBtns();
    // ClearBtns removes only the buttons this menu tracks. This also empties the rows of untracked
    // children, such as those a cloned window brings along while its own list starts empty.
    ClearShopButtonParents();
    _shopData = std::move(shopData);
    _profileV3 = std::move(profile);
    _billingClient = billingClient;
    _rewardHandler = std::make_shared<ShopRewardHandler>(_profileV3, successScreen);
    // Starts transparent so that Open has something to fade in from.
    if (auto* g = fadeGroup.Get()) g->SetAlpha(0);
    // ResetPos returns to the position read here, so Init belongs at a moment when the content
    // rests at its start.
    if (auto* c = contentPanel.Get()) _initPos = c->anchoredPosition();
    SetUpShopBtns();
    // Purchases the market confirmed but the game did not finish are paid now, silently.
    _restore = Payment::ShopIapFlow::RestorePurchasesAsync(_billingClient, _shopData, _profileV3, successScreen);
    // Without a profile the level counts as 0, which keeps the watch button hidden.
    RefreshAdsButton(_profileV3 ? _profileV3->LastMatch3LevelWon() : 0);
}

void ShopMenu::ReplaceCatalogue(std::shared_ptr<const Payment::ShopData> shopData) {
    // Compares pointers, not contents: the same object is ignored, while a new object with equal
    // products still rebuilds the buttons. Null keeps the current catalogue.
    if (!shopData || shopData == _shopData) return;
    ClearBtns();
    ClearShopButtonParents();
    _shopData = std::move(shopData);
    SetUpShopBtns();
    // Purchases of products only the new catalogue has are paid now (after the first restore).
    _restore = Payment::ShopIapFlow::RestorePurchasesAsync(_billingClient, _shopData, _profileV3, successScreen);
    RefreshAdsButton(_profileV3 ? _profileV3->LastMatch3LevelWon() : 0);
}

void ShopMenu::Open() {
    AdReceiverWindow::Open();
    if (auto* g = fadeGroup.Get()) {
        // A fade-out started by Close may still be running; stopping it keeps two tweens from
        // pulling the alpha in opposite directions. The new fade starts from whatever alpha was
        // reached.
        Tweens::Kill(g);
        Tweens::Fade(*g, 1, FadeSeconds);
    }
    if (_profileV3) _profileV3->AddToIntVariable(ShopVisitsCount, 1);
    // The player may have won levels since Init, so the watch button is decided anew at each
    // opening.
    RefreshAdsButton(_profileV3 ? _profileV3->LastMatch3LevelWon() : 0);
}

// The source entry is removed from the profile at once, while the buttons and the window itself go
// only after the fade. `finish` holds a Ref instead of `this` because the window may be destroyed
// during those 0.2 seconds.
void ShopMenu::Close() {
    if (_profileV3) _profileV3->RemoveStringVariable(CurrentShopSource);
    Ref<ShopMenu> self(this);
    auto finish = [self] {
        if (ShopMenu* menu = self.Get()) {
            menu->ClearBtns();
            // The qualified name calls the base version directly. A plain Close() would dispatch
            // back to this override and start the closing over again.
            menu->AdReceiverWindow::Close();
        }
    };
    // With no fade group, or in an inactive window, there is nothing visible to fade, so closing
    // finishes immediately.
    if (auto* g = fadeGroup.Get(); g && sceneObject().activeInHierarchy()) {
        Tweens::Kill(g);
        Tweens::Fade(*g, 0, FadeSeconds).OnComplete(finish);
    } else {
        finish();
    }
}

void ShopMenu::OnBackBtnPressed() {
    AdReceiverWindow::OnBackBtnPressed();
    Close();
}

// The flag is stored first because RefreshAdsButton reads it, and it is remembered so that Init,
// Open and ReplaceCatalogue can refresh the button without a new report.
void ShopMenu::VideoAvailable(bool isAvailable, std::int32_t lastMatch3LevelWon) {
    _isAdAvailable = isAvailable;
    AdReceiverWindow::VideoAvailable(isAvailable, lastMatch3LevelWon);
    RefreshAdsButton(lastMatch3LevelWon);
}

void ShopMenu::RefreshAdsButton(std::int32_t lastMatch3LevelWon) {
    // Both conditions must hold: with a video ready, level 1 keeps the button hidden and level 2
    // shows it; without a video it is hidden at any level.
    if (auto* b = watchAdsBtn.Get()) b->sceneObject().SetActive(lastMatch3LevelWon > 1 && _isAdAvailable);
}

// A fallback for windows whose `watchAdsBtn` is not set. The first button with a fitting name
// wins, and the close button is passed over whatever it is called. If none fits, the reference
// stays empty and the code that uses it skips it.
void ShopMenu::ResolveAdsButton() {
    if (watchAdsBtn) return;
    // `true` includes inactive buttons, which matters because RefreshAdsButton may have switched
    // the wanted one off.
    for (Button* button : sceneObject().GetComponentsInChildren<Button>(true)) {
        if (closeBtn && button == closeBtn.Get()) continue;
        if (NameHasAd(button->sceneObject().name())) {
            watchAdsBtn = button;
            return;
        }
    }
}

// Only adds buttons, so callers run ClearBtns first; otherwise the old set would stay beside the
// new one. A product whose template or row is missing is skipped.
void ShopMenu::SetUpShopBtns() {
    if (!_shopData) return;
    auto add = [this](const Payment::Product& product, ShopButton* model, RectTransform* parent) {
        if (!model || !parent) return;
        SceneObject& object = Instantiate(model->sceneObject(), &parent->sceneObject());
        object.SetActive(true);
        // Asks for the shared base type, so one lambda serves both simple and bundle clones.
        auto* button = object.GetComponent<ShopButton>();
        button->Init(product, currencyImages, buttonImages);
        _shopBtns.emplace_back(button);
    };
    // Simples must come before bundles: SetRectSizes takes the first button's width for simples
    // and the last one's for bundles.
    for (const auto& product : _shopData->NormalProducts) add(product, simpleTemplate.Get(), simplesParent.Get());
    for (const auto& product : _shopData->PackageProducts) add(product, bundleTemplate.Get(), bundlesParent.Get());
    for (auto& ref : _shopBtns) {
        if (ShopButton* button = ref.Get())
            _shopBtnConnections += button->ShopBtnClicked.Subscribe([this](const Payment::Product& p) { Btn_ShopBtnClicked(p); });
    }
    SetRectSizes(static_cast<int>(_shopData->PackageProducts.size()), static_cast<int>(_shopData->NormalProducts.size()));
}

// Sizes the rows and the scrolled content, then places each button. With 2 bundles of width 420
// and 5 simples of width 300, the bundle row is 840 + 90 = 930 wide, the simples fill 3 columns in
// 900 + 140 = 1040, their row starts at 60 + 930 + 60 = 1050, and the content becomes 1040 + 930 +
// 350 = 2320.
void ShopMenu::SetRectSizes(int bundleCount, int simpleCount) {
    // An empty catalogue opens empty: there is no button to measure.
    if (_shopBtns.empty()) return;
    // If the catalogue has only one kind, both ends of the list are that kind, but the other
    // kind's count is 0 and its width is multiplied away.
    const float lastWidth = WidthOf(_shopBtns.back());
    const float firstWidth = WidthOf(_shopBtns.front());
    // With a count of 0 the sum would be -10; the clamp turns that into an empty row.
    const float bundlesWidth = std::max(0.0f, lastWidth * bundleCount + (bundleCount * Spacing - 10));
    // Two simples share a column and an odd one gets a column of its own: 4 give 2 columns, 5 give
    // 3.
    const int columns = simpleCount / 2 + (simpleCount % 2);
    const float simplesWidth = std::max(0.0f, firstWidth * columns + (columns * Spacing - 10));
    RectTransform* bundles = bundlesParent.Get();
    RectTransform* simples = simplesParent.Get();
    if (bundles) {
        bundles->SetSizeDelta({bundlesWidth, bundles->sizeDelta().y});
        bundles->SetAnchoredPosition({Margin, 0});
    }
    if (simples) {
        simples->SetSizeDelta({simplesWidth, simples->sizeDelta().y});
        // The second margin separates the simples from the bundles. Without bundles the row starts
        // at 60 instead of 120.
        simples->SetAnchoredPosition({Margin + bundlesWidth + (bundleCount > 0 ? Margin : 0), 0});
    }
    // The rows' common parent is the scrolled content; its width sets how far the player can
    // scroll.
    RectTransform* parent = bundles && bundles->sceneObject().parent() ? bundles->sceneObject().parent()->GetComponent<RectTransform>() : nullptr;
    if (parent) parent->SetSizeDelta({simplesWidth + bundlesWidth + 350, parent->sizeDelta().y});

    // The buttons in their rows: bundles side by side, simples in two rows of `columns`.
    int simple = 0, bundle = 0;
    for (auto& ref : _shopBtns) {
        ShopButton* button = ref.Get();
        // A button that is gone does not advance the counters, so the ones after it close the gap.
        if (!button) continue;
        auto* rt = button->sceneObject().GetComponent<RectTransform>();
        if (!rt) continue;
        const Vector2 size = rt->sizeDelta();
        rt->SetAnchors({0, 0.5f}, {0, 0.5f});
        if (dynamic_cast<BundleShopBtn*>(button)) {
            // x is the card's centre, measured from the row's left edge: with width 420 the
            // centres are 210, 680, 1150.
            rt->SetAnchoredPosition({size.x / 2 + bundle * (size.x + Spacing), 0});
            ++bundle;
        } else {
            // Fills column by column, upper place first. For 300 x 330 cards, index 3 lands in
            // column 1 on the lower row: x = 150 + 350 = 500, y = -(165 + 20) = -185.
            const int column = simple / 2;
            const float y = simple % 2 == 0 ? size.y / 2 + RowGap : -(size.y / 2 + RowGap);
            rt->SetAnchoredPosition({size.x / 2 + column * (size.x + Spacing), y});
            ++simple;
        }
    }
}

// Connections are cut before the buttons are destroyed, so a button on its way out can no longer
// start a purchase. Calling it on an empty list does nothing.
void ShopMenu::ClearBtns() {
    _shopBtnConnections.DisconnectAll();
    for (auto& ref : _shopBtns)
        if (ShopButton* button = ref.Get()) Platform::Destroy(button->sceneObject());
    _shopBtns.clear();
}

void ShopMenu::ClearChildren(RectTransform* container) {
    if (!container) return;
    SceneObject& object = container->sceneObject();
    // Runs from the last child to the first, so a removal does not shift the ones still to visit.
    // `i` stays one above the index because an unsigned counter cannot go below 0.
    for (std::size_t i = object.childCount(); i > 0; --i) Platform::Destroy(object.GetChild(i - 1));
}

void ShopMenu::ClearShopButtonParents() {
    ClearChildren(bundlesParent.Get());
    ClearChildren(simplesParent.Get());
}

// Lays out the whole catalogue again and switches on each button still alive; with everything
// shown, the more-offers button has no use and is hidden.
void ShopMenu::FullOpen() {
    if (_shopData)
        SetRectSizes(static_cast<int>(_shopData->PackageProducts.size()), static_cast<int>(_shopData->NormalProducts.size()));
    for (auto& ref : _shopBtns)
        if (ShopButton* button = ref.Get()) button->sceneObject().SetActive(true);
    if (auto* more = moreOffersBtn.Get()) more->sceneObject().SetActive(false);
}

// The callback runs in both cases: at once when there is no content panel, otherwise when the
// slide back ends. An empty callback is allowed.
void ShopMenu::ResetPos(std::function<void()> callback) {
    RectTransform* content = contentPanel.Get();
    if (!content) {
        if (callback) callback();
        return;
    }
    Tweens::AnchorPos(*content, _initPos, ResetPosSeconds).OnComplete([callback] {
        if (callback) callback();
    });
}

bool ShopMenu::ApplyPurchase(const Payment::Product& product) {
    // Init normally creates the handler. This covers an earlier call, when the profile held is
    // still null.
    if (!_rewardHandler) _rewardHandler = std::make_shared<ShopRewardHandler>(_profileV3, successScreen);
    return _rewardHandler->TryApplyPurchase(&product, true);
}

void ShopMenu::Btn_ShopBtnClicked(const Payment::Product& product) { _purchase = PurchaseAsync(Ref<ShopMenu>(this), product); }

// Both parameters are taken by value because they must live in the coroutine's frame: the button
// that raised the click, and its product, may be destroyed while the purchase is pending.
Task<Payment::ShopPurchaseAttemptResult> ShopMenu::PurchaseAsync(Ref<ShopMenu> self, Payment::Product product) {
    ShopMenu* menu = self.Get();
    if (!menu) co_return Payment::ShopPurchaseAttemptResult::Ignored();
    Payment::ShopPurchaseAttemptResult result;
    bool threw = false;
    try {
        // `&product` points into this coroutine's frame, which lasts across the wait. The shared
        // `_purchaseInFlight` set is the same for each purchase of this menu, which lets the flow
        // see attempts already under way.
        auto attempt = Payment::ShopIapFlow::TryPurchaseProductAsync(menu->_billingClient, menu->_shopData, menu->_profileV3,
                                                                     menu->successScreen, &product, true, menu->_purchaseInFlight);
        result = co_await attempt;
    } catch (...) {
        // The flow released everything; the player sees the default text.
        threw = true;
        result = Payment::ShopPurchaseAttemptResult::Failed(std::nullopt, false);
    }
    // The window may have been destroyed during the wait, so the pointer from before is not
    // reused. Without a menu nobody is told, but the result still reaches whoever holds the task.
    menu = self.Get();
    if (!menu) co_return result;
    if (!threw && (result.Success || result.WasCancelled || result.WasIgnored)) co_return result;
    std::string message = result.FailureMessage.value_or("");
    // A missing, empty or whitespace-only message is replaced, so listeners of PurchaseFailed
    // receive text they can show.
    if (message.find_first_not_of(" \t\r\n") == std::string::npos) message = DefaultFailureMessage;
    menu->PurchaseFailed.Raise(message);
    co_return result;
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
