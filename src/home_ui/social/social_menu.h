#pragma once
// The social menu: one button per social-action record, each with the action's icon, its gem
// reward and its description, and a check mark once the profile holds the action's done mark (an
// integer named after the action). Instagram opens its link in the outside app after an internet
// check, and counts as done once the game lost focus and got it back; rate-us only asks the hub for
// the rating window. Neither pays: the hub and the home game record the action and pay once.

#include <memory>
#include <string>
#include <vector>

#include "core/ui/window.h"
#include "home_design/ui/standin_home_ui_records.h"
#include "home_ui/social/outside_app_watch.h"
#include "platform/scene/ref.h"
#include "platform/tasks/cancellation.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Profile {
class PlayerProfileV2;
class PlayerProfileV3;
}  // namespace Quillmoor::Profile

namespace Quillmoor::HomeDesign::Ui_Menus {

using Core::Modules::GUI::Window;

// ---- the actions, one per button ----

class SocialAction {
public:
    explicit SocialAction(SocialActionData data) : _data(std::move(data)) {}
    virtual ~SocialAction() = default;
    Platform::Event<const SocialActionData&> ActionDone;
    virtual void ApplyAction() {}
    const SocialActionData& data() const { return _data; }

protected:
    SocialActionData _data;
};

// Opens the record's link with the device's open-address call.
class SocialMediaFollow : public SocialAction {
public:
    using SocialAction::SocialAction;
    void ApplyAction() override;
};

class RateUs : public SocialAction {
public:
    using SocialAction::SocialAction;
};

class TellYourFriends : public SocialAction {
public:
    using SocialAction::SocialAction;
};

// ---- one list button ----

class SocialBtnUi : public Platform::Component {
public:
    static constexpr const char* RateUsOnMyket = "ثبت نظر در مایکت";
    static constexpr const char* RateUsOnCafeBazaar = "ثبت نظر در کافه‌بازار";

    SocialBtnUi() = default;
    SocialBtnUi(const SocialBtnUi& o)
        : Component(o),
          _actionBtn(o._actionBtn),
          _icon(o._icon),
          _checkMark(o._checkMark),
          _prize(o._prize),
          _description(o._description) {}

    Platform::Event<const SocialActionData&> ActionDone, ActionStarted, FailedToOpenApp;
    Platform::Event<> NoInternetConnection;

    Platform::Ref<Platform::UI::Button> _actionBtn;
    Platform::Ref<Platform::UI::Image> _icon;
    Platform::Ref<Platform::UI::Graphic> _checkMark;
    Platform::Ref<Platform::UI::TextLabel> _prize;
    Platform::Ref<Platform::UI::TextLabel> _description;

    void Init(const SocialActionData& data, Profile::PlayerProfileV2* profile);
    void SetState(Profile::PlayerProfileV2* profile);
    void OnActionClick();
    static std::string GetDescriptionForAction(const SocialActionData& data);

    const SocialActionData& data() const { return _data; }
    const SocialAction* action() const { return _socialAction.get(); }
    bool isClicked() const { return _watch.isClicked(); }
    bool IsDone() const { return _done; }

    void RemapRefs(const Platform::RefRemapper& r) override {
        Component::RemapRefs(r);
        r.Remap(_actionBtn);
        r.Remap(_icon);
        r.Remap(_checkMark);
        r.Remap(_prize);
        r.Remap(_description);
    }

protected:
    void OnDestroy() override;

private:
    void CreateAction(const SocialActionData& data, Profile::PlayerProfileV2* profile);
    void ShowDone(bool done);
    void OnInternetChecked(bool connected);
    void OpenExternalApp();
    void OnReturnedFromApp();

    std::unique_ptr<SocialAction> _socialAction;
    SocialActionData _data;
    bool _done = false;
    Social::OutsideAppWatch _watch;
    Platform::ScopedConnection _click;
};

// ---- the window ----

class SocialMenu : public Window {
public:
    static constexpr const char* NoInternetText = "اتصال به اینترنت برقرار نیست!";

    SocialMenu() = default;
    SocialMenu(const SocialMenu& o)
        : Window(o), _closeBtn(o._closeBtn), _buttonTemplate(o._buttonTemplate), _buttonsParents(o._buttonsParents) {}

    Platform::Event<> CloseBtnClicked;
    Platform::Event<const std::string&> NoInternetConnection;
    Platform::Event<const SocialActionData&> ActionStarted, ActionDone, FailedToOpenApp;

    Platform::Ref<Platform::UI::Button> _closeBtn;
    Platform::Ref<SocialBtnUi> _buttonTemplate;
    Platform::Ref<Platform::SceneObject> _buttonsParents;

    virtual void Init(const std::vector<SocialActionData>& actions, Profile::PlayerProfileV3* profile);
    using Window::Init;
    void Open() override;
    virtual void OnCloseBtnClicked();
    void OnBackBtnPressed() override;

    const std::vector<Platform::Ref<SocialBtnUi>>& buttons() const { return _actionBtns; }
    std::vector<SocialActionData> actions() const;

    // The drawn window under root (inactive).
    static SocialMenu& Build(Platform::SceneObject& root);

    void RemapRefs(const Platform::RefRemapper& r) override {
        Window::RemapRefs(r);
        r.Remap(_closeBtn);
        r.Remap(_buttonTemplate);
        r.Remap(_buttonsParents);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ClearList();

    std::vector<Platform::Ref<SocialBtnUi>> _actionBtns;
    Platform::ConnectionBag _buttonConnections;
    Profile::PlayerProfileV3* _profile = nullptr;
    Platform::ScopedConnection _close;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
