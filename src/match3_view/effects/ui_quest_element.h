#pragma once
// UiQuestElement: one goal counter of the level windows. A change of count shows the number
// and plays the hit particles; a count of 0 or below shows the check mark in place of it.

#include "platform/render/particle_system.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/text_label.h"

#include <cstdint>

namespace Quillmoor::Match3::View::Drawn {

class UiQuestElement : public Platform::Component {
public:
    UiQuestElement() = default;
    UiQuestElement(const UiQuestElement& o)
        : Platform::Component(o), doneCheck(o.doneCheck), questCount(o.questCount), hitParticle(o.hitParticle) {}
    void RemapRefs(const Platform::RefRemapper& r) override;

    Platform::Ref<Platform::SceneObject> doneCheck;
    Platform::Ref<Platform::UI::TextLabel> questCount;
    Platform::Ref<Platform::ParticleSystem> hitParticle;

    void Init(std::int32_t count);
    void SetCount(std::int32_t count);
    void QuestDone();

    std::int32_t Count() const { return _count; }
    std::int32_t HitsPlayed() const { return _hits; }

private:
    std::int32_t _count = 0;
    std::int32_t _hits = 0;
};

}  // namespace Quillmoor::Match3::View::Drawn
