/*
 * Builds and drives a page that presents one timed shop offer with its pictures, earnings, prices
 * and countdown. Build creates the page hidden, Init stores the offer and fills the page, and
 * OnEnable refreshes the prices and checks the time left. While the page is shown, Update repeats
 * that check at intervals, and the page hides itself once the time has run out. Buy does not
 * charge anything: it records where the purchase came from and raises OnShopBtnClicked for a
 * listener to act on.
 */
#include "economy/shop/shop_offer_element.h"
#include "core/ui/layout_node.h"

#include "core/content/character_cache.h"
#include "core/startup/startup_art.h"
#include "core/ui/palette.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/ui/rect_transform.h"
#include "platform/util/number_format.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using namespace Platform::UI;
using Core::Modules::GUI::Node;
using Controllers::StartupArt;
using Core::AssetStreaming::CharacterCache;

namespace {
TextLabel& Text(SceneObject& parent, const char* name, Vector2 size, Vector2 pos, float fontSize,
                Color color) {
    auto& label = Node(parent, name, size, pos).sceneObject().AddComponent<TextLabel>();
    label.SetFontSize(fontSize);
    label.SetColor(color);
    label.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    label.raycastTarget = false;
    return label;
}

// Starts without a sprite; Init supplies one. Keeping the aspect lets art of any shape fit the box
// without distortion.
UI::Image& Picture(SceneObject& parent, const char* name, Vector2 size, Vector2 pos) {
    auto& img = Node(parent, name, size, pos).sceneObject().AddComponent<UI::Image>();
    img.SetPreserveAspect(true);
    img.raycastTarget = false;
    return img;
}

Button& ArtButton(SceneObject& parent, const char* name, const char* art, Vector2 size, Vector2 pos) {
    RectTransform& rt = Node(parent, name, size, pos);
    // The art must accept taps, or the Button on the same object would receive none.
    StartupArt::Fill(rt, art, size).raycastTarget = true;
    return rt.sceneObject().AddComponent<Button>();
}
}  // namespace

ShopOfferElement& ShopOfferElement::Build(SceneObject& parent, const char* name) {
    RectTransform& root = Node(parent, name, {600, 900}, {0, 0});
    // Sliced: the square frame art would shrink to its own aspect inside the tall page.
    StartupArt::Fill(root, "art/ui/panel.svg", {600, 900});
    SceneObject& o = root.sceneObject();
    TextLabel& header = Text(o, "Header", {440, 70}, {0, 380}, 42, Core::Modules::GUI::Palette::Ink);
    header.SetBold(true);
    TextLabel& discount = Text(o, "Discount", {160, 50}, {0, 318}, 34, Core::Modules::GUI::Palette::Rose);
    // Digits with a percent sign are laid out left to right so that the sign stays behind the
    // number.
    discount.SetDirection(TextDirection::LeftToRight);
    UI::Image& character = Picture(o, "Character", {200, 200}, {-140, 195});
    UI::Image& picture = Picture(o, "OfferPicture", {220, 200}, {140, 195});
    // The gem panel takes the top of the list, the other earnings one row under it.
    RectTransform& earnedRt = Node(o, "EarnedItems", {520, 320}, {0, -80});
    Economy::EarningUI::AddEarningsGrid(earnedRt.sceneObject(), TextAnchor::LowerCenter);
    auto& earned = earnedRt.sceneObject().AddComponent<Economy::EarningUI>();
    earned.countColor = Core::Modules::GUI::Palette::Ink;
    TextLabel& timeLeft = Text(o, "TimeLeft", {300, 44}, {0, -268}, 34, Core::Modules::GUI::Palette::Ink);
    timeLeft.SetDirection(TextDirection::LeftToRight);
    TextLabel& oldPrice = Text(o, "OldPrice", {320, 40}, {0, -312}, 28, Color{0.45f, 0.45f, 0.45f, 1});
    Button& buy = ArtButton(o, "BuyButton", "art/ui/button.svg", {330, 90}, {0, -388});
    TextLabel& price = Text(buy.sceneObject(), "Price", {310, 80}, {0, 0}, 36, Color::White());
    Button& close = ArtButton(o, "CloseButton", "art/ui/icon_close.svg", {70, 70}, {255, 405});

    auto& page = o.AddComponent<ShopOfferElement>();
    page.earningUI = &earned;
    page.offerImage = &picture;
    page.headerText = &header;
    page.timeLeftText = &timeLeft;
    page.discountText = &discount;
    page.priceText = &price;
    page.oldPriceText = &oldPrice;
    page.characterImage = &character;
    page.buyButton = &buy;
    page.closeButton = &close;
    o.SetActive(false);
    return page;
}

// The loader goes to the character cache before the first lookup below; a null loader leaves the
// cache as it is. With a null offer the page keeps its current look. An offer without a product
// gets an empty header, and its earnings and prices are not touched.
void ShopOfferElement::Init(std::shared_ptr<Profile::ShopOfferData> offer,
                            std::shared_ptr<IShopOffersProfile> profile,
                            std::shared_ptr<Core::AssetStreaming::AssetLoader> loader) {
    if (loader) CharacterCache::Initialize(loader);
    _shopOfferData = std::move(offer);
    _playerProfileV3 = std::move(profile);
    if (!_shopOfferData) return;
    if (auto* image = characterImage.Get())
        if (auto sprite = CharacterCache::GetCharacter(CharacterKey(_shopOfferData->CharacterSpriteName)))
            image->SetSprite(UiSprite::FromSprite(*sprite));
    // A picture that is not built in leaves the template's own.
    if (auto* image = offerImage.Get())
        if (auto sprite = BuiltInSprite(PicturePath(_shopOfferData->ProductSpriteName)))
            image->SetSprite(sprite);
    const Payment::Product* product =
        _shopOfferData->ShopOfferProduct ? &*_shopOfferData->ShopOfferProduct : nullptr;
    if (auto* t = headerText.Get()) t->SetText(product ? product->Name : std::string());
    if (auto* e = earningUI.Get(); e && product) e->Init(product->Earnings);
    ShowPrices();
}

