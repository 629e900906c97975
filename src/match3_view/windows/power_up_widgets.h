#pragma once
// The pieces the start window and the head-up display share for power-ups:
//   PowerUpButton         - stock, selection and availability of one power-up; a press asks to
//                           select it, or to release it when it is selected
//   PowerUpPurchase       - sells a power-up for gems when the player has none; follows the gems
//   PowerUpTutorialStep   - one panel of a tutorial; once hidden it never shows again
//   PowerUpTutorialGroup  - the three-step tutorial that introduces a power-up on its level:
//                           0 explain and OK, 1 press the button, 2 play or use it
// The windows only show state and raise events; paying and granting are their listeners' (the
// tutorial's OK alone grants gems, so that the first purchase can be made).

#include "core/ui/window.h"
#include "match3/puzzle/i_level_windows.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"
#include "profile/game_data.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Economy {
class Wallet;
}

namespace Quillmoor::Match3::View::Drawn {

// "HammerPowerUp_tut": the profile's mark that the power-up's tutorial was seen.
std::string TutorialKey(const Profile::PowerUpData& data);
bool SamePowerUp(const Profile::PowerUpData& a, const Profile::PowerUpData& b);

class PowerUpButton : public Platform::Component {
public:
    Platform::Event<const Profile::PowerUpData&> PowerUpButtonSelected;
    Platform::Event<const Profile::PowerUpData&> PowerUpButtonReleased;

    Profile::PowerUpData _data;
    Platform::Ref<Platform::UI::Button> _btn;
    Platform::Ref<Platform::UI::Image> _powerUpImage;
    Platform::Ref<Platform::SceneObject> _lock;
    Platform::Ref<Platform::SceneObject> _notAvailable;
    Platform::Ref<Platform::SceneObject> _available;
    Platform::Ref<Platform::SceneObject> _activated;
    Platform::Ref<Platform::UI::TextLabel> _amountText;
    Platform::Ref<Platform::SceneObject> _selectionEffect;

    // amount > 0 available, 0 not available, < 0 selected (the windows pass -1).
    void SetState(std::int32_t amount);
    void SetAvailability(bool isActive);
    virtual void OnPowerUpButtonClicked();

    static PowerUpButton& Build(Platform::SceneObject& parent, const Profile::PowerUpData& data, Platform::Vector2 pos);

    bool IsSelected() const { return _isSelected; }
    bool IsAvailable() const { return _isAvailable; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowStateObjects();
    bool _isSelected = false;
    bool _isAvailable = true;
    std::int32_t _amount = 0;
    Platform::ScopedConnection _click;
};

class PowerUpPurchase : public Core::Modules::GUI::Window, public View::IPowerUpPurchase {
public:
    Platform::Event<Profile::PowerUpSituation> CloseBtnClicked;

    Platform::Ref<Platform::UI::Button> _closeBtn;
    Platform::Ref<Platform::UI::Button> _purchaseButton;
    Platform::Ref<Platform::UI::TextLabel> _showName;
    Platform::Ref<Platform::UI::TextLabel> _description;
    Platform::Ref<Platform::UI::TextLabel> _price;
    Platform::Ref<Platform::UI::TextLabel> _gemAmountText;
    Platform::Ref<Platform::UI::Image> _image;

    static PowerUpPurchase& Build(Platform::SceneObject& parent);

    void Open(const Profile::PowerUpData& data, Economy::Wallet* wallet, bool inGame);
    using Core::Modules::GUI::Window::Open;
    void Close() override { Core::Modules::GUI::Window::Close(); }
    void OnBackBtnPressed() override;
    virtual void OnPurchaseBtnClicked();
    virtual void OnCloseBtnClicked();

    const Profile::PowerUpData& Data() const { return _data; }
    bool InGame() const { return _inGame; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnClosed() override;

private:
    Profile::PowerUpData _data;
    bool _inGame = false;
    Platform::ScopedConnection _gemChanges;
    Platform::ConnectionBag _buttons;
};

class PowerUpTutorialStep : public Platform::Component {
public:
    void Show();
    void Hide();  // marks the step done
    void HideQuietly();
    bool IsDone() const { return _isDone; }
    bool IsShown() const;

private:
    bool _isDone = false;
};

class PowerUpTutorialGroup : public Platform::Component {
public:
    // (started, step)
    Platform::Event<bool, std::int32_t> TutorialStateChanged;

    std::vector<Platform::Ref<PowerUpTutorialStep>> _steps;
    std::int32_t _match3LevelToShow = 0;
    Profile::PowerUpData _powerUpType;
    Platform::Ref<Platform::UI::Button> _okBtn;

    // Three steps over the power-up row: explain with OK, press the button, play or use it.
    static PowerUpTutorialGroup& Build(Platform::SceneObject& parent, const Profile::PowerUpData& data,
                                       std::int32_t level, bool inGame);

    // The power-up when this call starts its tutorial; none otherwise.
    std::optional<Profile::PowerUpData> Show(std::int32_t match3Level, Profile::PlayerProfileV3* profile);
    void PowerUpBtnSelected(const Profile::PowerUpData& data);
    void Finish();
    void OkBtnClicked();
    bool IsTutorialActive() const { return _isActive; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    PowerUpTutorialStep* Step(std::size_t i) const;
    Profile::PlayerProfileV3* _profile = nullptr;
    bool _isActive = false;
    bool _okPressed = false;  // one grant per tutorial
    Platform::ScopedConnection _ok;
};

}  // namespace Quillmoor::Match3::View::Drawn
