/*
 * Builds the level windows once in Awake, connects their events on every enable and drops those
 * connections on every disable. Presses travel from a window through the handlers set in Wire,
 * which open or close other windows and raise the manager's events; requests from the puzzle side
 * come in through the Open methods. A level passes from the start window to the cover and then to
 * the display, and the cover goes only after the display has been through a render pass. The
 * handlers share the window stack, the log of steps in calls, and _adReceiver, the window that
 * last asked for a video. Profile and wallet are looked up at each use, because either may be
 * missing.
 */
#include "match3_view/level_windows_hub.h"
#include "economy/payment/billing_client_provider.h"
#include "economy/shop/shop_catalog.h"
#include "profile/game_rewards.h"
#include "profile/shop_profile_access.h"

#include "core/app/game_time.h"
#include "core/audio/audio_player.h"
#include "core/logging/log.h"
#include "core/ui/ui_prototypes.h"
#include "economy/ad_receiver_window.h"
#include "economy/currency_name.h"
#include "economy/wallet.h"
#include "match3_view/windows/layout_kit.h"
#include "platform/app/engine.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/random/seeded_random.h"
#include "platform/render/view_capture.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_renderer.h"
#include "profile/game_data.h"
#include "profile/game_state.h"
#include "profile/json_codec.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"

#include <algorithm>

