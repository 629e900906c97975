/*
 * Runs the level's heads-up display: moves, goals, coupons, power-up buttons, tutorials and the
 * pause button. Build creates the nodes and wires them in, OnEnable connects the buttons, and Init
 * fills everything for one level and connects the board's events. Moves and coupons change at once
 * on a match, while goal counts wait in a queue that Update works off. Update also recomputes
 * where each goal icon lies in the board's world and shares that map through IMatch3GameUi. The
 * camera and the icon map are static, so instances share them.
 */
#include "match3_view/windows/match3_game_ui.h"

#include "core/logging/log.h"
#include "economy/wallet.h"
#include "match3/states/swap_state.h"
#include "match3_view/board/board_view.h"
#include "match3_view/effects/ui_quest_element.h"
#include "match3_view/windows/layout_kit.h"
#include "platform/app/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/ui/ui_renderer.h"
#include "profile/player_profile.h"

namespace Quillmoor::Match3::View::Drawn {

using namespace Platform;
using namespace Platform::UI;
using Platform::UI::Image;
using Economy::CurrencyName;

namespace {

// No value means that the level has no switch for this currency, and SetUpPowerUpButtons then
// leaves the button's availability alone.
std::optional<bool> InGameSwitch(const BoardData& level, CurrencyName currency) {
    switch (currency) {
        case CurrencyName::InGameBlasterPowerUp: return level.InGameBlaster;
        case CurrencyName::HammerPowerUp: return level.Hammer;
        case CurrencyName::InGameRainbowPowerUp: return level.InGameRainbow;
        default: return std::nullopt;
    }
}

}  // namespace

Ref<Camera>& Match3GameUi::match3Camera() {
    static Ref<Camera> camera;
    return camera;
}

// Goal icons by quest name, plus the coupon icon under kCouponKey. Init replaces the content and
// Close empties it.
QuestIconMap& Match3GameUi::QuestItems() {
    static QuestIconMap items;
    return items;
}

// Build reads this in developer builds to set the buttons' first state; changing it later does not
// touch a window already built.
bool& Match3GameUi::DeveloperButtonsForAll() {
    static bool shown = false;
    return shown;
}

void Match3GameUi::ShowDeveloperButtons(bool shown) {
    for (auto* b : {_winGame.Get(), _loseGame.Get()})
        if (b) b->sceneObject().SetActive(shown);
}

// The win button answers for both, since ShowDeveloperButtons switches them together.
bool Match3GameUi::DeveloperButtonsShown() const {
    const auto* b = _winGame.Get();
    return b && b->sceneObject().activeSelf();
}

void Match3GameUi::OnEnable() {
    Window::OnEnable();
    if (auto* b = _pauseButton.Get()) _pause = b->onClick.Subscribe([this] { PauseBtnClicked.Raise(); });
#ifdef QUILLMOOR_DEV_BUILD
    if (auto* b = _winGame.Get()) _devButtons += b->onClick.Subscribe([this] { WinGame(); });
    if (auto* b = _loseGame.Get()) _devButtons += b->onClick.Subscribe([this] { LoseGame(); });
#endif
    // Publishes the address of the map, not a copy, so readers see each refresh without its being
    // published again.
    View::IMatch3GameUi::QuestItemMap() = &_positions;
}

void Match3GameUi::OnDisable() {
    DropTutorialSources();
    _swapState.DisconnectAll();
    _pause.Disconnect();
    _devButtons.DisconnectAll();
    // Withdraws the map just when it is this window's own; another window may have published its
    // map in the meantime.
    if (View::IMatch3GameUi::QuestItemMap() == &_positions) View::IMatch3GameUi::QuestItemMap() = nullptr;
    Window::OnDisable();
}

PowerUpButton* Match3GameUi::ButtonOf(const Profile::PowerUpData& data) const {
    for (const auto& b : _powerUpButtons)
        if (auto* button = b.Get(); button && SamePowerUp(button->_data, data)) return button;
    return nullptr;
}

// Can run again on the same window, so it clears what the previous level left before it fills in
// the new one. The order matters in several places: icons before the coupon entry, subscriptions
// before tutorials are shown.
void Match3GameUi::Init(const BoardData& boardData, Profile::PlayerProfileV3* profile, bool, std::int32_t extraMoves) {
    // When no object has the tag, the camera found earlier stays in use.
    if (auto* tagged = SceneObject::FindWithTag("match3_camera")) match3Camera() = tagged->GetComponent<Camera>();
    Window::Init();
    // The goal icons are generated for a level, whereas the coupon icon belongs to the layout. Its
    // key is passed for that reason, and its entry is put back further down.
    QuestViewGenerator::DestroyIcons(QuestItems(), kCouponKey);
    QuestItems().erase(kCouponKey);

    _data = boardData.questData;
    _wallet = profile ? profile->Wallet.get() : nullptr;
    if (auto* t = _levelNo.Get()) t->SetText(std::to_string(boardData.index));
    if (auto* h = _header.Get()) h->SetSprite(boardData.isHardLevel ? _hardLevelHeader : _normalLevelHeader);
    if (auto* bg = _Bg.Get()) bg->SetSprite(boardData.isHardLevel ? _hardLevelBg : _normalLevelBg);
    if (auto* o = _powerUpsParent.Get()) o->SetActive(boardData.hasBooster);

    _viewGenerator = QuestViewGenerator();
    if (auto* tmpl = _questTemplate.Get(); tmpl && _questParent)
        QuestItems() = _viewGenerator.InitQuestView(*tmpl, *_questParent, _data.questDatas);
    // Has to follow InitQuestView, whose result replaces the whole map.
    if (_coupons) QuestItems()[kCouponKey] = _coupons;

    // With 20 moves in the level and 5 extra ones the label starts at 25.
    if (auto* t = _remainingMoves.Get()) t->SetText(std::to_string(extraMoves + _data.totalMoves));
    if (auto* t = _totalCoupons.Get()) t->SetText("0");
    // Goal updates still waiting from the previous level must not reach the new icons.
    _remainingTimes.clear();
    _remainingMoveDatas.clear();

    // Subscribing and resetting come before the groups are shown, so that a start raised from Show
    // is counted and not wiped afterwards.
    RebindTutorialSources();
    _activeTutorialBlockCount = 0;
    _swapStateAllowsPause = false;
    _tutorialBlockingPause = false;
    if (profile)
        for (const auto& g : _powerUpTutorialGroups)
            if (auto* group = g.Get()) group->Show(boardData.index, profile);
    // A start that the board raised before the subscription would be missed, so a board with a
    // tutorial is counted by hand.
    if (auto* board = _subscribedBoardView.Get(); board && board->HasTutorial()) OnTutorialStateChanged(true, 0);

    // The groups share one parent, so moving the first group's parent brings them all to the
    // power-up row.
    if (!_powerUpTutorialGroups.empty())
        if (auto* first = _powerUpTutorialGroups.front().Get())
            if (auto* parent = first->sceneObject().parent(); parent && _powerUpsParent)
                parent->SetPosition(_powerUpsParent->position());

    SetUpPowerUpButtons(boardData);
    if (profile)
        if (auto* b = _pauseButton.Get()) b->sceneObject().SetActive(profile->TutorialStepFinished > 13);

    // These events belong to the state class, not to a board object. Dropping the old connections
    // keeps a second Init from handling each event twice.
    _swapState.DisconnectAll();
    _swapState += BoardStates::SwapState::EnterState().Subscribe([this] {
        _swapStateAllowsPause = true;
        ApplyPauseRule();
    });
    _swapState += BoardStates::SwapState::ExitState().Subscribe([this] {
        _swapStateAllowsPause = false;
        ApplyPauseRule();
    });
    // Both flags are false here unless a tutorial started above, so pause stays disabled until the
    // swap state is entered.
    ApplyPauseRule();
    // Fills the positions now, so readers need not wait for the first Update.
    RefreshQuestPositions();
}

// Old connections go first, also when the level has no boosters, so a button never relays one tap
// twice. Without a wallet the buttons keep the amount they show.
void Match3GameUi::SetUpPowerUpButtons(const BoardData& boardData) {
    _powerUpConnections.DisconnectAll();
    if (!boardData.hasBooster) return;
    for (const auto& b : _powerUpButtons) {
        auto* button = b.Get();
        if (!button) continue;
        if (_wallet) button->SetState(static_cast<std::int32_t>(_wallet->GetAmount(button->_data.CurrencyName)));
        _powerUpConnections += button->PowerUpButtonSelected.Subscribe([this](const Profile::PowerUpData& d) { PowerUpSelected.Raise(d); });
        _powerUpConnections += button->PowerUpButtonReleased.Subscribe([this](const Profile::PowerUpData& d) { PowerUpReleased.Raise(d); });
        if (auto on = InGameSwitch(boardData, button->_data.CurrencyName)) button->SetAvailability(*on);
    }
}

// Shows the row and enables every button whatever the level's switches say. The connections are
// rebuilt because Init makes none for a level without boosters. Without a wallet each button shows
// 99.
void Match3GameUi::EnableDebugPowerUps() {
    if (auto* o = _powerUpsParent.Get()) o->SetActive(true);
    _powerUpConnections.DisconnectAll();
    for (const auto& b : _powerUpButtons) {
        auto* button = b.Get();
        if (!button) continue;
        button->SetAvailability(true);
        button->SetState(_wallet ? static_cast<std::int32_t>(_wallet->GetAmount(button->_data.CurrencyName)) : 99);
        _powerUpConnections += button->PowerUpButtonSelected.Subscribe([this](const Profile::PowerUpData& d) { PowerUpSelected.Raise(d); });
        _powerUpConnections += button->PowerUpButtonReleased.Subscribe([this](const Profile::PowerUpData& d) { PowerUpReleased.Raise(d); });
    }
}

void Match3GameUi::DropTutorialSources() { _tutorialSources.DisconnectAll(); }

// The count starts again from 0 because the ends of tutorials begun under the old connections may
// no longer arrive.
void Match3GameUi::RebindTutorialSources() {
    DropTutorialSources();
    _activeTutorialBlockCount = 0;
    _tutorialBlockingPause = false;
    for (const auto& g : _powerUpTutorialGroups)
        if (auto* group = g.Get())
            _tutorialSources += group->TutorialStateChanged.Subscribe([this](bool started, std::int32_t step) { OnTutorialStateChanged(started, step); });
    // Kept as a member because Init asks the same board whether it has a tutorial.
    _subscribedBoardView = SceneObject::FindObjectOfType<BoardView>();
    if (auto* board = _subscribedBoardView.Get())
        _tutorialSources += board->TutorialStateChanged.Subscribe([this](bool started, std::int32_t step) { OnTutorialStateChanged(started, step); });
}

// Counts overlapping tutorials, as a group's and the board's can run together. Two starts give 2,
// the first end leaves 1 and pause stays disabled, and the second end gives 0 and frees it. An end
// without a start leaves the count at 0.
void Match3GameUi::OnTutorialStateChanged(bool started, std::int32_t) {
    const bool before = _activeTutorialBlockCount > 0;
    if (started)
        ++_activeTutorialBlockCount;
    else if (_activeTutorialBlockCount > 0)
        --_activeTutorialBlockCount;
    const bool now = _activeTutorialBlockCount > 0;
    // Just the steps between 0 and 1 change the rule, so nested starts and ends neither log nor
    // touch the button.
    if (now == before) return;
    _tutorialBlockingPause = now;
    Logger::Log::Info("Match3", now ? "[Tutorial] Pause disabled" : "[Tutorial] Pause enabled");
    ApplyPauseRule();
}

// Needs both: the board waiting in its swap state and no tutorial in progress.
bool Match3GameUi::PauseInteractable() const { return _swapStateAllowsPause && !_tutorialBlockingPause; }

void Match3GameUi::ApplyPauseRule() {
    if (auto* b = _pauseButton.Get()) b->SetInteractable(PauseInteractable());
}

void Match3GameUi::OnBackBtnPressed() { PauseBtnClicked.Raise(); }

void Match3GameUi::UpdateOnMatches(const MoveData& data) {
    if (auto* t = _remainingMoves.Get()) t->SetText(std::to_string(data.RemainingMoves));
    if (auto* t = _totalCoupons.Get()) t->SetText(std::to_string(data.TotalCoupons));
    // The two queues run in parallel, one time and one move per call, and have to be pushed and
    // popped together.
    _remainingTimes.push_back(GoalLagSeconds);
    // Holds its own copy, since the entry is read in a later frame. It takes over the three fields
    // listed here.
    MoveData copy;
    copy.RemainingQuests = data.RemainingQuests;
    copy.RemainingMoves = data.RemainingMoves;
    copy.TotalCoupons = data.TotalCoupons;
    _remainingMoveDatas.push_back(std::move(copy));
}

void Match3GameUi::Update() {
    if (!_remainingTimes.empty()) {
        const float dt = Time::deltaTime();
        for (float& t : _remainingTimes) t -= dt;
        // Every entry starts from the same lag, so the front one is due first. At most one is
        // applied per frame; a second one already due waits at 0 or below for the next frame.
        if (_remainingTimes.front() <= 0) {
            const MoveData& move = _remainingMoveDatas.front();
            for (auto& [name, icon] : QuestItems()) {
                auto* o = icon.Get();
                auto* element = o ? o->GetComponent<UiQuestElement>() : nullptr;
                if (!element) continue;
                // An icon whose name is not among the remaining quests keeps its count.
                for (const auto& goal : move.RemainingQuests)
                    if (goal.QuestName == name) element->SetCount(goal.count);
            }
            // Popped after the loop, because move refers to the front entry.
            _remainingTimes.pop_front();
            _remainingMoveDatas.pop_front();
        }
    }
    RefreshQuestPositions();
}

// Turns the centre of each icon's rect into a point in the board's world. The map is rebuilt on
// each call, so icons that are gone drop out and moved ones are followed.
void Match3GameUi::RefreshQuestPositions() {
    _positions.clear();
    Camera* camera = match3Camera().Get();
    auto* engine = Engine::Current();
    for (const auto& [name, icon] : QuestItems()) {
        auto* o = icon.Get();
        auto* rt = o ? o->GetComponent<RectTransform>() : nullptr;
        if (!rt) continue;
        if (!camera || !engine) {
            // Without a camera or engine there is nothing to convert with, so the icon's own
            // position stands in.
            _positions[name] = o->position();
            continue;
        }
        const Rect screen = ScreenRectOf(*rt);
        const float height = static_cast<float>(engine->screenSize().y);
        // The rect counts y from the top, the camera from the bottom. On a screen 1280 high, an
        // icon at y 100 with height 80 has its centre at 140, which becomes 1140.
        Vector3 world = camera->ScreenToWorldPoint(
            {screen.x + screen.width / 2, height - (screen.y + screen.height / 2), camera->nearClipPlane + 0.2f});
        // Flattened so that the target lies in the plane z = 0, whatever depth was used for the
        // conversion.
        world.z = 0;
        _positions[name] = world;
    }
}

void Match3GameUi::AddMoves(std::int32_t extraMoves) {
    // Shows the number as passed and adds nothing to the one on display, so the caller gives the
    // full count.
    if (auto* t = _remainingMoves.Get()) t->SetText(std::to_string(extraMoves));
    if (auto* effect = _addMovesEffect.Get()) effect->Play();
}

void Match3GameUi::SelectPowerUp(const Profile::PowerUpData& data) {
    // The button gets -1 in place of an amount while selected; UnSelectPowerUp puts the amount
    // back.
    if (auto* b = ButtonOf(data)) b->SetState(-1);
    for (const auto& g : _powerUpTutorialGroups)
        if (auto* group = g.Get()) group->PowerUpBtnSelected(data);
}

void Match3GameUi::UnSelectPowerUp(const Profile::PowerUpData& data) {
    // Reads the wallet afresh, so after a use the new amount appears if the wallet was charged
    // before this call.
    if (auto* b = ButtonOf(data)) b->SetState(_wallet ? static_cast<std::int32_t>(_wallet->GetAmount(data.CurrencyName)) : 99);
}

void Match3GameUi::UsePowerUp(const Profile::PowerUpData& data) {
    UnSelectPowerUp(data);
    for (const auto& g : _powerUpTutorialGroups)
        if (auto* group = g.Get()) group->Finish();
}

void Match3GameUi::SetChallengeState(bool isChallengeAvailable) {
    if (auto* o = _coupons.Get()) o->SetActive(isChallengeAvailable);
    if (auto* o = _powerUpParentHeader.Get()) o->SetActive(isChallengeAvailable);
}

void Match3GameUi::Close() {
    // The icons are destroyed while the map still refers to them, and then the map is emptied.
    QuestViewGenerator::DestroyIcons(QuestItems(), kCouponKey);
    QuestItems().clear();
    _positions.clear();
    _powerUpConnections.DisconnectAll();
    Window::Close();
}

// ---- layout ----

Match3GameUi& Match3GameUi::Build(SceneObject& parent, const std::vector<Profile::PowerUpData>& inGamePowerUps,
                                  const std::vector<std::pair<Profile::PowerUpData, std::int32_t>>& tutorials) {
    SceneObject& root = Layout::WindowRoot(parent, "Match3GameUi", 0.0f);
    // The top bar: level, goals, moves.
    RectTransform& top = Layout::Node(root, "Top", {720, 220}, {0, 0});
    // Replaces the centred placement from Node: anchored to both top corners with a width delta of
    // 0, the bar is as wide as its parent, and the pivot keeps its upper edge at the top.
    top.SetAnchors({0, 1}, {1, 1});
    top.SetPivot({0.5f, 1});
    top.SetSizeDelta({0, 220});
    Image& bg = Layout::Art(top.sceneObject(), "Bg", "art/ui/hud_bg_normal.svg", {700, 200}, {0, -110});
    Image& header = Layout::Art(top.sceneObject(), "Header", "art/ui/header_normal.svg", {220, 70}, {0, -30});
    TextLabel& level = Layout::Label(header.sceneObject(), "LevelNo", {200, 60}, {0, 0}, 36);
    Image& movesIcon = Layout::Art(top.sceneObject(), "Moves", "art/ui/icon_moves.svg", {120, 120}, {270, -120});
    TextLabel& moves = Layout::Label(movesIcon.sceneObject(), "Count", {110, 70}, {0, -4}, 48);
    RectTransform& quests = Layout::Node(top.sceneObject(), "Quests", {420, 120}, {-20, -125});
    Layout::Row(quests.sceneObject(), 12);
    // Placed under the root and not in the quest row, so the row's layout does not give the
    // template a slot among the icons.
    SceneObject& questTemplate = BuildQuestIconTemplate(root);
    Image& coupons = Layout::Art(top.sceneObject(), "Coupons", "art/ui/icon_coupon.svg", {80, 80}, {-290, -120});
    TextLabel& couponCount = Layout::Label(coupons.sceneObject(), "Count", {100, 44}, {0, -50}, 30);
    Button& pause = Layout::ButtonOn(root, "PauseButton", "art/ui/icon_pause.svg", {84, 84}, {-300, 580});

    // The power-up row at the bottom.
    RectTransform& row = Layout::Node(root, "PowerUps", {600, 140}, {0, -560});
    RectTransform& header2 = Layout::Node(row.sceneObject(), "PowerUpHeader", {500, 50}, {0, 90});
    Layout::Label(header2.sceneObject(), "Text", {500, 50}, {0, 0}, 26).SetText("قدرت‌ها");

    // OnEnable uses the button references, so they are all set below while WindowRoot still has
    // the root inactive.
    auto& w = root.AddComponent<Match3GameUi>();
    auto& effectObject = Layout::Node(movesIcon.sceneObject(), "AddMovesEffect", {10, 10}, {0, 0}).sceneObject();
    effectObject.AddComponent<ParticleSystem>();
    w._addMovesEffect = &effectObject.AddComponent<Utilities::ParticleWrapper>();
    w._questTemplate = &questTemplate;
    w._questParent = &quests.sceneObject();
    w._powerUpsParent = &row.sceneObject();
    w._powerUpParentHeader = &header2.sceneObject();
    w._coupons = &coupons.sceneObject();
    w._header = &header;
    // The normal art is taken from the image itself. The hard variant is rasterised at the same
    // size, so Init can swap them without a change in scale.
    w._normalLevelHeader = header.sprite();
    w._hardLevelHeader = Layout::ArtSprite("art/ui/header_hard.svg", {220, 70});
    w._Bg = &bg;
    w._normalLevelBg = bg.sprite();
    w._hardLevelBg = Layout::ArtSprite("art/ui/hud_bg_hard.svg", {700, 200});
    w._pauseButton = &pause;
    w._remainingMoves = &moves;
    w._totalCoupons = &couponCount;
    w._levelNo = &level;
#ifdef QUILLMOOR_DEV_BUILD
    w._winGame = &Layout::ButtonOn(root, "WinButton", "art/ui/button.svg", {120, 56}, {220, 580});
    Layout::Label(w._winGame->sceneObject(), "Text", {110, 50}, {0, 0}, 24).SetText("Win");
    w._loseGame = &Layout::ButtonOn(root, "LoseButton", "art/ui/button.svg", {120, 56}, {80, 580});
    Layout::Label(w._loseGame->sceneObject(), "Text", {110, 50}, {0, 0}, 24).SetText("Lose");
    w.ShowDeveloperButtons(DeveloperButtonsForAll());
#endif
    // Centres the buttons 140 apart: three start at -140 and stand at -140, 0 and 140; four start
    // at -210. With none the loop does not run.
    const float step = 140, left = -step * (static_cast<float>(inGamePowerUps.size()) - 1) / 2;
    for (std::size_t i = 0; i < inGamePowerUps.size(); ++i)
        w._powerUpButtons.push_back(
            &PowerUpButton::Build(row.sceneObject(), inGamePowerUps[i], {left + step * static_cast<float>(i), 0}));
    // A starting place only; Init moves this node to the power-up row when there are groups.
    SceneObject& tutorialParent = Layout::Node(root, "PowerUpTutorials", {640, 360}, {0, -300}).sceneObject();
    for (const auto& [data, lvl] : tutorials)
        w._powerUpTutorialGroups.push_back(&PowerUpTutorialGroup::Build(tutorialParent, data, lvl, true));
    return w;
}

}  // namespace Quillmoor::Match3::View::Drawn
