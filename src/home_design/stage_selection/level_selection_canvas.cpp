/*
 * Builds and drives a window with two horizontal strips of stage cards, career and challenge, of
 * which one is shown at a time. Init makes the cards from the stage list, SetState then picks the
 * active card and sizes the strip, and the challenge data, which has to come last, narrows the
 * challenge strip to its active events. Snaps run through DoAlignWidget, which settles the index,
 * and AlignTo, which lays out the strip and tweens it. Card signals climb from card to selector to
 * window, and the window passes them on only while it is enabled. Closing is a chain of fade, snap
 * back and the base window's close, each step started by the end of the one before.
 */
#include "home_design/stage_selection/level_selection_canvas.h"

#include <algorithm>
#include <cmath>

#include "core/startup/startup_art.h"
#include "core/ui/layout_node.h"
#include "home_design/challenge_module.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/ui/tween_shortcuts.h"
#include "profile/player_profile.h"
#include "core/ui/palette.h"

// The result is never null: missing or misshapen data gives an empty collection, and the career
// strip then makes its dividers without pictures.
std::shared_ptr<ChapterImageCollection> ChapterImageCollection::LoadBuiltIn() {
    auto out = std::make_shared<ChapterImageCollection>();
    auto json = Quillmoor::Platform::Resources::TryLoadJson("GameSetting/ChapterImages");
    if (!json || !json->is_object() || !json->contains("ChapterImages") ||
        !(*json)["ChapterImages"].is_array())
        return out;
    for (const auto& item : (*json)["ChapterImages"]) {
        if (!item.is_object()) continue;
        ChapterImage image;
        // A missing index counts as 0 and a missing sprite as empty text, which the divider code
        // treats as having no picture.
        image.ChapterIndex = item.value("ChapterIndex", 0);
        image.sprite = item.value("sprite", std::string());
        out->ChapterImages.push_back(std::move(image));
    }
    return out;
}

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using namespace Platform::UI;
using Controllers::StartupArt;

// ---- the strip ----

StageWidget& StageSelectorBase::CreateWidget() {
    // Without a strip the cards go under the selector itself. The order of creation is the order
    // of the children, and Relayout turns that into the order on screen.
    SceneObject* strip = _stagesParent.Get() ? &_stagesParent.Get()->sceneObject() : &sceneObject();
    SceneObject& o = strip->CreateChild("StageWidget");
    StageWidget& w = StageWidget::Build(o, _stageWidgetTemplateSize);
    _stageWidgets.emplace_back(&w);
    return w;
}

void StageSelectorBase::Init(const std::vector<Profile::StageData>& stages,
                             Core::AssetStreaming::AssetLoader* loader, const Profile::GameData* gameData) {
    (void)gameData;
    _assetLoader = loader;
    _stageDataList = stages;
    // The relays are cut before the cards that own the signals are destroyed. The old cards have
    // to leave the strip before new ones are made, since Relayout gives room to each active child.
    _widgetRelays.DisconnectAll();
    for (auto& w : _stageWidgets)
        if (auto* widget = w.Get()) DestroyImmediate(widget->sceneObject());
    _stageWidgets.clear();
}

// States are matched to cards by title. A card without a matching entry is handed null, so it does
// not keep what an earlier profile gave it.
void StageSelectorBase::SetState(const Profile::GameState* state) {
    _state = state;
    for (auto& ref : _stageWidgets) {
        StageWidget* w = ref.Get();
        if (!w) continue;
        const Profile::StageState* stage = nullptr;
        if (state && state->StageStates)
            if (auto it = state->StageStates->find(w->Data.Title.value_or(""));
                it != state->StageStates->end() && it->second)
                stage = &*it->second;
        w->SetState(stage);
    }
    // Twelve cards and a last chapter index of 3 give 17 slots, each as wide as the card template;
    // the chapter part leaves room for the dividers.
    if (!_stageWidgets.empty()) SizeStrip(static_cast<int>(_stageWidgets.size()) + _lastChapterIndex + 2);
}

void StageSelectorBase::SizeStrip(int slots) {
    if (auto* strip = _stagesParent.Get())
        strip->SetSizeDelta(
            {_stageWidgetTemplateSize.x * static_cast<float>(slots), _stageWidgetTemplateSize.y});
    // Half of the first card's real width is what AlignTo uses to centre a card. With no cards the
    // old value stays.
    if (!_stageWidgets.empty())
        if (auto* first = _stageWidgets.front().Get())
            if (auto* rt = first->sceneObject().GetComponent<RectTransform>())
                _halfWidth = rt->sizeDelta().x * 0.5f;
}

