/*
 * Plays the reveal of a list of earnings: a panel with a rolling count and a burst for gems, and a
 * grid of small elements for the other currencies. EarningUI::Init stores the list and Replay
 * starts Animate, which hides old elements, fills the panel and the grid, lays them out and shows
 * the elements one after another. Parts that were not assigned are built once, on the first replay
 * that runs. Elements are kept per currency and reused by later lists. Callbacks hold Refs and
 * test them, as objects can go in the middle of a reveal.
 */
#include "economy/earning_ui.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/startup/startup_art.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/tween/ease.h"
#include "platform/tween/shortcuts.h"
#include "platform/ui/layout.h"
#include "platform/ui/tween_shortcuts.h"

namespace Quillmoor::Economy {

using namespace Platform;
using namespace Platform::UI;
using Image = Platform::UI::Image;
using HomeDesign::Controllers::StartupArt;

namespace {

int Digits(std::uint32_t n) {
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

// A number tween on its own (the sequences drive it), writing each whole value.
Tween Count(std::uint32_t to, float duration, std::function<void(std::uint32_t)> write) {
    // The getter and the setter share this value through the pointer, so it lives as long as the
    // tween's callbacks do.
    auto value = std::make_shared<float>(0.0f);
    return Tweens::To<float>([value] { return *value; },
                             [value, write](float v) {
                                 *value = v;
                                 // The fraction is cut off, so 4.9 shows 4. Negative values are
                                 // raised to 0 first, since converting, say, -1.5 to an unsigned
                                 // type is undefined.
                                 write(static_cast<std::uint32_t>(std::max(0.0f, v)));
                             },
                             static_cast<float>(to), duration);
}

}  // namespace

// ---- gem panel ----

void GemEarningUI::Init(std::uint32_t count) {
    StopCelebration();
    if (TextLabel* text = _gemCountText.Get())
        if (auto* layout = text->sceneObject().GetComponent<LayoutElement>())
            layout->SetPreferredWidth(std::max(_minTextWidth, _widthPerCharacter * static_cast<float>(Digits(count) + 1)));
    // Taken once, before the first animation touches the icon. From then on StopCelebration
    // restores this scale, so an interrupted pop can't change the resting size.
    if (!_scaleCaptured) {
        if (Image* icon = _gemImage.Get()) _iconScale = icon->sceneObject().localScale();
        _scaleCaptured = true;
    }
    _count = count;
    Show();
}

std::size_t GemEarningUI::burstCount() const {
    std::size_t n = 0;
    for (const auto& g : _burstGems)
        if (g) ++n;
    return n;
}

void GemEarningUI::DestroyBurst() {
    for (auto& g : _burstGems)
        if (SceneObject* o = g.Get()) {
            Tweens::Kill(o);
            DestroyImmediate(*o);
        }
    _burstGems.clear();
}

// Needed before each restart: the icon goes back to its resting scale and leftover gems are
// removed, so bursts don't pile up. Before the first Init there is no scale to restore, hence the
// flag.
void GemEarningUI::StopCelebration() {
    _celebration.Kill();
    if (_scaleCaptured)
        if (Image* icon = _gemImage.Get()) icon->sceneObject().SetLocalScale(_iconScale);
    DestroyBurst();
}

void GemEarningUI::AddBurst(Sequence& sequence) {
    Image* icon = _gemImage.Get();
    if (!icon || !icon->sprite() || _count == 0) return;
    const Rect iconRect = icon->rectTransform().rect();
    const Vector2 size{iconRect.width, iconRect.height};
    // The ring's radius is 0.65 of the icon's width but at least 55: a width of 96 gives 62.4,
    // while a width of 80 gives 52 and is raised to 55.
    const float radius = std::max(55.0f, 0.65f * size.x);
    for (int i = 0; i < BurstCount; ++i) {
        RectTransform& rt = EnsureRectTransform(icon->sceneObject().CreateChild("RewardGem"));
        rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rt.SetSizeDelta(size * 0.2f);
        rt.SetAnchoredPosition({0, 0});
        auto& gem = rt.sceneObject().AddComponent<Image>();
        gem.SetSprite(icon->sprite());
        gem.SetPreserveAspect(true);
        gem.raycastTarget = false;
        rt.sceneObject().SetLocalScale({0, 0, 1});
        _burstGems.emplace_back(&rt.sceneObject());
        // Gems start 0.035 s apart and head out 45 degrees apart. Gem 2 starts at 0.25 s and flies
        // towards 90 degrees.
        const float start = 0.18f + 0.035f * static_cast<float>(i);
        const float angle = static_cast<float>(i) * 45.0f * 3.14159265f / 180.0f;
        sequence.Insert(start, Tweens::Scale(rt.sceneObject(), 1.0f, 0.18f).SetEase(Ease::OutBack));
        sequence.Insert(start, Tweens::AnchorPos(rt, {radius * std::cos(angle), radius * std::sin(angle)}, 0.7f)
                                   .SetEase(Ease::OutCubic));
        // The fade begins 0.3 s after the gem's start and takes 0.4 s, so it ends together with
        // the 0.7 s flight.
        sequence.Insert(start + 0.3f, Tweens::Fade(gem, 0, 0.4f));
    }
}

void GemEarningUI::Show() {
    StopCelebration();
    // An inactive panel keeps its count but plays nothing, so Animate must activate the panel
    // before it calls Init.
    if (!sceneObject().activeInHierarchy()) return;
    TextLabel* text = _gemCountText.Get();
    if (text) text->SetText("+0");
    Image* icon = _gemImage.Get();
    Sequence s = Tweens::NewSequence();
    s.SetUpdate(true);
    if (icon) {
        icon->sceneObject().SetLocalScale(_iconScale * 0.65f);
        s.Insert(0, Tweens::Scale(icon->sceneObject(), _iconScale, 0.4f).SetEase(Ease::OutBack));
    }
    const float roll = std::clamp(_tweenTime, 0.8f, 1.6f);
    Ref<TextLabel> label(text);
    if (text)
        s.Insert(0.2f, Count(_count, roll, [label](std::uint32_t v) {
                           if (TextLabel* t = label.Get()) t->SetText("+" + std::to_string(v));
                       }).SetEase(Ease::OutCubic));
    AddBurst(s);
    // The count starts at 0.2 s, so the second bounce waits for its end: a roll of 0.8 s puts it
    // at 1.0 s. The icon grows by 8 percent and is back at rest 0.36 s later.
    const float settle = std::max(0.4f, 0.2f + roll);
    if (icon) {
        s.Insert(settle, Tweens::Scale(icon->sceneObject(), _iconScale * 1.08f, 0.14f).SetEase(Ease::OutSine));
        s.Insert(settle + 0.14f, Tweens::Scale(icon->sceneObject(), _iconScale, 0.22f).SetEase(Ease::InOutSine));
    }
    Ref<GemEarningUI> self(this);
    s.OnComplete([self] {
        if (!self) return;
        // The exact number is written from the integer, because the rolling value is a float and
        // holds every whole number exactly only up to 16777216.
        if (TextLabel* t = self->_gemCountText.Get()) t->SetText("+" + std::to_string(self->_count));
        self->DestroyBurst();
    });
    _celebration = s;
}

// ---- one earning of another currency ----

std::string PowerupEarningUIElement::CountText(CurrencyName currency, std::uint32_t value) {
    if (currency == CurrencyName::Energy) return std::to_string(value) + MinutesSuffix;
    return "x" + std::to_string(value);
}

// Leaves the element blank: the icon has scale 0 and the count is inactive until Show. That lets
// Animate lay out all the cells first and reveal them later.
void PowerupEarningUIElement::Init(const Payment::ProductEarning& earning, std::shared_ptr<UiSprite> sprite) {
    _reveal.Kill();
    _earning = earning;
    if (Image* icon = _powerupImage.Get()) {
        icon->SetSprite(std::move(sprite));
        icon->sceneObject().SetLocalScale({0, 0, 1});
    }
    if (TextLabel* text = _powerupCountText.Get()) {
        text->sceneObject().SetActive(false);
        text->SetText("0");
    }
    StopAllRoutines();
}

void PowerupEarningUIElement::Show() {
    _reveal.Kill();
    TextLabel* text = _powerupCountText.Get();
    if (text) {
        text->sceneObject().SetActive(true);
        text->SetText(CountText(_earning.CurrencyToGet, 0));
    }
    Sequence s = Tweens::NewSequence();
    s.SetUpdate(true);
    if (Image* icon = _powerupImage.Get())
        s.Insert(0, Tweens::Scale(icon->sceneObject(), 1.0f, _tweenTime).SetEase(Ease::OutBack, 2.0f));
    Ref<TextLabel> label(text);
    const CurrencyName currency = _earning.CurrencyToGet;
    // The count runs twice as long as the icon's pop: with a tween time of 0.3 s the icon is done
    // at 0.3 s and the number at 0.6 s.
    if (text)
        s.Insert(0, Count(_earning.AmountToGet, 2 * _tweenTime, [label, currency](std::uint32_t v) {
                    if (TextLabel* t = label.Get()) t->SetText(CountText(currency, v));
                }));
    _reveal = s;
}

// ---- the list ----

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

namespace {

TextLabel& CountLabel(SceneObject& parent, const char* name, Vector2 size, Vector2 pos, float fontSize, Color color) {
    RectTransform& rt = EnsureRectTransform(parent.CreateChild(name));
    rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(pos);
    auto& label = rt.sceneObject().AddComponent<TextLabel>();
    label.SetFontSize(fontSize);
    label.SetColor(color);
    label.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    label.raycastTarget = false;
    return label;
}

// The plain element: its icon on a child above the count, so the count keeps its size while the
// icon pops in, and both stay inside the element's cell.
PowerupEarningUIElement& BuildPlainElement(SceneObject& parent, Color countColor) {
    RectTransform& rt = EnsureRectTransform(parent.CreateChild("PowerupEarning"));
    // The same size as the cell in AddEarningsGrid; change both together. With centred pivots the
    // icon spans -35 to 85 and the count -92 to -48, so they don't overlap and fit the cell's -95
    // to 95.
    rt.SetSizeDelta({150, 190});
    RectTransform& iconRt = EnsureRectTransform(rt.sceneObject().CreateChild("Icon"));
    iconRt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    iconRt.SetSizeDelta({120, 120});
    iconRt.SetAnchoredPosition({0, 25});
    auto& icon = iconRt.sceneObject().AddComponent<Image>();
    icon.SetPreserveAspect(true);
    icon.raycastTarget = false;
    auto& element = rt.sceneObject().AddComponent<PowerupEarningUIElement>();
    element._powerupImage = &icon;
    element._powerupCountText = &CountLabel(rt.sceneObject(), "Count", {150, 44}, {0, -70}, 32, countColor);
    return element;
}

}  // namespace

void EarningUI::AddEarningsGrid(SceneObject& list, TextAnchor alignment) {
    auto& grid = list.AddComponent<GridLayoutGroup>();
    grid.cellSize = {150, 190};
    grid.spacing = {16, 16};
    grid.childAlignment = alignment;
    grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid.constraintCount = 1;
}

void EarningUI::EnsureParts() {
    // Each part below is built only where none was assigned, so a prepared scene keeps its own
    // panel, container and sprites.
    if (_builtParts) return;
    _builtParts = true;
    SceneObject& parent = rowParent.Get() ? *rowParent.Get() : sceneObject();
    if (!_gemEarningUi) {
        RectTransform& rt = EnsureRectTransform(parent.CreateChild("GemEarningUI"));
        rt.SetAnchors({0.5f, 1}, {0.5f, 1});
        rt.SetSizeDelta({300, 120});
        rt.SetAnchoredPosition({0, -60});
        // The panel can share its parent with the grid, which would otherwise give it a cell of
        // its own.
        rt.sceneObject().AddComponent<LayoutElement>().SetIgnoreLayout(true);
        auto& panel = rt.sceneObject().AddComponent<GemEarningUI>();
        RectTransform& iconRt = EnsureRectTransform(rt.sceneObject().CreateChild("Gem"));
        iconRt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        iconRt.SetSizeDelta({96, 96});
        iconRt.SetAnchoredPosition({70, 0});
        auto& icon = iconRt.sceneObject().AddComponent<Image>();
        icon.SetSprite(StartupArt::Sprite(IconOf(CurrencyName::Gem), 96, 96));
        icon.raycastTarget = false;
        TextLabel& text = CountLabel(rt.sceneObject(), "Count", {140, 80}, {-50, 0}, 44, countColor);
        // GemEarningUI::Init looks for this component to set the label's width and skips that step
        // without it.
        text.sceneObject().AddComponent<LayoutElement>();
        panel._gemImage = &icon;
        panel._gemCountText = &text;
        panel.sceneObject().SetActive(false);
        _gemEarningUi = &panel;
    }
    if (!_powerupEarningUITransform) {
        RectTransform& container = EnsureRectTransform(parent);
        if (!container.sceneObject().GetComponent<GridLayoutGroup>())
            AddEarningsGrid(container.sceneObject(), TextAnchor::MiddleCenter);
        _powerupEarningUITransform = &container;
    }
    // The loop relies on LuxuryDollar being the last value and on numbers without gaps.
    if (_spriteList.empty())
        for (int c = 0; c <= static_cast<int>(CurrencyName::LuxuryDollar); ++c) {
            const auto currency = static_cast<CurrencyName>(c);
            _spriteList.push_back({currency, StartupArt::Sprite(IconOf(currency), 120, 120)});
        }
}

std::shared_ptr<UiSprite> EarningUI::SpriteOf(CurrencyName currency) const {
    for (const auto& pair : _spriteList)
        if (pair._name == currency) return pair._sprite;
    return nullptr;
}

PowerupEarningUIElement* EarningUI::ElementFor(CurrencyName currency) const {
    auto it = _powerupEarningUiElements.find(currency);
    // Null too when the element was destroyed; TakeElement then makes a new one and overwrites the
    // entry.
    return it == _powerupEarningUiElements.end() ? nullptr : it->second.Get();
}

PowerupEarningUIElement& EarningUI::TakeElement(CurrencyName currency) {
    if (PowerupEarningUIElement* existing = ElementFor(currency)) {
        existing->sceneObject().SetActive(true);
        return *existing;
    }
    SceneObject& container = _powerupEarningUITransform->sceneObject();
    PowerupEarningUIElement* element = nullptr;
    if (SceneObject* prefab = _powerupEarningUiElementPrefab.Get()) {
        SceneObject& copy = Instantiate(*prefab, &container);
        copy.SetActive(true);
        element = copy.GetComponent<PowerupEarningUIElement>();
    }
    if (!element) element = &BuildPlainElement(container, countColor);
    _powerupEarningUiElements[currency] = element;
    return *element;
}

int EarningUI::GridColumns() const {
    const RectTransform* container = _powerupEarningUITransform.Get();
    const auto* grid = container ? container->sceneObject().GetComponent<GridLayoutGroup>() : nullptr;
    return grid ? grid->constraintCount : 0;
}

void EarningUI::Init(std::vector<Payment::ProductEarning> earnings) {
    // Stored even while this object is inactive: Replay then returns early, and a later Replay can
    // play the list.
    _earnings = std::move(earnings);
    _hasList = true;
    Replay();
}

int EarningUI::RowCount() const {
    int n = 0;
    // activeSelf is the object's own flag, so a hidden parent doesn't change the count.
    if (const GemEarningUI* gem = _gemEarningUi.Get(); gem && gem->sceneObject().activeSelf()) ++n;
    for (const auto& [currency, element] : _powerupEarningUiElements)
        if (element && element->sceneObject().activeSelf()) ++n;
    return n;
}

void EarningUI::Replay() {
    if (!isActiveAndEnabled() || !_hasList) return;
    // The old routine is stopped first; two at once would hide and reveal the same elements
    // against each other.
    StopRoutine(_routine);
    EnsureParts();
    _routine = StartRoutine(Animate(Ref<EarningUI>(this), _earnings));
}

Routine EarningUI::Animate(Ref<EarningUI> self, std::vector<Payment::ProductEarning> earnings) {
    if (!self) co_return;
    for (auto& [currency, element] : self->_powerupEarningUiElements)
        if (element) element->sceneObject().SetActive(false);

    const Payment::ProductEarning* gem = nullptr;
    for (const auto& e : earnings)
        if (e.CurrencyToGet == CurrencyName::Gem) {
            gem = &e;
            break;
        }
    if (GemEarningUI* panel = self->_gemEarningUi.Get()) {
        panel->sceneObject().SetActive(gem != nullptr);
        if (gem) panel->Init(gem->AmountToGet);
    }

    RectTransform* container = self->_powerupEarningUITransform.Get();
    // A container that is this very object stays shown: hiding it would stop this routine.
    const bool ownObject = container && &container->sceneObject() == &self->sceneObject();
    // Shown again below at the first earning that isn't gems, so a list of gems alone leaves a
    // separate container hidden.
    if (container && !ownObject) container->sceneObject().SetActive(false);
    std::vector<PowerupEarningUIElement*> shown;
    int count = 0;
    for (const auto& e : earnings) {
        if (e.CurrencyToGet == CurrencyName::Gem || !container) continue;
        ++count;
        container->sceneObject().SetActive(true);
        PowerupEarningUIElement& element = self->TakeElement(e.CurrencyToGet);
        element.Init(e, self->SpriteOf(e.CurrencyToGet));
        shown.push_back(&element);
    }
    if (container) {
        if (auto* grid = container->sceneObject().GetComponent<GridLayoutGroup>()) {
            grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
            // One to three columns: two earnings give 2, five give 3 and an empty grid gets 1.
            grid->constraintCount = std::max(1, std::min(count, 3));
            grid->SetDirty();
        }
        // The layout is computed now and not later, so the cells have their places before the
        // first Show.
        LayoutRebuilder::ForceRebuildLayoutImmediate(*container);
    }
    if (auto* own = self->sceneObject().GetComponent<RectTransform>()) LayoutRebuilder::ForceRebuildLayoutImmediate(*own);

    // Raw pointers are enough up to here, as the routine has not yet suspended. An element can be
    // destroyed during the waits below, so from here on Refs are used.
    std::vector<Ref<PowerupEarningUIElement>> order(shown.begin(), shown.end());
    const float delay = self->_showPowerupDelay;
    for (auto& element : order) {
        // Tested again after each wait, as the list object itself may be gone by then.
        if (!self) co_return;
        if (PowerupEarningUIElement* e = element.Get()) e->Show();
        co_await WaitRealSeconds(delay);
    }
}

}  // namespace Quillmoor::Economy
