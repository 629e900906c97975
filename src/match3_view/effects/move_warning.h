#pragma once
// MoveWarning: the five-moves warning. It pops in over half its clear duration while its text
// fades in, then shrinks and fades out over the other half and completes, once per play. The
// base effect's clear and completion timers do not run for it.

#include "match3_view/effects/effect.h"
#include "platform/text/world_text.h"

namespace Quillmoor::Match3::View::Drawn {

class MoveWarning : public Effect {
public:
    MoveWarning() = default;
    MoveWarning(const MoveWarning& o) : Effect(o), textComponent(o.textComponent) {}

    Platform::Ref<Platform::WorldText> textComponent;
    Platform::Color startColor = Platform::Color::White();

    void Play() override;
    void OnMoveComplete() { Complete(); }
    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void Update() override {}
    void OnDisable() override;

private:
    int _generation = 0;
};

}  // namespace Quillmoor::Match3::View::Drawn
