/*
 * Plays the Android side from memory: setters choose the answers, the interface calls consult and
 * record them, and getters hand back what was recorded. Each interface call goes through Enter
 * first, which logs its name and may throw, and only then takes the mutex for its own work. A call
 * made to fail therefore shows up in Calls() but leaves no grant, address request or started
 * intent behind. One mutex guards the state that both sides share.
 */
#include "platform/device/android_bridge.h"

#include <algorithm>

namespace Quillmoor::Platform {

RecordingAndroidBridge::RecordingAndroidBridge(std::string packageName) : packageName_(std::move(packageName)) {}

// Takes and drops the mutex itself. Callers must lock only after it returns, because std::mutex is
// not recursive and a second lock on the same thread would deadlock.
void RecordingAndroidBridge::Enter(const std::string& call) {
    std::string failure;
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
        // The scan does not stop at a match, so the latest FailCall for a name decides the
        // message. An empty message means no throw.
        for (const auto& [name, message] : failing_)
            if (name == call) failure = message;
    }
    if (!failure.empty()) throw AndroidException(failure);
}

std::string RecordingAndroidBridge::PackageName() {
    Enter("PackageName");
    std::lock_guard lock(mutex_);
    return packageName_;
}

void RecordingAndroidBridge::GetPackageInfo(std::string_view package, int flags) {
    (void)flags;
    Enter("GetPackageInfo");
    std::lock_guard lock(mutex_);
    if (!installed_.count(std::string(package)))
        throw AndroidException("android.content.pm.PackageManager$NameNotFoundException: " + std::string(package));
}

std::optional<AndroidIntent> RecordingAndroidBridge::GetLaunchIntentForPackage(std::string_view package) {
    Enter("GetLaunchIntentForPackage");
    std::lock_guard lock(mutex_);
    const std::string p(package);
    // Either set is enough: a package that is only launchable gets an intent here while
    // GetPackageInfo still throws for it.
    if (!installed_.count(p) && !launchable_.count(p)) return std::nullopt;
    return AndroidIntent{"android.intent.action.MAIN", "", "", p, 0};
}

std::string RecordingAndroidBridge::GetUriForFile(std::string_view authority, const std::filesystem::path& file) {
    Enter("GetUriForFile");
    std::lock_guard lock(mutex_);
    // Recorded before the folder check, so refused files appear in UriRequests() too.
    uris_.push_back(UriRequest{std::string(authority), file.string()});
    if (!providerRoot_.empty()) {
        // The provider's paths cover one folder: anything else is refused, as Android does.
        const auto root = std::filesystem::weakly_canonical(providerRoot_);
        // Resolving both paths removes ".." and symlinks before comparing, and the file need not
        // exist. Only direct children pass: with root /tmp/share, /tmp/share/a.png is accepted and
        // /tmp/share/x/a.png refused.
        const auto target = std::filesystem::weakly_canonical(file);
        if (target.parent_path() != root)
            throw AndroidException("java.lang.IllegalArgumentException: Failed to find configured root that contains " +
                                   file.string());
    }
    return "content://" + std::string(authority) + "/cache/" + file.filename().string();
}

void RecordingAndroidBridge::GrantUriPermission(std::string_view package, std::string_view uri, int mode) {
    Enter("GrantUriPermission");
    std::lock_guard lock(mutex_);
    grants_.push_back(Grant{std::string(package), std::string(uri), mode});
}

void RecordingAndroidBridge::StartActivity(const AndroidIntent& intent) {
    Enter("StartActivity");
    std::lock_guard lock(mutex_);
    // Throws before the push, so StartedIntents() holds only intents that succeeded.
    if (failStartFor_.count(intent.package))
        throw AndroidException("android.content.ActivityNotFoundException: No Activity found to handle Intent");
    started_.push_back(intent);
}

void RecordingAndroidBridge::SetInstalledPackages(std::set<std::string> packages) {
    std::lock_guard lock(mutex_);
    // Replaces the whole set, whereas FailCall and FailStartForPackage add to theirs.
    installed_ = std::move(packages);
}
void RecordingAndroidBridge::SetLaunchablePackages(std::set<std::string> packages) {
    std::lock_guard lock(mutex_);
    launchable_ = std::move(packages);
}
void RecordingAndroidBridge::SetFileProviderRoot(std::filesystem::path root) {
    std::lock_guard lock(mutex_);
    providerRoot_ = std::move(root);
}
void RecordingAndroidBridge::FailCall(std::string call, std::string message) {
    std::lock_guard lock(mutex_);
    failing_.emplace_back(std::move(call), std::move(message));
}
void RecordingAndroidBridge::FailStartForPackage(std::string package) {
    std::lock_guard lock(mutex_);
    failStartFor_.insert(std::move(package));
}
std::vector<AndroidIntent> RecordingAndroidBridge::StartedIntents() const {
    // Returns a copy made under the lock, so later calls cannot change it.
    std::lock_guard lock(mutex_);
    return started_;
}
std::vector<RecordingAndroidBridge::Grant> RecordingAndroidBridge::Grants() const {
    std::lock_guard lock(mutex_);
    return grants_;
}
std::vector<RecordingAndroidBridge::UriRequest> RecordingAndroidBridge::UriRequests() const {
    std::lock_guard lock(mutex_);
    return uris_;
}
std::vector<std::string> RecordingAndroidBridge::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

}  // namespace Quillmoor::Platform
