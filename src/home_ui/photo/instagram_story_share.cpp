/*
 * Asks Android through the device's bridge whether Instagram is there, hands it a photo, or opens
 * its store page. The methods share no state, so the caller picks the order: installed check
 * first, then share or store. RequireActivity throws where there is no Android bridge, and the
 * three methods using it catch that and log it. Off Android the check and the share therefore
 * return false, while the store call falls through to the web page.
 */
#include "home_ui/photo/instagram_story_share.h"

#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/logging/log.h"
#include "platform/device/device.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

namespace {
constexpr std::string_view Channel = "HomeUi";
std::string Tag() {
    return std::string(InstagramStoryShare::LogTag);
}
std::string Pkg() {
    return std::string(InstagramStoryShare::InstagramPackage);
}
// Throws instead of returning null, so a missing bridge takes the same path as a failed Android
// call. Call it inside a try block.
Platform::AndroidBridge& RequireActivity() {
    auto* android = Platform::Device::Current().Android();
    if (!android) throw std::runtime_error("No current Android activity (not running on Android)");
    return *android;
}
// True for an empty string as well. The cast is needed because isspace is undefined for negative
// char values.
bool Blank(const std::string& s) {
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}
}  // namespace

// The missing package is told apart from other Java failures by the class name in the exception's
// text.
bool InstagramStoryShare::IsPackageNotFoundException(std::string_view message) {
    return message.find("NameNotFoundException") != std::string_view::npos ||
           message.find("PackageManager$NameNotFoundException") != std::string_view::npos;
}

bool InstagramStoryShare::IsInstagramInstalled() {
    try {
        Platform::AndroidBridge& activity = RequireActivity();
        std::string method;
        bool installed = false;
        try {
            activity.GetPackageInfo(InstagramPackage, 0);
            installed = true;
            method = "getPackageInfo";
        } catch (const Platform::AndroidException& e) {
            // Any other failure is passed on to the outer catch, which logs an error and answers
            // false without trying the launch intent.
            if (!IsPackageNotFoundException(e.what())) throw;
            Logger::Log::Info(Channel, Tag() + " getPackageInfo: package not found. package=" + Pkg());
            if (activity.GetLaunchIntentForPackage(InstagramPackage)) {
                installed = true;
                method = "getLaunchIntentForPackage";
            } else {
                Logger::Log::Info(Channel, Tag() + " getLaunchIntentForPackage returned null. package=" + Pkg());
            }
        }
        if (installed) {
            Logger::Log::Info(Channel, Tag() + " IsInstagramInstalled=true via " + method + ". package=" + Pkg());
        } else {
            // A false answer can thus also mean that the app is installed but hidden from this
            // one.
            Logger::Log::Warn(Channel, Tag() + " Instagram not found by getPackageInfo or getLaunchIntentForPackage. "
                                               "Android 11 and later need a package-visibility query for " +
                                           Pkg() + " in the app's manifest.");
        }
        return installed;
    } catch (const std::exception& e) {
        Logger::Log::Error(Channel, Tag() + " Failed to check Instagram installation: " + e.what());
        return false;
    }
}

// True means that StartActivity did not throw; it does not tell whether the user posted the story.
bool InstagramStoryShare::ShareStory(const std::string& imagePath) {
    if (Blank(imagePath)) {
        Logger::Log::Error(Channel, Tag() + " Invalid image path.");
        return false;
    }
    std::error_code ec;
    // This test stands outside the try block. The error_code overload reports a file system error
    // as "not found" instead of throwing.
    if (!std::filesystem::exists(imagePath, ec)) {
        Logger::Log::Error(Channel, Tag() + " Image file not found: " + imagePath);
        return false;
    }
    try {
        Platform::AndroidBridge& activity = RequireActivity();
        // Must equal the authority under which the app's manifest declares its file provider. A
        // package "com.example.game" gives "com.example.game.instagramshare.fileprovider".
        const std::string authority = activity.PackageName() + std::string(FileProviderSuffix);
        Logger::Log::Info(Channel, Tag() + " ShareStory starting. path=" + imagePath + ", authority=" + authority);
        // Another app can't count on reading a file by its path, so the provider turns the path
        // into a content address that can be granted.
        const std::string uri = activity.GetUriForFile(authority, imagePath);
        Platform::AndroidIntent intent;
        intent.action = std::string(InstagramStoryIntent);
        intent.data = uri;
        intent.type = "image/*";
        intent.flags = FlagGrantReadUriPermission;
        // Naming the package sends the intent to Instagram alone, with no app chooser.
        intent.package = Pkg();
        // The read right is granted by name in addition to the intent's flag, and before the
        // start, so it is in place when Instagram opens the photo.
        activity.GrantUriPermission(InstagramPackage, uri, FlagGrantReadUriPermission);
        Logger::Log::Info(Channel, Tag() + " Launching Instagram Story intent. action=" + intent.action +
                                       ", package=" + Pkg() + ", mime=image/*, uri=" + uri +
                                       ", flags=FLAG_GRANT_READ_URI_PERMISSION");
        activity.StartActivity(intent);
        Logger::Log::Info(Channel, Tag() + " Instagram Story share intent sent successfully. path=" + imagePath);
        return true;
    } catch (const std::exception& e) {
        Logger::Log::Error(Channel, Tag() + " Failed to share to Instagram Story (Play Store will NOT be opened for "
                                            "this failure): " +
                                        e.what());
        return false;
    }
}

bool InstagramStoryShare::OpenInstagramPlayStore() {
    Logger::Log::Warn(Channel, Tag() + " Instagram is not installed; opening its Play Store page.");
    try {
        Platform::AndroidBridge& activity = RequireActivity();
        Platform::AndroidIntent intent;
        intent.action = std::string(Platform::AndroidBridge::ActionView);
        intent.data = std::string(InstagramPlayStoreMarketUrl);
        // Opens the page in a task of its own and not on top of this app's activities.
        intent.flags = FlagActivityNewTask;
        // Ties the market address to the Play Store app. If that app can't take it, StartActivity
        // throws and the web page is used.
        intent.package = std::string(PlayStorePackage);
        activity.StartActivity(intent);
        Logger::Log::Info(Channel, Tag() + " Play Store opened via market:// intent.");
        return true;
    } catch (const std::exception& e) {
        Logger::Log::Warn(Channel, Tag() + " market:// intent failed, using HTTPS fallback: " + e.what());
        // Also reached without an Android bridge, because RequireActivity throws inside the try
        // block. The result is the device's own answer.
        return Platform::Device::Current().OpenUrl(InstagramPlayStoreHttpsUrl);
    }
}

// Only writes the path to the log; no folder or viewer is opened. An empty path and a missing file
// get the same warning.
void InstagramStoryShare::RevealScreenshotOutsideAndroid(const std::string& imagePath) {
    std::error_code ec;
    if (imagePath.empty() || !std::filesystem::exists(imagePath, ec)) {
        Logger::Log::Warn(Channel, Tag() + " Screenshot file not found for non-Android share fallback: " + imagePath);
        return;
    }
    Logger::Log::Info(Channel, Tag() + " Instagram sharing is Android only. Screenshot saved at: " + imagePath);
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
