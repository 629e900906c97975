#pragma once
// The shop window's product buttons: a simple one per gem product and a bundle one per package,
// each with its picture, name, gem amount, price in toman and discount; a bundle also lists its
// other items (BundleElement). Pressing the buy button raises ShopBtnClicked with the product.
// A picture or currency icon without a pair is drawn with a placeholder and logged once.

#include "economy/currency_name.h"
#include "economy/shop/product.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::HomeDesign::Ui_Menus {

struct CurrencyImagePair {
    Economy::CurrencyName currencyName = Economy::CurrencyName::Coin;
    std::shared_ptr<Platform::UI::UiSprite> sprite;
};

struct ShopButtonImagePair {
    Quillmoor::Payment::ShopBtnImageName imageName = Quillmoor::Payment::ShopBtnImageName::GemShopLvl01;
    std::shared_ptr<Platform::UI::UiSprite> sprite;
};

// "45,000" ("##,###": no digits for 0).
std::string FormatThousands(std::uint32_t value);
// "45,000 تومان"
std::string FormatToman(std::uint32_t value);
// "25%"
std::string FormatDiscount(std::int32_t discountPercent);

class ShopButton : public Platform::Component {
public:
    ShopButton() = default;
    ShopButton(const ShopButton& o);

    Platform::Event<const Quillmoor::Payment::Product&> ShopBtnClicked;

    Platform::Ref<Platform::UI::Image> Image;
    Platform::Ref<Platform::UI::TextLabel> Price;  // the price before the discount
    Platform::Ref<Platform::UI::TextLabel> ShowName;
    Platform::Ref<Platform::SceneObject> discountBadge;
    Platform::Ref<Platform::SceneObject> discountRedLine;
    Platform::Ref<Platform::UI::TextLabel> paidPrice;
    Platform::Ref<Platform::UI::TextLabel> discountText;
    Platform::Ref<Platform::UI::Button> buyButton;

    const std::optional<Quillmoor::Payment::Product>& Product() const { return _product; }

    virtual void Init(const Quillmoor::Payment::Product& product, const std::vector<CurrencyImagePair>& currencyImages,
                      const std::vector<ShopButtonImagePair>& buttonImages) = 0;
    virtual void OnShopBtnClicked();

    void ApplyDiscountDisplay(const Quillmoor::Payment::Product& product);

    void RemapRefs(const Platform::RefRemapper& r) override;

    // The sprite of the first pair for `name`, or a placeholder (logged once per name).
    static std::shared_ptr<Platform::UI::UiSprite> PictureFor(Quillmoor::Payment::ShopBtnImageName name,
                                                              const std::vector<ShopButtonImagePair>& pairs);
    static std::shared_ptr<Platform::UI::UiSprite> IconFor(Economy::CurrencyName currency,
                                                           const std::vector<CurrencyImagePair>& pairs);
    // Tests: forget which missing pairs were logged.
    static void ResetStatics();

protected:
    void InitBase(const Quillmoor::Payment::Product& product, const std::vector<ShopButtonImagePair>& buttonImages);
    void OnEnable() override;
    void OnDisable() override;

private:
    std::optional<Quillmoor::Payment::Product> _product;
    Platform::ScopedConnection _buy;
};

class SimpleShopBtn : public ShopButton {
public:
    SimpleShopBtn() = default;
    SimpleShopBtn(const SimpleShopBtn& o) : ShopButton(o), gemAmount(o.gemAmount) {}

    Platform::Ref<Platform::UI::TextLabel> gemAmount;

    void Init(const Quillmoor::Payment::Product& product, const std::vector<CurrencyImagePair>& currencyImages,
              const std::vector<ShopButtonImagePair>& buttonImages) override;
    void RemapRefs(const Platform::RefRemapper& r) override;
};

class BundleElement : public Platform::Component {
public:
    BundleElement() = default;
    BundleElement(const BundleElement& o) : Platform::Component(o), icon(o.icon), count(o.count) {}

    Platform::Ref<Platform::UI::Image> icon;
    Platform::Ref<Platform::UI::TextLabel> count;

    // "60دقیقه" for minutes of infinite energy, "X2" for any other currency.
    void Init(std::shared_ptr<Platform::UI::UiSprite> sprite, Economy::CurrencyName currency, std::uint32_t amount);
    static std::string CountText(Economy::CurrencyName currency, std::uint32_t amount);
    void RemapRefs(const Platform::RefRemapper& r) override;
};

class BundleShopBtn : public ShopButton {
public:
    BundleShopBtn() = default;
    BundleShopBtn(const BundleShopBtn& o) : ShopButton(o), gemAmount(o.gemAmount), itemsParent(o.itemsParent), elementTemplate(o.elementTemplate) {}

    Platform::Ref<Platform::UI::TextLabel> gemAmount;
    Platform::Ref<Platform::SceneObject> itemsParent;
    Platform::Ref<BundleElement> elementTemplate;

    void Init(const Quillmoor::Payment::Product& product, const std::vector<CurrencyImagePair>& currencyImages,
              const std::vector<ShopButtonImagePair>& buttonImages) override;
    // The items now listed.
    std::vector<BundleElement*> Elements() const;
    void RemapRefs(const Platform::RefRemapper& r) override;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