void StageSelectorBase::Relayout() {
    // Children stand side by side from the strip's left edge, in order; hidden ones take no room.
    RectTransform* strip = _stagesParent.Get();
    if (!strip) return;
    // Three active children of width 560 land at 0, 560 and 1120. Chapter dividers are children
    // too, so they push the cards after them to the right.
    float x = 0;
    SceneObject& parent = strip->sceneObject();
    for (std::size_t i = 0; i < parent.childCount(); ++i) {
        SceneObject* child = &parent.GetChild(i);
        if (!child->activeSelf()) continue;
        auto* rt = child->GetComponent<RectTransform>();
        if (!rt) continue;
        // With anchor and pivot at the left edge, the anchored x is the distance from the strip's
        // left edge to the child's left edge. AlignTo depends on that meaning.
        rt->SetAnchors({0, 0.5f}, {0, 0.5f});
        rt->SetPivot({0, 0.5f});
        rt->SetAnchoredPosition({x, 0});
        x += rt->sizeDelta().x;
    }
}

// `index` must be a valid position in _stageWidgets; both DoAlignWidget versions clamp it first.
// The layout is redone before every snap because cards may have been shown or hidden since.
void StageSelectorBase::AlignTo(int index, std::function<void()> onDone) {
    Relayout();
    StageWidget* w = _stageWidgets[static_cast<std::size_t>(index)].Get();
    RectTransform* strip = _stagesParent.Get();
    auto* rt = w ? w->sceneObject().GetComponent<RectTransform>() : nullptr;
    // With nothing to move, the callback still runs at once, so a close that waits for the snap
    // goes on.
    if (!strip || !rt) {
        if (onDone) onDone();
        return;
    }
    // The strip's pivot is its left edge and it is anchored at the centre of the view. A 560 wide
    // card at x 1120 has its middle at 1400, so the strip goes to -1400 to bring that middle to
    // the centre.
    _stripTarget = {-_halfWidth - rt->anchoredPosition().x, 0};
    // The running snap is stopped first so that two tweens do not pull the strip at once.
    _snap.Kill();
    _snap = Tweens::AnchorPos(*strip, _stripTarget, _tweenTime);
    // The tween may end after the selector is gone; the handle is then empty and the callback is
    // dropped.
    Ref<StageSelectorBase> self(this);
    _snap.OnComplete([self, onDone] {
        if (self.Get() && onDone) onDone();
    });
}

// Settles which card to show, then snaps to it. A drag to the left (negative distance) means the
// next card, and one swipe moves one card however long it was. Below the threshold the strip
// returns to the current card.
void StageSelectorBase::DoAlignWidget(std::function<void()> onDone) {
    const float d = finalPos - initPos;
    const int count = static_cast<int>(_stageWidgets.size());
    if (std::fabs(d) >= SwipeThreshold) {
        if (d < 0 && _widgetIndex < count - 1) ++_widgetIndex;
        if (d > 0 && _widgetIndex > 0) --_widgetIndex;
    }
    // Uses up the swipe, so a later call from ResetPos or NextWidget does not step again for the
    // same drag.
    finalPos = initPos;
    // Nothing to snap to: the caller still hears the snap end (a close waits for it).
    if (count == 0) {
        if (onDone) onDone();
        return;
    }
    // Callers may leave the index out of range: -1 becomes 0, and 5 with five cards becomes 4. The
    // empty case has to return earlier, because clamp needs its upper bound to be no lower than
    // its lower one.
    _widgetIndex = std::clamp(_widgetIndex, 0, count - 1);
    AlignTo(_widgetIndex, std::move(onDone));
}

// Returns to the active card chosen by SetState, whatever card was being looked at. The ratings
// are refreshed right away, without waiting for the snap to end.
void StageSelectorBase::ResetPos(std::function<void()> onDone) {
    _widgetIndex = _activeLevelWidgetIndex;
    DoAlignWidget([onDone] {
        if (onDone) onDone();
    });
    for (auto& w : _stageWidgets)
        if (auto* widget = w.Get()) widget->SetLuxuryRating();
}