// Called from Init and again at each enabling, so a page shown later displays the offer's current
// numbers. Without a product the labels keep their text.
void ShopOfferElement::ShowPrices() {
    const Payment::Product* product =
        _shopOfferData && _shopOfferData->ShopOfferProduct ? &*_shopOfferData->ShopOfferProduct : nullptr;
    if (!product) return;
    if (auto* t = discountText.Get()) t->SetText(DiscountText(product->DiscountPercent));
    if (auto* t = priceText.Get()) t->SetText(PriceText(product->Price));
    if (auto* t = oldPriceText.Get()) t->SetText(PriceText(product->UnDiscountedPrice));
}

void ShopOfferElement::OnEnable() {
    Window::OnEnable();
    // Subscribed before the offer is checked, so the close button works even on a page that has no
    // offer.
    if (auto* b = buyButton.Get()) _buttons += b->onClick.Subscribe([this] { Buy(); });
    if (auto* b = closeButton.Get()) _buttons += b->onClick.Subscribe([this] { CloseBTNPressed(); });
    if (!_shopOfferData) return;
    // The earned items replay by themselves when they are enabled with the page.
    ShowPrices();
    _sinceCheck = 0;
    // Last: the check may hide the page.
    CheckForExpiry();
}

void ShopOfferElement::OnDisable() {
    _buttons.DisconnectAll();
    Window::OnDisable();
}

void ShopOfferElement::Update() {
    Window::Update();
    // Unscaled time keeps the countdown going when game time is slowed or paused. The counter only
    // spaces out the checks; the time left is read from the offer, so dropping the overshoot below
    // causes no drift.
    _sinceCheck += Time::unscaledDeltaTime();
    if (_sinceCheck < CheckSeconds) return;
    _sinceCheck = 0;
    CheckForExpiry();
}

// The label is written before the page may be hidden. Only a negative time hides it: at exactly
// zero the page still stands, showing 0:0:0, until a later check.
void ShopOfferElement::CheckForExpiry() {
    if (!_shopOfferData || !sceneObject().activeInHierarchy()) return;
    const TimeSpan t = _shopOfferData->GetExpiryTime();
    if (auto* text = timeLeftText.Get()) text->SetText(TimeLeftText(t));
    if (t < TimeSpan()) sceneObject().SetActive(false);
}

// Answers for the given moment through the offer's weekend time, whereas CheckForExpiry asks for
// its expiry time. No offer gives zero.
TimeSpan ShopOfferElement::GetTimeToExpiry(DateTime time) const {
    return _shopOfferData ? _shopOfferData->WeekendTimeLeft(time) : TimeSpan();
}

void ShopOfferElement::Buy() {
    if (!_shopOfferData) return;
    // The source is stored before the event is raised, so listeners already find it in the
    // profile. ShopMenu::Close removes the variable of the same name. An offer without a unique
    // name leaves just the prefix and suffix.
    if (_playerProfileV3)
        _playerProfileV3->SetStringVariable(
            "CurrentShopSource", std::string(ShopSourcePrefix) +
                                     _shopOfferData->UniqueName.value_or(std::string()) + ShopSourceSuffix);
    OnShopBtnClicked.Raise(*_shopOfferData);
}

std::string ShopOfferElement::TimeLeftText(TimeSpan t) {
    // Days are folded into the hours and nothing is padded: 2 days, 3 hours, 5 minutes and 9
    // seconds give 2 * 24 + 3 = 51, shown as "51:5:9".
    const long long hours = static_cast<long long>(t.Days()) * 24 + t.Hours();
    return std::to_string(hours) + ":" + std::to_string(t.Minutes()) + ":" + std::to_string(t.Seconds());
}

std::string ShopOfferElement::DiscountText(std::int32_t percent) {
    // "##.#" writes no digit for zero, and a whole number has no fraction to show.
    return (percent == 0 ? std::string() : std::to_string(percent)) + "%";
}

// Groups the digits by thousands and puts the currency word right behind them without a space:
// 125000 becomes 125,000 followed by the word.
std::string ShopOfferElement::PriceText(std::uint32_t toman) {
    return FormatNumber(static_cast<std::uint64_t>(toman), "##,###") + "تومان";
}

// A usable key contains an underscore. A missing or empty name, or one like "fox", gives the
// fallback key, while "fox_happy" is passed on unchanged.
std::string ShopOfferElement::CharacterKey(const std::optional<std::string>& spriteName) {
    if (!spriteName || spriteName->empty() || spriteName->find('_') == std::string::npos)
        return std::string(CharacterCache::FallbackKey);
    return *spriteName;
}

// The result has neither root folder nor extension; BuiltInSprite adds both.
std::string ShopOfferElement::PicturePath(const std::optional<std::string>& spriteName) {
    if (!spriteName || spriteName->empty()) return DefaultPicture;
    return PicturesFolder + *spriteName;
}

std::shared_ptr<UiSprite> ShopOfferElement::BuiltInSprite(std::string_view path) {
    // Names that could leave the art folder are not looked up.
    if (path.find("..") != std::string_view::npos) return nullptr;
    const std::string file = "art/sprites/" + std::string(path) + ".svg";
    // Looked up first so that a picture that is not there yields null, on which Init keeps the
    // image already shown.
    if (!Resources::Locate(file)) return nullptr;
    return StartupArt::Sprite(file, 256, 256);
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
