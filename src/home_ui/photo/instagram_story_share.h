#pragma once
// InstagramStoryShare: the Android bridge of the story share. The installed check asks the package
// manager (and, when package visibility hides the app, its launch intent); the share hands the file
// to Instagram through the app's file provider; the store fallback opens the Play Store app at
// Instagram's page, else the store's web page. Off Android there is no Instagram and no intent, so
// the fallback goes straight to the web page through the device's open-address call.

#include <string>
#include <string_view>

namespace Quillmoor::HomeDesign::Ui_Menus {

class InstagramStoryShare {
public:
    static constexpr std::string_view LogTag = "[InstagramStoryShare]";
    static constexpr std::string_view InstagramPackage = "com.instagram.android";
    static constexpr std::string_view InstagramStoryIntent = "com.instagram.share.ADD_TO_STORY";
    static constexpr std::string_view FileProviderSuffix = ".instagramshare.fileprovider";
    static constexpr std::string_view InstagramPlayStoreMarketUrl = "market://details?id=com.instagram.android";
    static constexpr std::string_view InstagramPlayStoreHttpsUrl =
        "https://play.google.com/store/apps/details?id=com.instagram.android";
    static constexpr std::string_view PlayStorePackage = "com.android.vending";
    static constexpr int FlagGrantReadUriPermission = 1;
    static constexpr int FlagActivityNewTask = 268435456;

    static bool IsInstagramInstalled();
    // true when the intent was started; failures are logged and never open the store.
    static bool ShareStory(const std::string& imagePath);
    // true when the store app or the web page was opened.
    static bool OpenInstagramPlayStore();
    static void RevealScreenshotOutsideAndroid(const std::string& imagePath);

    static bool IsPackageNotFoundException(std::string_view message);
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