void StageSelectorBase::NextWidget() {
    // May step past the last card; DoAlignWidget pulls the index back, so on the last card this
    // only snaps again.
    ++_widgetIndex;
    DoAlignWidget({});
}

void StageSelectorBase::GoToWidget(int index) {
    // Stored unchecked for the same reason: the clamp in DoAlignWidget brings it into range.
    _widgetIndex = index;
    DoAlignWidget({});
}

// Only the first card with this title reacts, and the selector's own signal follows when the card
// calls back. With no matching card nothing is raised.
void StageSelectorBase::LevelCompleted(const std::string& stageTitle) {
    for (auto& ref : _stageWidgets) {
        StageWidget* w = ref.Get();
        if (!w || w->Data.Title.value_or("") != stageTitle) continue;
        Ref<StageSelectorBase> self(this);
        w->LevelCompleted([self] {
            if (auto* s = self.Get()) s->OnCurrentLevelCompleted();
        });
        return;
    }
}

void StageSelectorBase::OnDestroy() {
    _widgetRelays.DisconnectAll();
    _snap.Kill();
}

// ---- the career strip ----

void NormalStageSelector::Init(const std::vector<Profile::StageData>& stages,
                               Core::AssetStreaming::AssetLoader* loader, const Profile::GameData* gameData) {
    // The base call must come first: it drops the old cards and stores the list that the loop
    // below reads.
    StageSelectorBase::Init(stages, loader, gameData);
    (void)gameData;
    for (const auto& stage : _stageDataList) {
        if (stage.StageType != Profile::StageType::Normal) continue;
        // A divider goes in front of the first card whose chapter is higher than the last one
        // seen. After chapter 1, stages of chapters 1, 2, 2 get one divider, before the first 2.
        // The list therefore has to be in chapter order.
        if (stage.ChapterIndex > _lastChapterIndex) {
            _lastChapterIndex = stage.ChapterIndex;
            if (_chapterImages) {
                SceneObject* strip =
                    _stagesParent.Get() ? &_stagesParent.Get()->sceneObject() : &sceneObject();
                RectTransform& rt = EnsureRectTransform(strip->CreateChild("ChapterDivider"));
                // A divider takes one full card slot, which fits the whole slots counted when the
                // strip is sized.
                rt.SetSizeDelta(_stageWidgetTemplateSize);
                auto it =
                    std::find_if(_chapterImages->ChapterImages.begin(), _chapterImages->ChapterImages.end(),
                                 [&](const ChapterImage& c) { return c.ChapterIndex == stage.ChapterIndex; });
                // A chapter without a picture keeps its empty slot, so the cards after it stay
                // where they would be.
                if (it != _chapterImages->ChapterImages.end() && !it->sprite.empty()) {
                    RectTransform& pic = EnsureRectTransform(rt.sceneObject().CreateChild("Picture"));
                    pic.SetSizeDelta({_stageWidgetTemplateSize.x * 0.8f, _stageWidgetTemplateSize.y * 0.7f});
                    StartupArt::Picture(pic, it->sprite, 400, 600);
                }
                _dividers.emplace_back(&rt.sceneObject());
            }
        }
        // The card's signal is passed on as the selector's own. Capturing `this` works because
        // _widgetRelays is cut in OnDestroy and before the cards are rebuilt.
        StageWidget& w = CreateWidget();
        _widgetRelays.Add(w.EnterButtonClicked.Subscribe(
            [this](const Profile::StageData& s) { EnterButtonClicked.Raise(s); }));
        w.Init(stage, _assetLoader, nullptr);
    }
}

// Picks the active card from the last loaded level if its state is known, otherwise from the
// number of open levels.
void NormalStageSelector::SetState(const Profile::GameState* state) {
    StageSelectorBase::SetState(state);
    int index = 0;
    bool found = false;
    if (state && state->StageStates && state->LatestLoadedLevel) {
        auto it = state->StageStates->find(*state->LatestLoadedLevel);
        if (it != state->StageStates->end() && it->second) {
            index = it->second->Index;
            found = true;
        }
    }
    // With three open levels the count is 3, which leads to the third card. This presumes that the
    // open levels are the first ones of the strip.
    if (!found && state && state->StageStates)
        for (const auto& [name, stage] : *state->StageStates)
            if (stage && stage->IsLevelOpen) ++index;
    // Both sources count from 1 and cards from 0, so an Index of 4 selects position 3. With no
    // open level the result is -1, which DoAlignWidget raises to 0.
    _widgetIndex = _activeLevelWidgetIndex = index - 1;
}

