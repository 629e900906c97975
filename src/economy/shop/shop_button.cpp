/*
 * Fills the shop's product buttons and reports presses on them. A concrete button's Init first
 * calls InitBase, which keeps a copy of the product and sets picture, name and prices, then adds
 * its own gem amount or bundle items. Enabling connects the buy button, and a press raises
 * ShopBtnClicked with the kept product. The picture and icon lookups share one placeholder sprite
 * and one set of logged names. A copied button takes the references but neither the product nor
 * the connection, so it needs its own Init.
 */
#include "economy/shop/shop_button.h"

#include "core/logging/log.h"
#include "platform/scene/scene_object.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using namespace Platform::UI;
using Economy::CurrencyName;

namespace {
constexpr std::string_view Channel = "Shop";

std::set<std::string>& LoggedMissing() {
    static std::set<std::string> logged;
    return logged;
}

void LogMissingOnce(const std::string& what) {
    // insert reports false in second when the text is already in the set, which ends repeat calls
    // here.
    if (!LoggedMissing().insert(what).second) return;
    Logger::Log::Warn(Channel, "[ShopMenu] No " + what + "; a placeholder is drawn.");
}

std::shared_ptr<UiSprite> Placeholder() {
    static std::shared_ptr<UiSprite> sprite = UiSprite::White();
    return sprite;
}
}  // namespace

std::string FormatThousands(std::uint32_t value) {
    // Zero gives an empty string, so labels built from it show no digits.
    if (value == 0) return "";
    std::string digits = std::to_string(value);
    std::string out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes in where the digits left are a multiple of three: for 45000, n is 5 and i =
        // 2 leaves 3, giving "45,000". The i > 0 test prevents a leading comma for lengths such as
        // 6.
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[static_cast<std::size_t>(i)];
    }
    return out;
}

std::string FormatToman(std::uint32_t value) { return FormatThousands(value) + " تومان"; }

// Rounding matters because the division and multiplication are inexact: 29 comes back as slightly
// less than 29, and truncation would print "28%".
std::string FormatDiscount(std::int32_t discountPercent) {
    // "0%" of the fraction: the number rounded to a whole percent.
    return std::to_string(static_cast<long long>(std::llround(discountPercent / 100.0 * 100.0))) + "%";
}

// ---- ShopButton ----

ShopButton::ShopButton(const ShopButton& o)
    : Component(o),
      Image(o.Image),
      Price(o.Price),
      ShowName(o.ShowName),
      discountBadge(o.discountBadge),
      discountRedLine(o.discountRedLine),
      paidPrice(o.paidPrice),
      discountText(o.discountText),
      buyButton(o.buyButton) {}

// The copy constructor copies references that still point at the original's parts; this pass moves
// them to the clone's. A new Ref member has to be added in both places.
void ShopButton::RemapRefs(const RefRemapper& r) {
    Component::RemapRefs(r);
    r.Remap(Image);
    r.Remap(Price);
    r.Remap(ShowName);
    r.Remap(discountBadge);
    r.Remap(discountRedLine);
    r.Remap(paidPrice);
    r.Remap(discountText);
    r.Remap(buyButton);
}

void ShopButton::ResetStatics() { LoggedMissing().clear(); }

// A pair with the right name but no sprite is passed over, so a later pair for the same name can
// still supply the picture.
std::shared_ptr<UiSprite> ShopButton::PictureFor(Payment::ShopBtnImageName name, const std::vector<ShopButtonImagePair>& pairs) {
    for (const auto& pair : pairs)
        if (pair.imageName == name && pair.sprite) return pair.sprite;
    LogMissingOnce(std::string("button picture for ") + Payment::ToString(name));
    return Placeholder();
}

std::shared_ptr<UiSprite> ShopButton::IconFor(CurrencyName currency, const std::vector<CurrencyImagePair>& pairs) {
    for (const auto& pair : pairs)
        if (pair.currencyName == currency && pair.sprite) return pair.sprite;
    LogMissingOnce("currency icon for " + Economy::CurrencyNameText(currency));
    return Placeholder();
}

void ShopButton::InitBase(const Payment::Product& product, const std::vector<ShopButtonImagePair>& buttonImages) {
    // Kept by value, so a later press does not depend on the caller's product still existing.
    _product = product;
    if (auto* image = Image.Get()) image->SetSprite(PictureFor(product.ShopBtnImage, buttonImages));
    if (auto* name = ShowName.Get()) name->SetText(product.Name);
    ApplyDiscountDisplay(product);
}

void ShopButton::ApplyDiscountDisplay(const Payment::Product& product) {
    // The stored percentage alone decides, and the two prices are not compared. With 25, 60000
    // before and 45000 now, the old price, red line and badge show beside "45,000"; with 0 or less
    // those three are hidden and only the paid price remains.
    const bool discounted = product.DiscountPercent >= 1;
    if (auto* old = Price.Get()) {
        old->sceneObject().SetActive(discounted);
        old->SetText(FormatToman(product.UnDiscountedPrice));
    }
    if (auto* line = discountRedLine.Get()) line->SetActive(discounted);
    if (auto* badge = discountBadge.Get()) badge->SetActive(discounted);
    if (auto* paid = paidPrice.Get()) paid->SetText(FormatToman(product.Price));
    if (auto* text = discountText.Get()) text->SetText(discounted ? FormatDiscount(product.DiscountPercent) : std::string());
}

