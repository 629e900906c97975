/*
 * Runs the start-up visuals: a logo intro, the reveal in the loading scene, a character ride-in,
 * the loading window with its download bar, a menu transition, an alert box and a video player.
 * PreloadAnimation fades its art out under a crossfade cover, and LoadingSceneForegroundReveal
 * picks up at the scale that fade ends on. LoadingScreen drives LoadingCharacterIntroController,
 * which reports its end through both an event and a task. Tween callbacks that touch a component
 * hold a Ref and test it, since the component may be gone when they run. The BuildPrototype
 * functions assemble node trees and fill in the private references.
 */
#include "core/startup/startup_scene_parts.h"

#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "core/startup/scene_crossfade_overlay.h"
#include "core/startup/startup_art.h"
#include "platform/prefs/player_prefs.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/video/video_player.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include "platform/tween/shortcuts.h"
#include "platform/ui/canvas.h"
#include "platform/ui/tween_shortcuts.h"

#include <memory>

namespace Quillmoor::HomeDesign::Controllers {

using namespace Platform;
using UI::EnsureRectTransform;
using UI::RectTransform;

// ---- splash marker ----

void SplashScreenAnalytic::Start() {
    // The key is written once and then left alone, so its presence marks that some earlier launch
    // got this far. Save follows at once so the mark does not wait for a later save.
    if (!PlayerPrefs::HasKey(FirstLaunchKey)) {
        PlayerPrefs::SetInt(FirstLaunchKey, 1);
        PlayerPrefs::Save();
    }
}

namespace {

// Gives the object's CanvasGroup, adding one when it has none, so the fades have something to act
// on. A null object gives null, which lets callers pass optional art straight through.
UI::CanvasGroup* GroupOf(SceneObject* o) {
    if (!o) return nullptr;
    auto* g = o->GetComponent<UI::CanvasGroup>();
    return g ? g : &o->AddComponent<UI::CanvasGroup>();
}

// A damped shake of the scale around `rest` (the usual "punch").
Tween PunchScale(SceneObject& o, Vector3 rest, float punch, float duration, int vibrato, float elasticity) {
    // Held as a Ref because the tween calls back over many frames and the object may be destroyed
    // in between.
    Ref<SceneObject> target(&o);
    return Tweens::To<float>([] { return 0.0f; },
                             [target, rest, punch, vibrato, elasticity](float t) {
                                 SceneObject* obj = target.Get();
                                 if (!obj) return;
                                 // Falls from 1 to 0 over the tween, so the last step lands
                                 // exactly on `rest` whatever the wave is doing. With punch 0.08,
                                 // vibrato 5 and elasticity 0.5, t = 0.1 gives sin(π/2) = 1, times
                                 // 0.5^0.2 ≈ 0.87, times 0.9, so the scale is about 1.063 of
                                 // `rest`.
                                 const float decay = 1 - t;
                                 const float wave = std::sin(t * 3.14159265f * static_cast<float>(vibrato)) *
                                                    std::pow(elasticity, t * 2);
                                 const float k = 1 + punch * wave * decay;
                                 obj->SetLocalScale({rest.x * k, rest.y * k, rest.z});
                             },
                             1.0f, duration)
        .SetEase(Ease::Linear);
}

}  // namespace

// ---- preload intro ----

void PreloadAnimation::Awake() {
    // With none of the art assigned yet there is nothing to record, and capturing now would set
    // the once-only flag on empty references. Start captures in that case.
    if (logo || kelvra || ringLightCamera) Capture();
}

void PreloadAnimation::Capture() {
    // Runs once, because the positions read here are the resting places the intro returns to. A
    // second capture after PreparePoses would record the shifted poses, 500 to the right and 400
    // to the left, as the resting ones.
    if (_captured) return;
    _captured = true;
    logoCanvas = GroupOf(logo ? &logo->sceneObject() : nullptr);
    kelvraCanvas = GroupOf(kelvra ? &kelvra->sceneObject() : nullptr);
    ringCanvas = GroupOf(ringLightCamera ? &ringLightCamera->sceneObject() : nullptr);
    rootCanvas = GroupOf(&sceneObject());
    if (auto* k = kelvra.Get()) kelvraStartPos = k->anchoredPosition();
    if (auto* r = ringLightCamera.Get()) ringStartPos = r->anchoredPosition();
}

void PreloadAnimation::Start() {
    Capture();
    PreparePoses();
    PlayIntro();
}

// Puts the art in its hidden starting pose: moved aside, scaled down and transparent. It needs the
// positions and groups from Capture, and must come before PlayIntro, whose tweens run from the
// current pose to the resting one.
void PreloadAnimation::PreparePoses() {
    if (auto* b = backGround.Get()) b->sceneObject().SetActive(true);
    if (auto* g = rootCanvas.Get()) g->SetAlpha(1);
    if (auto* k = kelvra.Get()) {
        k->SetAnchoredPosition(kelvraStartPos + Vector2{500, 0});
        k->sceneObject().SetLocalScale({0.8f, 0.8f, 1});
    }
    if (auto* g = kelvraCanvas.Get()) g->SetAlpha(0);
    if (auto* r = ringLightCamera.Get()) {
        r->SetAnchoredPosition(ringStartPos - Vector2{400, 0});
        r->sceneObject().SetLocalScale({0, 0, 1});
        r->sceneObject().SetLocalRotation(Quaternion::Euler(0, 0, -20));
    }
    if (auto* g = ringCanvas.Get()) g->SetAlpha(0);
    if (auto* l = logo.Get()) l->sceneObject().SetLocalScale({0, 0, 1});
    if (auto* g = logoCanvas.Get()) g->SetAlpha(0);
}

void PreloadAnimation::PlayIntro() {
    // A replay drops the running sequence first, so two sequences never move the same art.
    _introSequence.Kill();
    _isComplete = false;
    Ref<PreloadAnimation> self(this);
    Sequence s = Tweens::NewSequence();
    s.SetLink([self] { return static_cast<bool>(self); });
    if (auto* k = kelvra.Get()) {
        s.Append(Tweens::AnchorPos(*k, kelvraStartPos, 0.9f).SetEase(Ease::OutBack, 1.4f));
        s.Join(Tweens::Scale(k->sceneObject(), 1.0f, 0.9f).SetEase(Ease::OutBack));
        if (auto* g = kelvraCanvas.Get()) s.Join(Tweens::Fade(*g, 1, 0.6f));
    } else {
        // Missing art is replaced by a pause as long as its own animation, which keeps the later
        // parts on time: 0.9 + 0.15 puts the ring at 1.05 s, 0.8 + 0.2 more puts the logo at 2.05
        // s, and its 1.2 s ends the intro at 3.25 s.
        s.AppendInterval(0.9f);
    }
    s.AppendInterval(0.15f);
    if (auto* r = ringLightCamera.Get()) {
        s.Append(Tweens::AnchorPos(*r, ringStartPos, 0.8f).SetEase(Ease::OutCubic));
        s.Join(Tweens::Scale(r->sceneObject(), 1.0f, 0.8f).SetEase(Ease::OutBack, 2.0f));
        s.Join(Tweens::LocalRotateZ(r->sceneObject(), 0, 0.8f).SetEase(Ease::OutExpo));
        if (auto* g = ringCanvas.Get()) s.Join(Tweens::Fade(*g, 1, 0.5f));
    } else {
        s.AppendInterval(0.8f);
    }
    s.AppendInterval(0.2f);
    if (auto* l = logo.Get()) {
        SceneObject& o = l->sceneObject();
        // Overshoots to 1.15, settles back to 1, then punches. The three steps take 0.6 + 0.2 +
        // 0.4 s, the same 1.2 s as the pause used when there is no logo.
        s.Append(Tweens::Scale(o, 1.15f, 0.6f).SetEase(Ease::OutBack, 2.5f));
        if (auto* g = logoCanvas.Get()) s.Join(Tweens::Fade(*g, 1, 0.4f));
        s.Append(Tweens::Scale(o, 1.0f, 0.2f).SetEase(Ease::OutQuad));
        s.Append(PunchScale(o, {1, 1, 1}, 0.08f, 0.4f, 5, 0.5f));
    } else {
        s.AppendInterval(1.2f);
    }
    s.OnComplete([self] {
        if (self) self->OnIntroDone();
    });
    _introSequence = s;
}

// Second half of the intro: snaps the art to its exact resting scale and rotation, prepares the
// crossfade overlay with the background, then holds, and fades the art out while the overlay turns
// opaque. IntroCompleted is raised only after that, so a listener finds the screen already
// covered.
void PreloadAnimation::OnIntroDone() {
    for (auto* r : {kelvra.Get(), ringLightCamera.Get(), logo.Get()})
        if (r) r->sceneObject().SetLocalScale({1, 1, 1});
    if (auto* r = ringLightCamera.Get()) r->sceneObject().SetLocalRotation(Quaternion::Identity());
    Utilities::SceneCrossfadeOverlay::PrepareAtZero(BackgroundSprite());
    Ref<PreloadAnimation> self(this);
    Sequence s = Tweens::NewSequence();
    s.SetLink([self] { return static_cast<bool>(self); });
    if (holdAfterIntro > 0) s.AppendInterval(holdAfterIntro);
    if (foregroundFadeDuration > 0) {
        bool first = true;
        for (auto pair : {std::pair{logoCanvas.Get(), logo.Get()}, std::pair{kelvraCanvas.Get(), kelvra.Get()},
                          std::pair{ringCanvas.Get(), ringLightCamera.Get()}}) {
            if (!pair.first || !pair.second) continue;
            Tween fade = Tweens::Fade(*pair.first, 0, foregroundFadeDuration).SetEase(Ease::InOutSine);
            // The first piece of art present is appended, so it starts after the hold, and the
            // others join it at the same moment. Joining without a first append would tie the fade
            // to the hold instead of placing it after.
            first ? (void)s.Append(fade) : (void)s.Join(fade);
            first = false;
            // Shrinks or grows the art to the scale the loading scene's reveal starts from, so the
            // two scenes meet at the same size.
            s.Join(Tweens::Scale(pair.second->sceneObject(), LoadingSceneForegroundReveal::RevealStartScale,
                                 foregroundFadeDuration)
                       .SetEase(Ease::InOutSine));
        }
        Tween cover = Utilities::SceneCrossfadeOverlay::FadeToOpaque(foregroundFadeDuration, Ease::InOutSine);
        // If no art was there to fade, `first` is still true and the cover itself is appended
        // after the hold.
        first ? (void)s.Append(cover) : (void)s.Join(cover);
    } else {
        // With no fade time the cover is made opaque in one step, but still as part of the
        // sequence, so it waits for the hold to pass.
        s.AppendCallback([] { Utilities::SceneCrossfadeOverlay::FadeToOpaque(0, Ease::Linear); });
    }
    s.OnComplete([self] {
        if (!self) return;
        // Set before the event, so a listener that asks whether the intro is complete gets the
        // right answer.
        self->_isComplete = true;
        self->IntroCompleted.Raise();
    });
    _fadeSequence = s;
}

void PreloadAnimation::OnDestroy() {
    _introSequence.Kill();
    _fadeSequence.Kill();
    for (auto* r : {logo.Get(), kelvra.Get(), ringLightCamera.Get()}) {
        if (!r) continue;
        // Position tweens were started on the transform and scale or rotation tweens on its scene
        // object, so both are cleared as targets.
        Tweens::Kill(r);
        Tweens::Kill(&r->sceneObject());
    }
    for (auto* g : {logoCanvas.Get(), kelvraCanvas.Get(), ringCanvas.Get(), rootCanvas.Get()})
        if (g) Tweens::Kill(g);
}

// ---- loading-scene reveal ----

void LoadingSceneForegroundReveal::Awake() {
    Prepare();
}

void LoadingSceneForegroundReveal::Prepare() {
    // Does nothing until HasAll holds, and then only once. The loops below use the groups and
    // objects without null checks and depend on that test. Calling it again is harmless, which
    // lets both Awake and BeginReveal do so.
    if (_prepared || !HasAll()) return;
    _prepared = true;
    logoCanvas = GroupOf(logo.Get());
    kelvraCanvas = GroupOf(kelvra.Get());
    ringCanvas = GroupOf(ringLightCamera.Get());
    for (auto* g : {logoCanvas.Get(), kelvraCanvas.Get(), ringCanvas.Get()}) {
        g->SetAlpha(0);
        // Invisible art must not catch touches meant for something else; BeginReveal turns this
        // back on when the reveal has finished.
        g->blocksRaycasts = false;
    }
    if (includeScaleReveal)
        for (auto* o : {logo.Get(), kelvra.Get(), ringLightCamera.Get()})
            o->SetLocalScale({RevealStartScale, RevealStartScale, 1});
}

void LoadingSceneForegroundReveal::BeginReveal(float duration, Ease ease) {
    // Covers references that were assigned after Awake ran. If they are still incomplete the
    // reveal is skipped without an error.
    Prepare();
    if (!HasAll() || !logoCanvas) return;
    _revealSequence.Kill();
    Ref<LoadingSceneForegroundReveal> self(this);
    Sequence s = Tweens::NewSequence();
    s.SetLink([self] { return static_cast<bool>(self); });
    bool first = true;
    for (auto pair : {std::pair{logoCanvas.Get(), logo.Get()}, std::pair{kelvraCanvas.Get(), kelvra.Get()},
                      std::pair{ringCanvas.Get(), ringLightCamera.Get()}}) {
        Tween fade = Tweens::Fade(*pair.first, 1, duration).SetEase(ease);
        // The first fade is appended and the other two join it, so the three pieces appear
        // together over the same duration.
        first ? (void)s.Append(fade) : (void)s.Join(fade);
        first = false;
        if (includeScaleReveal) s.Join(Tweens::Scale(*pair.second, 1.0f, duration).SetEase(ease));
    }
    s.OnComplete([self] {
        if (!self) return;
        for (auto* g : {self->logoCanvas.Get(), self->kelvraCanvas.Get(), self->ringCanvas.Get()})
            if (g) g->blocksRaycasts = true;
    });
    _revealSequence = s;
}

void LoadingSceneForegroundReveal::OnDestroy() {
    _revealSequence.Kill();
    for (auto* o : {logo.Get(), kelvra.Get(), ringLightCamera.Get()})
        if (o) Tweens::Kill(o);
    for (auto* g : {logoCanvas.Get(), kelvraCanvas.Get(), ringCanvas.Get()})
        if (g) Tweens::Kill(g);
}

// ---- character intro ----

LoadingCharacterIntroController::~LoadingCharacterIntroController() = default;

// Number of full up-and-down bobs needed to cover the pause, rounded up so that no bob is cut
// short. With a pause of 1 s and a half cycle of 0.3 s, 1 / 0.6 ≈ 1.67 gives 2 bobs. A half cycle
// of zero or less would divide by zero, so it gives 1.
int LoadingCharacterIntroController::IdleBobLoops() const {
    if (_idleBobHalfCycleDuration <= 0) return 1;
    return std::max(1, static_cast<int>(std::ceil(_pauseDuration / (2 * _idleBobHalfCycleDuration))));
}

// Mirrors the timeline built in PlayIntro, so a change to one has to be made in the other. The
// idle part is the longer of the pause and the whole bobs: a pause of 1 s with 2 bobs of 0.6 s
// idles for 1.2 s.
float LoadingCharacterIntroController::SequenceDuration() const {
    const float idle = std::max(_pauseDuration, 2 * _idleBobHalfCycleDuration * static_cast<float>(IdleBobLoops()));
    return _enterDuration + _slowDuration + idle + _exitDuration;
}

void LoadingCharacterIntroController::ApplyStartPose() {
    if (auto* c = _characterRoot.Get()) c->SetAnchoredPosition(_startPosition);
    if (auto* m = _motorcycle.Get()) m->SetLocalRotation(Quaternion::Identity());
}

void LoadingCharacterIntroController::StartSounds() {
    auto* player = Core::Modules::Audio::AudioPlayer::Instance();
    if (!player) return;
    player->SetIntroMusicActive(true);
    player->PlayLoopingClip(_backgroundMusicClip);
    player->PlayLoopingClip(_motorcycleEngineClip);
}

void LoadingCharacterIntroController::StopSounds() {
    auto* player = Core::Modules::Audio::AudioPlayer::Instance();
    if (!player) return;
    player->SetIntroMusicActive(false);
    player->StopIntroAudio();
}

void LoadingCharacterIntroController::KillSequence() {
    if (_introSequence.IsActive()) _introSequence.Kill();
}

// Completes the task handed out by PlayIntroAsync, with true for a finished intro and false for
// one broken off. The source is moved out and the member emptied before the result is set, so code
// that resumes on the result can start a new run, and a second call for the same run does nothing.
void LoadingCharacterIntroController::EndRun(bool finished) {
    if (!_playIntroTcs) return;
    auto tcs = std::move(*_playIntroTcs);
    _playIntroTcs.reset();
    tcs.TrySetResult(finished);
}

void LoadingCharacterIntroController::PlayIntro() {
    if (!_characterRoot) {
        // Without a character there is nothing to move, so the intro counts as finished at once
        // and waiters are not left hanging.
        MarkFinished();
        return;
    }
    // Must come before the flags are set: the old sequence's kill callback clears _isPlaying and
    // would otherwise undo the new run's value.
    KillSequence();
    StopSounds();
    _isPlaying = true;
    _isFinished = false;
    ApplyStartPose();
    StartSounds();
    RectTransform& character = *_characterRoot;
    Ref<LoadingCharacterIntroController> self(this);
    Sequence s = Tweens::NewSequence();
    s.SetLink([self] { return static_cast<bool>(self); });
    s.Append(Tweens::AnchorPos(character, _middlePosition, _enterDuration).SetEase(_enterEase));
    s.AppendCallback([self] {
        auto* player = Core::Modules::Audio::AudioPlayer::Instance();
        if (self && player && player->GetSoundSetting()[1])
            player->PlaySfxBurst(self->_hornClip, self->_hornCount, self->_hornGap);
    });
    s.Append(Tweens::AnchorPos(character, _slowEndPosition, _slowDuration).SetEase(_slowEase));
    const int loops = IdleBobLoops();
    // The idle moves are inserted at absolute times counted from here, not appended, so the bob
    // and the rotation run side by side. The exit is placed at idleStart + idle in the same way,
    // after the longer of pause and bobbing.
    const float idleStart = _enterDuration + _slowDuration;
    const float bobbing = 2 * _idleBobHalfCycleDuration * static_cast<float>(loops);
    // Each bob is two yoyo passes, up and back, so the even count 2 * loops ends at
    // _slowEndPosition.y, where the exit begins. A zero amplitude or half cycle leaves the bob out
    // while the exit still waits for the pause.
    if (_idleBobAmplitude > 0 && _idleBobHalfCycleDuration > 0)
        s.Insert(idleStart, Tweens::AnchorPosY(character, _slowEndPosition.y + _idleBobAmplitude, _idleBobHalfCycleDuration)
                                .SetEase(Ease::InOutSine)
                                .SetLoops(2 * loops, LoopType::Yoyo));
    if (auto* m = _motorcycle.Get(); m && _idleRotationAmplitude > 0 && _idleBobHalfCycleDuration > 0)
        s.Insert(idleStart, Tweens::LocalRotateZ(*m, _idleRotationAmplitude, _idleBobHalfCycleDuration)
                                .SetEase(Ease::InOutSine)
                                .SetLoops(2 * loops, LoopType::Yoyo));
    const float idle = std::max(_pauseDuration, bobbing);
    s.Insert(idleStart + idle, Tweens::AnchorPos(character, _endPosition, _exitDuration).SetEase(_exitEase));
    s.OnComplete([self] {
        if (self) self->MarkFinished();
    });
    s.OnKill([self] {
        if (self) self->_isPlaying = false;
    });
    _introSequence = s;
}

// Gives a task that ends with the intro. A finished intro answers true at once, a running one is
// joined without being restarted, and otherwise a new run is started.
Task<bool> LoadingCharacterIntroController::PlayIntroAsync() {
    if (_isFinished) return Task<bool>::FromResult(true);
    if (_isPlaying && _introSequence.IsActive()) {
        if (!_playIntroTcs) _playIntroTcs.emplace();
        return _playIntroTcs->GetTask();
    }
    _playIntroTcs.emplace();
    // Taken before PlayIntro, which can finish inside the call and empty _playIntroTcs through
    // EndRun.
    Task<bool> task = _playIntroTcs->GetTask();
    PlayIntro();
    // No active sequence means no completion callback will come, so the task is settled here. If
    // MarkFinished already settled it, EndRun finds nothing to do.
    if (!_introSequence.IsActive()) EndRun(_isFinished);
    return task;
}

// The state is final before IntroFinished is raised, and the event goes out before the task is
// completed. A listener may come back here through LoadingScreen::Close and SkipIntro, which
// raises the event a second time, so one-shot listeners have to disconnect first.
void LoadingCharacterIntroController::MarkFinished() {
    StopSounds();
    _isPlaying = false;
    _isFinished = true;
    IntroFinished.Raise();
    EndRun(true);
}

// Jumps to the end pose and goes through MarkFinished, so a skipped intro raises the event and
// completes the task with true just like one that played out.
void LoadingCharacterIntroController::SkipIntro() {
    KillSequence();
    StopSounds();
    if (auto* c = _characterRoot.Get()) c->SetAnchoredPosition(_endPosition);
    MarkFinished();
}

void LoadingCharacterIntroController::ResetIntro() {
    KillSequence();
    StopSounds();
    _isPlaying = false;
    _isFinished = false;
    // Anyone waiting on the abandoned run gets false.
    EndRun(false);
    ApplyStartPose();
}

void LoadingCharacterIntroController::OnDisable() {
    KillSequence();
    StopSounds();
    _isPlaying = false;
    // Releases waiters with false, since the killed sequence will not complete. _isFinished keeps
    // its value, so an intro that had already finished still counts as finished.
    EndRun(false);
}

// ---- loading screen ----

LoadingScreen::ProfileIntegers& LoadingScreen::Profile() {
    static ProfileIntegers access;
    return access;
}

void LoadingScreen::FindIntro() {
    if (!_characterIntro) _characterIntro = GetComponentInChildren<LoadingCharacterIntroController>(true);
}

void LoadingScreen::Init() {
    Window::Init();
    FindIntro();
}

void LoadingScreen::SetCaption(const std::string& text) {
    if (auto* t = _downloadProgressText.Get()) t->SetText(text);
}

void LoadingScreen::ShowBar(bool shown) {
    // Switches the fill image's parent, not the image, so that the track beside it appears and
    // disappears with it.
    if (auto* bar = _loadingBar.Get())
        if (SceneObject* group = bar->sceneObject().parent()) group->SetActive(shown);
}

void LoadingScreen::Open() {
    sceneObject().SetLocalScale({1, 1, 1});
    // Read before Window::Open so that it tells the state before this call. A screen that was
    // already showing keeps its hint and its running intro.
    const bool wasActive = sceneObject().activeInHierarchy();
    ProfileIntegers& profile = Profile();
    if (!wasActive && profile.get && profile.set && !_hintSprites.empty()) {
        // Moves on to the next hint at each opening and stores the index. With nothing stored, -1
        // + 1 starts at 0; with three hints a stored 2 becomes 3, which is out of range and wraps
        // to 0. The range check also catches a stored index left from a longer list.
        std::int32_t index = profile.get(HintIndexKey).value_or(-1) + 1;
        if (index < 0 || index >= static_cast<std::int32_t>(_hintSprites.size())) index = 0;
        profile.set(HintIndexKey, index);
        if (auto* hint = _hintImage.Get()) hint->SetSprite(_hintSprites[static_cast<std::size_t>(index)]);
    }
    ShowBar(false);
    SetCaption("");
    Window::Open();
    if (wasActive) return;
    FindIntro();
    if (auto* intro = _characterIntro.Get()) {
        // Clears the finished state of an earlier opening and settles its waiters before the new
        // run begins.
        intro->ResetIntro();
        intro->PlayIntro();
    }
    if (auto* page = _page.Get()) {
        // A fade still running from Close would pull the alpha towards 0 against this one.
        Tweens::Kill(page);
        Ref<LoadingScreen> self(this);
        Tweens::Fade(*page, 1, 0.2f).OnComplete([self] {
            if (self) self->SetCaption(LoadingText);
        });
    }
}

// Skipping the intro stops its sounds and raises IntroFinished, so anyone waiting for it carries
// on when the screen is closed early.
void LoadingScreen::Close() {
    if (auto* intro = _characterIntro.Get()) intro->SkipIntro();
    if (auto* page = _page.Get()) {
        Tweens::Kill(page);
        Tweens::Fade(*page, 0, 0.3f);
    }
    Window::Close();
}

void LoadingScreen::SetDownloadSize(std::int64_t bytes) {
    _downloadSize = bytes;
    // Every download's bar starts empty, not where the last one ended.
    _downloadPercent = 0;
    const double megabytes = static_cast<double>(bytes) / 1'000'000.0;
    // Turns a speed in megabytes per second into a share of the bar per second: at a speed of 2, a
    // download of 20,000,000 bytes gives 2 / 20 = 0.1, so the bar needs at least 10 s to fill. A
    // size of zero would divide by zero and keeps the old speed.
    if (megabytes > 0) _progressBarFillSpeed = static_cast<float>(_downloadSpeed / megabytes);
    if (bytes <= 0) {
        ShowBar(false);
        SetCaption("");
    }
}

void LoadingScreen::Update() {
    if (_downloadSize > 0) {
        ShowBar(true);
        if (_downloadPercent < 1) {
            const float step = _progressBarFillSpeed * Time::deltaTime();
            // The bar creeps towards the target and stops there, so a jump in real progress shows
            // as steady movement, and a target that drops does not pull the bar back.
            if (_downloadPercent < _downloadPercentTarget)
                _downloadPercent = std::min(_downloadPercentTarget, _downloadPercent + step);
            // The cast cuts the fraction off, so 0.456 shows as 45% and 100% does not appear
            // early.
            SetCaption(std::string(DownloadingText) + std::to_string(static_cast<int>(_downloadPercent * 100)) + "%");
            if (auto* bar = _loadingBar.Get()) bar->SetFillAmount(_downloadPercent);
            return;
        }
        // A full bar stays on screen, but the caption below goes back to the plain loading text.
        if (auto* bar = _loadingBar.Get()) bar->SetFillAmount(_downloadPercent);
    }
    SetCaption(LoadingText);
}

// Answers true at once when there is no intro or it has finished; otherwise it joins the running
// intro, or starts one if none is running.
Task<bool> LoadingScreen::WaitForIntroAsync() {
    FindIntro();
    LoadingCharacterIntroController* intro = _characterIntro.Get();
    if (!intro || intro->IsFinished()) return Task<bool>::FromResult(true);
    return intro->PlayIntroAsync();
}

void ShowLoadingIntro(LoadingScreen& screen) {
    screen.Init();
    screen.Open();
    LoadingCharacterIntroController* intro = screen.characterIntro();
    if (!intro) return;
    Ref<LoadingScreen> self(&screen);
    // The handler has to disconnect itself, but its connection exists only once Subscribe has
    // returned, so both share this holder.
    auto once = std::make_shared<ScopedConnection>();
    *once = intro->IntroFinished.Subscribe([self, once] {
        // Must come before Close, which skips the intro and so raises IntroFinished again; a
        // handler still connected would call Close from within Close.
        once->Disconnect();
        if (LoadingScreen* s = self.Get(); s && s->sceneObject().activeInHierarchy()) s->Close();
    });
}

void LoadingScreen::BuildPrototype(SceneObject& root) {
    RectTransform& rootRt = EnsureRectTransform(root);
    rootRt.Stretch();
    auto& screen = root.AddComponent<LoadingScreen>();
    auto node = [](SceneObject& parent, const char* name, Vector2 size, Vector2 pos) -> RectTransform& {
        RectTransform& rt = EnsureRectTransform(parent.CreateChild(name));
        rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(pos);
        return rt;
    };
    RectTransform& page = EnsureRectTransform(root.CreateChild("Page"));
    page.Stretch();
    auto& pageGroup = page.sceneObject().AddComponent<UI::CanvasGroup>();
    // Starts transparent; Open fades it in to 1.
    pageGroup.SetAlpha(0);
    RectTransform& hint = node(page.sceneObject(), "Hint", {560, 364}, {0, 260});
    // The raster is 400 × 260 and the node 560 × 364, both sides 1.4 times larger, so the picture
    // keeps its proportions. The first hint below asks for the same path and size and gets this
    // same cached sprite.
    UI::Image& hintImage = StartupArt::Picture(hint, "art/startup/hint_1.svg", 400, 260);
    for (const char* art : {"art/startup/hint_1.svg", "art/startup/hint_2.svg", "art/startup/hint_3.svg"})
        screen._hintSprites.push_back(StartupArt::Sprite(art, 400, 260));

    RectTransform& character = node(page.sceneObject(), "CharacterRoot", {320, 300}, {1400, -80});
    RectTransform& bike = node(character.sceneObject(), "Motorcycle", {320, 220}, {0, -40});
    StartupArt::Picture(bike, "art/startup/motorcycle.svg", 320, 220);
    // A child of the motorcycle, so the idle rotation applied to the bike carries the rider along.
    RectTransform& rider = node(bike.sceneObject(), "Rider", {120, 150}, {-10, 80});
    StartupArt::Picture(rider, "art/startup/rider.svg", 120, 150);
    auto& intro = character.sceneObject().AddComponent<LoadingCharacterIntroController>();
    intro._characterRoot = &character;
    intro._motorcycle = &bike.sceneObject();

    RectTransform& barGroup = node(page.sceneObject(), "Bar", {560, 40}, {0, -420});
    RectTransform& track = EnsureRectTransform(barGroup.sceneObject().CreateChild("Track"));
    track.Stretch();
    StartupArt::Picture(track, "art/startup/progress_track.svg", 560, 40);
    RectTransform& fillRt = EnsureRectTransform(barGroup.sceneObject().CreateChild("Fill"));
    fillRt.Stretch();
    UI::Image& fill = StartupArt::Picture(fillRt, "art/startup/progress_fill.svg", 548, 28);
    // Set after Picture so that SetFillAmount can reveal the bar from one side as the download
    // advances.
    fill.SetType(UI::Image::Type::Filled);
    fill.SetFillMethod(UI::Image::FillMethod::Horizontal);
    fill.SetFillAmount(0);
    barGroup.sceneObject().SetActive(false);

    RectTransform& caption = node(page.sceneObject(), "Caption", {640, 120}, {0, -500});
    UI::TextLabel& text = StartupArt::Label(caption.sceneObject(), "Text", "", 32, Color::White());

    screen._page = &pageGroup;
    screen._hintImage = &hintImage;
    screen._loadingBar = &fill;
    screen._downloadProgressText = &text;
    screen._characterIntro = &intro;
}

void LoadingMenuTransition::OnApply() {
    using Core::Modules::GUI::TransitionAction;
    if (_transitionAction == TransitionAction::_close) {
        // The later of the two slides reports the close.
        auto pending = std::make_shared<int>(0);
        Ref<LoadingMenuTransition> self(this);
        auto done = [self, pending] {
            if (--*pending == 0 && self) self->OnComplete();
        };
        Sequence frameOut = Tweens::NewSequence();
        if (UI::Image* bg = _bg.Get()) frameOut.Append(Tweens::Fade(*bg, 0, 0.5f));
        if (UI::RectTransform* frame = _frame.Get())
            frameOut.Append(Tweens::AnchorPosX(*frame, -933, _tweenTime).SetEase(Ease::OutBack, 1.2f));
        // Counted before the callback is attached. With _backObjects present the count reaches 2,
        // and the first slide to end only brings it down to 1.
        ++*pending;
        frameOut.OnComplete(done);
        if (UI::RectTransform* back = _backObjects.Get()) {
            ++*pending;
            // The 0.5 s delay matches the background's fade, so when there is a background both
            // slides start together.
            Tweens::AnchorPosX(*back, 1050, _tweenTime).SetEase(Ease::OutBack, 1.05f).SetDelay(0.5f).OnComplete(done);
        }
        return;
    }
    if (UI::RectTransform* back = _backObjects.Get()) {
        if (auto* scaler = back->GetComponentInParent<UI::CanvasScaler>(true)) {
            // Sizes the group to the canvas's reference resolution and sets its y to half that
            // height, keeping x: a reference height of 1920 gives y = 960.
            back->SetSizeDelta(scaler->referenceResolution);
            Vector2 p = back->anchoredPosition();
            back->SetAnchoredPosition({p.x, scaler->referenceResolution.y / 2});
        }
    }
    UI::RectTransform* progress = _progress.Get();
    if (!progress) {
        // With nothing to slide, the transition reports its end at once, so the window is not left
        // waiting for it.
        OnComplete();
        return;
    }
    Ref<LoadingMenuTransition> self(this);
    Tweens::AnchorPosY(*progress, 25, _tweenTime / 2).OnComplete([self] {
        if (self) self->OnComplete();
    });
}

void AlertBox::OnEnable() {
    Window::OnEnable();
    // The handlers capture `this` directly, so the connections last only while the box is enabled;
    // OnDisable drops them.
    if (UI::Button* b = _okBtn.Get()) _ok = b->onClick.Subscribe([this] { OnOKBtnClicked(); });
    if (UI::Button* b = _closeBtn.Get()) _close = b->onClick.Subscribe([this] { OnCloseBtnClicked(); });
}

void AlertBox::OnDisable() {
    _ok.Disconnect();
    _close.Disconnect();
    Window::OnDisable();
}

void AlertBox::SetText(const std::string& textToShow, AlertType type, const std::string& senderName,
                       const std::string& headerText, bool forceLtr) {
    _text = textToShow;
    _header = headerText;
    if (UI::TextLabel* h = _headerText.Get()) h->SetText(headerText);
    if (UI::Image* picture = _infoHeaderImage.Get()) {
        auto& sprite = type == AlertType::Info ? _infoHeaderBack : _warningHeaderBack;
        // A missing header sprite leaves the picture as it was.
        if (sprite) picture->SetSprite(sprite);
    }
    _senderName = senderName;
    if (UI::TextLabel* m = _textToShow.Get()) {
        m->SetDirection(forceLtr ? TextDirection::LeftToRight : TextDirection::RightToLeft);
        m->SetText(textToShow);
    }
}

void AlertBox::OnCloseBtnClicked() {
    // Cleared before Close, so that OnClosed does not report an OK left over from an earlier
    // click. This event goes out right after the call to Close, while OK waits for OnClosed.
    _okClicked = false;
    Close();
    CloseBtnClicked.Raise(_senderName);
}

void AlertBox::OnOKBtnClicked() {
    // A box that is not showing has nothing to close, and must not report OK later.
    if (!sceneObject().activeInHierarchy()) return;
    _okClicked = true;
    Close();
}

void AlertBox::OnClosed() {
    if (_okClicked) {
        // Cleared before the event, so a handler that shows the box again starts without a pending
        // OK.
        _okClicked = false;
        OKBtnClicked.Raise(_senderName);
    }
    Window::OnClosed();
}

VideoManager::~VideoManager() = default;

void VideoManager::LoadVideo(const std::string& videoScene, std::function<void()> callBack) {
    // A non-empty name also marks a video in progress: OnSceneLoaded waits for this name, and
    // OnLoopPointReached does nothing once it is empty.
    _videoScene = videoScene;
    SceneManager::LoadSceneAsync(videoScene, LoadSceneMode::Additive);
    _sceneLoaded = SceneManager::sceneLoaded().Subscribe(
        [this](Scene& scene, LoadSceneMode mode) { OnSceneLoaded(scene, mode); });
    _videoFinished = std::move(callBack);
}

void VideoManager::OnSceneLoaded(Scene& scene, LoadSceneMode) {
    if (_videoScene.empty()) {
        _sceneLoaded.Disconnect();
        return;
    }
    if (scene.name() != _videoScene) return;  // another scene: keep waiting
    _sceneLoaded.Disconnect();
    VideoSceneLoaded.Raise();
    _player = nullptr;
    for (SceneObject* root : scene.GetRootObjects())
        if (auto* p = root->GetComponentInChildren<VideoPlayer>(true)) {
            _player = p;
            break;
        }
    VideoPlayer* p = _player.Get();
    // Without a player or a clip there is nothing to play: finish now.
    if (!p || !p->clip) {
        // Takes the normal finishing path, so the scene is unloaded and the callback still runs.
        OnLoopPointReached();
        return;
    }
    p->audioOutputMode = VideoAudioOutputMode::Direct;
    p->useUnscaledTime = true;  // its own clock, whatever the game's time scale
    _ended = p->loopPointReached.Subscribe([this](VideoPlayer&) { OnLoopPointReached(); });
    p->playbackSpeed = 1;
    p->Play();
    _isPlaying = true;
    Show(_clickPanel.Get(), true);
    if (UI::Image* bar = _playbackProgress.Get()) {
        Show(bar, true);
        bar->SetFillAmount(0);
    }
}

// Updates the progress bar and handles holding to skip: while a finger or button is down, the
// video runs fast and the ring fills. It uses unscaled time to keep pace with the player, which is
// set to do the same.
void VideoManager::Update() {
    VideoPlayer* p = _player.Get();
    if (!_isPlaying || !p) return;
    const float dt = static_cast<float>(Time::unscaledDeltaTime());
    if (UI::Image* bar = _playbackProgress.Get(); bar && p->length() > 0)
        bar->SetFillAmount(static_cast<float>(p->time() / p->length()));
    const bool held = Input::GetMouseButton(0) || Input::touchCount() > 0;
    if (held) {
        if (p->playbackSpeed != fastForwardSpeed) p->playbackSpeed = fastForwardSpeed;
        Show(_skipProgress.Get(), true);
        _skipProg += dt;
    } else {
        if (p->playbackSpeed != 1) p->playbackSpeed = 1;
        if (_skipProg > 0) {
            _skipProg -= 2 * dt;  // drains twice as fast as it fills
        } else {
            _skipProg = 0;
            Show(_skipProgress.Get(), false);
        }
    }
    // The drain can go below 0 and the fill above the limit within one frame, so the value is
    // bounded before it is shown. With holdTimeToSkip at 2, a hold of 1 s fills half the ring, and
    // letting go empties it in 0.5 s.
    _skipProg = std::clamp(_skipProg, 0.0f, holdTimeToSkip);
    if (UI::Image* ring = _skipProgress.Get()) ring->SetFillAmount(holdTimeToSkip > 0 ? _skipProg / holdTimeToSkip : 1);
    if (_skipProg >= holdTimeToSkip) {
        // The speed is restored while the player is still at hand, since finishing drops the
        // reference to it and unloads its scene.
        p->playbackSpeed = 1;
        OnLoopPointReached();
        _skipProg = 0;
        Show(_skipProgress.Get(), false);
    }
}

void VideoManager::SkipTheVideo() {
    if (_isPlaying) OnLoopPointReached();
}

// Single way out for a video that ends, is skipped or cannot play. It disconnects and stops the
// player, hides the controls, unloads the scene, and only then tells the callback and the event,
// so both find the manager idle.
void VideoManager::OnLoopPointReached() {
    // A skip and the clip's own end in one frame: the first one finishes.
    if (_videoScene.empty()) return;
    _sceneLoaded.Disconnect();
    _ended.Disconnect();
    if (VideoPlayer* p = _player.Get()) p->Stop();
    if (Camera* camera = Camera::main()) camera->SetEnabled(true);
    _isPlaying = false;
    Show(_skipProgress.Get(), false);
    Show(_clickPanel.Get(), false);
    Show(_playbackProgress.Get(), false);
    // Emptying the name here marks the video as finished, so a further call returns at the top and
    // a callback is free to load the next video.
    const std::string scene = std::exchange(_videoScene, {});
    if (SceneManager::GetSceneByName(scene)) SceneManager::UnloadSceneAsync(scene);
    _player = nullptr;
    // Taken first, so a callback that starts the next video keeps that video's callback.
    std::function<void()> callBack = std::exchange(_videoFinished, nullptr);
    if (callBack) callBack();
    VideoClipFinished.Raise();
}

void VideoManager::Show(UI::Image* image, bool shown) {
    if (image) image->sceneObject().SetActive(shown);
}

void VideoManager::BuildPrototype(SceneObject& root) {
    using namespace Platform::UI;
    RectTransform& rt = EnsureRectTransform(root);
    rt.Stretch();
    AddScreenCanvas(root, 25000);  // above the video scenes
    auto& manager = root.AddComponent<VideoManager>();

    // The click panel catches the touches over the video, so nothing under it reacts.
    RectTransform& panelRt = EnsureRectTransform(root.CreateChild("ClickPanel"));
    panelRt.Stretch();
    auto& panel = panelRt.sceneObject().AddComponent<UI::Image>();
    panel.SetColor({0, 0, 0, 0});
    auto& hold = panelRt.sceneObject().AddComponent<UI::Button>();
    // The button is an invisible touch area, so it has no look to change when pressed.
    hold.transition = UI::Selectable::Transition::None;

    auto bar = [&](SceneObject& parent, const char* name, Vector2 size, Vector2 pos, Color color) -> UI::Image& {
        RectTransform& r = EnsureRectTransform(parent.CreateChild(name));
        r.SetAnchors({0.5f, 0}, {0.5f, 0});
        r.SetSizeDelta(size);
        r.SetAnchoredPosition(pos);
        auto& img = r.sceneObject().AddComponent<UI::Image>();
        img.SetSprite(UI::UiSprite::White());
        img.SetColor(color);
        img.raycastTarget = false;
        return img;
    };
    // A child of the click panel, so it is shown and hidden with it; the progress bar sits on the
    // root and is switched separately.
    bar(panelRt.sceneObject(), "PlaybackTrack", {600, 10}, {0, 60}, {1, 1, 1, 0.25f});
    UI::Image& progress = bar(root, "PlaybackProgress", {600, 10}, {0, 60}, {1, 0.84f, 0.48f, 0.9f});
    progress.SetType(UI::Image::Type::Filled);
    progress.SetFillMethod(UI::Image::FillMethod::Horizontal);
    progress.SetFillAmount(0);

    RectTransform& ringRt = EnsureRectTransform(root.CreateChild("SkipProgress"));
    ringRt.SetAnchors({1, 0}, {1, 0});
    ringRt.SetSizeDelta({96, 96});
    ringRt.SetAnchoredPosition({-80, 140});
    auto& ring = ringRt.sceneObject().AddComponent<UI::Image>();
    ring.SetSprite(StartupArt::Sprite("art/startup/ring_light.svg", 96, 96));
    ring.SetType(UI::Image::Type::Filled);
    ring.SetFillMethod(UI::Image::FillMethod::Radial360);
    ring.SetFillAmount(0);
    ring.raycastTarget = false;

    manager._clickPanel = &panel;
    manager._holdBtn = &hold;
    manager._playbackProgress = &progress;
    manager._skipProgress = &ring;
    // Hidden until needed: OnSceneLoaded shows the panel and the progress bar, and Update shows
    // the ring during a hold.
    for (UI::Image* i : {&panel, &progress, &ring}) i->sceneObject().SetActive(false);
}

}  // namespace Quillmoor::HomeDesign::Controllers
