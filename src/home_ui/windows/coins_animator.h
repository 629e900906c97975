#pragma once
// CoinsAnimator: after a won level, the won coins and coupons appear in the middle of the screen
// and fly towards the header with particles and "CoinsCollect"; the caller's completion runs once
// the last header effect has stopped. A level that won neither calls the completion at once, so
// the won-level flow never waits on an animation that does not play.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/audio/audio_player.h"
#include "core/ui/particle_wrapper.h"
#include "core/ui/window.h"
#include "platform/scene/ref.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class CoinsAnimator : public Core::Modules::GUI::Window {
public:
    static constexpr const char* CollectClip = "CoinsCollect";
    static constexpr Platform::Vector3 CoinLabelEnd{-100, -50, 0};
    static constexpr Platform::Vector3 CouponLabelEnd{100, -50, 0};

    CoinsAnimator() = default;
    CoinsAnimator(const CoinsAnimator& o)
        : Window(o), _coinCenterPage(o._coinCenterPage), _coinsAtTopMenu(o._coinsAtTopMenu),
          _couponCenterPage(o._couponCenterPage), _couponAtTopMenu(o._couponAtTopMenu), _coins(o._coins),
          _coupons(o._coupons), UseUnscaledTime(o.UseUnscaledTime) {}

    // Set in the scene.
    Platform::Ref<Utilities::ParticleWrapper> _coinCenterPage, _coinsAtTopMenu, _couponCenterPage, _couponAtTopMenu;
    Platform::Ref<Platform::UI::TextLabel> _coins, _coupons;
    bool UseUnscaledTime = true;

    using Window::Init;
    void Init(std::uint32_t coinsWon, std::uint32_t couponsWon, Core::Modules::Audio::AudioPlayer* audioPlayer);
    using Window::Open;
    void Open(std::function<void()> onComplete);
    void Close() override;

    std::int32_t coinsWon() const { return _coinsWon; }
    std::int32_t couponsWon() const { return _couponsWon; }
    std::size_t runningSequences() const;

    static CoinsAnimator& Build(Platform::SceneObject& parent);

    void RemapRefs(const Platform::RefRemapper& r) override {
        Window::RemapRefs(r);
        r.Remap(_coinCenterPage);
        r.Remap(_coinsAtTopMenu);
        r.Remap(_couponCenterPage);
        r.Remap(_couponAtTopMenu);
        r.Remap(_coins);
        r.Remap(_coupons);
    }

protected:
    void OnDisable() override;

private:
    void Collect(bool coupons, std::function<void()> onComplete);
    void KillSequences();

    Platform::Ref<Core::Modules::Audio::AudioPlayer> _audioPlayer;
    std::int32_t _coinsWon = 0, _couponsWon = 0;
    std::vector<Platform::Sequence> _sequences;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
