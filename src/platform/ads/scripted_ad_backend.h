#pragma once
// The scripted ad backend ("scripted"): headless runs and tests. Loads answer one script entry
// each, in request order; views play one script entry each, in show order. When the script runs
// out, loads succeed and views end rewarded, then closed as Completed (both after one frame).
//
// Script (JSON text, `AdScript::Parse`):
//   { "loads": [ {"result": "success", "adId": "a1", "delayFrames": 2},
//                {"result": "fail", "error": "no fill", "delayMs": 300},
//                {"result": "never"} ],
//     "shows": [ {"steps": ["impression", "rewarded", {"event": "closed", "state": "Skipped"}]},
//                {"steps": [{"event": "failed", "message": "", "delayMs": 50}]},
//                {"steps": []} ],
//     "watch": ["MainPage", "Match3Finish"] }
// A step is a name ("impression", "click", "rewarded", "closed", "failed") or an object with
// "event" and optionally "state" (closed: "Completed", "Skipped", "Unknown"), "message" (failed),
// "adId" (another ad id than the one shown), "delayFrames" or "delayMs" (after the step before;
// default one frame). "watch" is not read by the backend: it is the order in which a developer
// run presses the watch buttons. A load without "result" succeeds; without "adId" it gets
// "scripted-<n>".
// Parse throws AdScriptError naming what is wrong.

#include "platform/ads/ad_backend.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quillmoor::Platform {

class AdScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AdDelay {
    int frames = 1;
    double milliseconds = 0;  // used instead of frames when above 0
};

struct AdScriptLoad {
    enum class Result { Success, Fail, Never };
    Result result = Result::Success;
    std::string adId;  // empty: "scripted-<n>"
    std::string error;
    AdDelay delay;
};

struct AdScriptStep {
    enum class Event { Impression, Click, Rewarded, Closed, Failed };
    Event event = Event::Closed;
    AdCompletionState state = AdCompletionState::Completed;
    std::string message;
    std::optional<std::string> adId;
    AdDelay delay;
};

struct AdScriptShow {
    std::vector<AdScriptStep> steps;
};

struct AdScript {
    std::vector<AdScriptLoad> loads;
    std::vector<AdScriptShow> shows;
    std::vector<std::string> watch;

    static AdScript Parse(const std::string& jsonText);
};

class ScriptedAdBackend : public AdBackend {
public:
    explicit ScriptedAdBackend(AdScript script = {});
    ~ScriptedAdBackend() override;

    std::string_view Name() const override { return "scripted"; }
    void SetUserConsent(bool consent) override { consent_ = consent; }
    void RequestRewardedAd(const std::string& placementId, LoadSuccess onSuccess, LoadFailure onFailure) override;
    void ShowRewardedAd(const std::string& adId, RewardedAdCallbacks callbacks) override;

    const AdScript& script() const { return script_; }
    std::optional<bool> consent() const { return consent_; }
    const std::vector<std::string>& requestedPlacements() const { return requests_; }
    const std::vector<std::string>& shownAdIds() const { return shows_; }

private:
    void PlayStep(std::shared_ptr<AdScriptShow> show, std::size_t index, std::string adId,
                  std::shared_ptr<RewardedAdCallbacks> callbacks);

    AdScript script_;
    std::size_t nextLoad_ = 0;
    std::size_t nextShow_ = 0;
    std::uint64_t generated_ = 0;
    std::optional<bool> consent_;
    std::vector<std::string> requests_;
    std::vector<std::string> shows_;
    detail::AliveToken alive_ = detail::MakeAliveToken();
};

// Runs fn after the delay on the frame clock (never within this call); dropped when alive is gone.
void ScheduleAdAnswer(const AdDelay& delay, const detail::AliveToken& alive, std::function<void()> fn);

}  // namespace Quillmoor::Platform
