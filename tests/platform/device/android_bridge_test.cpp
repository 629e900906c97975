// The Android bridge: none on the desktop; the recording stand-in answers as a phone would.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/device/device.h"
#include "support/temp_dir.h"

using namespace Quillmoor::Platform;

TEST(AndroidBridge, TheDesktopHasNoneAndIsNotAMobileDevice) {
    DesktopDevice desktop;
    EXPECT_EQ(desktop.Android(), nullptr);
    EXPECT_FALSE(desktop.IsMobilePlatform());
    RecordingDevice recording;
    EXPECT_EQ(recording.Android(), nullptr);
    recording.SetMobilePlatform(true);
    EXPECT_TRUE(recording.IsMobilePlatform());
}

TEST(AndroidBridge, TheRecordingPhoneAnswersAndRecords) {
    TestSupport::TempDir dir("android");
    RecordingAndroidBridge phone;
    phone.SetInstalledPackages({"com.android.vending"});
    phone.SetFileProviderRoot(dir.Path());
    EXPECT_NO_THROW(phone.GetPackageInfo("com.android.vending", 0));
    try {
        phone.GetPackageInfo("com.instagram.android", 0);
        FAIL();
    } catch (const AndroidException& e) {
        EXPECT_NE(std::string(e.what()).find("PackageManager$NameNotFoundException"), std::string::npos);
    }
    EXPECT_FALSE(phone.GetLaunchIntentForPackage("com.instagram.android"));
    phone.SetLaunchablePackages({"com.instagram.android"});
    EXPECT_TRUE(phone.GetLaunchIntentForPackage("com.instagram.android"));

    // The provider gives addresses only for files directly in its folder.
    const auto inside = dir.Path() / "a.png";
    EXPECT_EQ(phone.GetUriForFile("x.fileprovider", inside), "content://x.fileprovider/cache/a.png");
    EXPECT_THROW(phone.GetUriForFile("x.fileprovider", dir.Path() / ".." / "b.png"), AndroidException);
    EXPECT_THROW(phone.GetUriForFile("x.fileprovider", dir.Path() / "sub" / "c.png"), AndroidException);

    phone.GrantUriPermission("com.instagram.android", "content://x/a.png", 1);
    AndroidIntent intent{"android.intent.action.VIEW", "market://details?id=x", "", "com.android.vending", 268435456};
    phone.StartActivity(intent);
    phone.FailStartForPackage("com.android.vending");
    EXPECT_THROW(phone.StartActivity(intent), AndroidException);
    phone.FailCall("PackageName", "java.lang.IllegalStateException: no activity");
    EXPECT_THROW(phone.PackageName(), AndroidException);
    ASSERT_EQ(phone.StartedIntents().size(), 1u);
    EXPECT_EQ(phone.StartedIntents()[0], intent);
    ASSERT_EQ(phone.Grants().size(), 1u);
    EXPECT_EQ(phone.Grants()[0].mode, 1);
    EXPECT_EQ(phone.UriRequests().size(), 3u);
}
