#pragma once
// AnimationCurve: keys (time, value, in and out tangents) joined by cubic Hermite segments; outside
// the keys the first or last value holds. A curve without keys evaluates to 0 (callers that need a
// fallback check keyCount()).

#include <algorithm>
#include <vector>

namespace Quillmoor::HomeDesign {

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
        std::sort(keys_.begin(), keys_.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
    }
    // From (t0, v0) to (t1, v1) with flat ends.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1) {
        return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
    }

    std::size_t keyCount() const { return keys_.size(); }
    const std::vector<CurveKey>& keys() const { return keys_; }

    float Evaluate(float t) const {
        if (keys_.empty()) return 0;
        if (t <= keys_.front().time) return keys_.front().value;
        if (t >= keys_.back().time) return keys_.back().value;
        for (std::size_t i = 1; i < keys_.size(); ++i) {
            const CurveKey& a = keys_[i - 1];
            const CurveKey& b = keys_[i];
            if (t > b.time) continue;
            const float dt = b.time - a.time;
            if (dt <= 0) return b.value;
            const float s = (t - a.time) / dt, s2 = s * s, s3 = s2 * s;
            return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * a.outTangent * dt +
                   (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * b.inTangent * dt;
        }
        return keys_.back().value;
    }

private:
    std::vector<CurveKey> keys_;
};

}  // namespace Quillmoor::HomeDesign
