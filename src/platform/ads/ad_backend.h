#pragma once
// The rewarded-video ad library, as the game's ad manager uses it, with backends chosen by name
// like SDL's drivers:
//   "standin"   - the desktop stand-in: loads succeed after a short delay; a view plays the game's
//                 own short clip full-screen with a countdown and a Skip button (standin_ad_backend.h)
//   "scripted"  - headless runs and tests: loads and views answer as an AdScript says (scripted_ad_backend.h)
//   "recording" - tests: keeps every call and lets the test answer it (recording_ad_backend.h)
// The test backends are only made when asked for by name; nothing falls back to them.
//
// Contract of every backend: main thread only; callbacks run on the main thread and never inside
// the call that started them; each callback names the ad id it is about.
//   SetUserConsent(consent)
//   RequestRewardedAd(placementId, onSuccess(adId), onFailure(error))  - at most one of the two, maybe never
//   ShowRewardedAd(adId, callbacks) - impression, click, closed(state), failed(message), rewarded,
//                                     in whatever order and number the library sends them
// AdLibrary holds the app's one backend (set at boot).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Platform {

enum class AdCompletionState : int { Completed = 0, Skipped = 1, Unknown = 2 };

std::string_view ToString(AdCompletionState state);

struct RewardedAdCallbacks {
    std::function<void(const std::string& adId)> onImpression;
    std::function<void(const std::string& adId)> onClick;
    std::function<void(const std::string& adId, AdCompletionState state)> onClosed;
    std::function<void(const std::string& adId, const std::string& message)> onFailed;
    std::function<void(const std::string& adId)> onRewarded;
};

class AdBackend {
public:
    using LoadSuccess = std::function<void(const std::string& adId)>;
    using LoadFailure = std::function<void(const std::string& error)>;

    virtual ~AdBackend() = default;
    virtual std::string_view Name() const = 0;
    virtual void SetUserConsent(bool consent) { (void)consent; }
    virtual void RequestRewardedAd(const std::string& placementId, LoadSuccess onSuccess, LoadFailure onFailure) = 0;
    virtual void ShowRewardedAd(const std::string& adId, RewardedAdCallbacks callbacks) = 0;
};

class AdBackends {
public:
    using Factory = std::function<std::unique_ptr<AdBackend>()>;
    static void Register(std::string name, Factory factory);
    // Throws std::invalid_argument for an unknown name.
    static std::unique_ptr<AdBackend> Create(const std::string& name);
    static std::vector<std::string> Names();
};

class AdLibrary {
public:
    // The app's backend; nullptr until one is set.
    static AdBackend* Current();
    static void Use(std::unique_ptr<AdBackend> backend);
    static void Use(const std::string& name) { Use(AdBackends::Create(name)); }
    // The reset point: no backend.
    static void ResetForTests();
};

namespace detail {
// Liveness of a backend for the answers it scheduled: an answer whose backend is gone is dropped.
using AliveToken = std::shared_ptr<bool>;
inline AliveToken MakeAliveToken() { return std::make_shared<bool>(true); }
}  // namespace detail

}  // namespace Quillmoor::Platform
