#pragma once
// The windows that celebrate a success.
//   Match3WinTransition - the win window's open animation: the celebration of its status
//                         ("coins", "coupons", "both"), the counts, the characters and the buttons;
//                         the close animation puts everything back
//   Match3Win           - the rewards of a won level with Next and a watch-video button; online, a
//                         self-closing copy without buttons (SetOnlineData)
//   HomeLevelWinning    - a home stage completed: infinite energy when it opens, gems (paid by the
//                         hub) when it is confirmed

#include "core/ui/particle_wrapper.h"
#include "core/ui/ui_widget.h"
#include "economy/ad_receiver_window.h"
#include "match3_view/windows/quest_view_generator.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "profile/game_data.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Quillmoor::Core::Modules::Audio {
class AudioPlayer;
}
namespace Quillmoor::Economy {
class EnergyModule;
}
namespace Quillmoor::Profile {
class PlayerProfileV3;
}

namespace Quillmoor::Match3::View::Drawn {

class Match3WinTransition : public Core::Modules::GUI::UiTransition {
public:
    enum class TransitionAction { _open = 0, _close = 1 };

    TransitionAction _transitionAction = TransitionAction::_open;
    Platform::Ref<Platform::SceneObject> _youWinCoinVfx, _coinRotationVfx, _youWinCouponVfx, _couponRotateVfx,
        _youWinBothVfx;
    // Shown when the second character has come in: one per status (coins, coupons, both).
    Platform::Ref<Platform::SceneObject> _coinsSecondVfx, _couponsSecondVfx, _bothSecondVfx;
    Platform::Ref<Platform::SceneObject> _buttonsParent;
    Platform::Ref<Platform::UI::Image> _durnavImage;
    Platform::Ref<Platform::UI::Image> _kelvraCharacter;
    Platform::Ref<Platform::UI::Image> _background;
    Platform::Ref<Platform::UI::TextLabel> _coinsWonText;
    Platform::Ref<Platform::UI::TextLabel> _couponsWonText;
    float _tweenTime = 0.4f;
    float _charInDuration = 0.3f;
    Core::Modules::Audio::AudioPlayer* _audioPlayer = nullptr;

    bool UseUnscaledTime = false;
    std::function<void()> AutoCloseRequested;

    void Init(std::uint32_t coinsWon, std::uint32_t levelReward, std::uint32_t couponsWon,
              Core::Modules::Audio::AudioPlayer* audioPlayer);
    void SetCharacterImages(std::shared_ptr<Platform::UI::UiSprite> kelvra, std::shared_ptr<Platform::UI::UiSprite> durnav);
    const std::string& WinStatus() const { return _winStatus; }
    std::size_t RunningSequences() const;

protected:
    void OnApply() override;
    void OnDisable() override;

private:
    Platform::Sequence NewSequence();
    void PlayOpen();
    void PlayClose();
    void RunCount();
    void PlayClip(const char* clip);
    Platform::SceneObject* SecondStageVfx() const;

    std::vector<Platform::Sequence> _sequences;
    std::string _winStatus;
    std::uint32_t _coinsWon = 0, _levelReward = 0, _couponsWon = 0;
};

class Match3Win : public Economy::AdReceiverWindow {
public:
    Platform::Event<> WinNextBtnClicked;

    Platform::Ref<Platform::UI::Button> _nextButton;
    Platform::Ref<Platform::UI::Button> _seeAdsBtn;
    Platform::Ref<Platform::UI::TextLabel> _gemsToGetFromVideoAd;
    Platform::Ref<Match3WinTransition> _winTransition;
    std::vector<CharacterImageSet> _characterImages;

    static constexpr const char* PrototypeName = "Ui/Windows/Match3 Win";
    // The window with its layout under `parent`, inactive until opened.
    static Match3Win& Build(Platform::SceneObject& parent);
    // The prototype the online screens copy their celebration from (registered once).
    static void RegisterPrototype();

    using Core::Modules::GUI::Window::Init;
    void SetData(std::uint32_t coinsWon, std::uint32_t levelReward, std::uint32_t couponsWon,
                 Core::Modules::Audio::AudioPlayer* audioPlayer, bool isRandomLevel, std::uint32_t gemsFromVideoAd,
                 Profile::PlayerProfileV3* profile);
    void SetOnlineData(std::uint32_t coins, Core::Modules::Audio::AudioPlayer* audioPlayer, const std::string& homeLevel);
    void Open() override;
    void Close() override;
    void RewardConfirmed() override;
    void VideoAvailable(bool isAvailable, std::int32_t lastMatch3LevelWon) override;
    virtual void OnWinNextBtnClicked();

    bool SeeAdsShown() const;
    bool IsOnlinePresentation() const { return _onlinePresentation; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ApplyVideoRule();

    bool _winNextTriggered = false;
    bool _onlinePresentation = false;
    std::int32_t _lastMatch3LevelWon = 0;
    bool _isAdsAvailable = false;
    CharacterArt _defaults;  // defaultKelvra, defaultDurnav
    Platform::ConnectionBag _buttons;
};

class HomeLevelWinning : public Core::Modules::GUI::Window {
public:
    Platform::Event<> OkClicked;
    Platform::Ref<Platform::UI::Button> _okButton;
    Platform::Ref<Platform::UI::CanvasGroup> _rewards;
    Platform::Ref<Platform::UI::RectTransform> _characters;
    Platform::Ref<Platform::UI::TextLabel> _infiniteEnergyTime;
    Platform::Ref<Platform::UI::TextLabel> _amountOfGems;

    static HomeLevelWinning& Build(Platform::SceneObject& parent);

    using Core::Modules::GUI::Window::Init;
    void Init(Economy::EnergyModule* energyModule, const Profile::GameData& data);
    void Open() override;
    void Close() override;
    virtual void OnOkClicked() { OkClicked.Raise(); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Economy::EnergyModule* _energyModule = nullptr;
    Profile::GameData _data;
    Platform::Sequence _show;
    Platform::ConnectionBag _buttons;
};

}  // namespace Quillmoor::Match3::View::Drawn
