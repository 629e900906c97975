#pragma once
// Earned currencies on screen. EarningUI shows a list of earnings: gems get their own panel
// (GemEarningUI: a pop-in icon, a count rolling up behind "+" and a burst of small gems), every
// other currency one element (PowerupEarningUIElement: its icon and a count-up), the elements
// revealed one after another on a grid of up to three columns. All of it runs on real time.
// A component set up without its panel, container or template builds plain ones of its own
// under itself: the gem panel first, then one element per currency in order of first use.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "economy/shop/product.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tasks/routine.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_types.h"

namespace Quillmoor::Platform {
class SceneObject;
}

namespace Quillmoor::Economy {

struct CurrencyImagePair {
    CurrencyName _name = CurrencyName::Coin;
    std::shared_ptr<Platform::UI::UiSprite> _sprite;
};

class GemEarningUI : public Platform::Component {
public:
    static constexpr int BurstCount = 8;

    GemEarningUI() = default;
    GemEarningUI(const GemEarningUI& o)
        : Component(o), _gemImage(o._gemImage), _gemCountText(o._gemCountText), _tweenTime(o._tweenTime),
          _widthPerCharacter(o._widthPerCharacter), _minTextWidth(o._minTextWidth) {}

    Platform::Ref<Platform::UI::Image> _gemImage;
    Platform::Ref<Platform::UI::TextLabel> _gemCountText;
    float _tweenTime = 1.2f;
    float _widthPerCharacter = 23;
    float _minTextWidth = 27;

    void Init(std::uint32_t count);
    void Show();
    void StopCelebration();

    std::uint32_t count() const { return _count; }
    bool IsCelebrating() const { return _celebration.IsActive(); }
    std::size_t burstCount() const;

    void RemapRefs(const Platform::RefRemapper& r) override {
        r.Remap(_gemImage);
        r.Remap(_gemCountText);
    }

protected:
    void OnDisable() override { StopCelebration(); }
    void OnDestroy() override { StopCelebration(); }

private:
    void DestroyBurst();
    void AddBurst(Platform::Sequence& sequence);

    std::uint32_t _count = 0;
    Platform::Sequence _celebration;
    Platform::Vector3 _iconScale{1, 1, 1};
    bool _scaleCaptured = false;
    std::vector<Platform::Ref<Platform::SceneObject>> _burstGems;
};

class PowerupEarningUIElement : public Platform::Component {
public:
    static constexpr const char* MinutesSuffix = "دقیقه";

    PowerupEarningUIElement() = default;
    PowerupEarningUIElement(const PowerupEarningUIElement& o)
        : Component(o), _powerupImage(o._powerupImage), _powerupCountText(o._powerupCountText),
          _tweenTime(o._tweenTime) {}

    Platform::Ref<Platform::UI::Image> _powerupImage;
    Platform::Ref<Platform::UI::TextLabel> _powerupCountText;
    float _tweenTime = 0.3f;

    void Init(const Payment::ProductEarning& earning, std::shared_ptr<Platform::UI::UiSprite> sprite);
    void Show();
    const Payment::ProductEarning& earning() const { return _earning; }
    // "x3", or "30" + "دقیقه" for minutes of energy.
    static std::string CountText(CurrencyName currency, std::uint32_t value);

    void RemapRefs(const Platform::RefRemapper& r) override {
        r.Remap(_powerupImage);
        r.Remap(_powerupCountText);
    }

protected:
    void OnDisable() override { _reveal.Kill(); }

private:
    Payment::ProductEarning _earning;
    Platform::Sequence _reveal;
};

class EarningUI : public Platform::Component {
public:
    static constexpr float RowSpacing = 96;
    static constexpr float PopSeconds = 0.25f;
    static constexpr float PopDelaySeconds = 0.12f;

    EarningUI() = default;
    EarningUI(const EarningUI& o)
        : Component(o), rowParent(o.rowParent), _gemEarningUi(o._gemEarningUi),
          _powerupEarningUITransform(o._powerupEarningUITransform), _spriteList(o._spriteList),
          _powerupEarningUiElementPrefab(o._powerupEarningUiElementPrefab), _showPowerupDelay(o._showPowerupDelay),
          countColor(o.countColor) {}

    // Keeps the list and replays the animation.
    void Init(std::vector<Payment::ProductEarning> earnings);
    // Starts the animation again from the beginning, when active and holding a list.
    void Replay();

    const std::vector<Payment::ProductEarning>& Earnings() const { return _earnings; }
    // The entries the last replay shows: the gem panel and the elements.
    int RowCount() const;
    // The icon of a currency ("art/ui/icon_gem.svg" …).
    static const char* IconOf(CurrencyName currency);
    // The grid the other earnings form on `list` (the replay sets its column count), placed at
    // `alignment` in the list's rectangle.
    static void AddEarningsGrid(Platform::SceneObject& list, Platform::UI::TextAnchor alignment);

    // Set in the scene (the plain parts are built when missing).
    Platform::Ref<Platform::SceneObject> rowParent;  // where plain parts go; this object when unset
    Platform::Ref<GemEarningUI> _gemEarningUi;
    Platform::Ref<Platform::UI::RectTransform> _powerupEarningUITransform;
    std::vector<CurrencyImagePair> _spriteList;
    Platform::Ref<Platform::SceneObject> _powerupEarningUiElementPrefab;
    float _showPowerupDelay = 0.5f;
    // The counts' colour: white on the dark pages, ink on the light panels.
    Platform::Color countColor = Platform::Color::White();

    PowerupEarningUIElement* ElementFor(CurrencyName currency) const;
    int GridColumns() const;
    bool IsAnimating() const { return IsRoutineRunning(_routine); }

    void RemapRefs(const Platform::RefRemapper& r) override {
        Component::RemapRefs(r);
        r.Remap(rowParent);
        r.Remap(_gemEarningUi);
        r.Remap(_powerupEarningUITransform);
        r.Remap(_powerupEarningUiElementPrefab);
    }

protected:
    void OnEnable() override { Replay(); }

private:
    static Platform::Routine Animate(Platform::Ref<EarningUI> self, std::vector<Payment::ProductEarning> earnings);
    void EnsureParts();
    PowerupEarningUIElement& TakeElement(CurrencyName currency);
    std::shared_ptr<Platform::UI::UiSprite> SpriteOf(CurrencyName currency) const;

    std::vector<Payment::ProductEarning> _earnings;
    std::map<CurrencyName, Platform::Ref<PowerupEarningUIElement>> _powerupEarningUiElements;
    bool _hasList = false;
    bool _builtParts = false;
    Platform::RoutineHandle _routine;
};

}  // namespace Quillmoor::Economy
