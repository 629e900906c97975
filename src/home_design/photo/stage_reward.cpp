/*
 * Drives the stage reward, the reward camera and the transition between old and new room. For a
 * photo reward, ShowReward starts a routine that runs the photo sequence, and the sequence's
 * completion event leads back to OnRewardCompleted, which tells the listeners. Photo mode is state
 * shared through FinalPhotoSequence: the controller begins and ends it, and the camera and
 * transition code checks it before acting. TextureTransition walks through the camera pairs of
 * CaptureGroup by index until none is left, then gives its render targets back. Routines started
 * on the engine's runner have to be stopped explicitly when their component goes away.
 */
#include "home_design/photo/stage_reward.h"

#include "core/audio/audio_player.h"
#include "home_design/home_trace.h"
#include "home_design/photo/final_photo_sequence.h"
#include "platform/app/engine.h"
#include "platform/render/screen.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/time/time.h"
#include "platform/tween/shortcuts.h"

namespace Quillmoor::HomeDesign {

using Platform::Ref;
using Platform::Routine;

// ---- RewardController ----

void RewardController::Awake() {
    EnsureSubscribed();
}

// Called from Awake and again before a photo plays, since the reference can be set in between. The
// old connection is dropped first, so a sequence that has been replaced can no longer complete
// this reward.
void RewardController::EnsureSubscribed() {
    auto* sequence = _finalPhotoSequence.Get();
    if (!sequence || _subscribedTo.Get() == sequence) return;
    _sequenceConnection.Disconnect();
    _sequenceConnection = sequence->SequenceCompleted.Subscribe([this] { OnRewardCompleted(); });
    _subscribedTo = sequence;
}

namespace {
// Reward routines run on the engine's runner: the reward object is switched off from inside the
// photo's completion, and that must not destroy the frames that are running.
void StopEngineRoutine(Platform::RoutineHandle& handle) {
    if (handle) {
        if (auto* engine = Platform::Engine::Current()) engine->routines().Stop(handle);
    }
    // Cleared even when there is no engine, so a later test of the handle sees no routine.
    handle = {};
}
}  // namespace

void RewardController::OnDestroy() {
    _sequenceConnection.Disconnect();
    auto* sequence = _finalPhotoSequence.Get();
    // While the sequence is completing, this call may come from inside the routine itself.
    // Stopping it would destroy the frames being executed, so in that case just the handle is
    // forgotten.
    if (!(sequence && sequence->IsCompleting())) StopEngineRoutine(_photoSequenceRoutine);
    _photoSequenceRoutine = {};
}

void RewardController::OnEnable() {
    // The home screen is blocked from the moment the reward object is switched on.
    if (_sequenceType == RewardSequenceType::Photo) FinalPhotoSequence::BeginPhotoMode();
}

void RewardController::OnDisable() {
    auto* running = _finalPhotoSequence.Get();
    if (_photoSequenceRoutine && !(running && running->IsCompleting())) {
        StopEngineRoutine(_photoSequenceRoutine);
        // A photo stopped half-way must not leave the room changed or the screen blocked.
        if (running) running->StopAndRestore();
    }
    // Ends the photo mode begun in OnEnable when the object is switched off before the reward
    // completed. After a completion OnRewardCompleted has already ended it, and a sequence that is
    // still running keeps it.
    if (_sequenceType == RewardSequenceType::Photo && !_rewardCompletionRaised) {
        auto* sequence = _finalPhotoSequence.Get();
        if (!sequence || !sequence->IsRunning()) FinalPhotoSequence::EndPhotoMode();
    }
}

void RewardController::ShowReward(bool isFirstTime, bool isLoadedBySystem, Core::Modules::Audio::AudioPlayer*) {
    // A reward restored by the system counts as shown and completes without playing. Photo mode
    // has to end here because OnEnable began it.
    if (isLoadedBySystem) {
        _isRewardShown = true;
        if (_sequenceType == RewardSequenceType::Photo) FinalPhotoSequence::EndPhotoMode();
        RewardCompleted.Raise();
        return;
    }
    if (_isRewardShown) {
        // A repeated request reports completion at once, but photo mode stays on while a photo
        // routine from the first request is still running.
        if (_sequenceType == RewardSequenceType::Photo && !_photoSequenceRoutine) FinalPhotoSequence::EndPhotoMode();
        RewardCompleted.Raise();
        return;
    }
    // Reset before playing, because OnRewardCompleted returns early while this flag is set and
    // some paths below call it immediately.
    _rewardCompletionRaised = false;
    _isRewardShown = true;
    _rewardIsFirstTime = isFirstTime;
    if (_sequenceType == RewardSequenceType::Photo) {
        PlayPhotoReward();
    } else {
        PlayCameraMovement();
    }
}

void RewardController::PlayPhotoReward() {
    EnsureSubscribed();
    auto* sequence = _finalPhotoSequence.Get();
    // The photo is taken on the first showing only; a later one, or a controller without a
    // sequence, goes straight to completion.
    if (!_rewardIsFirstTime || !sequence) {
        FinalPhotoSequence::EndPhotoMode();
        OnRewardCompleted();
        return;
    }
    FinalPhotoSequence::BeginPhotoMode();
    sequence->EnsureReadyForPlay();
    // An earlier run is stopped and its changes undone before a new one starts. Photo mode is
    // begun again afterwards, so the new run has it whatever the restore did.
    if (_photoSequenceRoutine) {
        StopEngineRoutine(_photoSequenceRoutine);
        if (sequence->IsRunning()) sequence->StopAndRestore();
        FinalPhotoSequence::BeginPhotoMode();
    }
    auto* engine = Platform::Engine::Current();
    if (!engine || !sceneObject().activeInHierarchy()) {
        // Nothing can run the photo: the reward ends rather than waiting for ever.
        FinalPhotoSequence::EndPhotoMode();
        OnRewardCompleted();
        return;
    }
    _photoSequenceRoutine = engine->routines().Start(RunPhotoRoutine(sequence));
}

// Takes a Ref so that a sequence destroyed before the routine first runs is noticed. Completion is
// not reported from here; it arrives through the event subscribed in EnsureSubscribed.
Routine RewardController::RunPhotoRoutine(Ref<FinalPhotoSequence> sequence) {
    if (sequence) {
        Routine run = sequence->RunSequence();
        co_await run;
    }
    _photoSequenceRoutine = {};
}

void RewardController::PlayCameraMovement() {
    if (_sequenceType != RewardSequenceType::Photo && !FinalPhotoSequence::IsPhotoModeActive()) OnRewardCompleted();
}

void RewardController::OnRewardCompleted() {
    if (_rewardCompletionRaised) return;
    // Set before the event is raised, so a listener that leads back here does not raise it twice.
    // Photo mode also ends first, so listeners already see it off.
    _rewardCompletionRaised = true;
    if (_sequenceType == RewardSequenceType::Photo) FinalPhotoSequence::EndPhotoMode();
    LevelFlowTrace::Step("RewardController.OnRewardCompleted → RewardCompleted event");
    RewardCompleted.Raise();
}

// ---- CameraTimeline and RewardCamera ----

void CameraTimeline::Play() {
    Stop();
    auto* cam = GetComponent<Platform::Camera>();
    Platform::Sequence seq = Platform::Tweens::NewSequence();
    float at = 0;
    Ref<Platform::SceneObject> self = &sceneObject();
    Ref<Platform::Camera> camera = cam;
    for (const CameraKey& key : keys) {
        // Each key's tween starts at the latest time reached so far and lasts until its own time.
        // Keys at 0, 2 and 5 give spans of 0, 2 and 3, inserted at 0, 0 and 2. A key earlier than
        // its predecessor gets a span of 0, and the start time never moves back.
        const float span = std::max(0.0f, key.time - at);
        Platform::Tween move = Platform::Tweens::Move(sceneObject(), key.position, span);
        move.SetEase(ease);
        seq.Insert(at, move);
        if (cam) {
            // The zoom runs alongside the move with the same start and span. Its lambdas hold a
            // Ref, so a camera destroyed midway is skipped.
            Platform::Tween zoom = Platform::Tweens::To<float>(
                [camera] { return camera ? camera->orthographicSize : 0.0f; },
                [camera](float v) {
                    if (camera) camera->orthographicSize = v;
                },
                key.orthographicSize, span);
            zoom.SetEase(ease);
            seq.Insert(at, zoom);
        }
        at = std::max(at, key.time);
    }
    seq.AppendCallback([this] { Finished.Raise(); });
    seq.SetTarget(this);
    _sequence = seq;
}

// Play calls this first, so two runs never overlap, and OnDestroy calls it because the sequence's
// last callback captures this.
void CameraTimeline::Stop() {
    if (_sequence.IsActive()) _sequence.Kill(false);
    _sequence = {};
}

// Without a CameraTimeline on the same object nothing is subscribed, and PlayTimeline does
// nothing.
void RewardCamera::Awake() {
    _thisDirector = GetComponent<CameraTimeline>();
    if (auto* director = _thisDirector.Get())
        _finishedConnection = director->Finished.Subscribe([this] { OnCameraFinished(); });
}

void RewardCamera::PlayTimeline() {
    if (FinalPhotoSequence::IsPhotoModeActive()) return;
    if (auto* director = _thisDirector.Get()) director->Play();
}

void RewardCamera::OnCameraFinished() {
    // Checked again at the end, since photo mode may have begun while the timeline was playing.
    if (FinalPhotoSequence::IsPhotoModeActive()) return;
    CameraFinished.Raise();
}

// ---- CaptureGroup ----

void CaptureGroup::SetPair(std::size_t i, bool enabled) {
    // The two lists may differ in length, so each is checked against its own size.
    if (i < _oldSceneCameras.size())
        if (auto* c = _oldSceneCameras[i].Get()) c->SetEnabled(enabled);
    if (i < _newSceneCameras.size())
        if (auto* c = _newSceneCameras[i].Get()) c->SetEnabled(enabled);
}

void CaptureGroup::Init() {
    // Runs to the longer list, while pairCount uses the shorter one. With three old and two new
    // cameras, all three old ones are switched off here, but only indices 0 and 1 can be shown.
    for (std::size_t i = 0; i < std::max(_oldSceneCameras.size(), _newSceneCameras.size()); ++i) SetPair(i, false);
}

// Leaves at most the requested pair enabled. An index past the last pair returns false with the
// cameras already off, which TextureTransition::Play takes as the end. In photo mode it returns
// before touching a camera.
bool CaptureGroup::GetImages(int index) {
    if (FinalPhotoSequence::IsPhotoModeActive()) return false;
    Init();
    if (index < 0 || static_cast<std::size_t>(index) >= pairCount()) return false;
    SetPair(static_cast<std::size_t>(index), true);
    return true;
}

void CaptureGroup::SetRenderTargets(const std::shared_ptr<Platform::RenderTexture>& newRenderTarget,
                                    const std::shared_ptr<Platform::RenderTexture>& oldRenderTarget) {
    for (auto& c : _oldSceneCameras)
        if (c) c->targetTexture = oldRenderTarget;
    for (auto& c : _newSceneCameras)
        if (c) c->targetTexture = newRenderTarget;
}

void CaptureGroup::SyncCameras() {
    if (!_initialStage || !_newStage) return;
    // The new cameras repeat the old views shifted by the distance between the stages. With stages
    // at x = 0 and x = 20, an old camera at x = 3 puts its partner at x = 23.
    const Platform::Vector3 offset = _newStage->position() - _initialStage->position();
    for (std::size_t i = 0; i < pairCount(); ++i) {
        auto* oldCam = _oldSceneCameras[i].Get();
        auto* newCam = _newSceneCameras[i].Get();
        if (!oldCam || !newCam) continue;
        newCam->sceneObject().SetPosition(oldCam->sceneObject().position() + offset);
        newCam->sceneObject().SetRotation(oldCam->sceneObject().rotation());
        newCam->fieldOfView = oldCam->fieldOfView;
    }
}

// ---- TextureTransition ----

void TextureTransition::Awake() {
    _material = std::make_shared<Platform::Material>("Transition");
    if (_image) _image->SetEnabled(false);
    if (_backImage) _backImage->SetEnabled(false);
    _material->SetFloat("_ShowBand", 0.6f);
    if (_starParticle) _starParticle->duration = _transitionTime;
    if (_shineParticle) _shineParticle->duration = _finalDelay - 0.2f;
    // Used as a speed per second: on a 1920 by 1080 screen the stars move 1920 units right and
    // 1080 down each second.
    _direction = {static_cast<float>(Platform::Screen::width()), -static_cast<float>(Platform::Screen::height()), 0};
    // Kept so that Play can put the stars back at their start for each pair.
    if (_starParticle) _initPos = _starParticle->sceneObject().position();
    _oldRenderTarget = Platform::RenderTexture::GetTemporary(TargetWidth, TargetHeight, 24);
    _newRenderTarget = Platform::RenderTexture::GetTemporary(TargetWidth, TargetHeight, 24);
    _oldRenderTarget->anisoLevel = 0;
    _newRenderTarget->anisoLevel = 0;
    // Gives the second texture a known black content before a new-room camera has drawn into it.
    if (auto* engine = Platform::Engine::Current()) _newRenderTarget->Clear(engine->renderer(), Platform::Color::Black());
    if (_captureGroup) _captureGroup->SetRenderTargets(_newRenderTarget, _oldRenderTarget);
    _material->SetTexture("_MainTex", _oldRenderTarget);
    _material->SetTexture("_SecondTex", _newRenderTarget);
    if (_image) _image->SetMaterial(_material);
}

void TextureTransition::SetAudioPlayer(Core::Modules::Audio::AudioPlayer* audioPlayer) {
    _audioPlayer = audioPlayer;
}

void TextureTransition::OnDestroy() {
    StopEngineRoutine(_running);
    ReleaseTargets();
}

void TextureTransition::Play() {
    if (FinalPhotoSequence::IsPhotoModeActive()) return;
    // Each finished pair raises the index and calls Play again. With two pairs, indices 0 and 1
    // run a transition, then index 2 is refused and the code below hides the images and finishes.
    if (_captureGroup && _captureGroup->GetImages(_index)) {
        if (_image) _image->SetEnabled(true);
        if (_backImage) _backImage->SetEnabled(true);
        _material->SetFloat("_Threshold", -1);
        if (_starParticle) _starParticle->sceneObject().SetPosition(_initPos);
        // On the engine's runner: the last pair's callback raises TransitionFinished from inside it.
        if (auto* engine = Platform::Engine::Current())
            _running = engine->routines().Start(Transition([this] {
                ++_index;
                Play();
            }));
        return;
    }
    if (_image) _image->SetEnabled(false);
    if (_backImage) _backImage->SetEnabled(false);
    Finish();
}

void TextureTransition::Finish() {
    // Done before the event, so listeners run after the cameras have let go of the targets.
    ReleaseTargets();
    TransitionFinished.Raise();
}

void TextureTransition::ReleaseTargets() {
    // The cameras are detached before the textures are released, so none is left pointing at a
    // released target. The pointers are reset afterwards, which lets OnDestroy call this again
    // after Finish.
    if (_captureGroup) _captureGroup->SetRenderTargets(nullptr, nullptr);
    if (_oldRenderTarget) Platform::RenderTexture::ReleaseTemporary(_oldRenderTarget);
    if (_newRenderTarget) Platform::RenderTexture::ReleaseTemporary(_newRenderTarget);
    _oldRenderTarget.reset();
    _newRenderTarget.reset();
}

Routine TextureTransition::Transition(std::function<void()> callback) {
    if (_initialDelay > 0) co_await Platform::WaitSeconds(_initialDelay);
    if (_starParticle) _starParticle->Play();
    if (auto* audio = _audioPlayer.Get()) audio->PlayClip("TransitionOldToNew");
    float t = -0.1f;
    // The sweep starts 0.1 s early and ends at least 0.1 s late, so the threshold passes both ends
    // of its range.
    while (t < _transitionTime + 0.1f) {
        t += Platform::Time::deltaTime();
        // Maps time to the range -1 to 1. With a transition time of 2, t = 0 gives -1, t = 1 gives
        // 0 and t = 2 gives 1; the loop ends after t reaches 2.1, at a threshold of at least 1.1.
        const float threshold = t * 2 / _transitionTime - 1;
        _material->SetFloat("_Threshold", threshold);
        if (thresholdObserver) thresholdObserver(threshold);
        if (auto* stars = _starParticle.Get()) {
            const float dt = Platform::Time::deltaTime();
            stars->sceneObject().SetPosition(stars->sceneObject().position() +
                                             Platform::Vector3{_direction.x * dt, _direction.y * dt, 0});
        }
        co_await Platform::NextFrame();
    }
    if (_starParticle) _starParticle->Stop();
    if (_shineParticle) _shineParticle->Play();
    if (_finalDelay > 0) co_await Platform::WaitSeconds(_finalDelay);
    if (_shineParticle) _shineParticle->Stop();
    // The callback starts the next pair's routine; this one ends right after.
    _running = {};
    if (callback) callback();
}

// ---- PhotoModeTestTrigger ----

void PhotoModeTestTrigger::StartTestSequence() {
    if (!Platform::Engine::Current()) return;
    // A second start replaces a test that is still waiting out its delay.
    if (_runningRoutine) StopRoutine(_runningRoutine);
    _runningRoutine = {};
    if (!sceneObject().activeInHierarchy()) return;
    _runningRoutine = StartRoutine(TestRoutine());
}

void PhotoModeTestTrigger::RunTest() {
    StartTestSequence();
}

// Ends the wait and the subscription, but calls nothing on the photo sequence itself.
void PhotoModeTestTrigger::StopTest() {
    if (_runningRoutine) StopRoutine(_runningRoutine);
    _runningRoutine = {};
    Unsubscribe();
}

void PhotoModeTestTrigger::OnDisable() {
    StopTest();
}

void PhotoModeTestTrigger::Update() {
    if (enableHotkey && Platform::Input::GetKeyDown(triggerKey)) StartTestSequence();
}

void PhotoModeTestTrigger::Unsubscribe() {
    _connection.Disconnect();
    _isSubscribed = false;
}

Routine PhotoModeTestTrigger::TestRoutine() {
    if (startDelay > 0) co_await Platform::WaitSeconds(startDelay);
    // Read after the delay, so a sequence assigned during the wait is still used.
    auto* sequence = finalPhotoSequence.Get();
    if (!sequence) co_return;
    // StartTestSequence can restart the routine without unsubscribing; this flag keeps a restart
    // from adding a second handler.
    if (!_isSubscribed) {
        _connection = sequence->SequenceCompleted.Subscribe([this] {
            // The connection and the handle are cleared before the object is switched off, because
            // that leads to OnDisable and StopTest, which then find no routine to stop.
            Unsubscribe();
            _runningRoutine = {};
            if (autoDisableAfterRun) sceneObject().SetActive(false);
        });
        _isSubscribed = true;
    }
    sequence->Play();
}

}  // namespace Quillmoor::HomeDesign