// ---- the challenge strip ----

void ChallengeStageSelector::Init(const std::vector<Profile::StageData>& stages,
                                  Core::AssetStreaming::AssetLoader* loader,
                                  const Profile::GameData* gameData) {
    // As in the career strip, the base call clears the old cards and stores the list. This strip
    // has no dividers, and its cards also get the game data and two more signals to pass on.
    StageSelectorBase::Init(stages, loader, gameData);
    for (const auto& stage : _stageDataList) {
        if (stage.StageType != Profile::StageType::Challenge) continue;
        StageWidget& w = CreateWidget();
        _widgetRelays.Add(w.EnterButtonClicked.Subscribe(
            [this](const Profile::StageData& s) { EnterButtonClicked.Raise(s); }));
        _widgetRelays.Add(w.ReOpenEventConfirmed.Subscribe(
            [this](const Profile::StageData& s) { ReOpenEventConfirmed.Raise(s); }));
        _widgetRelays.Add(w.NotEnoughGem.Subscribe([this] { NotEnoughGem.Raise(); }));
        w.Init(stage, _assetLoader, gameData);
    }
}

void ChallengeStageSelector::SetState(const Profile::GameState* state) {
    StageSelectorBase::SetState(state);
    // The last card is the active one. With eight cards this is 7, and DoAlignWidget lowers it to
    // 2 when three events are active.
    _widgetIndex = _activeLevelWidgetIndex = static_cast<int>(_stageWidgets.size()) - 1;
}

// Differs from the base in its limit: swipes stop at the number of active events, not at the
// number of cards.
void ChallengeStageSelector::DoAlignWidget(std::function<void()> onDone) {
    const float d = finalPos - initPos;
    if (std::fabs(d) >= SwipeThreshold) {
        if (d < 0 && _widgetIndex < _activeCount - 1) ++_widgetIndex;
        if (d > 0 && _widgetIndex > 0) --_widgetIndex;
    }
    finalPos = initPos;
    // Nothing is active, for instance before SetChallengeState has run: the callback is still
    // called, so a waiting close can finish.
    if (_activeCount < 1 || _stageWidgets.empty()) {
        if (onDone) onDone();
        return;
    }
    // The smaller of both counts is the limit, because two events of the same name would count one
    // card twice.
    _widgetIndex =
        std::clamp(_widgetIndex, 0, std::min(_activeCount, static_cast<int>(_stageWidgets.size())) - 1);
    AlignTo(_widgetIndex, std::move(onDone));
}

// Counts the active cards afresh on each call, so repeated calls do not add up. Without a module
// the count stays 0 and the strip shrinks to its two spare slots.
void ChallengeStageSelector::SetChallengeState(Profile::PlayerProfileV3* profile, ChallengeModule* module) {
    _activeCount = 0;
    // The loop runs over a copy of the event list, so a change to the module's list during
    // SetEventInfo cannot upset it.
    if (module) {
        // Events without a stage are skipped; a stage without an event keeps no card.
        for (const auto& event : std::vector(module->challengeEvents)) {
            if (!event) continue;
            auto stage =
                std::find_if(_stageDataList.begin(), _stageDataList.end(), [&](const Profile::StageData& s) {
                    // The two fallbacks differ on purpose of the match: an event without a name
                    // must not pair with a stage without a title.
                    return s.Title.value_or("") == event->Name.value_or("\x01");
                });
            if (stage == _stageDataList.end()) continue;
            for (auto& ref : _stageWidgets) {
                StageWidget* w = ref.Get();
                if (!w || w->Data.Title != stage->Title) continue;
                // Only a card that accepts the event counts as active; the result limits swiping
                // and sets the strip's width.
                if (w->SetEventInfo(profile, module, event)) ++_activeCount;
                break;
            }
        }
    }
    // Has to follow the counting. It also replaces the width that the base SetState computed from
    // all cards.
    SetScrollSize();
}

void ChallengeStageSelector::SetScrollSize() {
    if (auto* strip = _stagesParent.Get())
        strip->SetSizeDelta(
            {_stageWidgetTemplateSize.x * static_cast<float>(_activeCount + 2), _stageWidgetTemplateSize.y});
    if (!_stageWidgets.empty())
        if (auto* first = _stageWidgets.front().Get())
            if (auto* rt = first->sceneObject().GetComponent<RectTransform>())
                _halfWidth = rt->sizeDelta().x * 0.5f;
}

