#pragma once
// Two small services the home game reports through, filled by the app at boot:
//   LevelFlowTrace::Step(step, detail) - one line of the level-flow trace ("DlgManager.PlayBlock ...")
//   Analytics::ReportEvent(name)       - a design event ("Tutorial:Home:Start:3")
// Without a sink the trace goes to the home log and events are dropped. Main thread only.

#include <functional>
#include <string>

namespace Quillmoor::HomeDesign {

class LevelFlowTrace {
public:
    using Sink = std::function<void(const std::string& step, const std::string& detail)>;
    static void Step(const std::string& step, const std::string& detail = {});
    // nullptr restores the home log.
    static void SetSink(Sink sink);
};

class Analytics {
public:
    using Sink = std::function<void(const std::string& eventName)>;
    static void ReportEvent(const std::string& eventName);
    static void SetSink(Sink sink);
};

}  // namespace Quillmoor::HomeDesign
