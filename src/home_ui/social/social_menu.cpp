/*
 * Builds the social window, fills it with one button per record and turns a press into an outcome
 * event. A press first goes through the internet check; then a link action is opened under the
 * focus watch, while rate-us ends with the started event. The window passes its buttons' events on
 * to its own listeners. Init depends on the template and the list parent that Build wires up, and
 * a repeated Init replaces the earlier buttons. The done mark is read from the profile at Init and
 * again at Open, and is never written here.
 */
#include "home_ui/social/social_menu.h"

#include "core/startup/startup_art.h"
#include "core/ui/layout_node.h"
#include "economy/payment/billing_client_provider.h"
#include "home_ui/social/outside_links.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "profile/player_profile.h"
#include "core/ui/palette.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using namespace Platform::UI;
using Controllers::StartupArt;

namespace {

// Only the presence of the entry counts, not its number: a stored 0 still means done. No profile
// or no variable map means not done.
bool HoldsDoneMark(const Profile::PlayerProfileV2* profile, SocialActionName name) {
    return profile && profile->IntVariables && profile->IntVariables->count(ToString(name)) != 0;
}

// The internet check of one press: the button may be gone when it ends.
Task<void> CheckInternetThen(Ref<SocialBtnUi> button, std::function<void(SocialBtnUi&, bool)> then) {
    bool connected = false;
    try {
        auto check = Social::InternetProbe::CheckAsync();
        connected = co_await check;
    } catch (const std::exception&) {
        // A check that throws counts as offline, so the press still ends in the no-internet event.
        connected = false;
    }
    if (auto* b = button.Get()) then(*b, connected);
}

}  // namespace

// ---- actions ----

void SocialMediaFollow::ApplyAction() {
    Social::OpenOutsideLink(_data.LinkAddress);
}

// ---- one button ----

void SocialBtnUi::Init(const SocialActionData& data, Profile::PlayerProfileV2* profile) {
    _data = data;
    if (auto* icon = _icon.Get())
        if (!data.Sprite.empty()) icon->SetSprite(StartupArt::Sprite(data.Sprite, 128, 128));
    // Init can run again on the same button, so the old press handler goes first; otherwise one
    // could stay connected when there is no button to subscribe to.
    _click.Disconnect();
    if (auto* b = _actionBtn.Get()) _click = b->onClick.Subscribe([this] { OnActionClick(); });
    if (auto* prize = _prize.Get()) prize->SetText(std::to_string(data.GemAmount));
    if (auto* description = _description.Get()) description->SetText(GetDescriptionForAction(data));
    CreateAction(data, profile);
}

// Replaces the action object and the done state together. An action name outside the two cases
// leaves no action object and shows as not done, whatever the profile holds.
void SocialBtnUi::CreateAction(const SocialActionData& data, Profile::PlayerProfileV2* profile) {
    _socialAction.reset();
    bool done = false;
    switch (data._actionName) {
        case SocialActionName::Instagram:
            _socialAction = std::make_unique<SocialMediaFollow>(data);
            done = HoldsDoneMark(profile, data._actionName);
            break;
        case SocialActionName::RateUs:
            _socialAction = std::make_unique<RateUs>(data);
            done = HoldsDoneMark(profile, data._actionName);
            break;
        default:
            break;
    }
    ShowDone(done);
}

// Re-reads the mark without rebuilding the action. The profile has the last word: a button shown
// as done by OnReturnedFromApp becomes pressable again if the mark is still absent here.
void SocialBtnUi::SetState(Profile::PlayerProfileV2* profile) {
    const bool known = _data._actionName == SocialActionName::Instagram || _data._actionName == SocialActionName::RateUs;
    ShowDone(known && HoldsDoneMark(profile, _data._actionName));
}

// The prize and the check mark sit on the same spot of the row, so exactly one of them is shown. A
// done button also stops taking presses.
void SocialBtnUi::ShowDone(bool done) {
    _done = done;
    if (auto* mark = _checkMark.Get()) mark->sceneObject().SetActive(done);
    if (auto* b = _actionBtn.Get()) b->SetInteractable(!done);
    if (auto* prize = _prize.Get()) prize->sceneObject().SetActive(!done);
}

// The rate-us text names the active store, with the Myket wording for every market other than
// CafeBazaar. When no market can be resolved, the record's own description is used, as for the
// other actions.
std::string SocialBtnUi::GetDescriptionForAction(const SocialActionData& data) {
    if (data._actionName == SocialActionName::RateUs) {
        Store::StoreMarketType market{};
        std::string error;
        if (Payment::BillingClientProvider::TryResolveActiveMarket(market, error))
            return market == Store::StoreMarketType::CafeBazaar ? RateUsOnCafeBazaar : RateUsOnMyket;
    }
    return data.Description;
}

