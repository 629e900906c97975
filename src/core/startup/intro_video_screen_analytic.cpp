/*
 * Stores two first-time marks for the intro video, one as the component starts and one when
 * playback ends. The end is seen either by the player's event or by a per-frame watch; both call
 * Finished, and MarkOnce makes a second call harmless.
 */
#include "core/startup/intro_video_screen_analytic.h"

#include "platform/prefs/player_prefs.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::HomeDesign::Controllers {

using Platform::PlayerPrefs;

void IntroVideoScreenAnalytic::MarkOnce(const char* key) {
    if (!PlayerPrefs::HasKey(key)) PlayerPrefs::SetInt(key, 1);
}

void IntroVideoScreenAnalytic::Start() {
    MarkOnce(StartKey);
    StartRoutine(Watch(Platform::Ref<IntroVideoScreenAnalytic>(this)));
    if (auto* player = sceneObject().GetComponent<Platform::VideoPlayer>())
        _videoEnd = player->loopPointReached.Subscribe([this](Platform::VideoPlayer&) { Finished(); });
}

void IntroVideoScreenAnalytic::OnDestroy() { _videoEnd.Disconnect(); }

void IntroVideoScreenAnalytic::Finished() {
    MarkOnce(FinishedKey);
    _videoEnd.Disconnect();
}

Platform::Routine IntroVideoScreenAnalytic::Watch(Platform::Ref<IntroVideoScreenAnalytic> self) {
    // The player gets five frames in all to appear and begin, since isPlaying read too early would
    // look like the end.
    for (int i = 0; i < 3; ++i) co_await Platform::EndOfFrame();
    if (!self) co_return;
    Platform::Ref<Platform::VideoPlayer> player = self->sceneObject().GetComponent<Platform::VideoPlayer>();
    for (int i = 0; i < 2; ++i) co_await Platform::EndOfFrame();
    while (player && player->isPlaying()) co_await Platform::EndOfFrame();
    if (self) self->Finished();
}

}  // namespace Quillmoor::HomeDesign::Controllers
