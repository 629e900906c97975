#pragma once
// One page of the special offers window: the offer's character, picture, name, earned items,
// discount, old and new price, its buy button and a countdown that runs once a second while the
// page shows. A page whose time is up hides itself; the window's next availability check decides
// whether it comes back.
//   IShopOffersProfile - the player's profile as the offers window uses it (filled by the
//                        profile's folder, which holds the offers' availability rule)

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/content/asset_loader.h"
#include "core/ui/window.h"
#include "economy/earning_ui.h"
#include "economy/shop/shop_data.h"
#include "platform/scene/ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class IShopOffersProfile {
public:
    virtual ~IShopOffersProfile() = default;
    // The offer's availability rule for the reference stage (the profile's non-challenge stage
    // with the highest Index above 0); may write the offer's first-seen time into the profile.
    virtual bool IsOfferAvailable(Profile::ShopOfferData& offer) = 0;
    virtual std::optional<std::int32_t> FindIntVariable(const std::string& name) const = 0;
    virtual void SetIntVariable(const std::string& name, std::int32_t value) = 0;
    // Creates the variable with 0 first when missing.
    virtual void AddToIntVariable(const std::string& name, std::int32_t delta) = 0;
    virtual void SetStringVariable(const std::string& name, const std::string& value) = 0;
    // Stores the offers' shown and bought records (the profile's save for the shop's records).
    virtual void SaveOfferRecords() = 0;
};

class ShopOfferElement : public Core::Modules::GUI::Window {
public:
    static constexpr const char* PicturesFolder = "UserInterface/GenericUi/DailyReward/";
    static constexpr const char* DefaultPicture = "UserInterface/GenericUi/DailyReward/red_yellow_box";
    static constexpr const char* ShopSourcePrefix = "ShopOffer:";
    static constexpr const char* ShopSourceSuffix = ":ShopOfferPurchaseSuccess";
    static constexpr float CheckSeconds = 1.0f;

    ShopOfferElement() = default;
    ShopOfferElement(const ShopOfferElement& o)
        : Window(o),
          earningUI(o.earningUI),
          offerImage(o.offerImage),
          headerText(o.headerText),
          timeLeftText(o.timeLeftText),
          discountText(o.discountText),
          priceText(o.priceText),
          oldPriceText(o.oldPriceText),
          characterImage(o.characterImage),
          buyButton(o.buyButton),
          closeButton(o.closeButton) {}

    Platform::Ref<Economy::EarningUI> earningUI;
    Platform::Ref<Platform::UI::Image> offerImage;
    Platform::Ref<Platform::UI::TextLabel> headerText;
    Platform::Ref<Platform::UI::TextLabel> timeLeftText;
    Platform::Ref<Platform::UI::TextLabel> discountText;
    Platform::Ref<Platform::UI::TextLabel> priceText;
    Platform::Ref<Platform::UI::TextLabel> oldPriceText;
    Platform::Ref<Platform::UI::Image> characterImage;
    Platform::Ref<Platform::UI::Button> buyButton;
    Platform::Ref<Platform::UI::Button> closeButton;

    Platform::Event<const Profile::ShopOfferData&> OnShopBtnClicked;

    // The page template with its own art under `parent` (inactive).
    static ShopOfferElement& Build(Platform::SceneObject& parent, const char* name = "ShopOfferElement");

    using Window::Init;
    void Init(std::shared_ptr<Profile::ShopOfferData> offer, std::shared_ptr<IShopOffersProfile> profile,
              std::shared_ptr<Core::AssetStreaming::AssetLoader> loader);
    void CheckForExpiry();
    // The weekend rule of the offer's time left, from `time` instead of now.
    Platform::TimeSpan GetTimeToExpiry(Platform::DateTime time) const;
    void Buy();
    void CloseBTNPressed() { Close(); }

    const std::shared_ptr<Profile::ShopOfferData>& Offer() const { return _shopOfferData; }

    // "26:0:0": whole hours, minutes and seconds without leading zeros.
    static std::string TimeLeftText(Platform::TimeSpan t);
    // "{0:##.#}%" of a whole percentage: "30%" (0 leaves only "%").
    static std::string DiscountText(std::int32_t percent);
    // "{0:##,###}تومان": "45,000تومان".
    static std::string PriceText(std::uint32_t toman);
    // The character's key: "Kelvra_Excited" for a name that is empty or has no "_".
    static std::string CharacterKey(const std::optional<std::string>& spriteName);
    // The built-in picture's path for a sprite name.
    static std::string PicturePath(const std::optional<std::string>& spriteName);
    // A built-in sprite by path: the game's own art at "art/sprites/<path>.svg"; null when absent.
    static std::shared_ptr<Platform::UI::UiSprite> BuiltInSprite(std::string_view path);

    void RemapRefs(const Platform::RefRemapper& r) override {
        Window::RemapRefs(r);
        r.Remap(earningUI);
        r.Remap(offerImage);
        r.Remap(headerText);
        r.Remap(timeLeftText);
        r.Remap(discountText);
        r.Remap(priceText);
        r.Remap(oldPriceText);
        r.Remap(characterImage);
        r.Remap(buyButton);
        r.Remap(closeButton);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;
    // The countdown runs here rather than in a routine: a page that hides itself would end the
    // routine it runs in.
    void Update() override;

private:
    void ShowPrices();

    std::shared_ptr<Profile::ShopOfferData> _shopOfferData;
    std::shared_ptr<IShopOffersProfile> _playerProfileV3;
    double _sinceCheck = 0;
    Platform::ConnectionBag _buttons;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