// ---- the window ----

StageSelectorBase* LevelSelectionCanvas::Current() const {
    // Either selector may be absent, so callers have to test the result for null.
    return _careerOn ? static_cast<StageSelectorBase*>(_careerSelector.Get())
                     : static_cast<StageSelectorBase*>(_challengeSelector.Get());
}

void LevelSelectionCanvas::Init(const std::vector<Profile::StageData>& stages,
                                Core::AssetStreaming::AssetLoader* loader,
                                const Profile::GameData* gameData) {
    _stageCount = stages.size();
    if (auto* s = _careerSelector.Get()) s->Init(stages, loader, gameData);
    if (auto* s = _challengeSelector.Get()) s->Init(stages, loader, gameData);
    // The captions are taken out of hit testing, so a touch on them goes to what lies behind.
    if (auto* t = _careerText.Get()) t->raycastTarget = false;
    if (auto* t = _challengeText.Get()) t->raycastTarget = false;
    // Build already sets the group; the lookup serves a window that was put together without it.
    if (!_alphaGroup) _alphaGroup = sceneObject().GetComponent<CanvasGroup>();
}

void LevelSelectionCanvas::SetState(Profile::GameState* state) {
    if (auto* s = _careerSelector.Get()) s->SetState(state);
    if (auto* s = _challengeSelector.Get()) s->SetState(state);
    _cashedState = state;
}

void LevelSelectionCanvas::SetChallengeData(Profile::PlayerProfileV3* profile, ChallengeModule* challenges) {
    // Starts from hidden, so the switch goes away when there are no challenges or none has a
    // listed status.
    _switchStatus = false;
    if (challenges) {
        for (const auto& event : std::vector(challenges->challengeEvents)) {
            if (!event) continue;
            switch (challenges->GetStatus(*event, profile)) {
                case ChallengeState::UpComing:
                case ChallengeState::Announced:
                case ChallengeState::Available:
                case ChallengeState::InProgress:
                case ChallengeState::Expired:
                case ChallengeState::Completed:
                    _switchStatus = true;
                    // Leaves the switch statement, not the loop; the remaining events are still
                    // visited but can no longer turn the flag off.
                    break;
                default:
                    break;
            }
        }
    }
    UpdateSwitch();
    if (auto* s = _challengeSelector.Get()) s->SetChallengeState(profile, challenges);
}

void LevelSelectionCanvas::UpdateSwitch() {
    if (auto* b = _switchBtn.Get()) {
        SceneObject& o = b->sceneObject();
        o.SetActive(_switchStatus);
        Vector3 scale = o.localScale();
        // The sign mirrors the button by mode. Taking the absolute value first keeps repeated
        // calls from flipping it back: 1 becomes -1 in career mode and stays -1 on the next call.
        // A zero width is treated as 1.
        scale.x = (_careerOn ? -1.f : 1.f) * std::fabs(scale.x == 0 ? 1.f : scale.x);
        o.SetLocalScale(scale);
    }
    if (auto* t = _careerText.Get()) t->sceneObject().SetActive(_switchStatus);
    if (auto* t = _challengeText.Get()) t->sceneObject().SetActive(_switchStatus);
}

void LevelSelectionCanvas::ShowStrips() {
    if (auto* s = _careerSelector.Get()) s->sceneObject().SetActive(_careerOn);
    if (auto* s = _challengeSelector.Get()) s->sceneObject().SetActive(!_careerOn);
}

// An option other than the two names keeps the mode of the last visit. The mode is set before the
// switch and the strips are updated, since both read it.
void LevelSelectionCanvas::Open(const std::string& menuOption) {
    if (menuOption == "Normal") _careerOn = true;
    if (menuOption == "Challenge") _careerOn = false;
    UpdateSwitch();
    Window::Open();
    ShowStrips();
    // Both strips are reset, the hidden one too, so each starts from its active card.
    if (auto* s = _careerSelector.Get()) s->ResetPos({});
    if (auto* s = _challengeSelector.Get()) s->ResetPos({});
    if (auto* g = _alphaGroup.Get()) {
        // A fade-out from a close still under way is stopped, otherwise it would work against this
        // fade and go on to close the window.
        _fade.Kill();
        _fade = Tweens::Fade(*g, 1, 0.3f);
    }
}

