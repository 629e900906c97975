#pragma once
// RateUsMenu: the star rating window. Up to three stars are accepted at once; four or five send the
// player to the review page of the market the game came from (Cafe Bazaar or Myket) and count as
// done once the game lost focus and got it back. The return watch goes on after the window closed.
// On the desktop, which has no market apps, the market's web page opens in the browser instead.

#include <string>
#include <vector>

#include "core/ui/window.h"
#include "home_design/ui/standin_home_ui_records.h"
#include "home_ui/social/outside_app_watch.h"
#include "platform/scene/ref.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/util/event.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using Core::Modules::GUI::Window;

class RatingStar : public Platform::Component {
public:
    static constexpr Platform::Color Yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    static constexpr Platform::Color Gray{0.5f, 0.5f, 0.5f, 1.0f};

    RatingStar() = default;
    RatingStar(const RatingStar& o) : Component(o), index(o.index), _button(o._button) {}

    std::int32_t index = 1;
    Platform::Ref<Platform::UI::Button> _button;
    Platform::Event<std::int32_t> Clicked;

    void SetGray() { SetColor(Gray); }
    void SetYellow() { SetColor(Yellow); }
    bool IsYellow() const;

    void RemapRefs(const Platform::RefRemapper& r) override {
        Component::RemapRefs(r);
        r.Remap(_button);
    }

private:
    void SetColor(Platform::Color c);
};

class RateUsMenu : public Window {
public:
    // The app's own package when the device does not name one (the desktop).
    static constexpr const char* DesktopPackageName = "com.quillmoor.glimmark";

    RateUsMenu() = default;
    RateUsMenu(const RateUsMenu& o)
        : Window(o), _later(o._later), _rateBtn(o._rateBtn), _stars(o._stars), _data(o._data) {}

    Platform::Event<const SocialActionData&> RateDone, FailedToOpenApp;

    Platform::Ref<Platform::UI::Button> _later;
    Platform::Ref<Platform::UI::Button> _rateBtn;
    std::vector<Platform::Ref<RatingStar>> _stars;
    SocialActionData _data;

    void Init() override;
    void Initialize();
    void Star_Clicked(std::int32_t star);
    void OnRateBtn();
    void OnLaterBtn();
    void OnBackBtnPressed() override;
    bool TryOpenStoreForRating();

    std::int32_t rating() const { return _rating; }
    bool isBazaarOpened() const { return _watch.isClicked(); }
    static std::string PackageName();

    static RateUsMenu& Build(Platform::SceneObject& root);

    void RemapRefs(const Platform::RefRemapper& r) override {
        Window::RemapRefs(r);
        r.Remap(_later);
        r.Remap(_rateBtn);
        r.Remap(_stars);
    }

protected:
    void OnClosed() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void StartReturnWatch();

    std::int32_t _rating = 0;
    Social::OutsideAppWatch _watch;
    Platform::ScopedConnection _laterClick, _rateClick;
    Platform::ConnectionBag _starClicks;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
