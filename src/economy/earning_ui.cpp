#include "economy/earning_ui.h"

#include "core/startup/startup_art.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/ease.h"
#include "platform/tween/shortcuts.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

#include <string>

namespace Quillmoor::Economy {

using namespace Platform;
using namespace Platform::UI;
using HomeDesign::Controllers::StartupArt;

const char* EarningUI::IconOf(CurrencyName currency) {
    switch (currency) {
        case CurrencyName::Coin: return "art/ui/icon_coin.svg";
        case CurrencyName::Gem: return "art/ui/icon_gem.svg";
        case CurrencyName::Coupon: return "art/ui/icon_coupon.svg";
        case CurrencyName::Energy: return "art/ui/icon_energy.svg";
        case CurrencyName::PreGameBlasterPowerUp: return "art/ui/powerup_pregame_blaster.svg";
        case CurrencyName::InGameBlasterPowerUp: return "art/ui/powerup_ingame_blaster.svg";
        case CurrencyName::HammerPowerUp: return "art/ui/powerup_hammer.svg";
        case CurrencyName::PreGameRainbowPowerUp: return "art/ui/powerup_pregame_rainbow.svg";
        case CurrencyName::InGameRainbowPowerUp: return "art/ui/powerup_ingame_rainbow.svg";
        case CurrencyName::SquarePowerUp: return "art/ui/powerup_square.svg";
        case CurrencyName::FatPowerUp: return "art/ui/powerup_fat.svg";
        case CurrencyName::ExtraMovePack: return "art/ui/icon_moves.svg";
        case CurrencyName::LuxuryDollar: return "art/ui/icon_star.svg";
    }
    return "art/ui/icon_star.svg";
}

void EarningUI::Init(std::vector<Payment::ProductEarning> earnings) {
    _earnings = std::move(earnings);
    _hasList = true;
    Replay();
}

int EarningUI::RowCount() const {
    const SceneObject* parent = rowParent.Get();
    if (!parent) parent = &sceneObject();
    return static_cast<int>(parent->childCount());
}

void EarningUI::Replay() {
    if (!isActiveAndEnabled() || !_hasList) return;
    SceneObject& parent = rowParent.Get() ? *rowParent.Get() : sceneObject();
    while (parent.childCount() > 0) DestroyImmediate(parent.GetChild(parent.childCount() - 1));
    const float top = (static_cast<float>(_earnings.size()) - 1) * RowSpacing / 2;
    for (std::size_t i = 0; i < _earnings.size(); ++i) {
        const auto& e = _earnings[i];
        RectTransform& row = EnsureRectTransform(parent.CreateChild("Earning" + std::to_string(i)));
        row.SetSizeDelta({360, 88});
        row.SetAnchoredPosition({0, top - static_cast<float>(i) * RowSpacing});
        RectTransform& icon = EnsureRectTransform(row.sceneObject().CreateChild("Icon"));
        icon.SetSizeDelta({72, 72});
        icon.SetAnchoredPosition({100, 0});
        icon.sceneObject().AddComponent<UI::Image>().SetSprite(StartupArt::Sprite(IconOf(e.CurrencyToGet), 72, 72));
        RectTransform& amount = EnsureRectTransform(row.sceneObject().CreateChild("Amount"));
        amount.SetSizeDelta({220, 80});
        amount.SetAnchoredPosition({-50, 0});
        auto& label = amount.sceneObject().AddComponent<TextLabel>();
        label.SetFontSize(40);
        label.SetColor(Color::White());
        label.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
        label.raycastTarget = false;
        label.SetText("x" + std::to_string(e.AmountToGet));
        row.sceneObject().SetLocalScale({0, 0, 1});
        Tweens::Scale(row.sceneObject(), 1.0f, PopSeconds)
            .SetDelay(PopDelaySeconds * static_cast<float>(i))
            .SetEase(Ease::OutBack)
            .SetUpdate(true);
    }
}

}  // namespace Quillmoor::Economy