// Does nothing on a hidden window. The base close happens only after the fade and the snap have
// ended, so the window is still active when this returns.
void LevelSelectionCanvas::Close() {
    if (!sceneObject().activeInHierarchy()) return;
    // Both later steps hold a handle instead of `this`, because the window may be destroyed while
    // a tween runs.
    Ref<LevelSelectionCanvas> self(this);
    auto finish = [self] {
        auto* w = self.Get();
        if (!w) return;
        StageSelectorBase* strip = w->Current();
        auto close = [self] {
            if (auto* c = self.Get()) c->Window::Close();
        };
        // Only a visible strip is snapped back and waited for; with a hidden one the window closes
        // directly.
        if (strip && strip->sceneObject().activeInHierarchy())
            strip->ResetPos(close);
        else
            close();
    };
    _fade.Kill();
    if (auto* g = _alphaGroup.Get())
        _fade = Tweens::Fade(*g, 0, 0.2f).OnComplete(finish);
    else
        finish();
}

void LevelSelectionCanvas::ForceClose() {
    // Hiding both strips first makes Close skip the snap back, so the window goes as soon as the
    // fade ends. ShowStrips brings the right strip back on the next Open.
    if (auto* s = _careerSelector.Get()) s->sceneObject().SetActive(false);
    if (auto* s = _challengeSelector.Get()) s->sceneObject().SetActive(false);
    Close();
}

void LevelSelectionCanvas::OnSwitchMode() {
    _careerOn = !_careerOn;
    UpdateSwitch();
    ShowStrips();
    if (auto* s = _careerSelector.Get()) s->ResetPos({});
    if (auto* s = _challengeSelector.Get()) s->ResetPos({});
}

void LevelSelectionCanvas::OnEnterButtonClicked(const Profile::StageData& stage) {
    // Listeners hear the choice before closing begins.
    EnterButtonClicked.Raise(stage);
    Close();
}

void LevelSelectionCanvas::OnCloseBtnClicked() {
    // Closing is started first, but with a fade the window is usually still there when the
    // listeners are told.
    Close();
    CloseBtnClicked.Raise();
}

void LevelSelectionCanvas::OnBackBtnPressed() {
    Window::OnBackBtnPressed();
    // The back key ends on the same path as the close button, so listeners get the same signal for
    // both.
    OnCloseBtnClicked();
}

void LevelSelectionCanvas::LevelCompleted(const std::string& stageTitle) {
    // Goes to the strip on show only; a title that belongs to the other strip has no effect.
    if (auto* s = Current()) s->LevelCompleted(stageTitle);
}

void LevelSelectionCanvas::NextWidget() {
    if (auto* s = Current()) s->NextWidget();
}

void LevelSelectionCanvas::OnEnable() {
    // Old subscriptions are dropped first, so enabling the window again does not make each click
    // count twice.
    _relays.DisconnectAll();
    if (auto* b = _closeBtn.Get()) _relays.Add(b->onClick.Subscribe([this] { OnCloseBtnClicked(); }));
    if (auto* b = _switchBtn.Get()) _relays.Add(b->onClick.Subscribe([this] { OnSwitchMode(); }));
    // One handler serves both strips, so a stage from either raises the window's signal and closes
    // it.
    auto enter = [this](const Profile::StageData& s) { OnEnterButtonClicked(s); };
    if (auto* s = _careerSelector.Get()) {
        _relays.Add(s->EnterButtonClicked.Subscribe(enter));
        _relays.Add(s->CurrentLevelCompleted.Subscribe([this] { CurrentLevelCompleted.Raise(); }));
    }
    if (auto* s = _challengeSelector.Get()) {
        _relays.Add(s->EnterButtonClicked.Subscribe(enter));
        // The window's signal carries no stage, so the one that comes with the card's signal is
        // dropped here.
        _relays.Add(s->ReOpenEventConfirmed.Subscribe(
            [this](const Profile::StageData&) { ReOpenEventConfirmed.Raise(); }));
        _relays.Add(
            s->DownloadChallenge.Subscribe([this](const std::string& e) { DownloadChallenge.Raise(e); }));
        // The selector's signal has no text while the window's expects one, so an empty string is
        // passed.
        _relays.Add(s->NotEnoughGem.Subscribe([this] { NotEnoughGem.Raise(std::string()); }));
    }
}

