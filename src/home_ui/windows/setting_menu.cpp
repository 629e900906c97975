/*
 * Builds the settings window in code, connects its controls while it is enabled and reports what
 * the player does through events. A switch change is stored, shown on the speaker picture and then
 * raised together with the state of the other switch. A prize code goes out through OnGetPrizeBtn,
 * and its reply comes back to OnPrizeReply, which raises either the earnings or a refusal and then
 * closes the window. Build leaves both switches on, so Init has to follow with the real settings.
 */
#include "home_ui/windows/setting_menu.h"

#include "core/startup/startup_art.h"
#include "home_ui/windows/window_text.h"
#include "legacy_net/player_info.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/task.h"
#include "platform/ui/canvas.h"
#include "profile/player_profile.h"
#include "server/hub/nakama_controller.h"
#include "server/cloud/server_data_sender.h"
#include "core/ui/palette.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using namespace Platform::UI;
namespace Palette = Core::Modules::GUI::Palette;
using Quillmoor::Nakama::NakamaController;
using Quillmoor::Nakama::NakamaControllerNames;
namespace WT = WindowText;

void SettingMenu::Init(bool music, bool sfx) {
    Window::Init();
    isMusicOn = music;
    isSfxOn = sfx;
    // The toggles follow too, or the first tap after a restart with a switch off would "turn off"
    // what is already off.
    if (auto* t = musicToggle.Get()) t->SetIsOnWithoutNotify(music);
    if (auto* t = soundToggle.Get()) t->SetIsOnWithoutNotify(sfx);
    // The silent sets above do not run the toggle handlers, so the pictures have to be brought in
    // line here.
    ShowSwitch(musicToggle.Get(), isMusicOn);
    ShowSwitch(soundToggle.Get(), isSfxOn);
}

void SettingMenu::ShowSwitch(Toggle* toggle, bool on) {
    if (!toggle) return;
    // The cast gives null when the toggle has no graphic or one that is not an Image; the picture
    // then stays as it is.
    if (auto* image = dynamic_cast<UI::Image*>(toggle->targetGraphic()))
        image->SetSprite(on ? speakerOn : speakerOff);
}

void SettingMenu::OnMusicToggle(bool on) {
    // Stored before the event goes out, because OnSoundSettingsChanged sends both fields: turning
    // music off with effects on raises (false, true).
    isMusicOn = on;
    ShowSwitch(musicToggle.Get(), on);
    OnSoundSettingsChanged();
}

void SettingMenu::OnSoundToggle(bool on) {
    isSfxOn = on;
    ShowSwitch(soundToggle.Get(), on);
    OnSoundSettingsChanged();
}

namespace {
// A free coroutine that holds only a Ref to the label, not the window. RefreshPlayerDisplayName
// drops the returned task, so a failed read has to be caught here; no caller would see it.
Task<void> RefreshServerName(Ref<TextLabel> label) {
    auto* hub = NakamaController::Instance();
    if (!hub || !NakamaController::ShouldAttemptNakamaCloud()) co_return;
    try {
        auto read = hub->Names().TryGetServerDisplayNameAsync();
        const std::optional<std::string> name = co_await read;
        // A name of blanks only trims to empty and counts as no name, so the local one is kept.
        if (name && !WT::Trim(*name).empty()) WT::SetForeign(label.Get(), WT::Trim(*name));
    } catch (const std::exception&) {
        // The local name stays.
    }
}
}  // namespace

void SettingMenu::RefreshPlayerDisplayName(const Profile::PlayerProfileV3* profile) {
    TextLabel* label = playerName.Get();
    if (!label) return;
    const auto local = NakamaControllerNames::GetLocalPlayerDisplayName(profile);
    // A missing local name goes in as an empty string, which leaves the choice of what to show to
    // NormalizePlayerDisplayName.
    WT::SetForeign(label,
                   NakamaControllerNames::NormalizePlayerDisplayName(local ? WT::Trim(*local) : std::string()));
    // Started after the local name is written; in the other order a quick server answer would be
    // overwritten by the local name.
    RefreshServerName(Ref<TextLabel>(label));
}

void SettingMenu::OnGetPrizeBtn() {
    // Off while the code is being checked, so a second tap cannot send it again. OnCloseBtnClicked
    // turns it back on.
    if (auto* b = getPrizeBtn.Get()) b->SetInteractable(false);
    const std::string code = prizeCode ? prizeCode->text() : std::string();
    std::weak_ptr<int> life = _life;
    Ref<SettingMenu> self(this);
    // The reply may arrive long after this function has returned, so the lambda keeps copies of
    // its two checks and never a bare this.
    auto reply = [life, self](std::string text) {
        if (life.expired() || !self) return;
        self->OnPrizeReply(text);
    };
    // A sender set on the window takes precedence over the global one.
    if (prizeSender) {
        prizeSender(code, std::move(reply));
    } else if (auto* sender = Server::ServerDataSender::Instance()) {
        sender->GetPrize(code, std::move(reply));
    }
}

