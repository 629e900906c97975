#pragma once
// PreMatch3AnimatedView: the cover between the start window and the first playable frame. A brush
// wipe uncovers the captured view, then a black strip opens with the level's goals and a character,
// holds for a second and closes; then PreMatch3Finished says the level may begin. The cover does
// not close itself: the hub closes it once the head-up display has been drawn.

#include "core/ui/window.h"
#include "match3/level/board_data.h"
#include "match3_view/windows/quest_view_generator.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/reveal_effect.h"
#include "platform/util/event.h"

#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Core::Modules::Audio {
class AudioPlayer;
}

namespace Quillmoor::Match3::View::Drawn {

// What the cover asks of the hub: a picture of the gameplay view and a background.
class CoverHost {
public:
    virtual ~CoverHost() = default;
    virtual std::shared_ptr<Platform::UI::UiSprite> CaptureGameplayBackgroundForTransition() = 0;
    // A random background of the hub's background layer; none without one.
    virtual std::shared_ptr<Platform::UI::UiSprite> ApplyRandomBackgroundSprite() = 0;
};

class PreMatch3AnimatedView : public Core::Modules::GUI::Window {
public:
    static constexpr float HoldSeconds = 1.0f;

    Platform::Event<> PreMatch3Finished;
    Platform::Event<> PreMatch3Started;

    CoverHost* _gameUi = nullptr;
    Platform::Ref<Platform::SceneObject> _questTemplate;
    Platform::Ref<Platform::SceneObject> _questParent;
    Platform::Ref<Platform::UI::RectTransform> _blackStrip;
    Platform::Ref<Platform::UI::Image> _character;
    std::vector<std::shared_ptr<Platform::UI::UiSprite>> bg;
    Platform::Ref<Platform::UI::Image> _mainBg;
    Platform::Ref<Platform::UI::Image> _transitionPaintBrush;
    // The brush's own art: back on it once the captured board has played, so the full-screen
    // capture is freed.
    std::shared_ptr<Platform::UI::UiSprite> _brushArt;
    Platform::Ref<Platform::UI::RevealEffect> _transitionEffect;
    float _tweenTime = 0.35f;
    std::vector<CharacterImageSet> _characterImages;

    static PreMatch3AnimatedView& Build(Platform::SceneObject& parent);

    using Core::Modules::GUI::Window::Init;
    void Init(const PuzzleQuestData& questData, Core::Modules::Audio::AudioPlayer* audioPlayer,
              const std::string& homeLevelName);
    void Open() override;

    const QuestIconMap& QuestItems() const { return _questItemsToShow; }
    // The effect's completion (the reveal's Completed).
    void OnTransitionComplete();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    CharacterArt _defaults;  // defaultKelvra
    QuestIconMap _questItemsToShow;
    QuestViewGenerator _viewGenerator;
    bool _transitionCompleted = false;
    Platform::ScopedConnection _effectDone;
    Platform::Sequence _strip, _characterMove;
};

}  // namespace Quillmoor::Match3::View::Drawn
