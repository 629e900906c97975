#pragma once
// The app-update check of the splash: while the splash video plays it fetches this market's
// release file from the game server's web host (4 s at most, 256 KiB at most) and decides whether
// the installed build is out of date. An optional update is offered once per release (until "next
// time"); a forced one shows the popup without that button and holds start-up for good. BeginCheck
// makes the object survive scene loads, so the popup and the block stay over the later scenes.
// The update button opens only https links and the market links (bazaar://, myket://).
// No network, a failed, timed-out or unreadable fetch finish the check silently: nothing blocks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/startup/app_update_check.h"
#include "platform/scene/ref.h"
#include "platform/ui/canvas.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::Platform {
class Scene;
}

namespace Quillmoor::AppUpdate {

struct DownloadEntry {
    std::string url;
    bool enabled = true;
};

struct ReleaseEntry {
    std::string title, version, releaseNote, market;
    std::int32_t bundleVersion = 0;
    std::int32_t minimumSupportedBundleVersion = 0;
    std::vector<std::string> features;
    bool enabled = true;
    bool isForceUpdate = false;
    std::vector<DownloadEntry> downloadUrls;
};

struct AppUpdateJson {
    std::vector<ReleaseEntry> releases;
    // Fences of three backticks are dropped first; nothing for a body that does not read.
    static std::optional<AppUpdateJson> Parse(std::string_view body);
};

class AppUpdate;

class AppUpdatePopup : public Platform::Component {
public:
    static constexpr std::string_view DefaultTitle = "به‌روزرسانی";

    void Setup(AppUpdate* controller);
    void Show(const ReleaseEntry& release);
    void Hide();
    void ResetReleaseNoteScrollPosition();
    bool IsShowing() const;

    Platform::Ref<Platform::UI::Canvas> canvas;
    Platform::Ref<Platform::SceneObject> panelRoot;
    Platform::Ref<Platform::UI::TextLabel> titleText;
    Platform::Ref<Platform::UI::TextLabel> releaseNoteText;
    Platform::Ref<Platform::UI::Button> updateButton;
    Platform::Ref<Platform::UI::Button> nextTimeButton;

    // The popup under `parent` (its own canvas), hidden.
    static AppUpdatePopup& Create(Platform::SceneObject& parent);

protected:
    void Awake() override;

private:
    Platform::Ref<AppUpdate> controller_;
};

class AppUpdate : public HomeDesign::Controllers::AppUpdateCheck {
public:
    static constexpr std::string_view PrefLastVersion = "app_update_last_version";
    static constexpr std::string_view PrefLastBundle = "app_update_last_bundle";
    static constexpr double RequestTimeoutSeconds = 4;
    static constexpr std::int64_t MaxReleaseFileBytes = 256 * 1024;

    Platform::Ref<AppUpdatePopup> popup;
    int localBundleVersion = 1;
    // Where the release file is fetched; empty: the server configuration's URL for the market.
    std::string releaseFileUrl;
    // The run plays offline (its launch mode is settled only later, in the preload scene): no fetch.
    bool offlineLaunch = false;

    void BeginCheck() override;
    void AllowPopupDisplay() override;
    void OnUpdateClicked();
    void OnNextTimeClicked();

    bool IsChecking() const { return checking_; }
    const std::optional<ReleaseEntry>& CurrentRelease() const { return current_; }
    const std::string& MarketSlug() const { return marketSlug_; }
    int LocalBuildNumber() const { return localBuild_; }
    int CheckEpoch() const { return epoch_; }

    // The first enabled https or market link; empty when there is none.
    static std::string PickDownloadUrl(const ReleaseEntry& release);
    static bool IsAllowedDownloadUrl(std::string_view url);
    // The build number the installed package reports (the build setting on desktop); < 1 unknown.
    static int InstalledBuildNumber();
    static void SetInstalledBuildNumberForTests(std::optional<int> number);
    static std::string ActiveMarketSlug();

    // The splash's check: an "AppUpdate" object with its popup.
    static AppUpdate& BuildInScene(Platform::Scene& splash);

    // Decides on a fetched body (public for the table tests).
    void HandleReleaseFile(const std::string& body);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void FinishCheck();
    void Offer(ReleaseEntry release, bool forced);
    void TryShowPending();
    bool MatchesDismissal(const ReleaseEntry& release) const;
    bool HasAnyDismissal() const;

    bool checking_ = false;
    bool revealAllowed_ = false;
    std::optional<ReleaseEntry> current_, pending_;
    int localBuild_ = 0;
    std::string marketSlug_;
    int epoch_ = 0;
};

}  // namespace Quillmoor::AppUpdate
