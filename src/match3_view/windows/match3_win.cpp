/*
 * Shows what a won level earned: celebration effects, counting labels and characters sliding in,
 * then either the buttons or an automatic close. SetData prepares an offline win and SetOnlineData
 * an online one; one of them must run before Open, because the transition reads the amounts, the
 * clock choice and AutoCloseRequested as it plays. PlayOpen leads into RunCount, and their
 * sequences are tracked until the transition is disabled. The next button and a confirmed video
 * leave through the same guarded path. A second, simpler window shows the home-level reward and
 * starts infinite energy as it opens.
 */
#include "match3_view/windows/match3_win.h"

#include "core/audio/audio_player.h"
#include "economy/ads/ad_flow_log.h"
#include "economy/energy/energy_module.h"
#include "match3_view/windows/layout_kit.h"
#include "platform/render/particle_system.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time_span.h"
#include "platform/tween/shortcuts.h"
#include "platform/ui/tween_shortcuts.h"
#include "platform/util/number_format.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"

namespace Quillmoor::Match3::View::Drawn {

using namespace Platform;
using namespace Platform::UI;
using Platform::UI::Image;

namespace {

void WinTrace(const char* screen, const std::string& text) { Ads::AdFlowLog::Step(screen, text); }

const char* WinBool(bool b) { return b ? "True" : "False"; }

void ShowWinPart(const Ref<SceneObject>& o, bool on) {
    if (auto* obj = o.Get()) obj->SetActive(on);
}

// A number tween that writes its value with "####"; in doubles, so every 32-bit count ends exact.
Tween Count(TextLabel* text, double from, double to, float duration) {
    Ref<TextLabel> ref(text);
    // The current value lives on the heap because the getter and setter outlast this function and
    // must share one number.
    auto value = std::make_shared<double>(from);
    // The start value is written when the tween is built, not when its turn in a sequence comes.
    if (text) text->SetText(FormatNumber(from, "####"));
    Tween t = Tweens::To<double>([value] { return *value; },
                                 [value, ref](double v) {
                                     *value = v;
                                     if (auto* label = ref.Get()) label->SetText(FormatNumber(v, "####"));
                                 },
                                 to, duration);
    // Linear, so the number climbs at an even pace over the whole duration.
    t.SetEase(Ease::Linear);
    return t;
}

}  // namespace

// ---- Match3WinTransition ----

void Match3WinTransition::Init(std::uint32_t coinsWon, std::uint32_t levelReward, std::uint32_t couponsWon,
                               Core::Modules::Audio::AudioPlayer* audioPlayer) {
    _coinsWon = coinsWon;
    _levelReward = levelReward;
    _couponsWon = couponsWon;
    _audioPlayer = audioPlayer;
    // The status steers the effects and the labels to count. Coins 80 with coupons 2 give "both",
    // 0 with 2 give "coupons", and 0 with 0 fall through to "coins", so one of the three layouts
    // is always chosen.
    if (coinsWon != 0 && couponsWon != 0)
        _winStatus = "both";
    else if (coinsWon == 0 && couponsWon != 0)
        _winStatus = "coupons";
    else
        _winStatus = "coins";
}

void Match3WinTransition::SetCharacterImages(std::shared_ptr<UiSprite> kelvra, std::shared_ptr<UiSprite> durnav) {
    if (auto* first = _kelvraCharacter.Get()) first->SetSprite(std::move(kelvra));
    if (auto* second = _durnavImage.Get()) second->SetSprite(std::move(durnav));
}

// Counts the tracked sequences that are still active; killed ones may stay in the list until
// OnDisable clears it.
std::size_t Match3WinTransition::RunningSequences() const {
    std::size_t n = 0;
    for (const auto& s : _sequences)
        if (s.IsActive()) ++n;
    return n;
}

// The transition's sequences are made here so that OnDisable can find them. The clock is chosen at
// creation, so UseUnscaledTime must be set before the transition plays. Auto-kill is off, so a
// finished sequence is not dropped by itself and OnDisable has to kill it.
Sequence Match3WinTransition::NewSequence() {
    Sequence s = TweenManager::Default().CreateSequence();
    if (UseUnscaledTime) s.SetUpdate(true);
    s.SetAutoKill(false);
    _sequences.push_back(s);
    return s;
}

// Ends whatever still runs, above all the rays, which loop without end. A component that skipped
// this would keep turning hidden objects and pile up handles with each showing.
void Match3WinTransition::OnDisable() {
    for (auto& s : _sequences)
        if (s.IsActive()) s.Kill();
    _sequences.clear();
    UiTransition::OnDisable();
}

void Match3WinTransition::OnApply() {
    if (_transitionAction == TransitionAction::_close)
        PlayClose();
    else
        PlayOpen();
}

void Match3WinTransition::PlayClip(const char* clip) {
    if (_audioPlayer) _audioPlayer->PlayClip(clip);
}

SceneObject* Match3WinTransition::SecondStageVfx() const {
    if (_winStatus == "both") return _bothSecondVfx.Get();
    if (_winStatus == "coupons") return _couponsSecondVfx.Get();
    return _coinsSecondVfx.Get();
}

// Resets the stage, shows the effects that match _winStatus, and leaves the counting to RunCount,
// which follows through the burst's particle wrapper.
void Match3WinTransition::PlayOpen() {
    // Nothing of a showing cut short stays on.
    for (const auto& o : {_youWinCoinVfx, _coinRotationVfx, _youWinCouponVfx, _couponRotateVfx, _youWinBothVfx,
                          _coinsSecondVfx, _couponsSecondVfx, _bothSecondVfx})
        ShowWinPart(o, false);
    if (auto* t = _coinsWonText.Get()) t->sceneObject().SetActive(false);
    if (auto* t = _couponsWonText.Get()) t->sceneObject().SetActive(false);
    // A window that closes by itself has no use for buttons, so they are hidden from the start.
    // RunCount makes the same choice again when it gets its turn.
    ShowWinPart(_buttonsParent, !AutoCloseRequested);
    if (auto* bg = _background.Get()) {
        Sequence s = NewSequence();
        s.Append(Tweens::Fade(*bg, 0.5f, 0.5f));
    }
    // Remembers which of the three bursts was switched on, because its particle wrapper decides
    // when the count starts.
    Ref<SceneObject> burst;
    if (_winStatus == "both") {
        ShowWinPart(_youWinBothVfx, true);
        ShowWinPart(_coinRotationVfx, true);
        ShowWinPart(_couponRotateVfx, true);
        burst = _youWinBothVfx;
    } else if (_winStatus == "coupons") {
        ShowWinPart(_youWinCouponVfx, true);
        ShowWinPart(_couponRotateVfx, true);
        burst = _youWinCouponVfx;
    } else {
        ShowWinPart(_youWinCoinVfx, true);
        ShowWinPart(_coinRotationVfx, true);
        burst = _youWinCoinVfx;
    }
    // The rays turn for as long as the window shows.
    for (const auto& rays : {_coinRotationVfx, _couponRotateVfx})
        if (auto* o = rays.Get(); o && o->activeSelf()) {
            Sequence spin = NewSequence();
            // The target is a full turn below the current angle, so the end of a loop looks the
            // same as its start. From 30 degrees it goes to -330 in 6 seconds, and the linear ease
            // keeps the joint between loops from showing.
            spin.Append(Tweens::LocalRotateZ(*o, o->localEulerAngles().z - 360, 6).SetEase(Ease::Linear));
            spin.SetLoops(-1);
        }
    Ref<Match3WinTransition> self(this);
    auto count = [self] {
        // The callback can arrive after the window has been hidden or destroyed, and counting then
        // would start sequences on a window nobody sees.
        if (auto* me = self.Get(); me && me->sceneObject().activeInHierarchy()) me->RunCount();
    };
    auto* wrapper = burst ? burst->GetComponent<Utilities::ParticleWrapper>() : nullptr;
    if (wrapper && wrapper->System()) {
        // The burst has to follow the same clock as the sequences; on scaled time it would stand
        // still in a paused game and hold up the count.
        wrapper->System()->useUnscaledTime = UseUnscaledTime;
        wrapper->Play(count);
    } else {
        // Without a burst that can be played nothing would call back, so the count starts right
        // away.
        count();
    }
}

// Starts the timeline of the showing, with each part in a sequence of its own and all of them
// starting together. The delays below are therefore measured from this call, not from one another.
void Match3WinTransition::RunCount() {
    const bool coins = _winStatus != "coupons";
    const bool coupons = _winStatus != "coins";
    // The label may be missing, so its object is wrapped in a Ref that can be empty, which
    // ShowWinPart accepts.
    if (coins) ShowWinPart(Ref<SceneObject>(_coinsWonText ? &_coinsWonText->sceneObject() : nullptr), true);
    if (coupons) ShowWinPart(Ref<SceneObject>(_couponsWonText ? &_couponsWonText->sceneObject() : nullptr), true);
    PlayClip("CoinRotate");

    Ref<Match3WinTransition> self(this);
    auto addition = [self] {
        if (auto* me = self.Get()) me->PlayClip("CoinAddition");
    };
    // Counts to the level reward first, pauses, then goes on to the total. With a reward of 50 and
    // 80 coins it runs 0 to 50 in the first second, plays the sound, waits 0.6 seconds and runs 50
    // to 80, ending at 2.6 seconds.
    if (coins) {
        Sequence s = NewSequence();
        s.Append(Count(_coinsWonText.Get(), 0, _levelReward, 1));
        s.AppendCallback(addition);
        s.AppendInterval(0.6f);
        s.Append(Count(_coinsWonText.Get(), _levelReward, _coinsWon, 1));
    }
    if (coupons) {
        Sequence s = NewSequence();
        s.Append(Count(_couponsWonText.Get(), 0, _couponsWon, 1));
        // The coin sequence plays the same sound at the same moment, one second in, so coupons
        // bring it only when no coins are counted. Otherwise it would be heard twice at once.
        if (!coins) s.AppendCallback(addition);
    }

    // Comes in at 2 seconds, during the second coin count, and switches on the second-stage effect
    // once it stands in place. Without this image the second-stage effect does not appear.
    if (auto* second = _durnavImage.Get()) {
        Sequence s = NewSequence();
        s.AppendInterval(2);
        s.Append(Tweens::Fade(*second, 1, 0.1f));
        s.Append(Tweens::AnchorPosY(second->rectTransform(), -200, _charInDuration).SetEase(Ease::OutBack, 1.02f));
        s.AppendCallback([self] {
            auto* me = self.Get();
            if (!me) return;
            if (auto* vfx = me->SecondStageVfx()) vfx->SetActive(true);
        });
    }
    if (auto* first = _kelvraCharacter.Get()) {
        Sequence s = NewSequence();
        // The two waits add up to 2.7 seconds, just after the coin count ends at 2.6, so this
        // character enters on the final number.
        s.AppendInterval(2.5f);
        s.AppendInterval(0.2f);
        s.Append(Tweens::Fade(*first, 1, 0.1f));
        s.Append(Tweens::AnchorPosY(first->rectTransform(), -240, _charInDuration).SetEase(Ease::OutBack, 1.02f));
    }

    if (AutoCloseRequested) {
        ShowWinPart(_buttonsParent, false);
        // Nothing to wait for: the window counts as open once its count runs.
        OnComplete();
        Sequence s = NewSequence();
        s.AppendInterval(3.4f);
        s.AppendCallback([self] {
            auto* me = self.Get();
            // Checked again because SetData clears the request, and a window prepared for an
            // offline win in the meantime must not close by itself.
            if (!me || !me->AutoCloseRequested) return;
            // Calls a copy, so the function stays alive even if closing leads to the member being
            // replaced while it runs.
            auto close = me->AutoCloseRequested;
            close();
        });
    } else {
        // The window is open once its buttons are in.
        Sequence s = NewSequence();
        s.AppendInterval(3);
        // The buttons grow from the zero scale set by Build or by the last PlayClose. With no
        // buttons the sequence still waits its 3 seconds and then completes.
        if (auto* buttons = _buttonsParent.Get())
            s.Append(Tweens::Scale(*buttons, 1, _tweenTime).SetEase(Ease::OutBack, 1.02f));
        s.AppendCallback([self] {
            if (auto* me = self.Get()) me->OnComplete();
        });
    }
}

// Clears the stage almost at once; only the buttons take visible time to shrink, and OnComplete
// waits for them. It reads none of the amounts, which is why the close transition needs no Init.
void Match3WinTransition::PlayClose() {
    for (const auto& o : {_youWinCoinVfx, _coinRotationVfx, _youWinCouponVfx, _couponRotateVfx, _youWinBothVfx,
                          _coinsSecondVfx, _couponsSecondVfx, _bothSecondVfx})
        ShowWinPart(o, false);
    if (auto* t = _coinsWonText.Get()) t->sceneObject().SetActive(false);
    if (auto* t = _couponsWonText.Get()) t->sceneObject().SetActive(false);
    if (auto* bg = _background.Get()) {
        Sequence s = NewSequence();
        s.Append(Tweens::Fade(*bg, 0, 0.01f));
    }
    for (auto* character : {_durnavImage.Get(), _kelvraCharacter.Get()})
        if (character) {
            RectTransform& rt = character->rectTransform();
            // Puts the character back below the panel for the next showing. A height of 230 gives
            // y = -460, the same place where Build first sets it.
            rt.SetAnchoredPosition({rt.anchoredPosition().x, -2 * rt.size().y});
        }
    Ref<Match3WinTransition> self(this);
    Sequence s = NewSequence();
    if (auto* second = _durnavImage.Get()) s.Append(Tweens::Fade(*second, 0, 0.01f));
    if (auto* first = _kelvraCharacter.Get()) s.Append(Tweens::Fade(*first, 0, 0.01f));
    if (auto* buttons = _buttonsParent.Get())
        s.Append(Tweens::Scale(*buttons, 0, _tweenTime));
    else
        s.AppendInterval(_tweenTime);
    s.AppendCallback([self] {
        if (auto* me = self.Get()) me->OnComplete();
    });
}

// ---- Match3Win ----

namespace {
constexpr const char* kWin = "Match3Win";
}

void Match3Win::OnEnable() {
    Window::OnEnable();
    WinTrace(kWin, "[WINDOW] Match3Win.OnEnable()");
    AdZone = Ads::EAdZone::Match3Finish;
    // Paired with OnDisable, which drops these subscriptions, so a window shown twice does not
    // react twice to one click.
    if (auto* b = _nextButton.Get()) _buttons += b->onClick.Subscribe([this] { OnWinNextBtnClicked(); });
    if (auto* b = _seeAdsBtn.Get()) _buttons += b->onClick.Subscribe([this] { InvokeAdsBtnClick(); });
}

void Match3Win::OnDisable() {
    WinTrace(kWin, "[WINDOW] Match3Win.OnDisable()");
    _buttons.DisconnectAll();
    Window::OnDisable();
}

void Match3Win::SetData(std::uint32_t coinsWon, std::uint32_t levelReward, std::uint32_t couponsWon,
                        Core::Modules::Audio::AudioPlayer* audioPlayer, bool isRandomLevel, std::uint32_t gemsFromVideoAd,
                        Profile::PlayerProfileV3* profile) {
    // The same window may have served an online win before, so its leftovers are undone here: the
    // presentation flag, the automatic close and the unscaled clock on both transitions. The flag
    // in _winNextTriggered is rearmed too, or the next button would stay dead.
    _onlinePresentation = false;
    _winNextTriggered = false;
    auto* transition = _winTransition.Get();
    if (transition) {
        transition->AutoCloseRequested = nullptr;
        transition->UseUnscaledTime = false;
    }
    // The cast is needed because closeUiTransition may hold another kind of transition; the result
    // is then null and the clock setting is skipped.
    if (auto* close = dynamic_cast<Match3WinTransition*>(closeUiTransition.Get())) close->UseUnscaledTime = false;
    AdZone = Ads::EAdZone::Match3Finish;
    // Falls back to 0 without a profile or state, which keeps the video button hidden.
    _lastMatch3LevelWon = profile && profile->State ? profile->State->LastMatch3LevelWon : 0;
    if (auto* t = _gemsToGetFromVideoAd.Get()) t->SetText(std::to_string(gemsFromVideoAd));
    if (transition) {
        // A random level shows no coins, whatever the caller passed. With 3 coupons the status
        // becomes "coupons"; with none it becomes "coins", with both counts at 0.
        if (isRandomLevel)
            transition->Init(0, 0, couponsWon, audioPlayer);
        else
            transition->Init(coinsWon, levelReward, couponsWon, audioPlayer);
        const std::string stage = profile && profile->State ? profile->State->LatestLoadedLevel.value_or("") : "";
        const CharacterArt art = ChooseCharacterArt(_characterImages, stage, _defaults);
        // Setting the images on the open transition is enough, since Build gives both transitions
        // the same two.
        transition->SetCharacterImages(art.kelvra, art.olvex);
    }
}

// Prepares a celebration without buttons that closes by itself and runs on real time. Video and
// next button play no part, and there are no coupons.
void Match3Win::SetOnlineData(std::uint32_t coins, Core::Modules::Audio::AudioPlayer* audioPlayer,
                              const std::string& homeLevel) {
    _onlinePresentation = true;
    Ref<Match3Win> self(this);
    auto* transition = _winTransition.Get();
    if (transition)
        transition->AutoCloseRequested = [self] {
            if (auto* me = self.Get()) me->Close();
        };
    _winNextTriggered = false;
    _isAdsAvailable = false;
    if (transition) {
        // Total and level reward are the same, so 25 coins count from 0 to 25 and the second count
        // then stays at 25.
        transition->Init(coins, coins, 0, audioPlayer);
        transition->UseUnscaledTime = true;
        // The celebration closes on real time too, whatever the game's time scale.
        if (auto* close = dynamic_cast<Match3WinTransition*>(closeUiTransition.Get())) close->UseUnscaledTime = true;
        // A set named after homeLevel wins and ends the search, wherever it stands in the list. A
        // set named "default" is remembered as a fallback on the way. If neither is found, the
        // characters keep the sprites they already have.
        const CharacterImageSet* chosen = nullptr;
        for (const auto& set : _characterImages) {
            // Skips an entry with no images and no name, which could otherwise be chosen and blank
            // both characters.
            if (!set.Kelvra && !set.Olvex && set.levelName.empty()) continue;
            if (set.levelName == homeLevel) {
                chosen = &set;
                break;
            }
            if (set.levelName == "default") chosen = &set;
        }
        if (chosen) transition->SetCharacterImages(chosen->Kelvra, chosen->Olvex);
    }
    ApplyVideoRule();
}

void Match3Win::Open() {
    WinTrace(kWin, "[WINDOW] Match3Win.Open()");
    AdZone = Ads::EAdZone::Match3Finish;
    Window::Open();
    // Applied again after the base class has opened, so the video button matches the current state
    // at each showing and not just after an availability report.
    ApplyVideoRule();
}

void Match3Win::Close() {
    WinTrace(kWin, "[WINDOW] Match3Win.Close()");
    Window::Close();
}

bool Match3Win::SeeAdsShown() const {
    auto* b = _seeAdsBtn.Get();
    return b && b->sceneObject().activeSelf();
}

void Match3Win::ApplyVideoRule() {
    WinTrace(kWin, "[UI_CHECK] Match3Finish available=" + std::string(WinBool(_isAdsAvailable)) +
                    " lastWon=" + std::to_string(_lastMatch3LevelWon));
    // A level above 1 means the button first appears once level 2 is won, as in the start menu. An
    // online win hides it whatever else holds.
    const bool shown = !_onlinePresentation && _isAdsAvailable && _lastMatch3LevelWon > 1;
    if (auto* b = _seeAdsBtn.Get()) {
        b->sceneObject().SetActive(shown);
        WinTrace(kWin, "[BUTTON] screen=Match3Win visible=" + std::string(WinBool(shown)));
    }
}

void Match3Win::VideoAvailable(bool isAvailable, std::int32_t lastMatch3LevelWon) {
    _isAdsAvailable = isAvailable;
    // Replaces the level that SetData took from the profile, so the latest report decides.
    _lastMatch3LevelWon = lastMatch3LevelWon;
    WinTrace(kWin, "[UI] screen=Match3Win active=" + std::string(WinBool(sceneObject().activeInHierarchy())) +
                    " zone=Match3Finish available=" + WinBool(isAvailable));
    ApplyVideoRule();
}

// Reports the end of the window once per showing, though a click and a confirmed video may both
// arrive. The guard is set before Close, so a repeated call during closing is ignored too. SetData
// and SetOnlineData lift it, so one of them must run before the window is shown again.
void Match3Win::OnWinNextBtnClicked() {
    if (_winNextTriggered) return;
    _winNextTriggered = true;
    Close();
    WinNextBtnClicked.Raise();
}

void Match3Win::RewardConfirmed() {
    WinTrace(kWin, "[CONFIRMED] zone=Match3Finish");
    // A confirmed reward leaves the window like a click on next, through the same guard.
    OnWinNextBtnClicked();
}

// Builds the window in its resting state: effects and labels inactive, background and characters
// transparent, buttons scaled to zero. The transition counts on this state for the first opening
// and PlayClose brings it back after each showing.
Match3Win& Match3Win::Build(SceneObject& parent) {
    SceneObject& root = Layout::WindowRoot(parent, "Match3Win", 0.0f);
    Image& bg = Layout::Art(root, "Background", "", {720, 1280}, {0, 0});
    bg.rectTransform().Stretch();
    bg.SetColor({0.05f, 0.04f, 0.12f, 1});
    bg.SetAlpha(0);

    RectTransform& body = Layout::Node(root, "Body", {640, 760}, {0, 120});
    Layout::Art(body.sceneObject(), "Panel", "art/ui/panel.svg", {600, 520}, {0, -40});
    Image& header = Layout::Art(body.sceneObject(), "Header", "art/ui/header_normal.svg", {560, 130}, {0, 250});
    Layout::Label(header.sceneObject(), "Title", {520, 100}, {0, 0}, 46).SetText("بردی!");

    auto rays = [&](const char* name, Vector2 pos) -> SceneObject& {
        Image& img = Layout::Art(body.sceneObject(), name, "art/ui/win_rays.svg", {260, 260}, pos);
        img.raycastTarget = false;
        img.sceneObject().SetActive(false);
        return img.sceneObject();
    };
    SceneObject& coinRays = rays("CoinRotation", {-130, 20});
    SceneObject& couponRays = rays("CouponRotation", {130, 20});
    // The icon is a child of the rays, so it appears, hides and turns together with them.
    Layout::Art(coinRays, "Coin", "art/ui/icon_coin.svg", {120, 120}, {0, 0}).raycastTarget = false;
    Layout::Art(couponRays, "Coupon", "art/ui/icon_coupon.svg", {120, 120}, {0, 0}).raycastTarget = false;

    // The picture itself is the celebration. The particle system emits nothing, with both rate and
    // burst at 0, and is there so that PlayOpen has a 0.6 second run to hand to ParticleWrapper.
    // It must not play on awake, since PlayOpen starts it.
    auto burst = [&](const char* name, const char* art) -> SceneObject& {
        Image& img = Layout::Art(body.sceneObject(), name, art, {520, 150}, {0, 390});
        img.raycastTarget = false;
        SceneObject& o = img.sceneObject();
        auto& ps = o.AddComponent<ParticleSystem>();
        ps.duration = 0.6f;
        ps.loop = false;
        ps.playOnAwake = false;
        ps.rateOverTime = 0;
        ps.burstCount = 0;
        o.AddComponent<Utilities::ParticleWrapper>();
        o.SetActive(false);
        return o;
    };
    SceneObject& youWinCoin = burst("YouWinCoin", "art/ui/celebrate_coins.svg");
    SceneObject& youWinCoupon = burst("YouWinCoupon", "art/ui/celebrate_coupons.svg");
    SceneObject& youWinBoth = burst("YouWinBoth", "art/ui/celebrate_both.svg");
    auto second = [&](const char* name, const char* art) -> SceneObject& {
        Image& img = Layout::Art(body.sceneObject(), name, art, {600, 180}, {0, -330});
        img.raycastTarget = false;
        img.sceneObject().SetActive(false);
        return img.sceneObject();
    };
    SceneObject& coinsSecond = second("CoinsSecondStage", "art/ui/celebrate_coins.svg");
    SceneObject& couponsSecond = second("CouponsSecondStage", "art/ui/celebrate_coupons.svg");
    SceneObject& bothSecond = second("BothSecondStage", "art/ui/celebrate_both.svg");

    TextLabel& coinsText = Layout::Label(body.sceneObject(), "CoinsWon", {240, 80}, {-130, -140}, 52);
    coinsText.SetColor(Layout::Ink());
    coinsText.sceneObject().SetActive(false);
    TextLabel& couponsText = Layout::Label(body.sceneObject(), "CouponsWon", {240, 80}, {130, -140}, 52);
    couponsText.SetColor(Layout::Ink());
    couponsText.sceneObject().SetActive(false);

    RectTransform& buttons = Layout::Node(root, "Buttons", {640, 260}, {0, -420});
    Button& next = Layout::ButtonOn(buttons.sceneObject(), "NextButton", "art/ui/button.svg", {340, 110}, {0, 40});
    Layout::Label(next.sceneObject(), "Text", {300, 90}, {0, 0}, 44).SetText("ادامه");
    Button& seeAds = Layout::ButtonOn(buttons.sceneObject(), "SeeAds", "art/ui/button.svg", {300, 80}, {0, -80});
    Layout::Label(seeAds.sceneObject(), "Text", {200, 70}, {30, 0}, 26).SetText("ویدیو");
    Layout::Art(seeAds.sceneObject(), "Gem", "art/ui/icon_gem.svg", {50, 50}, {-110, 0}).raycastTarget = false;
    TextLabel& gems = Layout::Label(seeAds.sceneObject(), "Gems", {80, 60}, {-60, 0}, 28);
    seeAds.sceneObject().SetActive(false);
    // PlayOpen's count scales x and y up from here; z stays at 1 throughout.
    buttons.SetLocalScale({0, 0, 1});

    // The characters stand below the panel; they come up from out of sight.
    RectTransform& stand = Layout::Node(root, "Characters", {720, 10}, {0, -330});
    auto character = [&](const char* name, float x) -> Image& {
        Image& img = Layout::Art(stand.sceneObject(), name, "", {170, 230}, {x, -460});
        img.rectTransform().SetPivot({0.5f, 0});
        // Repeated after the pivot has moved to the bottom edge, so that -460 is measured from the
        // character's feet.
        img.rectTransform().SetAnchoredPosition({x, -460});
        img.SetAlpha(0);
        img.raycastTarget = false;
        return img;
    };
    Image& first = character("Kelvra", 250);
    Image& durnav = character("Durnav", -250);

    auto& w = root.AddComponent<Match3Win>();
    w._nextButton = &next;
    w._seeAdsBtn = &seeAds;
    w._gemsToGetFromVideoAd = &gems;
    w._characterImages = BuiltInCharacterSets();
    // The two transitions share every part, so the closing one can tidy up what the opening one
    // showed. The opening one is also kept as _winTransition, because it is the one that receives
    // the amounts.
    for (auto action : {Match3WinTransition::TransitionAction::_open, Match3WinTransition::TransitionAction::_close}) {
        auto& t = root.AddComponent<Match3WinTransition>();
        t._transitionAction = action;
        t._youWinCoinVfx = &youWinCoin;
        t._coinRotationVfx = &coinRays;
        t._youWinCouponVfx = &youWinCoupon;
        t._couponRotateVfx = &couponRays;
        t._youWinBothVfx = &youWinBoth;
        t._coinsSecondVfx = &coinsSecond;
        t._couponsSecondVfx = &couponsSecond;
        t._bothSecondVfx = &bothSecond;
        t._buttonsParent = &buttons.sceneObject();
        t._durnavImage = &durnav;
        t._kelvraCharacter = &first;
        t._background = &bg;
        t._coinsWonText = &coinsText;
        t._couponsWonText = &couponsText;
        if (action == Match3WinTransition::TransitionAction::_open) {
            w._winTransition = &t;
            w.openUiTransition = &t;
        } else {
            w.closeUiTransition = &t;
        }
    }
    return w;
}

void Match3Win::RegisterPrototype() {
    // Makes repeated calls harmless: the name is registered once and later calls return here.
    if (Prototypes::Has(PrototypeName)) return;
    Prototypes::Register(PrototypeName, [](SceneObject& root) {
        // The prototype's root fills its parent, so the window built inside it has the full area
        // to lay itself out in.
        EnsureRectTransform(root).Stretch();
        Build(root);
    });
}

// ---- HomeLevelWinning ----

void HomeLevelWinning::OnEnable() {
    Window::OnEnable();
    if (auto* b = _okButton.Get()) _buttons += b->onClick.Subscribe([this] { OnOkClicked(); });
}

void HomeLevelWinning::OnDisable() {
    _buttons.DisconnectAll();
    Window::OnDisable();
}

void HomeLevelWinning::Init(Economy::EnergyModule* energyModule, const Profile::GameData& data) {
    _energyModule = energyModule;
    // The data is copied because Open reads the minutes later, while the energy module is only
    // borrowed and must still exist then.
    _data = data;
    if (auto* t = _infiniteEnergyTime.Get()) t->SetText(std::to_string(data.HomeWiningInfiniteEnergyTime));
    if (auto* t = _amountOfGems.Get()) t->SetText(std::to_string(data.HomeLevelWiningRewardGems));
}

// Init must come first, for the module and the minutes. The energy is granted by opening, not by
// the button, so each further Open activates it again. The label and the grant use the same value:
// 30 shows "30" and gives 30 minutes.
void HomeLevelWinning::Open() {
    Ads::AdFlowLog::Step("HomeLevelWinning", "HomeLevelWinning.Open");
    Window::Open();
    if (_energyModule) _energyModule->ActiveInfiniteEnergy(TimeSpan::FromMinutes(_data.HomeWiningInfiniteEnergyTime));
    // A fade left over from the last Close would otherwise work against the new one on the same
    // group.
    _show.Kill();
    _show = TweenManager::Default().CreateSequence();
    // The steps follow one another: rewards fade in until 0.5 seconds, the characters rise until
    // 1.0, and the button pops in until 1.5.
    if (auto* g = _rewards.Get()) _show.Append(Tweens::Fade(*g, 1, 0.5f));
    if (auto* c = _characters.Get()) _show.Append(Tweens::AnchorPosY(*c, 0, 0.5f));
    if (auto* ok = _okButton.Get()) {
        // Close leaves the button at full size, so it is shrunk here at each opening; on a second
        // showing it would otherwise stand there from the start.
        ok->sceneObject().SetLocalScale({0, 0, 1});
        _show.Append(Tweens::Scale(ok->sceneObject(), 1, 0.5f).SetEase(Ease::OutBack, 1.1f));
    }
}

void HomeLevelWinning::Close() {
    _show.Kill();
    Window::Close();
    if (auto* g = _rewards.Get()) {
        _show = TweenManager::Default().CreateSequence();
        _show.Append(Tweens::Fade(*g, 0, 0.01f));
    }
    // Moves the characters back to the depth Build gave them, so the next Open can raise them
    // again to 0.
    if (auto* c = _characters.Get()) c->SetAnchoredPosition({c->anchoredPosition().x, -400});
}

HomeLevelWinning& HomeLevelWinning::Build(SceneObject& parent) {
    SceneObject& root = Layout::WindowRoot(parent, "HomeLevelWinning", 0.6f);
    RectTransform& rewards = Layout::Node(root, "Rewards", {620, 640}, {0, 140});
    // A single CanvasGroup over the panel lets Open and Close fade everything in it with one
    // tween.
    auto& group = rewards.sceneObject().AddComponent<CanvasGroup>();
    group.SetAlpha(0);
    Layout::Art(rewards.sceneObject(), "Panel", "art/ui/panel.svg", {620, 640}, {0, 0});
    Image& header = Layout::Art(rewards.sceneObject(), "Header", "art/ui/header_normal.svg", {560, 130}, {0, 290});
    Layout::Label(header.sceneObject(), "Title", {520, 100}, {0, 0}, 40).SetText("مرحله تمام شد!");
    Layout::Art(rewards.sceneObject(), "Energy", "art/ui/icon_energy.svg", {110, 110}, {-140, 110}).raycastTarget = false;
    TextLabel& minutes = Layout::Label(rewards.sceneObject(), "InfiniteEnergyTime", {200, 80}, {-140, -10}, 48);
    minutes.SetColor(Layout::Ink());
    TextLabel& minutesCaption = Layout::Label(rewards.sceneObject(), "MinutesCaption", {240, 60}, {-140, -80}, 26);
    minutesCaption.SetText("دقیقه انرژی بی‌نهایت");
    minutesCaption.SetColor(Layout::Ink());
    Layout::Art(rewards.sceneObject(), "Gem", "art/ui/icon_gem.svg", {110, 110}, {140, 110}).raycastTarget = false;
    TextLabel& gems = Layout::Label(rewards.sceneObject(), "AmountOfGems", {200, 80}, {140, -10}, 48);
    gems.SetColor(Layout::Ink());
    RectTransform& characters = Layout::Node(root, "Characters", {720, 300}, {0, -400});
    characters.SetAnchors({0.5f, 0}, {0.5f, 0});
    characters.SetPivot({0.5f, 0});
    // Set again after anchors and pivot, so that -400 counts from the bottom edge of the screen,
    // the same reference Open uses when it moves to 0.
    characters.SetAnchoredPosition({0, -400});
    Layout::Art(characters.sceneObject(), "Kelvra", "content/characters/Kelvra_Excited.svg", {170, 230}, {200, 120}).raycastTarget = false;
    Layout::Art(characters.sceneObject(), "Durnav", "content/characters/Roshan_Excited.svg", {170, 230}, {-200, 120}).raycastTarget = false;
    Button& ok = Layout::ButtonOn(root, "OkButton", "art/ui/button.svg", {300, 100}, {0, -260});
    Layout::Label(ok.sceneObject(), "Text", {260, 80}, {0, 0}, 40).SetText("باشه");

    auto& w = root.AddComponent<HomeLevelWinning>();
    w._okButton = &ok;
    w._rewards = &group;
    w._characters = &characters;
    w._infiniteEnergyTime = &minutes;
    w._amountOfGems = &gems;
    return w;
}

}  // namespace Quillmoor::Match3::View::Drawn
