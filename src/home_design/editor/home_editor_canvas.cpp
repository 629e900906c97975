/*
 * Runs a decoration pick from the tap on a marker to a confirmed or cancelled change.
 * LoadActiveSetUiElements builds the markers; a tap reaches SelectAction, which goes on to
 * LoadSetPreview, and that compares price and balance and opens a strip whose events lead to
 * ConfirmSetChange or CancelSetChange. The active spot, strip and bar, _activeIndex and
 * _isPurchasedBefore carry the state between these steps. Input has two gates, the StopRaycast
 * object and the panel's raycastTarget flag, and a preview that ends has to lower both. The layout
 * must exist before markers do, so both Init and the marker builder ask for it.
 */
#include "home_design/editor/home_editor_canvas.h"

#include "core/startup/startup_art.h"
#include "economy/feedback/insufficient_coins_feedback.h"
#include "economy/wallet.h"
#include "home_design/stage/stage.h"
#include "home_design/vfx/vfx_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/event_system.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "server/cloud/server_data_sender.h"

namespace Quillmoor::HomeDesign {

using namespace Quillmoor::Platform;
using Controllers::StartupArt;
using Ui_Menus::StagePrizeProgressUI;

namespace {

// A tap on the editor's panel, while it catches touches.
class EditorPanelClick : public Component, public UI::IPointerClickHandler {
public:
    Ref<HomeEditorCanvas> editor;
    void OnPointerClick(UI::PointerEventData&) override {
        if (auto* e = editor.Get()) e->CanvasClicked();
    }
};

// Alpha is 0, so the image is there to take part in touch handling and not to be seen.
UI::Image& FullScreen(SceneObject& parent, const char* name) {
    auto& rt = UI::EnsureRectTransform(parent.CreateChild(name));
    rt.Stretch();
    auto& img = rt.sceneObject().AddComponent<UI::Image>();
    img.SetColor(Color(0, 0, 0, 0));
    return img;
}

// Both anchors get the same point, so pos is an offset from that point of the parent. An object
// without a RectTransform is left where it is.
void Place(SceneObject& o, Vector2 anchor, Vector2 pos) {
    if (auto* rt = o.GetComponent<UI::RectTransform>()) {
        rt->SetAnchors(anchor, anchor);
        rt->SetAnchoredPosition(pos);
    }
}

// Counts one placement in one place: the active profile if the sender, its module and a profile
// all exist, else the sink if one is set.
void AddFurniturePlaced() {
    auto* sender = Server::ServerDataSender::Instance();
    auto profile =
        sender && sender->ProfileModule ? sender->ProfileModule->GetLatestActiveProfile() : nullptr;
    if (profile) {
        profile->AddToIntVariable("FurniturePlacedCount", 1);
        return;
    }
    if (HomeEditorCanvas::FurniturePlacedSink) HomeEditorCanvas::FurniturePlacedSink();
}

}  // namespace

std::map<std::string, std::shared_ptr<UI::UiSprite>>& HomeEditorCanvas::Icons() {
    static std::map<std::string, std::shared_ptr<UI::UiSprite>> icons;
    return icons;
}

std::shared_ptr<UI::UiSprite> HomeEditorCanvas::DefaultIcon() {
    return StartupArt::Sprite("art/home_editor/icon_default.svg", 96, 96);
}

void HomeEditorCanvas::RefreshIcons() {
    // Sprites assigned beforehand are kept; the art is loaded only for an empty list.
    if (IconSprites.empty())
        for (auto name : DecorSetIconNames)
            IconSprites.push_back(StartupArt::Sprite("art/home/icons/" + std::string(name) + ".svg", 96, 96));
    Icons().clear();
    // Entry i belongs to name i, so the order of IconSprites matters. Surplus entries are ignored,
    // and an empty one leaves its name out of the map, which makes EditorIcon fall back to
    // DefaultIcon.
    for (std::size_t i = 0; i < IconSprites.size() && i < DecorSetIconNames.size(); ++i)
        if (IconSprites[i]) Icons()[std::string(DecorSetIconNames[i])] = IconSprites[i];
}

void HomeEditorCanvas::BuildLayout() {
    // Init and GenerateActionUiElement both call this, so the flag keeps a second call from
    // building a second set of children.
    if (_layoutBuilt) return;
    _layoutBuilt = true;
    SceneObject& root = sceneObject();
    auto& rootRt = UI::EnsureRectTransform(root);
    rootRt.Stretch();

    auto& actionsRt = UI::EnsureRectTransform(root.CreateChild("Actions"));
    actionsRt.Stretch();
    _actionsParent = &actionsRt.sceneObject();

    UI::Image& blocker = FullScreen(root, "StopRaycast");
    _stopRaycast = &blocker.sceneObject();
    blocker.sceneObject().SetActive(false);

    UI::Image& panel = FullScreen(root, "Panel");
    // The panel object stays active and only this flag changes later, through RaycastOn and
    // RaycastOff. The blocker above works the other way: its whole object is switched.
    panel.raycastTarget = false;
    panel.sceneObject().AddComponent<EditorPanelClick>().editor = this;
    _thisPanel = &panel;

    auto bar = [&](const char* name, Vector2 anchor, Vector2 pos) -> StagePrizeProgressUI& {
        SceneObject& o = root.CreateChild(name);
        auto& ui = StagePrizeProgressUI::Build(o, {560, 44});
        Place(o, anchor, pos);
        o.SetActive(false);
        return ui;
    };
    // The anchor picks the screen edge and the offset moves inwards: 60 up from the bottom centre
    // here, 70 down from the top centre for the other bar.
    _stagePrizeProgressUiDown = &bar("ProgressDown", {0.5f, 0}, {0, 60});
    _stagePrizeProgressUiUp = &bar("ProgressUp", {0.5f, 1}, {0, -70});

    auto strip = [&](const char* name, Vector2 anchor, Vector2 pos) -> SetView& {
        SetView& v = SetView::Build(root, name);
        Place(v.sceneObject(), anchor, pos);
        v.sceneObject().SetActive(false);
        // These handlers capture a bare this, so the connections must be cut in OnDestroy before
        // the editor goes away.
        _stripConnections += v.OnItemSelected.Subscribe(
            [this](ActionSetData* d, ItemData* i) { SetViewOnOnItemSelected(d, i); });
        _stripConnections +=
            v.OnCancelButtonClicked.Subscribe([this](ActionSetData* d) { CancelSetChange(d); });
        _stripConnections +=
            v.OnOkButtonClicked.Subscribe([this](ActionSetData* d, int i) { ConfirmSetChange(d, i); });
        return v;
    };
    _setViewDown = &strip("SetViewDown", {0.5f, 0}, {0, 200});
    _setViewUp = &strip("SetViewUp", {0.5f, 1}, {0, -210});

    SceneObject& toast = root.CreateChild("NotEnough");
    UI::EnsureRectTransform(toast).SetSizeDelta({600, 120});
    _notEnoughSource = &StartupArt::Label(toast, "Text", "", 56, Color::FromRGBA8(0xFF, 0xE0, 0x7A));
    // Hidden until ShowInsufficientCoins activates it.
    _notEnoughSource->sceneObject().SetActive(false);
    RefreshIcons();
}

void HomeEditorCanvas::Init() {
    Window::Init();
    BuildLayout();
}

void HomeEditorCanvas::Init(VfxManager* vfx, std::shared_ptr<Economy::Wallet> wallet, Stage* stage,
                            const std::vector<ActionSet*>&, bool isChallenge) {
    // The layout comes first, then the new references, then the old markers are dropped. On the
    // first call DestroyAllUiElements returns at once, because _hasElementList is still false.
    Init();
    _vfxManager = Ref<VfxManager>(vfx);
    _wallet = std::move(wallet);
    _stage = Ref<Stage>(stage);
    DestroyAllUiElements();
    _uiElements.clear();
    _hasElementList = true;
    _isChallengeLevel = isChallenge;
}

void HomeEditorCanvas::OnDestroy() {
    _stripConnections.DisconnectAll();
    _markerConnections.DisconnectAll();
    Window::OnDestroy();
}

void HomeEditorCanvas::Open() {
    Window::Open();
    ShowActiveActions();
}

void HomeEditorCanvas::Close() {
    // The markers collapse before the window closes; Open does the reverse and pops them up once
    // the window is open.
    HideActiveActions();
    Window::Close();
}

// Falls back to a search of the scene when no stage was given or the reference no longer resolves.
// The result can still be null, which the counters turn into 0 and Prizes into an empty list.
Stage* HomeEditorCanvas::CurrentStage() const {
    if (auto* s = _stage.Get()) return s;
    return SceneObject::FindObjectOfType<Stage>();
}

int HomeEditorCanvas::GetTotalHomeDecorCompleted() const {
    auto* s = CurrentStage();
    return s ? s->GetCompletedActionsCount() : 0;
}

int HomeEditorCanvas::GetTotalActionsCount() const {
    auto* s = CurrentStage();
    return s ? s->GetActionsCount() : 0;
}

std::vector<Profile::StageProgressPrizeData> HomeEditorCanvas::Prizes() const {
    auto* s = CurrentStage();
    if (!s || !s->StageData().StageProgressPrizeDatas) return {};
    return *s->StageData().StageProgressPrizeDatas;
}

bool HomeEditorCanvas::PanelCatchesTouches() const {
    auto* p = _thisPanel.Get();
    return p && p->raycastTarget;
}

// ---- markers ----

void HomeEditorCanvas::LoadActiveSetUiElements(const std::vector<ActionSetData*>& data) {
    // Old markers go first, so loading again replaces them instead of adding duplicates. The flag
    // must be true from here on, or showing, hiding and destroying the new markers would do
    // nothing.
    DestroyAllUiElements();
    _hasElementList = true;
    for (auto* d : data) GenerateActionUiElement(d);
}

void HomeEditorCanvas::GenerateActionUiElement(ActionSetData* data) {
    if (!data) return;
    BuildLayout();
    SceneObject* parent = _actionsParent.Get();
    if (!parent) return;
    SetUiElement& marker = SetUiElement::Build(*parent);
    marker.Init(data, _vfxManager.Get(), _isChallengeLevel);
    // Screen position in hundredths of the screen, from the bottom left.
    Place(marker.sceneObject(), {data->XScreenPosition / 100.0f, data->YScreenPosition / 100.0f}, {0, 0});
    // The marker handlers hold a Ref and test it, so an event that arrives after the editor is
    // gone is dropped.
    Ref<HomeEditorCanvas> self(this);
    _markerConnections += marker.ActionSelected.Subscribe([self](SetUiElement* el, ActionSetData* d) {
        if (auto* e = self.Get()) e->SelectAction(el, d);
    });
    _markerConnections += marker.SetPreviewConfirmed.Subscribe([self](ActionSetData* d) {
        if (auto* e = self.Get()) e->LoadSetPreview(d);
    });
    _uiElements.emplace_back(&marker);
    // Build leaves the selector at scale zero; without this tween a new marker would stay
    // invisible.
    marker.TweenUpSelectorElement();
}

void HomeEditorCanvas::ShowActiveActions() {
    if (!_hasElementList) return;
    for (auto& m : _uiElements)
        if (auto* e = m.Get()) e->TweenUpSelectorElement();
}

void HomeEditorCanvas::HideActiveActions() {
    if (!_hasElementList) return;
    for (auto& m : _uiElements)
        if (auto* e = m.Get()) e->TweenDownSelectorElement();
}

void HomeEditorCanvas::DestroyAllUiElements() {
    if (!_hasElementList) return;
    // The list is moved out and the events are cut before any marker is touched, so nothing
    // reached from here finds half-destroyed markers in _uiElements.
    auto markers = std::move(_uiElements);
    _uiElements.clear();
    _markerConnections.DisconnectAll();
    for (auto& m : markers)
        if (auto* e = m.Get()) {
            // Deactivated first, so the marker is out of play whenever the destruction itself
            // takes effect.
            e->sceneObject().SetActive(false);
            Destroy(e->sceneObject());
        }
}

// ---- picking ----

void HomeEditorCanvas::SelectAction(SetUiElement* element, ActionSetData* data) {
    // Must come before the two assignments: it releases the marker picked earlier and clears both
    // _activeData and _selectedUiElement.
    UnSelect();
    _activeData = Ref<ActionSetData>(data);
    _selectedUiElement = Ref<SetUiElement>(element);
    OnActionSelected.Raise(data);
    HideActiveActions();
    RaycastOn();
    LoadSetPreview(data);
}

void HomeEditorCanvas::ShowStrip(SetView* view, StagePrizeProgressUI* bar) {
    // The chosen pair is remembered so that confirming or cancelling hides the same strip and bar
    // that were opened. _isPurchasedBefore has to be set before this call, as the bar's Init
    // receives it.
    _activeSetView = Ref<SetView>(view);
    _activeStagePrizeProgressUi = Ref<StagePrizeProgressUI>(bar);
    if (bar) {
        bar->sceneObject().SetActive(true);
        bar->Init(GetTotalHomeDecorCompleted(), GetTotalActionsCount(), Prizes(), _isPurchasedBefore);
    }
    if (view) view->sceneObject().SetActive(true);
}

void HomeEditorCanvas::LoadSetPreview(ActionSetData* data) {
    if (!data) return;
    if (auto* b = _stopRaycast.Get()) b->SetActive(true);
    _isPurchasedBefore = false;
    // Without a wallet the balance counts as 0, so any positive price is refused.
    const std::uint32_t balance = _wallet ? _wallet->GetAmount(data->CurrencyType) : 0;
    // Widening to signed 64 bits keeps a large unsigned balance positive: 3,000,000,000 would not
    // fit a signed 32-bit value. An equal balance is enough, so 50 coins pass a price of 50.
    if (static_cast<std::int64_t>(balance) < data->Price) {
        ShowInsufficientCoins();
        // Cancelling undoes the blocker raised above, turns panel touches off and brings the
        // markers back, so the refused pick leaves no preview open.
        CancelSetChange(data);
        return;
    }
    HideActiveActions();
    if (data->DecorType == DecorType::SceneCleaner) {
        // A cleaner spot has no variants to choose from and is confirmed at once with index 1. The
        // old markers go before the event, so markers that a listener loads in response are not
        // destroyed with them.
        DestroyAllUiElements();
        OnSetChangeConfirmed.Raise(data, 1);
        if (auto* v = _activeSetView.Get()) v->sceneObject().SetActive(false);
        _activeData = {};
        // Nothing else ends this preview: the repopulated markers must take touches again.
        if (auto* b = _stopRaycast.Get()) b->SetActive(false);
        // SelectAction turns panel touches on before it gets here, while a direct call may not
        // have; the test avoids raising RayCastChanged when nothing would change.
        if (PanelCatchesTouches()) RaycastOff();
        return;
    }
    _activeData = Ref<ActionSetData>(data);
    const int x = data->XScreenPosition, y = data->YScreenPosition;
    // Puts the strip away from the spot. A spot at (50, 20) is not high: strip at the top, bar at
    // the bottom. At (50, 60), or at (10, 20) near the side edge, the strip goes to the bottom and
    // the bar to the top.
    const bool high = y > 29 || x < 16 || x > 84;
    ShowStrip(high ? _setViewDown.Get() : _setViewUp.Get(),
              high ? _stagePrizeProgressUiUp.Get() : _stagePrizeProgressUiDown.Get());
    if (auto* v = _activeSetView.Get()) v->Init(data, nullptr);
    OnLoadSetPreviewForFirstTime.Raise(data);
    CloseUiWindow.Raise();
    RaycastOn();
}

void HomeEditorCanvas::LoadSetPreview(ActionSetData* data, const ActionSetState& state) {
    if (!data) return;
    if (auto* b = _stopRaycast.Get()) b->SetActive(true);
    // Opens a spot with a known state: no price check and no first-time event. A purchased state
    // also keeps FinalizeSetChange from counting the furniture again.
    _isPurchasedBefore = state.IsPurchased;
    HideActiveActions();
    _activeData = Ref<ActionSetData>(data);
    // Height alone decides here: y 29 puts the strip at the top, y 30 at the bottom, whatever x
    // is.
    const bool low = data->YScreenPosition < 30;
    ShowStrip(low ? _setViewUp.Get() : _setViewDown.Get(),
              low ? _stagePrizeProgressUiDown.Get() : _stagePrizeProgressUiUp.Get());
    if (auto* v = _activeSetView.Get()) v->Init(data, &state);
    CloseUiWindow.Raise();
    RaycastOn();
}

void HomeEditorCanvas::SetViewOnOnItemSelected(ActionSetData* data, ItemData* item) {
    if (!item) return;
    // Remembered so that CancelSetChange can report the variant last looked at.
    _activeIndex = item->Index;
    OnSetViewChanged.Raise(data, item);
}

// ---- ending a preview ----

void HomeEditorCanvas::ConfirmSetChange(ActionSetData* data, int index) {
    _activeIndex = index;
    FinalizeSetChange(data, index);
}

void HomeEditorCanvas::FinalizeSetChange(ActionSetData* data, int index) {
    // Changing the variant of a spot that was already bought is not a new placement.
    if (!_isPurchasedBefore) AddFurniturePlaced();
    DestroyAllUiElements();
    if (auto* v = _activeSetView.Get()) v->sceneObject().SetActive(false);
    RaycastOff();
    _activeData = {};
    Ref<HomeEditorCanvas> self(this);
    Ref<ActionSetData> spot(data);
    // Copied now, so the callback hides the bar of this preview even if another one has become
    // active by then.
    Ref<StagePrizeProgressUI> bar = _activeStagePrizeProgressUi;
    // May run after the fill animation ends, hence the references in place of pointers. The
    // blocker stays up until this point, then drops before listeners hear of the change; if the
    // editor is gone, nothing is raised.
    auto done = [self, spot, bar, index] {
        auto* e = self.Get();
        if (!e) return;
        if (auto* b = e->_stopRaycast.Get()) b->SetActive(false);
        e->OnSetChangeConfirmed.Raise(spot.Get(), index);
        if (auto* b = bar.Get()) b->sceneObject().SetActive(false);
    };
    // A bar that is missing or not active in the hierarchy has no sequence to wait for, so the
    // confirmation is raised at once.
    if (auto* b = bar.Get(); b && b->sceneObject().activeInHierarchy())
        b->FillUpBarAndPrizeSequence(done);
    else
        done();
}

void HomeEditorCanvas::CancelSetChange(ActionSetData* data) {
    // Raised first, while the strip and _activeData are still in place for listeners; UnSelect
    // then clears the data.
    OnCancelSetChange.Raise(data, _activeIndex);
    UnSelect();
    if (auto* v = _activeSetView.Get()) v->sceneObject().SetActive(false);
    if (auto* b = _activeStagePrizeProgressUi.Get()) b->sceneObject().SetActive(false);
    RaycastOff();
    ShowActiveActions();
    if (auto* b = _stopRaycast.Get()) b->SetActive(false);
}

void HomeEditorCanvas::CanvasClicked() {
    // During the tutorial a tap outside the strip does not cancel, which leaves the strip's own
    // buttons as the way out.
    if (_isTutorialActive || !PanelCatchesTouches()) return;
    CancelSetChange(_activeData.Get());
    RaycastOff();
}

void HomeEditorCanvas::UnSelect() {
    // Cleared before the event, so a listener that asks for ActiveData gets null. The event is
    // raised even when no marker was selected.
    _activeData = {};
    OnActionReleased.Raise();
    if (auto* m = _selectedUiElement.Get()) m->Release();
    _selectedUiElement = {};
}

void HomeEditorCanvas::RaycastOn() {
    if (auto* p = _thisPanel.Get()) p->raycastTarget = true;
    // Listeners are told even if the panel is missing, and also when the flag already had this
    // value.
    RayCastChanged.Raise(true);
}

void HomeEditorCanvas::RaycastOff() {
    if (auto* p = _thisPanel.Get()) p->raycastTarget = false;
    RayCastChanged.Raise(false);
}

void HomeEditorCanvas::ShowInsufficientCoins() {
    auto* text = _notEnoughSource.Get();
    if (text) text->sceneObject().SetActive(true);
    Economy::InsufficientCoinsFeedback::Show(text, _isChallengeLevel);
}

}  // namespace Quillmoor::HomeDesign
