/*
 * Shows the stock, sale and tutorial of power-ups, with the wallet and profile passed in by the
 * caller. A PowerUpButton draws what SetState and SetAvailability last told it and raises an event
 * on a press without changing itself; a listener has to call SetState for the picture to change.
 * PowerUpPurchase fills its labels on Open and follows the gem balance until it closes.
 * PowerUpTutorialGroup moves through Show, OkBtnClicked, PowerUpBtnSelected and Finish, in that
 * order, and keeps the seen mark in the profile. The Build functions create the layouts and bind
 * the parts.
 */
#include "match3_view/windows/power_up_widgets.h"

#include "economy/currency_name.h"
#include "economy/wallet.h"
#include "match3_view/windows/layout_kit.h"
#include "platform/scene/scene_object.h"
#include "profile/player_profile.h"

#include <algorithm>

namespace Quillmoor::Match3::View::Drawn {

using Economy::CurrencyName;

// PowerUpTutorialGroup::Show looks this key up and OkBtnClicked writes it, so changing the suffix
// would make tutorials already seen appear again for existing profiles.
std::string TutorialKey(const Profile::PowerUpData& data) { return Economy::CurrencyNameText(data.CurrencyName) + "_tut"; }

// The currency alone identifies a power-up; price, texts and image are not compared.
bool SamePowerUp(const Profile::PowerUpData& a, const Profile::PowerUpData& b) { return a.CurrencyName == b.CurrencyName; }

namespace {
void Show(const Platform::Ref<Platform::SceneObject>& object, bool shown) {
    if (auto* o = object.Get()) o->SetActive(shown);
}
}  // namespace

// ---- PowerUpButton ----

void PowerUpButton::Start() {
    // The sprite is made at the image's own layout size, 88 by 88 when the button comes from
    // Build.
    if (auto* image = _powerUpImage.Get(); image && _data.PowerUpImage)
        image->SetSprite(Layout::ArtSprite(*_data.PowerUpImage, image->rectTransform().sizeDelta()));
}

void PowerUpButton::OnEnable() {
    if (auto* b = _btn.Get()) _click = b->onClick.Subscribe([this] { OnPowerUpButtonClicked(); });
}

void PowerUpButton::OnDisable() { _click.Disconnect(); }

// Example: 3 shows "3" with the available badge, 0 shows "0" with the not-available badge, and -1
// marks the button selected, its text held at "0" by the max.
void PowerUpButton::SetState(std::int32_t amount) {
    _amount = amount;
    if (auto* t = _amountText.Get()) t->SetText(std::to_string(std::max(amount, 0)));
    _isSelected = amount < 0;
    ShowStateObjects();
}

// While the button is available the three amount tests exclude each other, so one badge shows;
// while it is locked none does, nor the glow.
void PowerUpButton::ShowStateObjects() {
    Show(_available, _isAvailable && _amount > 0);
    Show(_notAvailable, _isAvailable && _amount == 0);
    Show(_activated, _isAvailable && _amount < 0);
    Show(_selectionEffect, _isAvailable && _amount < 0);
}

// The amount is kept while locked, so unlocking brings back the last state without a new SetState.
void PowerUpButton::SetAvailability(bool isActive) {
    _isAvailable = isActive;
    if (auto* b = _btn.Get()) b->SetInteractable(isActive);
    Show(_lock, !isActive);
    ShowStateObjects();
}

void PowerUpButton::OnPowerUpButtonClicked() {
    // Checked here too because the method is public and can be called without a click on the
    // button.
    if (!_isAvailable) return;
    // An amount of 0 also goes out as selected; the listener decides what an empty stock means.
    if (_isSelected)
        PowerUpButtonReleased.Raise(_data);
    else
        PowerUpButtonSelected.Raise(_data);
}

// ---- PowerUpPurchase ----

void PowerUpPurchase::OnEnable() {
    Window::OnEnable();
    if (auto* b = _closeBtn.Get()) _buttons += b->onClick.Subscribe([this] { OnCloseBtnClicked(); });
    if (auto* b = _purchaseButton.Get()) _buttons += b->onClick.Subscribe([this] { OnPurchaseBtnClicked(); });
}

void PowerUpPurchase::OnDisable() {
    _buttons.DisconnectAll();
    Window::OnDisable();
}

void PowerUpPurchase::Open(const Profile::PowerUpData& data, Economy::Wallet* wallet, bool inGame) {
    _data = data;
    _inGame = inGame;
    Window::Open();
    if (auto* t = _description.Get()) t->SetText(data.Description.value_or(""));
    if (auto* t = _price.Get()) t->SetText(std::to_string(data.PriceByGem));
    if (auto* t = _showName.Get()) t->SetText(data.ShowName.value_or(""));
    if (auto* image = _image.Get(); image && data.PowerUpImage)
        image->SetSprite(Layout::ArtSprite(*data.PowerUpImage, image->rectTransform().sizeDelta()));
    if (auto* t = _gemAmountText.Get())
        t->SetText(std::to_string(wallet ? wallet->GetAmount(CurrencyName::Gem) : 0));
    // Dropped before the wallet test, so reopening with a null wallet does not keep following the
    // earlier one.
    _gemChanges = Platform::ScopedConnection();
    if (wallet)
        _gemChanges = wallet->CurrencyChanged.Subscribe([this](CurrencyName currency, std::uint32_t amount) {
            // The amount in the event is shown as the new balance, not added to the old one.
            if (currency != CurrencyName::Gem) return;
            if (auto* t = _gemAmountText.Get()) t->SetText(std::to_string(amount));
        });
}

// Price and balance are not compared here and the window stays open; the listener gets the
// power-up and the inGame flag that Open was given.
void PowerUpPurchase::OnPurchaseBtnClicked() { PurchaseBtnClicked.Raise(_data, _inGame); }

void PowerUpPurchase::OnCloseBtnClicked() {
    // Raised before Close(), so listeners run before the closing begins.
    CloseBtnClicked.Raise(_data.Situation);
    Close();
}

void PowerUpPurchase::OnBackBtnPressed() { OnCloseBtnClicked(); }

void PowerUpPurchase::OnClosed() {
    // The wallet subscription ends with the closing; the button connections last until OnDisable.
    _gemChanges = Platform::ScopedConnection();
    Window::OnClosed();
}

// ---- PowerUpTutorialStep ----

void PowerUpTutorialStep::Show() {
    if (!_isDone) sceneObject().SetActive(true);
}

void PowerUpTutorialStep::Hide() {
    _isDone = true;
    sceneObject().SetActive(false);
}

// Leaves _isDone alone, so a step hidden on the wrong level can still show on its own level later.
void PowerUpTutorialStep::HideQuietly() { sceneObject().SetActive(false); }

bool PowerUpTutorialStep::IsShown() const { return sceneObject().activeSelf(); }

// ---- PowerUpTutorialGroup ----

void PowerUpTutorialGroup::OnEnable() {
    if (auto* b = _okBtn.Get()) _ok = b->onClick.Subscribe([this] { OkBtnClicked(); });
}

void PowerUpTutorialGroup::OnDisable() { _ok.Disconnect(); }

PowerUpTutorialStep* PowerUpTutorialGroup::Step(std::size_t i) const {
    // Null for an index past the end as well as for an unset entry, so callers have one test to
    // make.
    return i < _steps.size() ? _steps[i].Get() : nullptr;
}

std::optional<Profile::PowerUpData> PowerUpTutorialGroup::Show(std::int32_t match3Level, Profile::PlayerProfileV3* profile) {
    // A group set for level 9 and called with 8 hides its steps without marking them done, so a
    // later call with 9 can still start at step 0.
    if (match3Level != _match3LevelToShow) {
        for (auto& step : _steps)
            if (auto* s = step.Get()) s->HideQuietly();
        return std::nullopt;
    }
    if (!profile) return std::nullopt;
    const auto& vars = profile->IntVariables;
    // The presence of the key counts, whatever its value.
    if (vars && vars->count(TutorialKey(_powerUpType))) return std::nullopt;
    // Kept as a raw pointer for OkBtnClicked, so the profile must stay alive while the tutorial
    // waits for OK.
    _profile = profile;
    _isActive = true;
    _okPressed = false;
    if (auto* s = Step(0)) s->Show();
    TutorialStateChanged.Raise(true, 0);
    return _powerUpType;
}

void PowerUpTutorialGroup::OkBtnClicked() {
    if (!_profile || !_isActive || _okPressed) return;
    // Set before the work below, so a second press cannot grant again.
    _okPressed = true;
    if (!_profile->StringVariables) _profile->StringVariables.emplace();
    (*_profile->StringVariables)["ActiveTutorialPowerup"] = Economy::CurrencyNameText(_powerUpType.CurrencyName);
    _profile->SetIntVariable(TutorialKey(_powerUpType), 1);
    // With a price of 30 and none owned, the player earns 30 gems, enough for one; owning one or
    // more earns nothing. The seen mark is already written, so the tutorial will not start again
    // even if it is never finished.
    if (auto* wallet = _profile->Wallet.get(); wallet && wallet->GetAmount(_powerUpType.CurrencyName) == 0)
        wallet->Earn(CurrencyName::Gem, _powerUpType.PriceByGem, "Tutorial");
    if (auto* s = Step(0)) s->Hide();
    if (auto* s = Step(1)) s->Show();
}

void PowerUpTutorialGroup::PowerUpBtnSelected(const Profile::PowerUpData& data) {
    if (!_isActive || !SamePowerUp(data, _powerUpType)) return;
    // Step 1 becomes done here, so an OK pressed afterwards cannot bring it back.
    if (auto* s = Step(1)) s->Hide();
    if (auto* s = Step(2)) s->Show();
}

void PowerUpTutorialGroup::Finish() {
    // A second Finish, or one without a started tutorial, raises nothing.
    if (!_isActive) return;
    _isActive = false;
    if (auto* s = Step(2)) s->Hide();
    TutorialStateChanged.Raise(false, 2);
}

}  // namespace Quillmoor::Match3::View::Drawn

