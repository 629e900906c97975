#pragma once
// The challenge event on the home screen: the icon layer's EventButton counts down to the end of
// the running challenge and switches between the career and the challenge stage; the EventPopUp
// window shows the challenge stage with a Persian countdown to its start or end and leads into it.
// Both find the end the same way (ChallengeTimeToEnd): a per-player expiry, else for a fixed
// event the player's own start plus the calendar length, else the calendar end.

#include <memory>
#include <string>

#include "core/ui/window.h"
#include "home_design/challenge_module.h"
#include "platform/scene/ref.h"
#include "platform/tasks/routine.h"
#include "platform/time/time_span.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"
#include "profile/game_data.h"

namespace Quillmoor::Profile {
class PlayerProfileV3;
}

namespace Quillmoor::HomeDesign::Ui_Menus {

using Core::Modules::GUI::UiWidget;
using Core::Modules::GUI::Window;

// Time left until the challenge ends; `expiryName` names the "_Exp" variable. A fixed event seen
// for the first time gets its start written into the profile (not saved here).
Platform::TimeSpan ChallengeTimeToEnd(const ChallengeEventData& challenge, const std::string& expiryName,
                                      Profile::PlayerProfileV3* profile);

class EventButton : public UiWidget {
public:
    Platform::Event<> EventBtnClicked;
    Platform::Event<> EventTimeFinished;
    Platform::Ref<Platform::UI::Button> _eventsBtn, _careerBtn;
    Platform::Ref<Platform::UI::TextLabel> _challengeTimer;

    void SetChallengeInfo(const ChallengeEventData* challenge, Profile::PlayerProfileV3* profile);
    void SetIfItsAChallengeLevel(bool isChallenge);
    void StartTimer(const std::string& timerName);
    virtual void OnLevelsBtnClicked() { EventBtnClicked.Raise(); }

    const ChallengeEventData* challenge() const { return _challenge; }

    void RemapRefs(const Platform::RefRemapper& r) override {
        UiWidget::RemapRefs(r);
        r.Remap(_eventsBtn);
        r.Remap(_careerBtn);
        r.Remap(_challengeTimer);
        r.Remap(_btnImage);
    }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // False once the countdown has reached zero.
    bool Tick(bool deferFinish = false);
    Platform::Routine Countdown();
    void RunCountdown();

    Platform::Ref<Platform::UI::Image> _btnImage;
    bool _timerStarted = false;
    bool _finished = false;
    bool _finishPending = false;
    std::shared_ptr<ChallengeEventData> _challengeCopy;
    const ChallengeEventData* _challenge = nullptr;
    Profile::PlayerProfileV3* _profile = nullptr;
    Platform::RoutineHandle _countdown;
    Platform::ScopedConnection _eventsClick, _careerClick;
};

class EventPopUp : public Window {
public:
    static constexpr float RefreshSeconds = 30;
    static constexpr std::string_view ToEndSuffix = " تا پایان چالش";
    static constexpr std::string_view ToStartSuffix = " تا آغاز چالش";

    Platform::Event<> EnterButtonClicked;
    Profile::StageData Data;
    Platform::Ref<Platform::UI::Image> _stagePhoto;
    Platform::Ref<Platform::UI::TextLabel> _title, _description, _challengeTimer;
    Platform::Ref<Platform::UI::Button> _enterBtn;
    Platform::Ref<Platform::SceneObject> _challengeTimerGroup;

    virtual void Open(const Profile::StageData& stage, const ChallengeEventData& challenge, ChallengeState status,
                      Profile::PlayerProfileV3* profile);
    using Window::Open;
    void StartTimer(const std::string& timerName);
    void OnBackBtnPressed() override;
    virtual void OnOKBtnClicked();

    const std::string& stageTitle() const { return _stageTitle; }
    const std::string& timerText() const;

    void RemapRefs(const Platform::RefRemapper& r) override {
        Window::RemapRefs(r);
        r.Remap(_stagePhoto);
        r.Remap(_title);
        r.Remap(_description);
        r.Remap(_challengeTimer);
        r.Remap(_enterBtn);
        r.Remap(_challengeTimerGroup);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    enum class CountdownKind { None, ToStart, ToEnd };
    void Tick();
    Platform::Routine Countdown();

    std::string _stageTitle;
    const ChallengeEventData* _challenge = nullptr;
    std::shared_ptr<ChallengeEventData> _challengeCopy;
    Profile::PlayerProfileV3* _profile = nullptr;
    CountdownKind _kind = CountdownKind::None;
    Platform::RoutineHandle _countdown;
    Platform::ScopedConnection _enterClick;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
