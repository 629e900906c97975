/*
 * Estimates the points of each operation from its distinct cells, its cascade and the size of its
 * match, then holds the sum against the gain the server reported. If the two agree, each scoring
 * operation keeps its own share; if they differ, the whole gain falls on the last scoring
 * operation. The result has the same indices as the operations, so a step can be looked up by
 * operation index.
 */
#include "online/replay/online_score_presentation.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace Quillmoor::Online {

namespace {

// Any JSON number as a 64-bit integer; the estimate works in 64 bits so no turn overflows it.
std::int64_t Whole(const Json& object, const char* name) {
    const Json* m = JsonRead::Member(object, name);
    if (!m || !m->is_number()) return 0;
    return m->is_number_float() ? static_cast<std::int64_t>(m->get<double>()) : m->get<std::int64_t>();
}

}  // namespace

std::vector<std::int32_t> OnlineScorePresentation::BuildSteps(const Json* operations, std::int32_t gain) {
    if (!operations || !operations->is_array()) return {};
    const std::size_t count = operations->size();
    std::vector<std::int64_t> points(count, 0);
    if (gain < 1) return std::vector<std::int32_t>(count, 0);

    std::set<std::string> seen;
    std::map<std::int64_t, std::size_t> firstClear;
    std::map<std::int64_t, std::int64_t> largestMatch;
    std::ptrdiff_t lastScoring = -1;

    for (std::size_t i = 0; i < count; ++i) {
        const Json& op = (*operations)[i];
        const std::string kind = JsonRead::String(op, "op").value_or("");
        const bool clear = kind == "clear";
        if (!clear && kind != "booster_activate") continue;
        const std::int64_t k = std::max<std::int64_t>(0, Whole(op, "cascade"));
        const Json* cells = JsonRead::Array(op, clear ? "cells" : "removedCells");
        std::int64_t fresh = 0;
        if (cells)
            for (const Json& cell : *cells) {
                if (!cell.is_array() || cell.size() < 2) continue;
                // The key includes the cascade: a cell listed by two operations of one cascade
                // counts once, but counts again in a later cascade.
                if (seen.insert(std::to_string(k) + ":" + cell[0].dump() + ":" + cell[1].dump()).second) ++fresh;
            }
        if (fresh == 0) continue;
        // Three fresh cells in cascade 1 give 3 * 2 * 10 = 60 for a clear and 120 for a booster.
        points[i] = fresh * (k + 1) * (clear ? 10 : 20);
        if (clear) {
            firstClear.emplace(k, i);
            auto& largest = largestMatch.try_emplace(k, 0).first->second;
            largest = std::max(largest, Whole(op, "matchSize"));
        }
        lastScoring = static_cast<std::ptrdiff_t>(i);
    }

    for (const auto& [k, size] : largestMatch) {
        const std::int64_t bonus = size >= 5 ? 30 : size == 4 ? 10 : 0;
        // Paid once per cascade, on its first clear: a largest match of 4 in cascade 1 adds 10 * 2
        // = 20.
        points[firstClear[k]] += bonus * (k + 1);
    }

    std::int64_t sum = 0;
    for (auto p : points) sum += p;
    if (sum != gain) {
        std::fill(points.begin(), points.end(), 0);
        if (lastScoring >= 0) points[static_cast<std::size_t>(lastScoring)] = gain;
    }

    // Cumulative, and never past the gain: the corrected estimate already sums to it.
    std::vector<std::int32_t> steps(count, 0);
    std::int64_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Points of 60, 0, 20 become steps of 60, 0, 80; the zero stays because it means that no
        // score is shown there.
        if (points[i] == 0) continue;
        total += points[i];
        steps[i] = static_cast<std::int32_t>(total);
    }
    return steps;
}

}  // namespace Quillmoor::Online
