#pragma once
// Easing curves over normalised time: Evaluate(ease, 0) == 0 and Evaluate(ease, 1) == 1 for
// every curve; back and elastic curves overshoot in between.

namespace Quillmoor::Platform {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InExpo,
    OutExpo,
    InOutExpo,
};

// Shape parameters. `overshoot` is used by the back curves (1.70158 is the classic amount),
// `amplitude` and `period` by the elastic ones (period 0 picks the classic 0.3, or 0.45 for
// InOutElastic; an amplitude below 1 is treated as 1).
struct EaseParams {
    float overshoot = 1.70158f;
    float amplitude = 1.0f;
    float period = 0.0f;
};

float EvaluateEase(Ease ease, float t, const EaseParams& params = {});

// The member's name ("InOutSine"), for messages and test output.
const char* EaseName(Ease ease);

}  // namespace Quillmoor::Platform
