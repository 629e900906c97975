#pragma once
// The Android calls the story share needs, as the device layer offers them: the current activity's
// package name, package queries, the file provider's content address, a read-permission grant and
// starting an intent. IDevice::Android() gives the bridge, or nullptr off Android (the desktop).
// Failures on the Android side arrive as AndroidException with the Java exception's text.
// RecordingAndroidBridge stands in for a phone in tests: installed packages, launchable packages
// and failing calls are chosen by the test, and every call is recorded.

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Platform {

struct AndroidIntent {
    std::string action;
    std::string data;  // the address the intent acts on
    std::string type;  // MIME type, may be empty
    std::string package;
    int flags = 0;
    friend bool operator==(const AndroidIntent&, const AndroidIntent&) = default;
};

class AndroidException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AndroidBridge {
public:
    static constexpr std::string_view ActionView = "android.intent.action.VIEW";

    virtual ~AndroidBridge() = default;
    virtual std::string PackageName() = 0;
    // Throws AndroidException ("...PackageManager$NameNotFoundException...") for a missing package.
    virtual void GetPackageInfo(std::string_view package, int flags) = 0;
    virtual std::optional<AndroidIntent> GetLaunchIntentForPackage(std::string_view package) = 0;
    // The file provider's content address of a file; throws when the provider does not cover it.
    virtual std::string GetUriForFile(std::string_view authority, const std::filesystem::path& file) = 0;
    virtual void GrantUriPermission(std::string_view package, std::string_view uri, int mode) = 0;
    virtual void StartActivity(const AndroidIntent& intent) = 0;
};

class RecordingAndroidBridge : public AndroidBridge {
public:
    struct Grant {
        std::string package;
        std::string uri;
        int mode = 0;
    };
    struct UriRequest {
        std::string authority;
        std::string path;
    };

    explicit RecordingAndroidBridge(std::string packageName = "com.glimmark.game");

    std::string PackageName() override;
    void GetPackageInfo(std::string_view package, int flags) override;
    std::optional<AndroidIntent> GetLaunchIntentForPackage(std::string_view package) override;
    std::string GetUriForFile(std::string_view authority, const std::filesystem::path& file) override;
    void GrantUriPermission(std::string_view package, std::string_view uri, int mode) override;
    void StartActivity(const AndroidIntent& intent) override;

    // Packages that answer getPackageInfo, and those that only answer a launch intent (package
    // visibility rules hide the first from some phones).
    void SetInstalledPackages(std::set<std::string> packages);
    void SetLaunchablePackages(std::set<std::string> packages);
    // The folder the file provider exposes (empty: any file).
    void SetFileProviderRoot(std::filesystem::path root);
    // Calls named here ("GetPackageInfo", "GetUriForFile", "StartActivity", ...) throw `message`.
    void FailCall(std::string call, std::string message = "java.lang.RuntimeException: injected failure");
    // StartActivity throws for intents aimed at this package (a missing store app).
    void FailStartForPackage(std::string package);

    std::vector<AndroidIntent> StartedIntents() const;
    std::vector<Grant> Grants() const;
    std::vector<UriRequest> UriRequests() const;
    std::vector<std::string> Calls() const;

private:
    void Enter(const std::string& call);

    mutable std::mutex mutex_;
    std::string packageName_;
    std::set<std::string> installed_;
    std::set<std::string> launchable_;
    std::filesystem::path providerRoot_;
    std::vector<std::pair<std::string, std::string>> failing_;
    std::set<std::string> failStartFor_;
    std::vector<AndroidIntent> started_;
    std::vector<Grant> grants_;
    std::vector<UriRequest> uris_;
    std::vector<std::string> calls_;
};

}  // namespace Quillmoor::Platform
