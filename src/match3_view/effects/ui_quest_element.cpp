#include "match3_view/effects/ui_quest_element.h"

#include "platform/scene/scene_object.h"

#include <string>

namespace Quillmoor::Match3::View::Drawn {

void UiQuestElement::RemapRefs(const Platform::RefRemapper& r) {
    r.Remap(doneCheck);
    r.Remap(questCount);
    r.Remap(hitParticle);
}

void UiQuestElement::Init(std::int32_t count) {
    if (doneCheck) doneCheck->SetActive(false);
    SetCount(count);
}

void UiQuestElement::SetCount(std::int32_t count) {
    if (count == _count) return;
    _count = count;
    if (questCount) questCount->SetText(std::to_string(count));
    ++_hits;
    if (hitParticle) hitParticle->Play();
    if (count <= 0) QuestDone();
}

void UiQuestElement::QuestDone() {
    if (doneCheck) doneCheck->SetActive(true);
    if (questCount) questCount->sceneObject().SetActive(false);
}

}  // namespace Quillmoor::Match3::View::Drawn