void SettingMenu::OnPrizeReply(const std::string& reply) {
    std::optional<::PrizeResponsePack> pack;
    // The word is looked for anywhere in the text, and a match means refusal without parsing. Any
    // other text must still parse as a pack.
    if (reply.find("error") == std::string::npos) pack = ::PrizeResponsePack::FromJson(reply);
    std::vector<ProductEarning> earnings;
    bool readable = pack.has_value();
    if (pack)
        for (const auto& e : pack->Earnings) {
            const auto currency = static_cast<Economy::CurrencyName>(e.CurrencyToGet);
            // The cast from a number to the enum checks nothing, so an unknown value has to be
            // caught here. One bad entry refuses the whole pack: if the second of three is
            // unknown, the first is already in the list, but the list is dropped and only the
            // refusal is raised. A pack with no entries counts as readable and raises an empty
            // list.
            if (!Economy::IsKnownCurrency(currency)) {
                readable = false;
                break;
            }
            ProductEarning earning;
            earning.CurrencyToGet = currency;
            earning.AmountToGet = e.AmountToGet;
            earnings.push_back(earning);
        }
    // Anything but a readable pack is a refusal: nothing is paid on a reply the game cannot read.
    if (readable)
        GetPrizeEarnings.Raise(earnings);
    else
        ErrorGetPrize.Raise(std::string(PrizeRefusedText));
    // Runs after the earnings or the refusal has been raised, so those handlers see the window
    // still open. Going through the close handler also turns the prize button back on.
    OnCloseBtnClicked();
}

void SettingMenu::OnCloseBtnClicked() {
    if (auto* b = getPrizeBtn.Get()) b->SetInteractable(true);
    // Raised before Close, so subscribers run while the window is still open.
    CloseBtnClicked.Raise();
    Close();
}

void SettingMenu::OnEnable() {
    Window::OnEnable();
    // Clears old connections first; if the window were enabled twice in a row, one tap would
    // otherwise run its handler twice. A control whose ref is null at this point gets no handler
    // until the next enable.
    _hooks.DisconnectAll();
    if (auto* b = closeBtn.Get()) _hooks.Add(b->onClick.Subscribe([this] { OnCloseBtnClicked(); }));
    if (auto* b = getPrizeBtn.Get()) _hooks.Add(b->onClick.Subscribe([this] { OnGetPrizeBtn(); }));
    if (auto* t = soundToggle.Get())
        _hooks.Add(t->onValueChanged.Subscribe([this](bool on) { OnSoundToggle(on); }));
    if (auto* t = musicToggle.Get())
        _hooks.Add(t->onValueChanged.Subscribe([this](bool on) { OnMusicToggle(on); }));
}

void SettingMenu::OnDisable() {
    // The handlers capture this, so they are cut off as soon as the window is disabled.
    _hooks.DisconnectAll();
    Window::OnDisable();
}

// Each Ref field of the class needs a line here. The speaker sprites are shared pointers, not
// Refs, and so are not listed.
void SettingMenu::RemapRefs(const RefRemapper& r) {
    Window::RemapRefs(r);
    r.Remap(closeBtn);
    r.Remap(getPrizeBtn);
    r.Remap(soundToggle);
    r.Remap(musicToggle);
    r.Remap(prizeCode);
    r.Remap(playerName);
}

