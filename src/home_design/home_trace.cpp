/*
 * Holds one replaceable sink for trace steps and one for events, looked up at each report.
 */
#include "home_design/home_trace.h"

#include "core/logging/log.h"

namespace Quillmoor::HomeDesign {

namespace {
// A function-local static is built on first use, so a sink set during static initialisation finds
// it ready.
LevelFlowTrace::Sink& TraceSink() {
    static LevelFlowTrace::Sink sink;
    return sink;
}
Analytics::Sink& EventSink() {
    static Analytics::Sink sink;
    return sink;
}
}  // namespace

void LevelFlowTrace::Step(const std::string& step, const std::string& detail) {
    if (TraceSink()) {
        TraceSink()(step, detail);
        return;
    }
    // An empty detail adds no trailing blank.
    Logger::Log::Info("LevelFlow", detail.empty() ? step : step + " " + detail);
}

void LevelFlowTrace::SetSink(Sink sink) { TraceSink() = std::move(sink); }

void Analytics::ReportEvent(const std::string& eventName) {
    if (EventSink()) EventSink()(eventName);
}

void Analytics::SetSink(Sink sink) { EventSink() = std::move(sink); }

}  // namespace Quillmoor::HomeDesign