void SocialBtnUi::OnActionClick() {
    // Ends the watch of an earlier press before the new check; a fresh one begins only once the
    // check has succeeded.
    _watch.Stop();
    CheckInternetThen(Ref<SocialBtnUi>(this), [](SocialBtnUi& b, bool connected) { b.OnInternetChecked(connected); });
}

void SocialBtnUi::OnInternetChecked(bool connected) {
    if (!connected) {
        NoInternetConnection.Raise();
        return;
    }
    // Listeners receive a reference, so they get a local copy that stays the same even if one of
    // them runs Init on this button again.
    const SocialActionData data = _data;
    ActionStarted.Raise(data);
    // For rate-us the started event is the whole result: no watch begins, so neither ActionDone
    // nor FailedToOpenApp follows.
    if (data._actionName != SocialActionName::RateUs) OpenExternalApp();
}

void SocialBtnUi::OpenExternalApp() {
    Ref<SocialBtnUi> self(this);
    // The watch has to begin before the link is opened, or a focus loss caused by the opening
    // could be missed. Its callbacks run later and hold a Ref, since the button may be destroyed
    // by then.
    _watch.Begin(
        [self] {
            if (auto* b = self.Get()) b->OnReturnedFromApp();
        },
        [self] {
            if (auto* b = self.Get()) {
                const SocialActionData data = b->_data;
                b->FailedToOpenApp.Raise(data);
            }
        });
    if (_socialAction) _socialAction->ApplyAction();
}

void SocialBtnUi::OnReturnedFromApp() {
    // The row changes before the event is raised, because the menu answers ActionDone by closing
    // itself.
    ShowDone(true);
    const SocialActionData data = _data;
    ActionDone.Raise(data);
}

void SocialBtnUi::OnDestroy() {
    _watch.Stop();
    _click.Disconnect();
    Component::OnDestroy();
}

// ---- the window ----

void SocialMenu::Init(const std::vector<SocialActionData>& actions, Profile::PlayerProfileV3* profile) {
    Window::Init();
    // Kept as a bare pointer and read again at each Open, so the profile must outlive the menu or
    // be replaced through another Init.
    _profile = profile;
    ClearList();
    SocialBtnUi* model = _buttonTemplate.Get();
    SceneObject* parent = _buttonsParents.Get();
    // The old buttons are already gone at this point, so a menu without its template or parent
    // ends up empty instead of showing stale records.
    if (!model || !parent) return;
    for (const SocialActionData& action : actions) {
        SceneObject& copy = Instantiate(model->sceneObject(), parent);
        // The template is kept inactive, so each copy has to be switched on. Copying carries over
        // only the widget references; record, action and subscriptions come from the button's
        // Init.
        copy.SetActive(true);
        auto* button = copy.GetComponent<SocialBtnUi>();
        if (!button) continue;
        button->Init(action, profile);
        _buttonConnections.Add(button->ActionDone.Subscribe([this](const SocialActionData& d) {
            // The window closes before the event goes out, so listeners to ActionDone run after
            // Close has been called.
            Close();
            ActionDone.Raise(d);
        }));
        _buttonConnections.Add(button->ActionStarted.Subscribe([this](const SocialActionData& d) { ActionStarted.Raise(d); }));
        // The button's event carries no text; the window adds the message for its listeners.
        _buttonConnections.Add(
            button->NoInternetConnection.Subscribe([this] { NoInternetConnection.Raise(std::string(NoInternetText)); }));
        _buttonConnections.Add(
            button->FailedToOpenApp.Subscribe([this](const SocialActionData& d) { FailedToOpenApp.Raise(d); }));
        _actionBtns.emplace_back(button);
    }
}

void SocialMenu::ClearList() {
    // Connections go before the buttons, so a row being removed can no longer reach this menu.
    _buttonConnections.DisconnectAll();
    for (auto& ref : _actionBtns)
        if (auto* b = ref.Get()) {
            b->sceneObject().SetActive(false);
            Destroy(b->sceneObject());
        }
    _actionBtns.clear();
}

// Buttons that no longer exist are skipped, so the result can be shorter than the list given to
// Init.
std::vector<SocialActionData> SocialMenu::actions() const {
    std::vector<SocialActionData> out;
    for (auto& ref : _actionBtns)
        if (auto* b = ref.Get()) out.push_back(b->data());
    return out;
}

void SocialMenu::Open() {
    Window::Open();
    // Marks may have been recorded since Init, so every button is brought up to date on opening.
    for (auto& ref : _actionBtns)
        if (auto* b = ref.Get()) b->SetState(_profile);
}

void SocialMenu::OnCloseBtnClicked() {
    // Raised before Close, so listeners still run ahead of the closing.
    CloseBtnClicked.Raise();
    Close();
}

void SocialMenu::OnBackBtnPressed() {
    Window::OnBackBtnPressed();
    // The back button takes the same path as the close button and therefore raises CloseBtnClicked
    // too.
    OnCloseBtnClicked();
}