void LevelSelectionCanvas::OnDisable() {
    // From here on clicks and strip signals are not passed on, until OnEnable subscribes again.
    _relays.DisconnectAll();
}

void LevelSelectionCanvas::OnDestroy() {
    _relays.DisconnectAll();
    // Ends the fade together with the window, so it does not go on working on a group that is
    // being destroyed.
    _fade.Kill();
}

// ---- the window drawn in code ----

namespace {

using Core::Modules::GUI::Palette::Ink;
using Core::Modules::GUI::Palette::Gold;
using Core::Modules::GUI::Palette::Teal;

using Core::Modules::GUI::Node;

// Builds one full-screen view with a selector of type S and its strip. S needs a _stagesParent
// that accepts a RectTransform pointer.
template <typename S>
S& Strip(SceneObject& window, const char* name) {
    RectTransform& view = EnsureRectTransform(window.CreateChild(name));
    view.Stretch();
    // A clear full-screen image catches the swipes.
    UI::Image& catcher = view.sceneObject().AddComponent<UI::Image>();
    catcher.SetColor({0, 0, 0, 0});
    catcher.raycastTarget = true;
    auto& selector = view.sceneObject().AddComponent<S>();
    // The size is only a start: SizeStrip or SetScrollSize sets the real one.
    RectTransform& strip = Node(view.sceneObject(), "Stages", {0.5f, 0.5f}, {560, 860}, {0, -20});
    // The left edge as pivot on a centred anchor is what the target in AlignTo is computed for.
    strip.SetPivot({0, 0.5f});
    selector._stagesParent = &strip;
    return selector;
}

}  // namespace

LevelSelectionCanvas& LevelSelectionCanvas::Build(SceneObject& root) {
    SceneObject& o = root.CreateChild("LevelSelection");
    EnsureRectTransform(o).Stretch();
    auto& group = o.AddComponent<CanvasGroup>();
    // Starts fully transparent; Open fades it in.
    group.SetAlpha(0);
    auto& career = Strip<NormalStageSelector>(o, "CareerSelector");
    // Has to be set before Init, which makes chapter dividers only if a collection is present.
    career._chapterImages = ChapterImageCollection::LoadBuiltIn();
    auto& challenge = Strip<ChallengeStageSelector>(o, "ChallengeSelector");
    challenge.sceneObject().SetActive(false);

    // Makes a picture that is also the button's target graphic. It has to take hits, otherwise the
    // button would get no clicks.
    auto button = [&](const char* name, const char* art, Color color, Vector2 size, Vector2 anchor,
                      Vector2 pos) -> Button& {
        RectTransform& rt = Node(o, name, anchor, size, pos);
        UI::Image& img = StartupArt::Picture(rt, art, static_cast<int>(size.x), static_cast<int>(size.y));
        img.raycastTarget = true;
        img.SetColor(color);
        auto& b = rt.sceneObject().AddComponent<Button>();
        b.SetTargetGraphic(&img);
        return b;
    };
    Button& close =
        button("CloseButton", "art/ui/icon_close.svg", Color::White(), {96, 96}, {1, 1}, {-70, -70});
    Button& toggle =
        button("SwitchButton", "art/ui/tab_switch.svg", Color::White(), {150, 84}, {0.5f, 1}, {0, -90});
    // The captions stand 190 to the left and right of the switch button, at the same height.
    RectTransform& careerCap = Node(o, "CareerText", {0.5f, 1}, {200, 70}, {-190, -90});
    TextLabel& careerText = StartupArt::Label(careerCap.sceneObject(), "Text", "مراحل", 36, Gold);
    careerText.SetBold(true);
    RectTransform& challengeCap = Node(o, "ChallengeText", {0.5f, 1}, {200, 70}, {190, -90});
    TextLabel& challengeText =
        StartupArt::Label(challengeCap.sceneObject(), "Text", "چالش‌ها", 36, Teal);
    challengeText.SetBold(true);
    (void)Ink;

    auto& window = o.AddComponent<LevelSelectionCanvas>();
    window._closeBtn = &close;
    window._switchBtn = &toggle;
    window._careerText = &careerText;
    window._challengeText = &challengeText;
    window._careerSelector = &career;
    window._challengeSelector = &challenge;
    window._alphaGroup = &group;
    // Comes last because it works on the button and captions assigned above; earlier it would find
    // them null and change nothing.
    window.UpdateSwitch();
    return window;
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
