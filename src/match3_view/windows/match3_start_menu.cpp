/*
 * Lays out and runs the pre-level window. Build creates the scene objects and wires them in, Init
 * fills them for one level, the two transitions animate opening and closing, and OnClosed reports
 * how the window ended. Init has to run before Open for each level, since goals, sprites, stock
 * and tutorial are set there. Power-up taps go out as events, and the visible selection changes
 * when SelectPowerUp or UnSelectPowerUp is called. The _closeBtnClicked flag carries the reason
 * for closing from the click to OnClosed.
 */
#include "match3_view/windows/match3_start_menu.h"

#include "economy/ads/ad_flow_log.h"
#include "economy/wallet.h"
#include "match3_view/windows/layout_kit.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/shortcuts.h"
#include "platform/ui/tween_shortcuts.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"

namespace Quillmoor::Match3::View::Drawn {

using namespace Platform;
using namespace Platform::UI;
using Platform::UI::Image;
using Economy::CurrencyName;

namespace {

constexpr const char* kStartMenuScreen = "Match3StartMenu";

void StartMenuTrace(const std::string& text) { Ads::AdFlowLog::Step(kStartMenuScreen, text); }

// Compares the squared length, so the limit is a length of about 0.03 over the three axes
// together. {0, 0, 0} counts as collapsed, but the {0, 0, 1} that Build gives the body does not,
// because z alone makes the sum 1; PlayOpen grows that body instead.
bool Collapsed(Vector3 s) { return s.x * s.x + s.y * s.y + s.z * s.z < 0.001f; }

// The level's switch for a pre-game currency; none for the others.
std::optional<bool> PreGameSwitch(const BoardData& level, CurrencyName currency) {
    // An empty result is not the same as false: SetUpPowerUpButtons then leaves the button's
    // availability untouched, while false is passed on to SetAvailability.
    switch (currency) {
        case CurrencyName::PreGameBlasterPowerUp: return level.PreGameBlaster;
        case CurrencyName::PreGameRainbowPowerUp: return level.PreGameRainbow;
        case CurrencyName::SquarePowerUp: return level.PreGameStar;
        case CurrencyName::FatPowerUp: return level.PreGameJumbo;
        default: return std::nullopt;
    }
}

}  // namespace

// ---- Match3StartTransition ----

void Match3StartTransition::OnApply() {
    // The three handles are reused on each run, so a run still going is killed first; otherwise
    // two runs would pull at the same objects. The open and close transitions are separate
    // components, so this stops only the sequences of this one.
    _a.Kill();
    _b.Kill();
    _c.Kill();
    if (_transitionAction == TransitionAction::_close)
        PlayClose();
    else
        PlayOpen();
}

// Three sequences run side by side. With the default times the body takes 0.4 + 0.4 = 0.8 seconds
// (width, then height), _durnavImage 0.1 + 0.3 = 0.4, and _kelvraCharacter 0.2 + 0.1 + 0.3 = 0.6.
// OnComplete hangs on the last of these, so it comes at 0.6 while the body is still growing in
// height.
void Match3StartTransition::PlayOpen() {
    if (auto* rt = rectTransform.Get(); rt && Collapsed(rt->localScale())) rt->SetLocalScale({1, 1, 1});
    auto& tweens = TweenManager::Default();
    Ref<Match3StartTransition> self(this);
    _a = tweens.CreateSequence();
    if (auto* body = _menuBody.Get()) {
        _a.Append(Tweens::ScaleX(body->sceneObject(), 1, _tweenTime));
        _a.Append(Tweens::ScaleY(body->sceneObject(), 1, _tweenTime));
    }
    _b = tweens.CreateSequence();
    if (auto* second = _durnavImage.Get()) {
        _b.Append(Tweens::Fade(*second, 1, 0.1f));
        _b.Append(Tweens::AnchorPosY(second->rectTransform(), 150, _charInDuration).SetEase(Ease::OutBack, 1.02f));
    }
    _c = tweens.CreateSequence();
    _c.AppendInterval(0.2f);
    if (auto* first = _kelvraCharacter.Get()) {
        _c.Append(Tweens::Fade(*first, 1, 0.1f));
        _c.Append(Tweens::AnchorPosY(first->rectTransform(), 150, _charInDuration).SetEase(Ease::OutBack, 1.02f));
    } else {
        // Stands in for the missing character's fade and slide, so that completion is reported at
        // the same moment with or without the image.
        _c.AppendInterval(0.1f + _charInDuration);
    }
    // Goes through a Ref and not a bare pointer, because the tween manager holds the callback and
    // the component may be gone when it runs.
    _c.AppendCallback([self] {
        if (auto* me = self.Get()) me->OnComplete();
    });
}

// The characters drop out while the body folds to a thin line and then to nothing. With the
// default times they need 0.4 and 0.5 seconds and the body 0.8, so completion sits on the body's
// sequence, the longest one.
void Match3StartTransition::PlayClose() {
    auto& tweens = TweenManager::Default();
    Ref<Match3StartTransition> self(this);
    // Takes the sequence by reference to store it in a member, where OnApply can kill it later. A
    // missing character still replaces the old handle, with an empty sequence.
    auto out = [&](Sequence& seq, Image* character, float delay) {
        seq = tweens.CreateSequence();
        if (!character) return;
        if (delay > 0) seq.AppendInterval(delay);
        // Twice the height puts the image well below its anchor: a 230 high character goes to y =
        // -460. The fade comes after the slide, so the character is seen leaving.
        const float height = character->rectTransform().size().y;
        seq.Append(Tweens::AnchorPosY(character->rectTransform(), -2 * height, _charInDuration).SetEase(Ease::InOutSine));
        seq.Append(Tweens::Fade(*character, 0, 0.1f));
    };
    out(_a, _durnavImage.Get(), 0);
    out(_b, _kelvraCharacter.Get(), 0.1f);
    _c = tweens.CreateSequence();
    if (auto* body = _menuBody.Get()) {
        _c.Append(Tweens::ScaleY(body->sceneObject(), 0.02f, _tweenTime));
        _c.Append(Tweens::ScaleX(body->sceneObject(), 0, _tweenTime));
    } else {
        // Two tween times equal the two scale steps of a real body, so a menu without one still
        // takes as long to close.
        _c.AppendInterval(2 * _tweenTime);
    }
    _c.AppendCallback([self] {
        if (auto* me = self.Get()) me->OnComplete();
    });
}

// ---- Match3StartMenu ----

void Match3StartMenu::OnEnable() {
    Window::OnEnable();
    StartMenuTrace("[WINDOW] Match3StartMenu.OnEnable()");
    // These subscriptions live from enable to disable. OnDisable drops them all, so enabling the
    // window again does not make one click fire twice.
    if (auto* b = _closeBtn.Get()) _buttons += b->onClick.Subscribe([this] { OnCloseBtnClicked(); });
    if (auto* b = _playButton.Get()) _buttons += b->onClick.Subscribe([this] { OnPlayClicked(); });
    if (auto* b = _seeAdsBtn.Get()) _buttons += b->onClick.Subscribe([this] { InvokeAdsBtnClick(); });
}

void Match3StartMenu::OnDisable() {
    StartMenuTrace("[WINDOW] Match3StartMenu.OnDisable()");
    _buttons.DisconnectAll();
    Window::OnDisable();
}

std::int32_t Match3StartMenu::Stock(const Profile::PowerUpData& data) const {
    return _wallet ? static_cast<std::int32_t>(_wallet->GetAmount(data.CurrencyName)) : 0;
}

// Matches by SamePowerUp, not by address, so callers may pass a copy of the data. Null means that
// no live button carries this power-up, and both callers check for it.
PowerUpButton* Match3StartMenu::ButtonOf(const Profile::PowerUpData& data) const {
    for (const auto& b : _powerUpButtons)
        if (auto* button = b.Get(); button && SamePowerUp(button->_data, data)) return button;
    return nullptr;
}

void Match3StartMenu::Init(const BoardData& boardData, Profile::PlayerProfileV3* profile, bool randomLevel) {
    StartMenuTrace("[WINDOW] Match3StartMenu.Init()");
    AdZone = Ads::EAdZone::Match3Start;
    Window::Init();
    _profile = profile;
    // Borrowed from the profile, so the profile must outlive the window's use of it. Without a
    // profile the wallet is null and Stock answers 0.
    _wallet = profile ? profile->Wallet.get() : nullptr;
    _data = boardData.questData;

    std::string title = "مرحله " + std::to_string(boardData.index);
    if (boardData.isHardLevel) title += " چالش";
    if (auto* t = _levelNo.Get()) t->SetText(title);
    // A random level takes precedence over a hard one for header and background, whereas the
    // title's suffix depends on isHardLevel alone.
    if (auto* h = _header.Get()) h->SetSprite(randomLevel ? _randomLevelHeader : boardData.isHardLevel ? _hardLevelHeader : _normalLevelHeader);
    if (auto* bg = _Bg.Get()) bg->SetSprite(randomLevel ? _randomLevelBg : boardData.isHardLevel ? _hardLevelBg : _normalLevelBg);

    if (auto* o = _powerUpButtonsParent.Get()) o->SetActive(boardData.hasBooster);
    if (auto* o = _powerUpParentHeader.Get()) o->SetActive(boardData.hasBooster);

    // The icons of an earlier Init go before new ones are made; assigning the new map first would
    // lose track of the old icons and leave them in the row.
    QuestViewGenerator::DestroyIcons(_questItemsToShow);
    // The close button needs a profile with a finished step above 13: at 13 it stays hidden, at 14
    // it shows.
    if (auto* c = _closeBtn.Get()) c->sceneObject().SetActive(profile && profile->TutorialStepFinished > 13);

    _viewGenerator = QuestViewGenerator();
    if (auto* tmpl = _questTemplate.Get(); tmpl && _questParent)
        _questItemsToShow = _viewGenerator.InitQuestView(*tmpl, *_questParent, _data.questDatas);

    _activeTutData.reset();
    _selectedPreGamePowerUp.reset();
    // The first group whose Show returns a power-up wins and the search stops, so at most one
    // tutorial starts per Init. Its data then hides the video button and blocks the back key.
    for (const auto& g : _powerUpTutorialGroups) {
        auto* group = g.Get();
        if (!group) continue;
        if (auto started = group->Show(boardData.index, profile)) {
            _activeTutData = started;
            break;
        }
    }
    // Has to follow the tutorial search, because the button's rule reads _activeTutData. Without a
    // profile or state the level counts as 0, which hides the button.
    RefreshAdsButton(profile && profile->State ? profile->State->LastMatch3LevelWon : 0);
    SetUpPowerUpButtons(boardData);

    const std::string stage = profile && profile->State ? profile->State->LatestLoadedLevel.value_or("") : "";
    const CharacterArt art = ChooseCharacterArt(_characterImages, stage, _defaults);
    // Build gives both transitions the same two images, but the loop does not rely on that and
    // sets the sprites on each of them.
    for (auto* t : {_startTransition.Get(), _endTransition.Get()}) {
        if (!t) continue;
        if (auto* first = t->_kelvraCharacter.Get()) first->SetSprite(art.kelvra);
        if (auto* second = t->_durnavImage.Get()) second->SetSprite(art.olvex);
    }
}

void Match3StartMenu::SetUpPowerUpButtons(const BoardData& boardData) {
    // Dropping the old subscriptions first lets Init run repeatedly; otherwise one tap would raise
    // PowerUpSelected once per Init. This also happens on a level without boosters, whose row Init
    // has hidden.
    DropPowerUpButtons();
    if (!boardData.hasBooster) return;
    for (const auto& b : _powerUpButtons) {
        auto* button = b.Get();
        if (!button) continue;
        if (_wallet) button->SetState(Stock(button->_data));
        // The tap is only passed on. Nothing is marked as selected here; that waits for a call to
        // SelectPowerUp, so a listener can refuse the choice.
        _powerUpConnections += button->PowerUpButtonSelected.Subscribe([this](const Profile::PowerUpData& d) { PowerUpSelected.Raise(d); });
        _powerUpConnections += button->PowerUpButtonReleased.Subscribe([this](const Profile::PowerUpData& d) { PowerUpReleased.Raise(d); });
        if (auto on = PreGameSwitch(boardData, button->_data.CurrencyName)) button->SetAvailability(*on);
    }
}

void Match3StartMenu::DropPowerUpButtons() { _powerUpConnections.DisconnectAll(); }

bool Match3StartMenu::SeeAdsShown() const {
    auto* b = _seeAdsBtn.Get();
    return b && b->sceneObject().activeSelf();
}

void Match3StartMenu::RefreshAdsButton(std::int32_t lastMatch3LevelWon) {
    const bool tutorial = _activeTutData.has_value();
    StartMenuTrace("[UI_CHECK] Match3Start available=" + std::string(_isAdAvailable ? "True" : "False") +
          " lastWon=" + std::to_string(lastMatch3LevelWon) + " tutorial=" + (tutorial ? "True" : "False"));
    // All three conditions must hold. With a video ready and no tutorial, a last won level of 1
    // hides the button and 2 shows it.
    const bool shown = lastMatch3LevelWon >= 2 && _isAdAvailable && !tutorial;
    if (auto* b = _seeAdsBtn.Get()) {
        b->sceneObject().SetActive(shown);
        StartMenuTrace("[BUTTON] screen=Match3StartMenu visible=" + std::string(shown ? "True" : "False"));
    }
}

void Match3StartMenu::VideoAvailable(bool isAvailable, std::int32_t lastMatch3LevelWon) {
    AdZone = Ads::EAdZone::Match3Start;
    // Kept in a member because availability may be reported before Init, which applies the rule
    // again with the stored value.
    _isAdAvailable = isAvailable;
    StartMenuTrace("[UI] screen=Match3StartMenu active=" + std::string(sceneObject().activeInHierarchy() ? "True" : "False") +
          " zone=Match3Start available=" + (isAvailable ? "True" : "False"));
    RefreshAdsButton(lastMatch3LevelWon);
}

void Match3StartMenu::RewardConfirmed() {
    StartMenuTrace("[CONFIRMED] zone=Match3Start");
    ExtraMovesByAdsConfirmed.Raise();
}

void Match3StartMenu::Open() {
    StartMenuTrace("[WINDOW] Match3StartMenu.Open()");
    // A root or body scaled to nothing would stay invisible however the window opens, so both are
    // restored before the base class starts opening.
    if (auto* rt = rectTransform.Get(); rt && Collapsed(rt->localScale())) rt->SetLocalScale({1, 1, 1});
    if (auto* body = _mainBody.Get(); body && Collapsed(body->localScale())) body->SetLocalScale({1, 1, 1});
    Window::Open();
}

void Match3StartMenu::Close() {
    StartMenuTrace("[WINDOW] Match3StartMenu.Close()");
    Window::Close();
}

void Match3StartMenu::ConfirmPlay() {
    for (const auto& g : _powerUpTutorialGroups)
        if (auto* group = g.Get()) group->Finish();
    // Clearing the flag makes OnClosed report a confirmed play, even if a close click had set it
    // earlier.
    _closeBtnClicked = false;
    Close();
}

void Match3StartMenu::OnCloseBtnClicked() {
    // Set before Close, since OnClosed reads it and may run before Close returns.
    _closeBtnClicked = true;
    Close();
}

void Match3StartMenu::OnBackBtnPressed() {
    // While a tutorial is active the back key does nothing, so it cannot be used to skip the
    // guided choice.
    if (_activeTutData) return;
    OnCloseBtnClicked();
}

void Match3StartMenu::OnClosed() {
    // The flag is copied and cleared before an event goes out, so a listener already finds it
    // reset. The icons and button subscriptions go after the event; a listener must not call Init
    // from inside it, or the new icons would be destroyed here.
    const bool cancelled = _closeBtnClicked;
    _closeBtnClicked = false;
    if (cancelled)
        View::IMatch3StartMenu::CloseBtnClicked.Raise();
    else
        PlayConfirmed.Raise();
    QuestViewGenerator::DestroyIcons(_questItemsToShow);
    DropPowerUpButtons();
    Window::OnClosed();
}

// Folds the body away in 0.2 + 0.2 seconds without closing the window. With no body to animate,
// onHidden runs at once, so a caller waiting for it is not left hanging; an empty onHidden is
// accepted.
void Match3StartMenu::HideBody(WindowCompletion onHidden) {
    auto* body = _mainBody.Get();
    _body.Kill();
    if (!body) {
        if (onHidden) onHidden();
        return;
    }
    _body = TweenManager::Default().CreateSequence();
    _body.Append(Tweens::ScaleY(body->sceneObject(), 0.02f, 0.2f));
    _body.Append(Tweens::ScaleX(body->sceneObject(), 0, 0.2f));
    _body.AppendCallback([onHidden = std::move(onHidden)] {
        if (onHidden) onHidden();
    });
}

// Undoes HideBody in reverse order, width first and then height, in 0.6 seconds. Both share _body,
// so a show that comes during a hide stops it.
void Match3StartMenu::ShowBody() {
    auto* body = _mainBody.Get();
    if (!body) return;
    _body.Kill();
    _body = TweenManager::Default().CreateSequence();
    _body.Append(Tweens::ScaleX(body->sceneObject(), 1, 0.3f));
    _body.Append(Tweens::ScaleY(body->sceneObject(), 1, 0.3f));
}

void Match3StartMenu::SelectPowerUp(const Profile::PowerUpData& data) {
    if (_selectedPreGamePowerUp && !SamePowerUp(*_selectedPreGamePowerUp, data)) {
        // A copy is needed: a listener may answer the release with UnSelectPowerUp, which resets
        // the optional while the event still passes its value around.
        const Profile::PowerUpData previous = *_selectedPreGamePowerUp;
        PowerUpReleased.Raise(previous);
    }
    _selectedPreGamePowerUp = data;
    // The state -1 takes the place of the stock count while the power-up is selected;
    // UnSelectPowerUp writes the count back.
    if (auto* b = ButtonOf(data)) b->SetState(-1);
    for (const auto& g : _powerUpTutorialGroups)
        if (auto* group = g.Get()) group->PowerUpBtnSelected(data);
}

void Match3StartMenu::UnSelectPowerUp(const Profile::PowerUpData& data) {
    // Releasing a power-up other than the selected one leaves the selection alone, but its button
    // still gets its current stock.
    if (_selectedPreGamePowerUp && SamePowerUp(*_selectedPreGamePowerUp, data)) _selectedPreGamePowerUp.reset();
    if (auto* b = ButtonOf(data)) b->SetState(Stock(data));
}

// ---- layout ----

Match3StartMenu& Match3StartMenu::Build(SceneObject& parent, const std::vector<Profile::PowerUpData>& preGamePowerUps,
                                        const std::vector<std::pair<Profile::PowerUpData, std::int32_t>>& tutorials) {
    SceneObject& root = Layout::WindowRoot(parent, "Match3StartMenu", 0.0f);
    RectTransform& body = Layout::Node(root, "Body", {640, 940}, {0, -40});
    Image& bg = Layout::Art(body.sceneObject(), "Bg", "art/ui/start_bg_normal.svg", {640, 940}, {0, 0});
    Image& header = Layout::Art(body.sceneObject(), "Header", "art/ui/header_normal.svg", {560, 130}, {0, 430});
    TextLabel& title = Layout::Label(header.sceneObject(), "LevelNo", {520, 100}, {0, 0}, 46);
    TextLabel& caption = Layout::Label(body.sceneObject(), "GoalsCaption", {500, 60}, {0, 310}, 30);
    caption.SetText("هدف‌ها");
    caption.SetColor(Layout::Ink());
    RectTransform& quests = Layout::Node(body.sceneObject(), "Quests", {560, 150}, {0, 200});
    Layout::Row(quests.sceneObject(), 16);
    SceneObject& questTemplate = BuildQuestIconTemplate(root, true);

    RectTransform& powerHeader = Layout::Node(body.sceneObject(), "PowerUpHeader", {500, 60}, {0, 60});
    TextLabel& powerCaption = Layout::Label(powerHeader.sceneObject(), "Text", {500, 60}, {0, 0}, 30);
    powerCaption.SetText("قدرت‌های پیش از بازی");
    powerCaption.SetColor(Layout::Ink());
    RectTransform& row = Layout::Node(body.sceneObject(), "PowerUps", {600, 140}, {0, -60});

    Button& seeAds = Layout::ButtonOn(body.sceneObject(), "SeeAds", "art/ui/button.svg", {300, 80}, {0, -210});
    Layout::Label(seeAds.sceneObject(), "Text", {280, 70}, {0, 0}, 26).SetText("حرکت بیشتر با ویدیو");
    Button& play = Layout::ButtonOn(body.sceneObject(), "PlayButton", "art/ui/button.svg", {340, 110}, {0, -350});
    Layout::Label(play.sceneObject(), "Text", {300, 90}, {0, 0}, 44).SetText("بازی");
    Button& close = Layout::ButtonOn(body.sceneObject(), "CloseButton", "art/ui/icon_close.svg", {72, 72}, {282, 440});

    // Characters start transparent and anchored to the bottom edge, from where PlayOpen brings
    // them up to y = 150. They take no raycasts, so they cannot swallow taps meant for the
    // buttons.
    auto character = [&](const char* name, float x) -> Image& {
        Image& img = Layout::Art(root, name, "", {170, 230}, {x, -800});
        img.rectTransform().SetAnchors({0.5f, 0}, {0.5f, 0});
        img.rectTransform().SetPivot({0.5f, 0});
        img.SetAlpha(0);
        img.raycastTarget = false;
        return img;
    };
    Image& first = character("Kelvra", 265);
    Image& second = character("Durnav", -265);

    auto& w = root.AddComponent<Match3StartMenu>();
    w._questTemplate = &questTemplate;
    w._powerUpButtonsParent = &row.sceneObject();
    w._powerUpParentHeader = &powerHeader.sceneObject();
    w._questParent = &quests.sceneObject();
    w._mainBody = &body;
    w._header = &header;
    w._levelNo = &title;
    w._Bg = &bg;
    w._normalLevelHeader = header.sprite();
    w._hardLevelHeader = Layout::ArtSprite("art/ui/header_hard.svg", {560, 130});
    w._randomLevelHeader = Layout::ArtSprite("art/ui/header_random.svg", {560, 130});
    w._normalLevelBg = bg.sprite();
    w._hardLevelBg = Layout::ArtSprite("art/ui/start_bg_hard.svg", {640, 940});
    w._randomLevelBg = Layout::ArtSprite("art/ui/start_bg_random.svg", {640, 940});
    w._closeBtn = &close;
    w._playButton = &play;
    w._seeAdsBtn = &seeAds;
    seeAds.sceneObject().SetActive(false);
    // Centres the row on 0: three buttons start at -140 * 2 / 2 = -140 and stand at -140, 0 and
    // 140, and a single one stands at 0. With an empty list the loop places nothing.
    const float step = 140, left = -step * (static_cast<float>(preGamePowerUps.size()) - 1) / 2;
    for (std::size_t i = 0; i < preGamePowerUps.size(); ++i)
        w._powerUpButtons.push_back(
            &PowerUpButton::Build(row.sceneObject(), preGamePowerUps[i], {left + step * static_cast<float>(i), 0}));
    SceneObject& tutorialParent = Layout::Node(body.sceneObject(), "PowerUpTutorials", {640, 360}, {0, -60}).sceneObject();
    for (const auto& [data, level] : tutorials)
        w._powerUpTutorialGroups.push_back(&PowerUpTutorialGroup::Build(tutorialParent, data, level, false));
    w._characterImages = BuiltInCharacterSets();

    // Both directions share one body and one pair of images, so closing starts from wherever
    // opening left them.
    for (auto action : {Match3StartTransition::TransitionAction::_open, Match3StartTransition::TransitionAction::_close}) {
        auto& t = root.AddComponent<Match3StartTransition>();
        t._transitionAction = action;
        t._menuBody = &body;
        t._kelvraCharacter = &first;
        t._durnavImage = &second;
        (action == Match3StartTransition::TransitionAction::_open ? w._startTransition : w._endTransition) = &t;
    }
    w.openUiTransition = w._startTransition.Get();
    w.closeUiTransition = w._endTransition.Get();
    // Starts folded for PlayOpen, which scales x and y to 1. It does not touch z, so z must
    // already be 1.
    body.SetLocalScale({0, 0, 1});
    return w;
}

}  // namespace Quillmoor::Match3::View::Drawn
