/*
 * Turns a JSON script into load and show entries and plays them back as an ad library's answers.
 * AdScript::Parse checks the whole text and throws at the first fault, so no half-read script
 * reaches a backend. Requests and shows each take the next entry through their own counter.
 * Callbacks go through ScheduleAdAnswer, which delays them by at least one frame and drops them
 * once the backend is destroyed. A show is a chain: each step, when it fires, schedules the one
 * after it.
 */
#include "platform/ads/scripted_ad_backend.h"

#include "platform/tasks/frame_scheduler.h"
#include "platform/util/diag.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Quillmoor::Platform {

using nlohmann::json;

namespace {

// [[noreturn]] lets ReadEvent end on a call to this without returning a value. `where` is the path
// of the entry, as in shows[1].steps[0].
[[noreturn]] void Bad(const std::string& where, const std::string& what) { throw AdScriptError(where + ": " + what); }

// Without either key the default of one frame stands. An explicit 0 in either unit also ends up as
// one frame, because ScheduleAdAnswer raises the count to at least 1.
AdDelay ReadDelay(const json& j, const std::string& where) {
    AdDelay d;
    if (j.contains("delayFrames") && j.contains("delayMs")) Bad(where, "give delayFrames or delayMs, not both");
    if (j.contains("delayFrames")) {
        const json& v = j["delayFrames"];
        // The type is tested before the value, so 1.5 or a text is refused with this message. The
        // upper limit also keeps the value within int for the get below.
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 1000000)
            Bad(where, "delayFrames must be a whole number from 0 to 1000000");
        d.frames = v.get<int>();
    }
    if (j.contains("delayMs")) {
        const json& v = j["delayMs"];
        if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 3.6e6)
            Bad(where, "delayMs must be a number from 0 to 3600000");
        d.milliseconds = v.get<double>();
        d.frames = 0;
    }
    return d;
}

std::string ReadText(const json& j, const char* key, const std::string& where) {
    if (!j.contains(key)) return {};
    if (!j[key].is_string()) Bad(where, std::string(key) + " must be a text");
    return j[key].get<std::string>();
}

// Without this a misspelled "delayFrame" would be ignored and quietly mean one frame. Callers
// check that j is an object first, since key() throws for array elements.
void CheckKeys(const json& j, std::initializer_list<const char*> allowed, const std::string& where) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; }))
            Bad(where, "unknown key \"" + it.key() + "\"");
    }
}

AdScriptLoad ReadLoad(const json& j, const std::string& where) {
    if (!j.is_object()) Bad(where, "a load must be an object");
    CheckKeys(j, {"result", "adId", "error", "delayFrames", "delayMs"}, where);
    AdScriptLoad load;
    std::string result = j.contains("result") ? ReadText(j, "result", where) : "success";
    if (result == "success") load.result = AdScriptLoad::Result::Success;
    else if (result == "fail") load.result = AdScriptLoad::Result::Fail;
    else if (result == "never") load.result = AdScriptLoad::Result::Never;
    else Bad(where, "result must be \"success\", \"fail\" or \"never\"");
    load.adId = ReadText(j, "adId", where);
    load.error = ReadText(j, "error", where);
    load.delay = ReadDelay(j, where);
    return load;
}

AdScriptStep::Event ReadEvent(const std::string& name, const std::string& where) {
    if (name == "impression") return AdScriptStep::Event::Impression;
    if (name == "click") return AdScriptStep::Event::Click;
    if (name == "rewarded") return AdScriptStep::Event::Rewarded;
    if (name == "closed") return AdScriptStep::Event::Closed;
    if (name == "failed") return AdScriptStep::Event::Failed;
    Bad(where, "event must be impression, click, rewarded, closed or failed, got \"" + name + "\"");
}

