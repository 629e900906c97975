#pragma once
// The splash scene's hand-off: loads the next scene in build order with activation held, plays the
// splash video, gives the app-update check its time, runs the characters-download gate and only
// then lets the next scene in.

#include "core/startup/app_update_check.h"
#include "core/startup/characters_download_required.h"
#include "platform/scene/async_operation.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tasks/routine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"
#include "platform/video/video_player.h"

#include <memory>

namespace Quillmoor::Utilities {

class GoToNextSceneAfterVideo : public Platform::Component {
public:
    Platform::Ref<Platform::VideoPlayer> _videoPlayer;
    // What the video is drawn through; its alpha is the video's opacity.
    Platform::Ref<Platform::UI::CanvasGroup> _videoSurface;
    float _delayAfterVideoFinish = 0.1f;
    float _serverWaitTimeoutSeconds = 4;
    float _fadeDuration = 1;
    // A video that never prepares nor shows a frame lets the splash go on after this long.
    float _videoPrepareTimeoutSeconds = 5;
    Platform::Ref<HomeDesign::Controllers::AppUpdateCheck> appUpdate;
    Platform::Ref<CharactersDownload::CharactersDownloadRequired> charactersDownloadRequired;
    Platform::Ref<Platform::UI::TextLabel> _connectingStatusText;
    Platform::Ref<Platform::SceneObject> _statusCanvasRoot;

    static constexpr float MinUpdateWaitSeconds = 0.35f;
    static constexpr float ExtraUpdateWaitSeconds = 6;

    float timer = 0;
    bool videoFinished = false;

    bool TransitionStarted() const { return _transitionStarted; }
    bool HandOffDone() const { return _handOffDone; }
    int HandOffStarts() const { return _handOffStarts; }
    const std::shared_ptr<Platform::AsyncOperation>& LoadOperation() const { return _asyncLoadOperation; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ApplyFullAudioLevels();
    void TryStartPlayback();
    void StartHandOff();
    static Platform::Routine HandOff(Platform::Ref<GoToNextSceneAfterVideo> self);
    static Platform::Routine UpdateWait(Platform::Ref<GoToNextSceneAfterVideo> self);
    static Platform::Routine PrepareWatchdog(Platform::Ref<GoToNextSceneAfterVideo> self);

    bool _transitionStarted = false;
    bool _handOffDone = false;
    int _handOffStarts = 0;
    std::shared_ptr<Platform::AsyncOperation> _asyncLoadOperation;
    Platform::ScopedConnection _prepared, _frameReady, _endReached;
};

}  // namespace Quillmoor::Utilities