namespace Quillmoor::Match3::View {

using namespace Platform;
using Core::Modules::GUI::UiWidget;
using Core::Modules::GUI::Window;
using Economy::CurrencyName;

namespace {
constexpr std::string_view Channel = "Match3";
}  // namespace

// ---- RewardedVideoStandIn ----

void RewardedVideoStandIn::SetReady(EAdZone zone, bool ready) {
    // The map changes before the event goes out, so a listener that calls IsReady gets the new
    // answer.
    _ready[zone] = ready;
    VideoReadyToPlay.Raise(zone, ready);
}

bool RewardedVideoStandIn::IsReady(EAdZone zone) const {
    // A zone that was never set has no entry and counts as not ready. The lookup uses find because
    // operator[] would add an entry and cannot be used in a const method.
    auto it = _ready.find(zone);
    return it != _ready.end() && it->second;
}

// Runs a whole view inside this one call, so ViewEnded reaches its listeners before Show returns.
// A zone without a set outcome pays. A failed view reports false and leaves the video ready for
// another try.
void RewardedVideoStandIn::Show(EAdZone zone) {
    if (!IsReady(zone)) return;
    auto it = _outcomes.find(zone);
    const Outcome outcome = it == _outcomes.end() ? Outcome::Pay : it->second;
    if (outcome == Outcome::Fail) {
        ViewEnded.Raise(zone, false);
        return;
    }
    // The video is used up before the end is reported. A paid view therefore raises
    // VideoReadyToPlay(zone, false) and then ViewEnded(zone, true), and a listener that makes the
    // zone ready again on ViewEnded is not overridden.
    SetReady(zone, false);
    ViewEnded.Raise(zone, outcome == Outcome::Pay);
}

// ---- power-up records ----

std::vector<Profile::PowerUpData> LoadPowerUpRecords(std::vector<std::string>* failures) {
    std::vector<Profile::PowerUpData> out;
    // Indexes 4 to 10 give at most seven records, and their order here becomes the order of the
    // result.
    for (int c = 4; c <= 10; ++c) {
        const std::string name = "PowerUps/" + Economy::CurrencyNameText(Economy::CurrencyAt(c));
        // Each record has its own try block, so one that is missing or malformed is logged and
        // skipped while the loop goes on to the next.
        try {
            auto json = Resources::TryLoadJson(name);
            if (!json) throw std::runtime_error("missing or not JSON");
            Profile::PowerUpData data;
            Profile::JsonCodec::RecordFromJson(*json, data);
            // The currency inside the record must match the one its name was made from, since
            // stock and tutorial level are later looked up by the record's own currency. substr(9)
            // cuts off "PowerUps/", which is nine characters long, and leaves the currency for the
            // message.
            if (data.CurrencyName != Economy::CurrencyAt(c)) throw std::runtime_error("its currency is not " + name.substr(9));
            out.push_back(std::move(data));
        } catch (const std::exception& e) {
            Logger::Log::Error(Channel, "Power-up record '" + name + "' cannot be loaded: " + e.what());
            // The list is optional: callers that pass null, as BuildWindows does by default, get
            // the log entry alone.
            if (failures) failures->push_back(name);
        }
    }
    return out;
}

// BuildWindows pairs each loaded record with this number. A currency outside the seven cases gets
// -1, which is no level, so a new power-up needs its own case here.
std::int32_t PowerUpTutorialLevel(CurrencyName currency) {
    switch (currency) {
        case CurrencyName::PreGameBlasterPowerUp: return 8;
        case CurrencyName::HammerPowerUp: return 9;
        case CurrencyName::PreGameRainbowPowerUp: return 10;
        case CurrencyName::InGameBlasterPowerUp: return 11;
        case CurrencyName::SquarePowerUp: return 12;
        case CurrencyName::InGameRainbowPowerUp: return 13;
        case CurrencyName::FatPowerUp: return 14;
        default: return -1;
    }
}

// ---- LevelWindowsHub ----

LevelWindowsHub::LevelWindowsHub() = default;

LevelWindowsHub::~LevelWindowsHub() {
    shop.Dispose();
    // The delayed call captures this hub, so it must not fire once the hub is gone.
    _startMenuClip.Kill();
    // Uninstalls the manager only if it is still this hub; another one installed in the meantime
    // stays in place.
    if (IGameUiManager::Installed() == this) IGameUiManager::Install(nullptr);
}

// Works before and after the windows exist. The flag is kept for BuildWindows to apply, and a
// display that is already built is told at once.
void LevelWindowsHub::SetDeveloperButtons(bool shown) {
    _developerButtons = shown;
    if (auto* hud = _hud.Get()) hud->ShowDeveloperButtons(shown);
}

void LevelWindowsHub::Awake() {
    Drawn::Match3Win::RegisterPrototype();
    BuildWindows();
}

// Needs the windows from Awake: Wire skips each window that is null, so running it earlier would
// connect none of them.
void LevelWindowsHub::OnEnable() {
    IGameUiManager::Install(this);
    Wire();
}

void LevelWindowsHub::OnDisable() {
    // Windows outlive a disable, so their handlers must be cut here; the next OnEnable connects
    // them afresh.
    _wiring.DisconnectAll();
    _renderPass.Disconnect();
    if (IGameUiManager::Installed() == this) IGameUiManager::Install(nullptr);
}

// Order matters here: canvas first, then the windows under it, then Init on each, and last the
// shop, the bindings and the inherited pointers that refer to finished windows.
void LevelWindowsHub::BuildWindows() {
    SceneObject& root = sceneObject().CreateChild("CanvasRoot");
    Core::Modules::GUI::UiPrototypes::BuildCanvasRoot(root);
    _canvas = root.GetComponent<UI::Canvas>();
    auto& dark = UI::EnsureRectTransform(root.CreateChild("DarkBg"));
    dark.Stretch();
    // One black layer at 60 percent opacity fills the canvas. It starts hidden, and OpenDarkBg and
    // CloseDarkBg switch it.
    dark.sceneObject().AddComponent<UI::Image>().SetColor({0, 0, 0, 0.6f});
    dark.sceneObject().SetActive(false);
    _darkBg = &dark.sceneObject();

    std::vector<Profile::PowerUpData> preGame, inGame;
    std::vector<std::pair<Profile::PowerUpData, std::int32_t>> preTutorials, inTutorials;
    // Splits the records by situation: pre-game ones go to the start window, the others to the
    // display. The tutorial pair must copy the record first, because the line after it moves the
    // record away and leaves nothing to copy.
    for (auto& data : LoadPowerUpRecords()) {
        const bool pre = data.Situation == Profile::PowerUpSituation::PreGame;
        (pre ? preTutorials : inTutorials).emplace_back(data, PowerUpTutorialLevel(data.CurrencyName));
        (pre ? preGame : inGame).push_back(std::move(data));
    }
    _hud = &Drawn::Match3GameUi::Build(root, inGame, inTutorials);
    // Applies a SetDeveloperButtons(true) that came before the display was built.
    if (_developerButtons) _hud->ShowDeveloperButtons(true);
    _start = &Drawn::Match3StartMenu::Build(root, preGame, preTutorials);
    _purchase = &Drawn::PowerUpPurchase::Build(root);
    _cover = &Drawn::PreMatch3AnimatedView::Build(root);
    // The hub is the cover's host: the cover gets its background pictures from the two CoverHost
    // methods at the end of this file.
    _cover->_gameUi = this;
    auto& noEnergyWindow = Economy::NoEnergy::Build(root);
    auto& reductionWindow = Economy::EnergyReduction::Build(root);
    _outOfMoves = &Drawn::Match3OutOfMoves::Build(root);
    _win = &Drawn::Match3Win::Build(root);
    _pause = &Drawn::PauseMenu::Build(root);
    _exitConfirm = &Drawn::ExitConfirmAfterMove::Build(root);
    _stageComplete = &Drawn::HomeLevelWinning::Build(root);
    _onlineMenu = &Drawn::OnlineMatch3Menu::Build(root);
    // The move-pack menu belongs to the out-of-moves window but is a window in its own right, so
    // it needs its own Init. A window added to the hub has to be added to this list too.
    for (Window* w : std::initializer_list<Window*>{_hud.Get(), _start.Get(), _purchase.Get(), _cover.Get(),
                                                    &noEnergyWindow, &reductionWindow, _outOfMoves.Get(),
                                                    _outOfMoves->_movePackMenu.Get(), _win.Get(), _pause.Get(),
                                                    _exitConfirm.Get(), _stageComplete.Get(), _onlineMenu.Get()})
        w->Init();
    // The market is set before Init, and Init takes the purchase event of the out-of-moves window,
    // so that window must already be built.
    shop.market = &market;
    shop.Init(_outOfMoves->PurchaseMovePack);
    _noEnergyBinding = std::make_unique<NoEnergyBinding>(noEnergyWindow);
    _reductionBinding = std::make_unique<EnergyReductionBinding>(reductionWindow);

    startMenu = _start.Get();
    gameUi = _hud.Get();
    powerUpPurchase = _purchase.Get();
    outOfMoves = _outOfMoves.Get();
    noEnergy = _noEnergyBinding.get();
    energyReduction = _reductionBinding.get();
}

void LevelWindowsHub::Wire() {
    // Starting from an empty bag keeps a repeated call from connecting handlers twice, which would
    // make one press act twice.
    _wiring.DisconnectAll();
    auto& c = _wiring;
    // Takes a window off the stack whenever it closes, whatever closed it, so the back key does
    // not meet a closed window. Null is accepted because a window may be missing. The cast holds
    // because each widget subscribed here is a Window.
    auto popOnClose = [this](Window* w) {
        if (!w) return;
        _wiring += w->Closed.Subscribe([this](UiWidget& closed) { Remove(static_cast<Window&>(closed)); });
    };
    if (auto* start = _start.Get()) {
        c += start->PlayClicked.Subscribe([this] { Match3StartMenuPlayBtnClicked.Raise(); });
        c += start->PowerUpSelected.Subscribe([this](const Profile::PowerUpData& p) { OnStartPowerUpSelected(p); });
        c += start->PowerUpReleased.Subscribe([this](const Profile::PowerUpData& p) {
            PowerUpReleased.Raise(p);
            if (auto* s = _start.Get()) s->UnSelectPowerUp(p);
        });
        c += start->SeeAdsBtnClicked.Subscribe([this](Economy::AdReceiverWindow& w) { OnSeeAds(w); });
        c += start->View::IMatch3StartMenu::CloseBtnClicked.Subscribe([this] {
            calls.push_back("StartMenuClosed");
            CloseDarkBg(-1);
        });
        popOnClose(start);
    }
    if (auto* cover = _cover.Get()) {
        c += cover->PreMatch3Started.Subscribe([this] { PreMatch3Started.Raise(); });
        c += cover->PreMatch3Finished.Subscribe([this] {
            // The level music is requested before the event is passed on, so whatever listeners
            // play in response comes after it.
            PlayClip("Match3Music");
            PreMatch3Finished.Raise();
        });
    }
    if (auto* hud = _hud.Get()) {
        c += hud->PowerUpSelected.Subscribe([this](const Profile::PowerUpData& p) {
            // The flag is read at each press and not when wiring, so a scene may change
            // routeHudPowerUps at any time. When it is off, the press is left to whoever else
            // listens to the display.
            if (routeHudPowerUps) OnHudPowerUpSelected(p);
        });
        c += hud->PowerUpReleased.Subscribe([this](const Profile::PowerUpData& p) {
            if (!routeHudPowerUps) return;
            if (auto* h = _hud.Get()) h->UnSelectPowerUp(p);
            PowerUpReleased.Raise(p);
        });
        c += hud->PauseBtnClicked.Subscribe([this] { OpenPauseMenu(); });
#ifdef QUILLMOOR_DEV_BUILD
        // In developer builds this button pays 700 coins, 700 coupons and 500 gems into the active
        // wallet. It does not end the level, and without a wallet it does nothing.
        c += hud->WinBtnClicked.Subscribe([this](std::int32_t) {
            auto* profile = ActiveProfile();
            auto* wallet = profile ? profile->Wallet.get() : nullptr;
            if (!wallet) return;
            wallet->Earn(CurrencyName::Coin, 700, "Cheat");
            wallet->Earn(CurrencyName::Coupon, 700, "Cheat");
            wallet->Earn(CurrencyName::Gem, 500, "Cheat");
        });
#endif
        popOnClose(hud);
    }
    popOnClose(_purchase.Get());
    if (auto* lost = _outOfMoves.Get()) {
        c += lost->ConfirmedLooseGame.Subscribe([this] { OnOutOfMovesGivenUp(); });
        c += lost->PurchaseBtnClicked.Subscribe([this] {
            calls.push_back("PurchaseExtraMovesByGem");
            PurchaseExtraMovesByGem.Raise();
        });
        c += lost->SeeAdsBtnClicked.Subscribe([this](Economy::AdReceiverWindow& w) { OnSeeAds(w); });
        popOnClose(lost);
    }
    // The purchase-success screen is not built yet: a bought pack closes the offer at once.
    c += shop.MovePackPurchaseEnded.Subscribe([this](const Payment::Product&, MarketOutcome outcome) {
        calls.push_back(std::string("MovePackPurchase ") +
                        (outcome == MarketOutcome::Succeeded ? "Succeeded"
                         : outcome == MarketOutcome::Failed  ? "Failed"
                                                                      : "Cancelled"));
        // A failed or cancelled purchase leaves the offer open, so the player can try again or
        // close it.
        if (outcome == MarketOutcome::Succeeded)
            if (auto* lost = _outOfMoves.Get()) lost->CloseExtraMovePack();
    });
    if (auto* win = _win.Get()) {
        c += win->WinNextBtnClicked.Subscribe([this] { OnWinNext(); });
        c += win->SeeAdsBtnClicked.Subscribe([this](Economy::AdReceiverWindow& w) { OnSeeAds(w); });
        popOnClose(win);
    }
    if (auto* pause = _pause.Get()) {
        c += pause->CloseBtnClicked.Subscribe([this] {
            calls.push_back("PauseMenu.Closed");
            // The same window may be removed again by its Closed event, so removal has to accept a
            // window that is no longer on the stack. PushTopMostWindow relies on this as well.
            if (auto* p = _pause.Get()) Remove(*p);
            CloseDarkBg(-1);
        });
        c += pause->SettingBtnPressed.Subscribe([this] { OnPauseSettings(); });
        c += pause->ExitBtnClicked.Subscribe([this] { OnPauseExit(); });
        popOnClose(pause);
    }
    if (auto* confirm = _exitConfirm.Get()) {
        c += confirm->ConfirmExit.Subscribe([this] { OnConfirmExit(); });
        c += confirm->ResumeGame.Subscribe([this] { OnResume(); });
        popOnClose(confirm);
    }
    // The stage window gets no popOnClose, since this hub never puts it on the stack.
    if (auto* stage = _stageComplete.Get()) c += stage->OkClicked.Subscribe([this] { OnStageCompleteOk(); });
    popOnClose(_onlineMenu.Get());
    popOnClose(NoEnergyWindow());
    popOnClose(EnergyReductionWindow());
    c += videos.VideoReadyToPlay.Subscribe([this](EAdZone zone, bool ready) { OnVideoReady(zone, ready); });
    c += videos.ViewEnded.Subscribe([this](EAdZone zone, bool paid) { OnVideoEnded(zone, paid); });
}

void LevelWindowsHub::OpenShopMenu(const std::string& source) {
    calls.push_back("OpenShopMenu " + source);
    // The shop is built at the first request and kept, so later calls skip the building but still
    // run Init with the current catalogue and profile. Without a canvas there is nothing to build
    // under, and the call ends after its log entry.
    if (!_shop) {
        if (auto* canvas = _canvas.Get()) {
            auto& shop = HomeDesign::Ui_Menus::ShopMenu::Build(canvas->sceneObject());
            _shop = &shop;
            _wiring += shop.Closed.Subscribe([this](Core::Modules::GUI::UiWidget& w) { Remove(static_cast<Window&>(w)); });
            _wiring += shop.SeeAdsBtnClicked.Subscribe([this](Economy::AdReceiverWindow& w) { OnSeeAds(w); });
        }
    }
    auto* shop = _shop.Get();
    if (!shop) return;
    // If no catalogue loads, an empty one takes its place, so the window opens without products
    // and Init is not handed a null catalogue.
    auto catalogue = Payment::ShopCatalog::LoadDefault();
    if (!catalogue) catalogue = std::make_shared<Payment::ShopData>();
    // The boot sets the market's client up; without one the window still lists the products.
    shop->Init(catalogue, Profile::ShopProfileOf(profiles ? profiles->GetLatestActiveProfile() : nullptr),
               Payment::BillingClientProvider::FindExisting());
    shop->Open();
    PushTopMostWindow(*shop);
}

Profile::PlayerProfileV3* LevelWindowsHub::ActiveProfile() const {
    // The raw pointer does not keep the profile alive, so the methods here ask for it again each
    // time and do not store it. It is null when there is no module or no active profile.
    return profiles ? profiles->GetLatestActiveProfile().get() : nullptr;
}

std::uint32_t LevelWindowsHub::Stock(const Profile::PowerUpData& data) const {
    auto* profile = ActiveProfile();
    // No profile and no wallet both count as a stock of 0. The start window then offers a
    // purchase, while the display checks for the profile first to tell "none left" from "no
    // profile".
    return profile && profile->Wallet ? profile->Wallet->GetAmount(data.CurrencyName) : 0;
}

void LevelWindowsHub::PlayClip(const std::string& clip) {
    // The clip is recorded even when no audio player is set, so calls shows the same steps in a
    // silent scene.
    calls.push_back("PlayClip " + clip);
    if (audioPlayer) audioPlayer->PlayClip(clip);
}

// ---- the window stack ----

void LevelWindowsHub::PushTopMostWindow(Window& window) {
    // Removing first keeps each window on the stack once and moves a reopened one to the top: with
    // display, pause and offer stacked, pushing pause again gives display, offer, pause.
    _stack.Remove(window);
    _stack.Push(window);
}

void LevelWindowsHub::Remove(Window& window) { _stack.Remove(window); }

void LevelWindowsHub::PopTopMostWindow() { _stack.PopKeepingFirst(); }

void LevelWindowsHub::OnBackKey() {
    // When no window on the stack answers the key, the request to quit is recorded and nothing
    // opens.
    if (!_stack.AnswerBackKey()) calls.push_back("OpenQuitWindow");
}

void LevelWindowsHub::Update() {
    if (Input::backKeyDown()) OnBackKey();
    market.Deliver();
    // The count is taken before the loop, so an answer that queues another does not extend this
    // frame's work. With two answers waiting and the first adding a third, n starts at 2, two run
    // now and the third waits for the next Update. The empty check covers an answer that clears
    // the queue.
    std::size_t n = _answers.size();
    while (n-- > 0 && !_answers.empty()) {
        // The answer is moved out and its slot removed before it runs, so it is free to change the
        // queue without destroying itself.
        auto answer = std::move(_answers.front());
        _answers.pop_front();
        answer();
    }
}

// ---- routing ----

void LevelWindowsHub::OpenDarkBg(std::int32_t) {
    // The index is ignored because there is one dark layer. Openings are not counted either: a
    // single CloseDarkBg hides it however many windows asked for it.
    if (auto* d = _darkBg.Get()) d->SetActive(true);
}

void LevelWindowsHub::CloseDarkBg(std::int32_t) {
    if (auto* d = _darkBg.Get()) d->SetActive(false);
}

void LevelWindowsHub::OpenMach3StartMenu(const BoardData& level, bool isRandomLevel) {
    calls.push_back("OpenMach3StartMenu");
    auto* start = _start.Get();
    if (!start) return;
    OpenDarkBg(0);
    // The window is filled before it opens, so it appears with this level's data. ActiveProfile
    // may be null here.
    start->Init(level, ActiveProfile(), isRandomLevel);
    PreloadVideoAd(EAdZone::Match3Start);
    start->Open();
    PushTopMostWindow(*start);
}

void LevelWindowsHub::OnStartPowerUpSelected(const Profile::PowerUpData& data) {
    PlayClip("CloseMiniWindow");
    // With nothing in stock the press turns into a purchase offer, and neither the event nor the
    // selected look follows. This differs from the display, where a missing profile makes
    // power-ups free.
    if (Stock(data) == 0) {
        OpenPowerUpPurchase(data, false);
        return;
    }
    PowerUpSelected.Raise(data);
    if (auto* s = _start.Get()) s->SelectPowerUp(data);
}

void LevelWindowsHub::OnHudPowerUpSelected(const Profile::PowerUpData& data) {
    // The developer scene has no profile: its power-ups are free.
    if (ActiveProfile() && Stock(data) == 0) {
        OpenPowerUpPurchase(data, true);
        return;
    }
    PowerUpSelected.Raise(data);
    if (auto* h = _hud.Get()) h->SelectPowerUp(data);
}

void LevelWindowsHub::OpenPowerUpPurchase(const Profile::PowerUpData& data, bool inGame) {
    calls.push_back("OpenPowerUpPurchase");
    auto* purchase = _purchase.Get();
    if (!purchase) return;
    auto* profile = ActiveProfile();
    // inGame tells the window where the request came from: false for the start window, true for
    // the display. The wallet may be null.
    purchase->Open(data, profile ? profile->Wallet.get() : nullptr, inGame);
    PushTopMostWindow(*purchase);
}

void LevelWindowsHub::StartMatch3Game(const PuzzleQuestData& goals) {
    calls.push_back("StartMatch3Game");
    // The start window leaves the stack here, and the cover is not pushed in its place, so the
    // back key does not act on the cover through the stack.
    if (auto* start = _start.Get()) Remove(*start);
    auto* cover = _cover.Get();
    if (!cover) return;
    auto* profile = ActiveProfile();
    // The stage name is empty when there is no profile, no state or no level loaded yet.
    const std::string stage = profile && profile->State ? profile->State->LatestLoadedLevel.value_or("") : "";
    cover->Init(goals, audioPlayer, stage);
    cover->Open();
    PlayClip("PreMatch3Theme");
}

void LevelWindowsHub::OpenMatch3Game(const BoardData& level, bool isRandomLevel, std::int32_t extraMoves) {
    calls.push_back("OpenMatch3Game");
    auto* hud = _hud.Get();
    if (!hud) return;
    CanvasToCamera(true);
    hud->Open();
    PushTopMostWindow(*hud);
    hud->Init(level, ActiveProfile(), isRandomLevel, extraMoves);
    // Zero starts the count of render passes. The cover is still up at this point, and
    // OnUiRenderPass closes it once the display has been through one pass beneath it.
    _coverPasses = 0;
    _renderPass = UI::UiRenderer::WillRenderCanvases().Subscribe([this] { OnUiRenderPass(); });
}

void LevelWindowsHub::OnUiRenderPass() {
    auto* hud = _hud.Get();
    // Passes count only while the display is active in the scene, so one that runs while it is
    // hidden does not bring the cover down early.
    if (_coverPasses < 0 || !hud || !hud->sceneObject().activeInHierarchy()) return;
    ++_coverPasses;
    const std::string frame = "Frame " + std::to_string(Time::frameCount());
    // The first notice raises the count from 0 to 1 and returns; the second raises it to 2 and
    // goes on to close the cover. One whole pass with the display thus happens while the cover
    // still hides it.
    if (_coverPasses == 1) {
        Logger::Log::Info(Channel, frame + " : Match3 UI canvas render pass (PreMatch3 still covering)");
        return;
    }
    Logger::Log::Info(Channel, frame + " : PreMatch3.Close()");
    // Waiting ends before the cover is closed, so a further render notice cannot close it twice.
    _coverPasses = -1;
    _renderPass.Disconnect();
    calls.push_back("CoverClosed");
    if (auto* cover = _cover.Get(); cover && cover->sceneObject().activeInHierarchy()) cover->Close();
}

void LevelWindowsHub::CanvasToCamera(bool onCamera) {
    auto* canvas = _canvas.Get();
    if (!canvas) return;
    // The camera stays null both when the overlay is wanted and when no object tagged
    // match3_camera has one. Asking for the camera in a scene without it therefore falls back to
    // the overlay.
    Camera* camera = nullptr;
    if (onCamera)
        if (auto* tagged = SceneObject::FindWithTag("match3_camera")) camera = tagged->GetComponent<Camera>();
    if (camera) {
        canvas->SetRenderMode(UI::RenderMode::ScreenSpaceCamera);
        canvas->SetWorldCamera(camera);
        // The canvas must lie beyond the near plane or the camera would clip it. With a near plane
        // at 0.3 it sits at 0.5.
        canvas->SetPlaneDistance(camera->nearClipPlane + 0.2f);
        canvas->SetSortingOrder(1000);
    } else {
        canvas->SetRenderMode(UI::RenderMode::ScreenSpaceOverlay);
        canvas->SetWorldCamera(nullptr);
        canvas->SetSortingOrder(0);
    }
}

void LevelWindowsHub::OpenMatch3OutOfMoves() {
    calls.push_back("OpenMatch3OutOfMoves");
    auto* lost = _outOfMoves.Get();
    if (!lost) return;
    auto* profile = ActiveProfile();
    // The shop pays from this wallet, so it is refreshed at each opening in case the active
    // profile has changed. Without a profile it is null.
    shop.wallet = profile ? profile->Wallet.get() : nullptr;
    PreloadVideoAd(EAdZone::Match3Lose);
    lost->Open();
    PushTopMostWindow(*lost);
    // The ready event may have gone out long before this window opened, so the window is told the
    // present state directly.
    TellVideoState(EAdZone::Match3Lose);
}

void LevelWindowsHub::OnOutOfMovesGivenUp() {
    calls.push_back("Match3OutOfMovesConfirmed");
    if (auto* lost = _outOfMoves.Get()) Remove(*lost);
    // No home screen runs here, so this step is recorded for the order of events and has no other
    // effect.
    calls.push_back("FreeHomeInput");
    Match3OutOfMovesConfirmed.Raise();
}

void LevelWindowsHub::OpenMatch3Win(std::uint32_t coins, std::uint32_t levelReward, std::uint32_t coupons,
                                    bool isRandomLevel, std::uint32_t gemsForVideo, Profile::PlayerProfileV3* profile) {
    calls.push_back("OpenMatch3Win");
    auto* win = _win.Get();
    if (!win) return;
    // The window draws over the board; the display stays behind it until Next.
    CanvasToCamera(false);
    PreloadVideoAd(EAdZone::Match3Finish);
    // A profile passed by the caller wins over the active one. The data is set before Open so that
    // the window starts with the right rewards.
    win->SetData(coins, levelReward, coupons, audioPlayer, isRandomLevel, gemsForVideo, profile ? profile : ActiveProfile());
    win->Open();
    PushTopMostWindow(*win);
    TellVideoState(EAdZone::Match3Finish);
}

void LevelWindowsHub::OnWinNext() {
    calls.push_back("WinNextBtnClicked");
    if (auto* hud = _hud.Get(); hud && hud->sceneObject().activeInHierarchy()) hud->Close();
    calls.push_back("FreeHomeInput");
    PlayClip("HomeEditorMusic");
    // Raised last, so listeners find the display closed and the home music already requested.
    Match3WinNextButtonClicked.Raise();
}

// Pushes the current readiness to a window that has just opened, while OnVideoReady passes on
// later changes. Zones other than lose and finish are ignored. The last won level is 0 when there
// is no profile or state.
void LevelWindowsHub::TellVideoState(EAdZone zone) {
    auto* profile = ActiveProfile();
    const std::int32_t lastWon = profile && profile->State ? profile->State->LastMatch3LevelWon : 0;
    const bool ready = videos.IsReady(zone);
    if (zone == EAdZone::Match3Lose)
        if (auto* w = _outOfMoves.Get()) w->VideoAvailable(ready, lastWon);
    if (zone == EAdZone::Match3Finish)
        if (auto* w = _win.Get()) w->VideoAvailable(ready, lastWon);
}

// ---- pause and leave ----

void LevelWindowsHub::OpenPauseMenu() {
    calls.push_back("OpenPauseMenu");
    PlayClip("CloseMiniWindow");
    auto* pause = _pause.Get();
    if (!pause) return;
    pause->Open();
    PushTopMostWindow(*pause);
    OpenDarkBg(0);
}

void LevelWindowsHub::OnPauseSettings() {
    auto* pause = _pause.Get();
    if (pause) {
        Remove(*pause);
        pause->Close();
    }
    OpenDarkBg(0);
    calls.push_back("OpenSettingMenu");
    PlayClip("CloseMiniWindow");
}

void LevelWindowsHub::OnPauseExit() {
    calls.push_back("PauseMenuExitBtnClicked");
    // The menu leaves the stack but is not closed here; OnResume closes it if it is still active
    // when the player decides to stay.
    if (auto* pause = _pause.Get()) Remove(*pause);
    PauseMenuExitBtnClicked.Raise();
}

void LevelWindowsHub::OpenExitConfirmation() {
    calls.push_back("OpenExitConfirmation");
    auto* confirm = _exitConfirm.Get();
    if (!confirm) return;
    confirm->Open();
    PushTopMostWindow(*confirm);
}

bool LevelWindowsHub::InfiniteEnergyEnded() const {
    auto* profile = ActiveProfile();
    // The rules engine's comparison: ended when the end is not later than now.
    return !(profile && profile->State && profile->State->InfiniteEnergyEndTime > Timers::GameTime::Now());
}

void LevelWindowsHub::OnConfirmExit() {
    calls.push_back("ConfirmExit");
    if (auto* confirm = _exitConfirm.Get()) Remove(*confirm);
    if (InfiniteEnergyEnded()) {
        OpenEnergyReduction();
        return;
    }
    Logger::Log::Warn(Channel, "Leaving with infinite energy running: no energy is lost");
}

void LevelWindowsHub::OnResume() {
    calls.push_back("ResumeGame");
    if (auto* pause = _pause.Get(); pause && pause->sceneObject().activeSelf()) pause->Close();
    if (auto* confirm = _exitConfirm.Get()) Remove(*confirm);
    CloseDarkBg(-1);
}

// ---- stage complete and the online shell ----

void LevelWindowsHub::OnStageCompleteOk() {
    calls.push_back("HomeLevelWinning.Ok");
    if (auto* stage = _stageComplete.Get()) stage->Close();
    if (auto* profile = ActiveProfile(); profile && profile->Wallet)
        Profile::GameRewards::PayHomeStageWin(*profile->Wallet, Profile::GameData::Load());
    CurrentLevelCompleted.Raise();
}

void LevelWindowsHub::TryOpenOnlineMatch3Ui(Component* matchController) {
    calls.push_back("TryOpenOnlineMatch3Ui");
    auto* menu = _onlineMenu.Get();
    if (!menu) return;
    calls.push_back("CloseHomeLayers");
    OpenDarkBg(0);
    menu->EnsureRootVisible();
    menu->Open();
    PushTopMostWindow(*menu);
    // Drops a clip still waiting from an earlier opening, so two openings within half a second
    // play it once.
    _startMenuClip.Kill();
    _startMenuClip = TweenManager::Default().DelayedCall(0.5f, [this] { PlayClip("Match3StartMenu"); });
    if (auto* ui = menu->Ui())
        ui->Initialize(matchController, menu);
    else
        Logger::Log::Error(Channel, Drawn::OnlineMatch3Menu::MissingControllerError);
}

void LevelWindowsHub::CloseOnlineMatch3Ui() {
    calls.push_back("CloseOnlineMatch3Ui");
    if (auto* menu = _onlineMenu.Get(); menu && menu->sceneObject().activeSelf()) menu->Close();
    CloseDarkBg(-1);
    calls.push_back("FreeHomeInput");
}

void LevelWindowsHub::OpenNoEnergy() {
    calls.push_back("OpenNoEnergy");
    // The binding is null until BuildWindows has run, so an earlier call leaves just its log
    // entry.
    if (!_noEnergyBinding) return;
    _noEnergyBinding->Open();
    if (auto* w = NoEnergyWindow()) PushTopMostWindow(*w);
}

void LevelWindowsHub::OpenEnergyReduction() {
    calls.push_back("EnergyReduction.Open");
    if (!_reductionBinding) return;
    _reductionBinding->Open();
    if (auto* w = EnergyReductionWindow()) PushTopMostWindow(*w);
}

void LevelWindowsHub::ConfirmCloseMatch3Game() {
    calls.push_back("ConfirmCloseMatch3Game");
    CloseDarkBg(-1);
    EndMatch3GameplayUi(true);
}

void LevelWindowsHub::EndMatch3GameplayUi(bool closeHud) {
    calls.push_back("EndMatch3GameplayUi");
    CanvasToCamera(false);
    // Ends the wait for a render pass as well, so leaving a level while the cover is still up
    // closes the cover here and not in a later pass. With closeHud false the display stays open.
    _coverPasses = -1;
    _renderPass.Disconnect();
    if (auto* cover = _cover.Get(); cover && cover->sceneObject().activeInHierarchy()) cover->Close();
    if (auto* hud = _hud.Get(); closeHud && hud && hud->sceneObject().activeInHierarchy()) hud->Close();
}

void LevelWindowsHub::SetState(bool isChallengeAvailable) {
    if (auto* hud = _hud.Get()) hud->SetChallengeState(isChallengeAvailable);
    if (auto* stage = _stageComplete.Get()) stage->Init(energy, Profile::GameData::Load());
}

// ---- rewarded videos ----

void LevelWindowsHub::PreloadVideoAd(EAdZone zone) {
    calls.push_back("PreloadVideoAd " + std::string(Ads::ToString(zone)));
    // Preloading notes the zone and does not make its video ready; that takes a call to SetReady.
    videos.preloads.push_back(zone);
}

void LevelWindowsHub::OnSeeAds(Economy::AdReceiverWindow& window) {
    // Must be set before Show, because Show raises ViewEnded before it returns and OnVideoEnded
    // reads the receiver from here.
    _adReceiver = &window;
    calls.push_back("SeeRewardedAd " + std::string(Ads::ToString(window.AdZone)));
    videos.Show(window.AdZone);
}

void LevelWindowsHub::OnVideoReady(EAdZone zone, bool ready) {
    auto* profile = ActiveProfile();
    const std::int32_t lastWon = profile && profile->State ? profile->State->LastMatch3LevelWon : 0;
    if (zone == EAdZone::Match3Start)
        if (auto* start = _start.Get()) start->VideoAvailable(ready, lastWon);
    if (zone == EAdZone::Match3Lose)
        if (auto* lost = _outOfMoves.Get()) lost->VideoAvailable(ready, lastWon);
    if (zone == EAdZone::Match3Finish)
        if (auto* win = _win.Get()) win->VideoAvailable(ready, lastWon);
}

void LevelWindowsHub::OnVideoEnded(EAdZone zone, bool paid) {
    auto* receiver = _adReceiver.Get();
    // A skipped or failed view pays nothing, and neither does one whose zone differs from the
    // receiver's. The receiver's window may also have gone since the request, in which case the
    // ref gives null.
    if (!paid || !receiver || receiver->AdZone != zone) return;
    // Cleared before paying, so a second end event for the same request finds no receiver and
    // cannot pay twice. The local pointer is still used for the confirmation below.
    _adReceiver.Reset();
    // The level's own windows: only the won level's video pays gems here.
    if (auto* profile = ActiveProfile(); zone == EAdZone::Match3Finish && profile && profile->Wallet)
        Profile::GameRewards::PayVideoAd(*profile->Wallet, zone, Profile::GameData::Load());
    receiver->RewardConfirmed();
}

// ---- the cover's host ----

std::shared_ptr<UI::UiSprite> LevelWindowsHub::CaptureGameplayBackgroundForTransition() {
    auto* engine = Engine::Current();
    if (!engine) return nullptr;
    Camera* camera = nullptr;
    if (auto* tagged = SceneObject::FindWithTag("match3_camera")) camera = tagged->GetComponent<Camera>();
    try {
        Platform::Image picture = CaptureView(engine->renderer(), camera);
        // An empty picture, a missing engine and a failed capture all give null, so a caller has
        // to cope with having no background.
        if (picture.width() <= 0 || picture.height() <= 0) return nullptr;
        return UI::UiSprite::FromImage(std::move(picture));
    } catch (const std::exception& e) {
        Logger::Log::Warn(Channel, std::string("No picture of the gameplay view: ") + e.what());
        return nullptr;
    }
}

std::shared_ptr<UI::UiSprite> LevelWindowsHub::ApplyRandomBackgroundSprite() {
    // Besides giving null for an empty list, this keeps Next from being called with a bound of 0.
    if (backgrounds.empty()) return nullptr;
    // The generator is static with a fixed seed: all hubs in the process draw from one sequence,
    // and it starts the same way in every run.
    static SeededRandom pick(7);
    return backgrounds[static_cast<std::size_t>(pick.Next(static_cast<std::int32_t>(backgrounds.size())))];
}

}  // namespace Quillmoor::Match3::View