AdScriptStep ReadStep(const json& j, const std::string& where) {
    AdScriptStep step;
    // The short form keeps the defaults: one frame of delay, the shown ad id, and Completed if the
    // event is closed.
    if (j.is_string()) {
        step.event = ReadEvent(j.get<std::string>(), where);
        return step;
    }
    if (!j.is_object()) Bad(where, "a step must be an event name or an object");
    CheckKeys(j, {"event", "state", "message", "adId", "delayFrames", "delayMs"}, where);
    if (!j.contains("event")) Bad(where, "a step needs \"event\"");
    step.event = ReadEvent(ReadText(j, "event", where), where);
    if (j.contains("state")) {
        if (step.event != AdScriptStep::Event::Closed) Bad(where, "only closed takes a state");
        std::string state = ReadText(j, "state", where);
        if (state == "Completed") step.state = AdCompletionState::Completed;
        else if (state == "Skipped") step.state = AdCompletionState::Skipped;
        else if (state == "Unknown") step.state = AdCompletionState::Unknown;
        else Bad(where, "state must be Completed, Skipped or Unknown");
    }
    step.message = ReadText(j, "message", where);
    // Set only when the key is there, so an explicit empty adId is reported as an empty id, while
    // a missing one falls back to the id shown.
    if (j.contains("adId")) step.adId = ReadText(j, "adId", where);
    step.delay = ReadDelay(j, where);
    return step;
}

}  // namespace

AdScript AdScript::Parse(const std::string& jsonText) {
    json j;
    try {
        j = json::parse(jsonText);
    } catch (const json::parse_error& e) {
        throw AdScriptError(std::string("not JSON: ") + e.what());
    }
    if (!j.is_object()) Bad("script", "must be a JSON object");
    CheckKeys(j, {"loads", "shows", "watch"}, "script");
    AdScript script;
    auto arrayOf = [&](const char* key) -> const json* {
        if (!j.contains(key)) return nullptr;
        if (!j[key].is_array()) Bad("script", std::string(key) + " must be an array");
        return &j[key];
    };
    if (const json* loads = arrayOf("loads")) {
        for (std::size_t i = 0; i < loads->size(); ++i)
            script.loads.push_back(ReadLoad((*loads)[i], "loads[" + std::to_string(i) + "]"));
    }
    if (const json* shows = arrayOf("shows")) {
        for (std::size_t i = 0; i < shows->size(); ++i) {
            std::string where = "shows[" + std::to_string(i) + "]";
            const json& s = (*shows)[i];
            if (!s.is_object()) Bad(where, "a show must be an object");
            CheckKeys(s, {"steps"}, where);
            AdScriptShow show;
            if (s.contains("steps")) {
                if (!s["steps"].is_array()) Bad(where, "steps must be an array");
                for (std::size_t k = 0; k < s["steps"].size(); ++k)
                    show.steps.push_back(ReadStep(s["steps"][k], where + ".steps[" + std::to_string(k) + "]"));
            }
            script.shows.push_back(std::move(show));
        }
    }
    if (const json* watch = arrayOf("watch")) {
        for (std::size_t i = 0; i < watch->size(); ++i) {
            if (!(*watch)[i].is_string()) Bad("watch[" + std::to_string(i) + "]", "must be a zone name");
            script.watch.push_back((*watch)[i].get<std::string>());
        }
    }
    return script;
}

// The closure holds the token weakly and checks it when it fires. Both tests are needed: lock
// fails once the token is freed, and the flag covers a token still held elsewhere, as
// StandInAdView does after its backend is destroyed.
void ScheduleAdAnswer(const AdDelay& delay, const detail::AliveToken& alive, std::function<void()> fn) {
    auto& scheduler = FrameScheduler::Require();
    std::weak_ptr<bool> weak = alive;
    auto guarded = [weak, fn = std::move(fn)] {
        auto life = weak.lock();
        if (life && *life) fn();
    };
    // Milliseconds win when above 0: 300 becomes 0.3 seconds of real time. Otherwise frames count
    // from now: with FrameCount() at 100, 2 frames give frame 102, and both 0 and 1 give 101.
    if (delay.milliseconds > 0) {
        scheduler.AtRealTime(delay.milliseconds / 1000.0, std::move(guarded));
    } else {
        // Never within the call that asked: at least the next frame.
        scheduler.AtFrame(scheduler.FrameCount() + std::max(1, delay.frames), std::move(guarded));
    }
}

