#include "platform/tween/ease.h"

#include <cmath>

namespace Quillmoor::Platform {

namespace {
constexpr double kPi = 3.14159265358979323846;

double Elastic(double t, double amplitude, double period, bool in) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    double a = amplitude < 1 ? 1 : amplitude;
    double s = period / (2 * kPi) * std::asin(1 / a);
    if (in) {
        double u = t - 1;
        return -(a * std::pow(2, 10 * u) * std::sin((u - s) * 2 * kPi / period));
    }
    return a * std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}
}  // namespace

float EvaluateEase(Ease ease, float tf, const EaseParams& p) {
    const double t = tf;
    const double s = p.overshoot;
    switch (ease) {
        case Ease::Linear:
            return tf;
        case Ease::InSine:
            return float(1 - std::cos(t * kPi / 2));
        case Ease::OutSine:
            return float(std::sin(t * kPi / 2));
        case Ease::InOutSine:
            return float(-(std::cos(kPi * t) - 1) / 2);
        case Ease::InQuad:
            return float(t * t);
        case Ease::OutQuad:
            return float(1 - (1 - t) * (1 - t));
        case Ease::InOutQuad:
            return float(t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2);
        case Ease::InCubic:
            return float(t * t * t);
        case Ease::OutCubic:
            return float(1 - std::pow(1 - t, 3));
        case Ease::InOutCubic:
            return float(t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2);
        case Ease::InQuart:
            return float(t * t * t * t);
        case Ease::OutQuart:
            return float(1 - std::pow(1 - t, 4));
        case Ease::InExpo:
            return float(t <= 0 ? 0 : std::pow(2, 10 * t - 10));
        case Ease::OutExpo:
            return float(t >= 1 ? 1 : 1 - std::pow(2, -10 * t));
        case Ease::InOutExpo:
            if (t <= 0 || t >= 1) return tf;
            return float(t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2);
        case Ease::InOutQuart:
            return float(t < 0.5 ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4) / 2);
        case Ease::InBack:
            return float(t * t * ((s + 1) * t - s));
        case Ease::OutBack: {
            double u = t - 1;
            return float(u * u * ((s + 1) * u + s) + 1);
        }
        case Ease::InOutBack: {
            double s2 = s * 1.525;
            if (t < 0.5) return float(std::pow(2 * t, 2) * ((s2 + 1) * 2 * t - s2) / 2);
            double u = 2 * t - 2;
            return float((u * u * ((s2 + 1) * u + s2) + 2) / 2);
        }
        case Ease::InElastic:
            return float(Elastic(t, p.amplitude, p.period > 0 ? p.period : 0.3, true));
        case Ease::OutElastic:
            return float(Elastic(t, p.amplitude, p.period > 0 ? p.period : 0.3, false));
        case Ease::InOutElastic: {
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            double period = p.period > 0 ? p.period : 0.45;
            // Both halves are the in/out curves squeezed into half the time.
            if (t < 0.5) return float(Elastic(2 * t, p.amplitude, period, true) / 2);
            return float(0.5 + Elastic(2 * t - 1, p.amplitude, period, false) / 2);
        }
    }
    return tf;
}

const char* EaseName(Ease ease) {
    switch (ease) {
        case Ease::Linear:
            return "Linear";
        case Ease::InSine:
            return "InSine";
        case Ease::OutSine:
            return "OutSine";
        case Ease::InOutSine:
            return "InOutSine";
        case Ease::InQuad:
            return "InQuad";
        case Ease::OutQuad:
            return "OutQuad";
        case Ease::InOutQuad:
            return "InOutQuad";
        case Ease::InCubic:
            return "InCubic";
        case Ease::OutCubic:
            return "OutCubic";
        case Ease::InOutCubic:
            return "InOutCubic";
        case Ease::InQuart:
            return "InQuart";
        case Ease::OutQuart:
            return "OutQuart";
        case Ease::InOutQuart:
            return "InOutQuart";
        case Ease::InBack:
            return "InBack";
        case Ease::OutBack:
            return "OutBack";
        case Ease::InOutBack:
            return "InOutBack";
        case Ease::InElastic:
            return "InElastic";
        case Ease::OutElastic:
            return "OutElastic";
        case Ease::InOutElastic:
            return "InOutElastic";
        case Ease::InExpo:
            return "InExpo";
        case Ease::OutExpo:
            return "OutExpo";
        case Ease::InOutExpo:
            return "InOutExpo";
    }
    return nullptr;
}

}  // namespace Quillmoor::Platform