// ---- layouts ----

namespace Quillmoor::Match3::View::Drawn {

using namespace Platform;
using namespace Platform::UI;
using Platform::UI::Image;

PowerUpButton& PowerUpButton::Build(SceneObject& parent, const Profile::PowerUpData& data, Vector2 pos) {
    Button& button = Layout::ButtonOn(parent, Economy::CurrencyNameText(data.CurrencyName).c_str(),
                                      "art/ui/button_round.svg", {120, 120}, pos);
    SceneObject& o = button.sceneObject();
    Image& glow = Layout::Art(o, "SelectionEffect", "art/ui/selection_glow.svg", {150, 150}, {0, 0});
    Image& image = Layout::Art(o, "Image", data.PowerUpImage.value_or(""), {88, 88}, {0, 4});
    image.raycastTarget = false;
    glow.raycastTarget = false;
    // The three badges share one spot because ShowStateObjects shows at most one of them.
    Image& available = Layout::Art(o, "Available", "art/ui/badge.svg", {48, 48}, {34, -34});
    Image& notAvailable = Layout::Art(o, "NotAvailable", "art/ui/badge_plus.svg", {48, 48}, {34, -34});
    Image& activated = Layout::Art(o, "Activated", "art/ui/check.svg", {48, 48}, {34, -34});
    Image& lock = Layout::Art(o, "Lock", "art/ui/lock.svg", {64, 64}, {0, 0});
    TextLabel& amount = Layout::Label(o, "Amount", {48, 40}, {34, -34}, 26);  // on the badge, inside the button
    // These pictures take no raycasts, so a press on them is left to the button.
    for (Image* i : {&available, &notAvailable, &activated, &lock}) i->raycastTarget = false;

    auto& b = o.AddComponent<PowerUpButton>();
    b._data = data;
    b._btn = &button;
    b._powerUpImage = &image;
    b._lock = &lock.sceneObject();
    b._notAvailable = &notAvailable.sceneObject();
    b._available = &available.sceneObject();
    b._activated = &activated.sceneObject();
    b._amountText = &amount;
    b._selectionEffect = &glow.sceneObject();
    // Matches the initial _isAvailable of true; SetState(0) then shows the not-available badge
    // until the owner passes the real stock.
    lock.sceneObject().SetActive(false);
    b.SetState(0);
    // An OnEnable that ran during AddComponent found _btn null and subscribed nothing, so this
    // call does not double the click.
    if (b.isActiveAndEnabled()) b.OnEnable();  // enabled before its button was bound
    return b;
}

PowerUpPurchase& PowerUpPurchase::Build(SceneObject& parent) {
    SceneObject& root = Layout::WindowRoot(parent, "PowerUpPurchase", 0.6f);
    SceneObject& p = Layout::Art(root, "Panel", "art/ui/panel.svg", {600, 760}, {0, 0}).sceneObject();
    TextLabel& name = Layout::Label(p, "ShowName", {520, 80}, {0, 300}, 40);
    name.SetColor(Layout::Ink());
    Image& image = Layout::Art(p, "Image", "", {200, 200}, {0, 140});
    TextLabel& description = Layout::Label(p, "Description", {520, 160}, {0, -40}, 28);
    description.SetColor(Layout::Ink());
    description.SetWrap(true);
    Layout::Art(p, "GemIcon", "art/ui/icon_gem.svg", {50, 50}, {-60, -170});
    TextLabel& gems = Layout::Label(p, "GemAmount", {160, 56}, {30, -170}, 32);
    gems.SetColor(Layout::Ink());
    Button& purchase = Layout::ButtonOn(p, "PurchaseButton", "art/ui/button.svg", {340, 110}, {0, -290});
    TextLabel& price = Layout::Label(purchase.sceneObject(), "Price", {200, 80}, {30, 4}, 36);
    Layout::Art(purchase.sceneObject(), "GemIcon", "art/ui/icon_gem.svg", {44, 44}, {-90, 4});
    // The 72 square centred at (262, 342) reaches 298 and 378, just inside the panel's half size
    // of 300 by 380.
    Button& close = Layout::ButtonOn(p, "CloseButton", "art/ui/icon_close.svg", {72, 72}, {262, 342});

    auto& w = root.AddComponent<PowerUpPurchase>();
    w._closeBtn = &close;
    w._purchaseButton = &purchase;
    w._showName = &name;
    w._description = &description;
    w._price = &price;
    w._gemAmountText = &gems;
    w._image = &image;
    return w;
}

PowerUpTutorialGroup& PowerUpTutorialGroup::Build(SceneObject& parent, const Profile::PowerUpData& data,
                                                  std::int32_t level, bool inGame) {
    RectTransform& rt = Layout::Node(parent, ("Tutorial" + Economy::CurrencyNameText(data.CurrencyName)).c_str(),
                                      {640, 360}, {0, 0});
    SceneObject& o = rt.sceneObject();
    auto& group = o.AddComponent<PowerUpTutorialGroup>();
    const std::string name = data.ShowName.value_or("");
    const std::string texts[3] = {
        name + ": " + data.Description.value_or(""),
        "روی " + name + " بزن تا انتخاب شود.",
        inGame ? "حالا آن را روی صفحه استفاده کن." : "حالا بازی را شروع کن.",
    };
    // The steps lie in the same place since the tutorial shows them in turn; the push order is the
    // index Step() takes.
    for (int i = 0; i < 3; ++i) {
        SceneObject& step = Layout::Art(o, ("Step" + std::to_string(i)).c_str(), "art/ui/panel.svg", {600, 200},
                                        {0, 220})
                                .sceneObject();
        TextLabel& text = Layout::Label(step, "Text", {540, 120}, {0, 20}, 26);
        text.SetWrap(true);
        text.SetText(texts[i]);
        text.SetColor(Layout::Ink());
        // OK belongs to step 0 alone; the later steps advance through PowerUpBtnSelected and
        // Finish.
        if (i == 0) group._okBtn = &Layout::ButtonOn(step, "OkButton", "art/ui/button.svg", {180, 70}, {0, -60});
        if (i == 0) Layout::Label(group._okBtn->sceneObject(), "Text", {160, 60}, {0, 0}, 28).SetText("باشه");
        group._steps.push_back(&step.AddComponent<PowerUpTutorialStep>());
        step.SetActive(false);
    }
    group._match3LevelToShow = level;
    group._powerUpType = data;
    if (group.isActiveAndEnabled()) group.OnEnable();
    return group;
}

}  // namespace Quillmoor::Match3::View::Drawn