ScriptedAdBackend::ScriptedAdBackend(AdScript script) : script_(std::move(script)) {}

ScriptedAdBackend::~ScriptedAdBackend() { *alive_ = false; }

void ScriptedAdBackend::RequestRewardedAd(const std::string& placementId, LoadSuccess onSuccess, LoadFailure onFailure) {
    requests_.push_back(placementId);
    AdScriptLoad load;
    // Past the end of the script the default entry stays: success after one frame.
    if (nextLoad_ < script_.loads.size()) load = script_.loads[nextLoad_];
    ++nextLoad_;
    if (load.result == AdScriptLoad::Result::Never) return;
    if (load.result == AdScriptLoad::Result::Fail) {
        ScheduleAdAnswer(load.delay, alive_, [onFailure, error = load.error] {
            if (onFailure) onFailure(error);
        });
        return;
    }
    // The number counts generated ids, not requests: after a load with adId "a1" and a failed one,
    // a third load without adId gets scripted-1.
    std::string adId = load.adId.empty() ? "scripted-" + std::to_string(++generated_) : load.adId;
    ScheduleAdAnswer(load.delay, alive_, [onSuccess, adId] {
        if (onSuccess) onSuccess(adId);
    });
}

// The id is not checked against earlier loads. An entry with no steps calls nothing back, unlike a
// show past the end of the script, which gets the two default steps below.
void ScriptedAdBackend::ShowRewardedAd(const std::string& adId, RewardedAdCallbacks callbacks) {
    shows_.push_back(adId);
    auto show = std::make_shared<AdScriptShow>();
    if (nextShow_ < script_.shows.size()) {
        *show = script_.shows[nextShow_];
    } else {
        AdScriptStep rewarded, closed;
        rewarded.event = AdScriptStep::Event::Rewarded;
        closed.event = AdScriptStep::Event::Closed;
        show->steps = {rewarded, closed};
    }
    ++nextShow_;
    PlayStep(std::move(show), 0, adId, std::make_shared<RewardedAdCallbacks>(std::move(callbacks)));
}

// Delays add up along the chain: three default steps asked for at frame 10 fire at frames 11, 12
// and 13. Capturing `this` relies on ScheduleAdAnswer dropping the closure once the destructor has
// cleared the flag.
void ScriptedAdBackend::PlayStep(std::shared_ptr<AdScriptShow> show, std::size_t index, std::string adId,
                                 std::shared_ptr<RewardedAdCallbacks> callbacks) {
    if (index >= show->steps.size()) return;
    const AdScriptStep step = show->steps[index];
    ScheduleAdAnswer(step.delay, alive_, [this, show, index, adId, callbacks, step] {
        // An adId in the step counts for this step alone; the next step is given the id that was
        // shown.
        const std::string& id = step.adId ? *step.adId : adId;
        // The next step is scheduled first, so a callback that throws cannot stop the view.
        PlayStep(show, index + 1, adId, callbacks);
        // From here only captured values are used, no members. If a callback destroys the backend,
        // the next step, already scheduled, is dropped by the token.
        switch (step.event) {
            case AdScriptStep::Event::Impression:
                if (callbacks->onImpression) callbacks->onImpression(id);
                break;
            case AdScriptStep::Event::Click:
                if (callbacks->onClick) callbacks->onClick(id);
                break;
            case AdScriptStep::Event::Rewarded:
                if (callbacks->onRewarded) callbacks->onRewarded(id);
                break;
            case AdScriptStep::Event::Closed:
                if (callbacks->onClosed) callbacks->onClosed(id, step.state);
                break;
            case AdScriptStep::Event::Failed:
                if (callbacks->onFailed) callbacks->onFailed(id, step.message);
                break;
        }
    });
}

}  // namespace Quillmoor::Platform
