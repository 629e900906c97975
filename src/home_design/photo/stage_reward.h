#pragma once
// The stage reward and the two stage-scene effects beside it.
//   RewardController     - shows a stage's reward: Photo runs the final photo sequence, Classic
//                          completes at once; RewardCompleted once per showing.
//   CameraTimeline       - the reward camera's timeline: keyframes (time, position, orthographic
//                          size) played as one tween sequence; Finished at its end.
//   RewardCamera         - plays its object's timeline, raising CameraFinished at its end.
//   CaptureGroup         - old/new room camera pairs drawn into two targets.
//   TextureTransition    - the old room turning into the new one, pair by pair: a diagonal wipe
//                          ("_Threshold" -1 to 1) with a band, stars, a shine and a sound.
//   PhotoModeTestTrigger - developer component that plays a photo sequence.
// The camera timeline, the transition and the capture group keep out of photo mode.

#include <functional>
#include <memory>
#include <vector>

#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_texture.h"
#include "platform/scene/component.h"
#include "platform/tween/tween.h"
#include "platform/ui/raw_image.h"
#include "platform/util/event.h"

namespace Quillmoor::Core::Modules::Audio {
class AudioPlayer;
}

namespace Quillmoor::HomeDesign {

class FinalPhotoSequence;

enum class RewardSequenceType { Classic = 0, Photo = 1 };

class RewardController : public Platform::Component {
public:
    Platform::Event<> RewardCompleted;
    RewardSequenceType _sequenceType = RewardSequenceType::Classic;
    Platform::Ref<FinalPhotoSequence> _finalPhotoSequence;

    void ShowReward(bool isFirstTime, bool isLoadedBySystem, Core::Modules::Audio::AudioPlayer* audioPlayer = nullptr);
    virtual void OnRewardCompleted();
    void PlayClassicReward() { PlayCameraMovement(); }

    bool isRewardShown() const { return _isRewardShown; }
    bool IsPhotoRoutineRunning() const { return static_cast<bool>(_photoSequenceRoutine); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void PlayPhotoReward();
    void PlayCameraMovement();
    // Listens to the sequence's completion (once; a sequence set after Awake is picked up here).
    void EnsureSubscribed();
    Platform::Routine RunPhotoRoutine(Platform::Ref<FinalPhotoSequence> sequence);

    bool _isRewardShown = false;
    bool _rewardIsFirstTime = false;
    bool _rewardCompletionRaised = false;
    Platform::RoutineHandle _photoSequenceRoutine;
    Platform::Connection _sequenceConnection;
    Platform::Ref<FinalPhotoSequence> _subscribedTo;
};

struct CameraKey {
    float time = 0;
    Platform::Vector3 position;
    float orthographicSize = 5;
};

class CameraTimeline : public Platform::Component {
public:
    std::vector<CameraKey> keys;
    Platform::Ease ease = Platform::Ease::InOutSine;
    Platform::Event<> Finished;

    void Play();
    void Stop();
    bool IsPlaying() const { return _sequence.IsActive(); }

protected:
    void OnDestroy() override { Stop(); }

private:
    Platform::Tween _sequence;
};

class RewardCamera : public Platform::Component {
public:
    Platform::Event<> CameraFinished;
    void PlayTimeline();
    void OnCameraFinished();

protected:
    void Awake() override;
    void OnDestroy() override { _finishedConnection.Disconnect(); }

private:
    Platform::Ref<CameraTimeline> _thisDirector;
    Platform::Connection _finishedConnection;
};

class CaptureGroup : public Platform::Component {
public:
    Platform::Ref<Platform::SceneObject> _initialStage;
    Platform::Ref<Platform::SceneObject> _newStage;
    std::vector<Platform::Ref<Platform::Camera>> _oldSceneCameras;
    std::vector<Platform::Ref<Platform::Camera>> _newSceneCameras;

    void Init();
    bool GetImages(int index);
    void SetRenderTargets(const std::shared_ptr<Platform::RenderTexture>& newRenderTarget,
                          const std::shared_ptr<Platform::RenderTexture>& oldRenderTarget);
    void SyncCameras();
    std::size_t pairCount() const { return std::min(_oldSceneCameras.size(), _newSceneCameras.size()); }

protected:
    void Awake() override { Init(); }

private:
    void SetPair(std::size_t i, bool enabled);
};

class TextureTransition : public Platform::Component {
public:
    static constexpr int TargetWidth = 1280;
    static constexpr int TargetHeight = 720;

    Platform::Event<> TransitionFinished;
    Platform::Ref<Platform::ParticleSystem> _starParticle;
    Platform::Ref<Platform::ParticleSystem> _shineParticle;
    Platform::Ref<CaptureGroup> _captureGroup;
    Platform::Ref<Platform::UI::RawImage> _image;
    Platform::Ref<Platform::UI::RawImage> _backImage;
    int _index = 0;
    float _initialDelay = 0.5f;
    float _finalDelay = 1.0f;
    float _transitionTime = 2.0f;

    void Play();
    void SetAudioPlayer(Core::Modules::Audio::AudioPlayer* audioPlayer);

    const std::shared_ptr<Platform::Material>& material() const { return _material; }
    // Each "_Threshold" set while a pair runs (tests read the sweep).
    std::function<void(float)> thresholdObserver;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Platform::Routine Transition(std::function<void()> callback);
    void Finish();
    void ReleaseTargets();

    std::shared_ptr<Platform::Material> _material;
    Platform::Ref<Core::Modules::Audio::AudioPlayer> _audioPlayer;
    Platform::Vector3 _direction;
    Platform::Vector3 _initPos;
    std::shared_ptr<Platform::RenderTexture> _oldRenderTarget;
    std::shared_ptr<Platform::RenderTexture> _newRenderTarget;
    Platform::RoutineHandle _running;
};

class PhotoModeTestTrigger : public Platform::Component {
public:
    Platform::Ref<FinalPhotoSequence> finalPhotoSequence;
    bool autoDisableAfterRun = true;
    float startDelay = 0.5f;
    bool logDebugMessages = true;
    Platform::KeyCode triggerKey = Platform::KeyCode::P;
    bool enableHotkey = false;

    void RunTest();
    void StopTest();
    void StartTestSequence();

protected:
    void OnEnable() override { StartTestSequence(); }
    void OnDisable() override;
    void Update() override;

private:
    Platform::Routine TestRoutine();
    void Unsubscribe();

    Platform::RoutineHandle _runningRoutine;
    bool _isSubscribed = false;
    Platform::Connection _connection;
};

}  // namespace Quillmoor::HomeDesign