SettingMenu& SettingMenu::Build(SceneObject& root) {
    using Controllers::StartupArt;
    const Color ink = Palette::Ink;
    // Both anchors are set to one point, so size is the node's full size and pos its offset from
    // that point. The title, anchored at the top with y -60, sits 60 units below the panel's upper
    // edge.
    auto node = [](SceneObject& parent, const char* name, Vector2 anchor, Vector2 size,
                   Vector2 pos) -> RectTransform& {
        RectTransform& rt = EnsureRectTransform(parent.CreateChild(name));
        rt.SetAnchors(anchor, anchor);
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(pos);
        return rt;
    };
    SceneObject& o = root.CreateChild("SettingMenu");
    EnsureRectTransform(o).Stretch();
    auto& canvas = o.AddComponent<Canvas>();
    // Without the override the canvas would take its order from its parent and the value 3 would
    // have no effect.
    canvas.SetOverrideSorting(true);
    canvas.SetSortingOrder(3);
    // A nested canvas needs a raycaster of its own for its buttons and toggles to receive touches.
    o.AddComponent<GraphicRaycaster>();
    RectTransform& panel = node(o, "Panel", {0.5f, 0.5f}, {620, 760}, {0, 0});
    StartupArt::Picture(panel, "art/ui/panel.svg", 96, 96, {28, 28, 28, 28})
        .SetColor(Palette::Cream);
    SceneObject& p = panel.sceneObject();
    RectTransform& title = node(p, "Title", {0.5f, 1}, {520, 60}, {0, -60});
    StartupArt::Label(title.sceneObject(), "Text", "تنظیمات", 38, ink).SetBold(true);
    RectTransform& nameRt = node(p, "PlayerName", {0.5f, 1}, {520, 50}, {0, -130});
    TextLabel& name = StartupArt::Label(nameRt.sceneObject(), "Text", "", 28, ink);
    // The name is text from outside the game's own strings, so markup in it must show as plain
    // characters.
    name.SetRichText(false);
    name.SetDirection(TextDirection::RightToLeft);

    auto speaker = [&](const char* nameText, const char* label, Vector2 pos) -> Toggle& {
        RectTransform& rt = node(p, nameText, {0.5f, 1}, {120, 120}, pos);
        UI::Image& img = StartupArt::Picture(rt, "art/home_ui/speaker_on.svg", 120, 120);
        img.raycastTarget = true;
        auto& t = rt.sceneObject().AddComponent<Toggle>();
        t.SetTargetGraphic(&img);
        // Matches the default of isMusicOn and isSfxOn, and the speaker_on picture used above.
        t.SetIsOnWithoutNotify(true);
        // Under the speaker on the panel, not on the speaker's picture.
        RectTransform& caption = node(p, (std::string(nameText) + "Caption").c_str(), {0.5f, 1}, {200, 40},
                                      {pos.x, pos.y - 90});
        StartupArt::Label(caption.sceneObject(), "Text", label, 24, ink);
        return t;
    };
    Toggle& music = speaker("MusicToggle", "موسیقی", {-120, -260});
    Toggle& sound = speaker("SoundToggle", "صدا", {120, -260});

    RectTransform& codeRt = node(p, "PrizeCode", {0.5f, 0.5f}, {440, 64}, {0, -120});
    auto& codeBack = codeRt.sceneObject().AddComponent<UI::Image>();
    codeBack.SetColor(Color::White());
    auto& code = codeRt.sceneObject().AddComponent<InputField>();
    code.SetTargetGraphic(&codeBack);
    RectTransform& codeText = EnsureRectTransform(codeRt.sceneObject().CreateChild("Text"));
    codeText.Stretch();
    auto& codeLabel = codeText.sceneObject().AddComponent<TextLabel>();
    codeLabel.SetFontSize(26);
    codeLabel.SetColor(ink);
    codeLabel.SetRichText(false);
    // Lets touches pass through the text to the white image behind it, which is the field's target
    // graphic.
    codeLabel.raycastTarget = false;
    code.SetTextComponent(&codeLabel);

    auto button = [&](const char* nameText, const char* label, Vector2 pos, Color color) -> Button& {
        RectTransform& rt = node(p, nameText, {0.5f, 0}, {240, 90}, pos);
        UI::Image& img = StartupArt::Picture(rt, "art/ui/button.svg", 160, 72, {32, 32, 28, 28});
        img.raycastTarget = true;
        img.SetColor(color);
        auto& b = rt.sceneObject().AddComponent<Button>();
        b.SetTargetGraphic(&img);
        StartupArt::Label(rt.sceneObject(), "Text", label, 30, Color::White()).SetBold(true);
        return b;
    };
    // Two 240-unit buttons centred at -130 and 130 leave 20 units between them and reach 250 to
    // each side, inside the panel's half width of 310.
    Button& prize = button("GetPrizeBtn", "دریافت جایزه", {-130, 90}, Palette::Gold);
    Button& close = button("CloseBtn", "بستن", {130, 90}, Palette::Teal);

    auto& menu = o.AddComponent<SettingMenu>();
    menu.closeBtn = &close;
    menu.getPrizeBtn = &prize;
    menu.musicToggle = &music;
    menu.soundToggle = &sound;
    // Same path and size as the picture the toggles start with, so switching off and on again
    // brings back the same look.
    menu.speakerOn = StartupArt::Sprite("art/home_ui/speaker_on.svg", 120, 120);
    menu.speakerOff = StartupArt::Sprite("art/home_ui/speaker_off.svg", 120, 120);
    menu.prizeCode = &code;
    menu.playerName = &name;
    return menu;
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
