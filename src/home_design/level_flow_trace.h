#pragma once
// Trace hooks at the steps of the level and stage flow. They are called from the home UI, the
// stage, the dialogues and the rewards, and write nothing anywhere: a place to attach a trace
// while developing.

#include <string_view>

namespace Quillmoor::HomeDesign {

class LevelFlowTrace {
public:
    static constexpr std::string_view Tag = "LevelFlow";
    static constexpr std::string_view Source = "LevelFlowTrace";

    static void Log(std::string_view step, std::string_view detail = {}) {
        (void)step;
        (void)detail;
    }
    static void LogWithStack(std::string_view step, std::string_view detail = {}) {
        (void)step;
        (void)detail;
    }
};

}  // namespace Quillmoor::HomeDesign
