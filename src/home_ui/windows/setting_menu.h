#pragma once
// SettingMenu: the settings window of the home screen and of the paused level: the display name,
// the music and sound-effect switches (each change reported at once) and a prize-code field. A
// code goes to the data sender with a reply callback; the reply raises the refusal message or the
// earnings for the hub to show, and the window closes. The window never credits anything itself.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ui/window.h"
#include "home_design/ui/standin_home_ui_records.h"
#include "platform/scene/ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Profile {
class PlayerProfileV3;
}

namespace Quillmoor::HomeDesign::Ui_Menus {

class SettingMenu : public Core::Modules::GUI::Window {
public:
    static constexpr std::string_view PrizeRefusedText = "کد وارد شده صحیح نیست یا قبلا استفاده شده است";
    // Sends a code and calls back at most once, on the main thread, with the reply text.
    using PrizeSender = std::function<void(const std::string& code, std::function<void(std::string)> reply)>;

    Platform::Event<bool, bool> SoundSettingsChanged;
    Platform::Event<const std::string&> ErrorGetPrize;
    Platform::Event<const std::vector<ProductEarning>&> GetPrizeEarnings;
    Platform::Event<> CloseBtnClicked;

    Platform::Ref<Platform::UI::Button> closeBtn, getPrizeBtn;
    Platform::Ref<Platform::UI::Toggle> soundToggle, musicToggle;
    std::shared_ptr<Platform::UI::UiSprite> speakerOn, speakerOff;
    Platform::Ref<Platform::UI::InputField> prizeCode;
    Platform::Ref<Platform::UI::TextLabel> playerName;
    // The data sender's GetPrize when empty.
    PrizeSender prizeSender;

    virtual void Init(bool music, bool sfx);
    using Window::Init;
    void OnBackBtnPressed() override { OnCloseBtnClicked(); }
    virtual void OnSoundSettingsChanged() { SoundSettingsChanged.Raise(isMusicOn, isSfxOn); }
    virtual void OnCloseBtnClicked();

    void OnMusicToggle(bool on);
    void OnSoundToggle(bool on);
    void OnGetPrizeBtn();
    void RefreshPlayerDisplayName(const Profile::PlayerProfileV3* profile);

    bool music() const { return isMusicOn; }
    bool sfx() const { return isSfxOn; }

    static SettingMenu& Build(Platform::SceneObject& root);
    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowSwitch(Platform::UI::Toggle* toggle, bool on);
    void OnPrizeReply(const std::string& reply);

    bool isMusicOn = true, isSfxOn = true;
    // Ends with the window, so a reply that comes after it is gone is dropped.
    std::shared_ptr<int> _life = std::make_shared<int>(0);
    Platform::ConnectionBag _hooks;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