void SocialMenu::OnEnable() {
    Window::OnEnable();
    // Paired with the disconnect in OnDisable, so that switching the window off and on leaves one
    // handler.
    if (auto* b = _closeBtn.Get()) _close = b->onClick.Subscribe([this] { OnCloseBtnClicked(); });
}

void SocialMenu::OnDisable() {
    _close.Disconnect();
    Window::OnDisable();
}

void SocialMenu::OnDestroy() {
    _buttonConnections.DisconnectAll();
    Window::OnDestroy();
}

// ---- layout ----

namespace {

using Core::Modules::GUI::Palette::Ink;
using Core::Modules::GUI::Palette::Cream;
using Core::Modules::GUI::Palette::Gold;

using Core::Modules::GUI::Node;

}  // namespace

SocialMenu& SocialMenu::Build(SceneObject& root) {
    SceneObject& o = root.CreateChild("SocialMenu");
    EnsureRectTransform(o).Stretch();
    RectTransform& dim = EnsureRectTransform(o.CreateChild("DarkPlane"));
    dim.Stretch();
    dim.sceneObject().AddComponent<UI::Image>().SetColor({0, 0, 0, 0.45f});
    RectTransform& panel = Node(o, "Panel", {0.5f, 0.5f}, {640, 760}, {0, 0});
    StartupArt::Picture(panel, "art/ui/panel.svg", 96, 96, {28, 28, 28, 28}).SetColor(Cream);
    RectTransform& title = Node(panel.sceneObject(), "Title", {0.5f, 1}, {560, 90}, {0, -70});
    StartupArt::Label(title.sceneObject(), "Text", "جایزه‌های ویژه", 40, Ink).SetBold(true);

    RectTransform& list = Node(panel.sceneObject(), "Buttons", {0.5f, 1}, {580, 560}, {0, -400});
    auto& layout = list.sceneObject().AddComponent<VerticalLayoutGroup>();
    // Rows keep their own height of 150. Three take 3 * 150 + 2 * 16 = 482 of the list's 560; four
    // would need 648.
    layout.spacing = 16;
    layout.childForceExpandHeight = false;
    layout.childControlHeight = false;

    // The template every record's button is copied from.
    RectTransform& row = Node(o, "SocialBtnTemplate", {0.5f, 0.5f}, {580, 150}, {0, 0});
    UI::Image& rowBack = StartupArt::Picture(row, "art/ui/button.svg", 160, 72, {32, 32, 28, 28});
    rowBack.raycastTarget = true;
    rowBack.SetColor(Color::FromRGBA8(0xFF, 0xE2, 0xB8));
    auto& button = row.sceneObject().AddComponent<Button>();
    button.SetTargetGraphic(&rowBack);
    RectTransform& icon = Node(row.sceneObject(), "Icon", {1, 0.5f}, {110, 110}, {-70, 0});
    UI::Image& iconImage = StartupArt::Picture(icon, "art/home_ui/social_instagram.svg", 110, 110);
    RectTransform& description = Node(row.sceneObject(), "Description", {0.5f, 0.5f}, {300, 120}, {-10, 0});
    TextLabel& descriptionText = StartupArt::Label(description.sceneObject(), "Text", "", 26, Ink);
    descriptionText.SetAutoSize(true);
    descriptionText.SetAutoSizeRange(16, 26);
    RectTransform& prize = Node(row.sceneObject(), "Prize", {0, 0.5f}, {110, 70}, {75, 0});
    StartupArt::Picture(prize, "art/ui/button.svg", 160, 72, {32, 32, 28, 28}).SetColor(Gold);
    TextLabel& prizeText = StartupArt::Label(prize.sceneObject(), "Amount", "", 30, Color::White());
    prizeText.SetBold(true);
    RectTransform& check = Node(row.sceneObject(), "CheckMark", {0, 0.5f}, {80, 80}, {75, 0});
    UI::Image& checkImage = StartupArt::Picture(check, "art/ui/check.svg", 80, 80);
    check.sceneObject().SetActive(false);
    auto& model = row.sceneObject().AddComponent<SocialBtnUi>();
    model._actionBtn = &button;
    model._icon = &iconImage;
    model._checkMark = &checkImage;
    model._prize = &prizeText;
    model._description = &descriptionText;
    // The template hangs under the window root and not under the list, so it is never laid out as
    // a row; it stays hidden and only its copies are shown.
    row.sceneObject().SetActive(false);

    RectTransform& closeRt = Node(panel.sceneObject(), "CloseBtn", {1, 1}, {84, 84}, {-50, -50});  // inside the corner
    UI::Image& closeImage = StartupArt::Picture(closeRt, "art/ui/icon_close.svg", 84, 84);
    closeImage.raycastTarget = true;
    auto& close = closeRt.sceneObject().AddComponent<Button>();
    close.SetTargetGraphic(&closeImage);

    auto& menu = o.AddComponent<SocialMenu>();
    menu._closeBtn = &close;
    menu._buttonTemplate = &model;
    menu._buttonsParents = &list.sceneObject();
    return menu;
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