void ShopButton::OnShopBtnClicked() {
    // A press before Init has no product and raises nothing.
    if (_product) ShopBtnClicked.Raise(*_product);
}

void ShopButton::OnEnable() {
    // buyButton has to be set before the component is enabled, since an empty reference connects
    // nothing until the next enabling.
    if (auto* b = buyButton.Get()) _buy = b->onClick.Subscribe([this] { OnShopBtnClicked(); });
}

void ShopButton::OnDisable() { _buy.Disconnect(); }

// ---- SimpleShopBtn ----

void SimpleShopBtn::Init(const Payment::Product& product, const std::vector<CurrencyImagePair>&,
                         const std::vector<ShopButtonImagePair>& buttonImages) {
    // The currency images go unused here, because this button shows only a gem amount.
    InitBase(product, buttonImages);
    for (const auto& earning : product.Earnings) {
        // Other currencies are skipped; with several Gem entries the last one's amount stays on
        // the label.
        if (earning.CurrencyToGet != CurrencyName::Gem) continue;
        if (auto* gems = gemAmount.Get()) gems->SetText(FormatThousands(earning.AmountToGet));
    }
}

void SimpleShopBtn::RemapRefs(const RefRemapper& r) {
    ShopButton::RemapRefs(r);
    r.Remap(gemAmount);
}

// ---- BundleElement ----

std::string BundleElement::CountText(CurrencyName currency, std::uint32_t amount) {
    // Energy amounts are shown as minutes; other currencies are counts, so 2 becomes "X2".
    if (currency == CurrencyName::Energy) return std::to_string(amount) + "دقیقه";
    return "X" + std::to_string(amount);
}

void BundleElement::Init(std::shared_ptr<UiSprite> sprite, CurrencyName currency, std::uint32_t amount) {
    if (auto* i = icon.Get()) i->SetSprite(std::move(sprite));
    if (auto* c = count.Get()) c->SetText(CountText(currency, amount));
}

void BundleElement::RemapRefs(const RefRemapper& r) {
    Component::RemapRefs(r);
    r.Remap(icon);
    r.Remap(count);
}

// ---- BundleShopBtn ----

void BundleShopBtn::Init(const Payment::Product& product, const std::vector<CurrencyImagePair>& currencyImages,
                         const std::vector<ShopButtonImagePair>& buttonImages) {
    InitBase(product, buttonImages);
    SceneObject* parent = itemsParent.Get();
    BundleElement* model = elementTemplate.Get();
    int index = 0;
    for (const auto& earning : product.Earnings) {
        // Gems go to their own label and take no place in the item row.
        if (earning.CurrencyToGet == CurrencyName::Gem) {
            if (auto* gems = gemAmount.Get()) gems->SetText(FormatThousands(earning.AmountToGet));
            continue;
        }
        // Without a parent or a template no items are made, yet the gem amount is still filled in.
        if (!parent || !model) continue;
        SceneObject& item = Instantiate(model->sceneObject(), parent);
        item.SetName("Item" + std::to_string(index++));
        // A clone may take over the template's inactive state, so it is switched on explicitly.
        item.SetActive(true);
        if (auto* element = item.GetComponent<BundleElement>())
            element->Init(IconFor(earning.CurrencyToGet, currencyImages), earning.CurrencyToGet, earning.AmountToGet);
    }
    // The items sit side by side, centred under the gem amount.
    if (parent) {
        // Gathers the children to lay out, leaving out the template, which may sit under the same
        // parent and would otherwise take a slot.
        std::vector<SceneObject*> items;
        for (std::size_t i = 0; i < parent->childCount(); ++i)
            if (parent->GetChild(i).GetComponent<BundleElement>() && &parent->GetChild(i) != &model->sceneObject())
                items.push_back(&parent->GetChild(i));
        // More items than the row holds are drawn smaller, so the last one stays on the card.
        const float width = parent->GetComponent<RectTransform>() ? parent->GetComponent<RectTransform>()->size().x : 400;
        const float count = static_cast<float>(items.size());
        // Five items in a width of 400 need 590 at full size, so the scale is about 0.68, the step
        // 80 and the positions run from -160 to 160. Two items keep scale 1 and sit at -59 and 59.
        // The count test avoids dividing by zero.
        const float scale = count > 0 ? std::min(1.0f, width / (118 * count)) : 1.0f;
        const float step = 118 * scale;
        const float start = -step * (count - 1) / 2;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (auto* rt = items[i]->GetComponent<RectTransform>()) {
                rt->SetAnchoredPosition({start + step * static_cast<float>(i), 0});
                items[i]->SetLocalScale({scale, scale, 1});
            }
    }
}

// Reads the list from the parent's children on each call, in child order; the pointers last only
// as long as those items do.
std::vector<BundleElement*> BundleShopBtn::Elements() const {
    std::vector<BundleElement*> out;
    SceneObject* parent = itemsParent.Get();
    if (!parent) return out;
    for (std::size_t i = 0; i < parent->childCount(); ++i) {
        SceneObject& child = parent->GetChild(i);
        // The template is not a listed item; the reference is tested first because it may be
        // empty.
        if (elementTemplate && &child == &elementTemplate->sceneObject()) continue;
        if (auto* e = child.GetComponent<BundleElement>()) out.push_back(e);
    }
    return out;
}

void BundleShopBtn::RemapRefs(const RefRemapper& r) {
    ShopButton::RemapRefs(r);
    r.Remap(gemAmount);
    r.Remap(itemsParent);
    r.Remap(elementTemplate);
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
