#pragma once
// The device services the game asks of its platform: a stable device id, network reachability,
// opening addresses, share intents, immersive mode and the boot clock. A desktop form and a
// recording fake; the one in use is chosen at start (Device::Use / Device::UseByName).

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/android_bridge.h"
#include "platform/time/time_span.h"

namespace Quillmoor::Platform {

enum class NetworkReachability { NotReachable = 0, ViaCarrier = 1, ViaLocalArea = 2 };

struct ShareRequest {
    std::string action;    // e.g. "com.instagram.share.ADD_TO_STORY"
    std::string mimeType;  // e.g. "image/*"
    std::string package;   // target app, may be empty
    std::string filePath;  // attached file, may be empty
    std::string text;
};

class IDevice {
public:
    virtual ~IDevice() = default;
    virtual std::string DeviceId() = 0;
    virtual NetworkReachability Reachability() const = 0;
    // True when the address was handed on (recorded counts).
    virtual bool OpenUrl(std::string_view url) = 0;
    virtual bool Share(const ShareRequest& request) = 0;
    virtual void SetImmersiveMode(bool enabled) = 0;
    // Time since the machine booted, deep sleep included.
    virtual TimeSpan BootElapsed() const = 0;
    // true: the screen never dims or sleeps while the game runs.
    virtual void SetScreenNeverSleeps(bool neverSleeps) { screenNeverSleeps_ = neverSleeps; }
    bool ScreenNeverSleeps() const { return screenNeverSleeps_; }
    // Memory sizes in megabytes as the device reports them (0: unknown).
    virtual int SystemMemorySizeMb() const { return 0; }
    virtual int GraphicsMemorySizeMb() const { return 0; }
    // The Android side (current activity, packages, intents); nullptr off Android.
    virtual AndroidBridge* Android() { return nullptr; }
    // A phone or tablet: photos and captures keep to the mobile sizes.
    virtual bool IsMobilePlatform() const { return false; }

protected:
    bool screenNeverSleeps_ = false;
};

// Desktop: the id lives in "<data folder>/device_id"; the network is assumed to be a local area
// network; addresses are recorded and, only when launching is allowed, passed to xdg-open as one
// argument (no shell); sharing and immersive mode are recorded no-ops.
class DesktopDevice : public IDevice {
public:
    struct Options {
        bool allowLaunchingUrls = false;
        std::string idFile;  // empty: "<data folder>/device_id"
    };
    DesktopDevice();
    explicit DesktopDevice(Options options);

    std::string DeviceId() override;
    NetworkReachability Reachability() const override { return NetworkReachability::ViaLocalArea; }
    bool OpenUrl(std::string_view url) override;
    bool Share(const ShareRequest& request) override;
    void SetImmersiveMode(bool enabled) override;
    TimeSpan BootElapsed() const override;
    // Also switches the window system's screen saver off (on) while a window is open.
    void SetScreenNeverSleeps(bool neverSleeps) override;
    int SystemMemorySizeMb() const override;

    std::vector<std::string> OpenedUrls() const;
    static constexpr std::string_view IdFileName = "device_id";

private:
    Options options_;
    mutable std::mutex mutex_;
    std::string id_;
    std::vector<std::string> opened_;
};

// For tests: everything recorded, reachability and boot clock settable.
class RecordingDevice : public IDevice {
public:
    explicit RecordingDevice(std::string deviceId = "test-device-0000");

    std::string DeviceId() override;
    NetworkReachability Reachability() const override;
    bool OpenUrl(std::string_view url) override;
    bool Share(const ShareRequest& request) override;
    void SetImmersiveMode(bool enabled) override;
    TimeSpan BootElapsed() const override;
    void SetScreenNeverSleeps(bool neverSleeps) override;

    void SetDeviceId(std::string id);
    void SetReachability(NetworkReachability value);
    void SetBootElapsed(TimeSpan value);
    void SetOpenUrlResult(bool result);
    // Acts as an Android phone with this bridge (nullptr: a machine without Android).
    void SetAndroid(std::shared_ptr<AndroidBridge> bridge);
    AndroidBridge* Android() override { return android_.get(); }
    void SetMobilePlatform(bool mobile) { mobile_ = mobile; }
    bool IsMobilePlatform() const override { return mobile_; }
    std::vector<std::string> OpenedUrls() const;
    std::vector<ShareRequest> Shares() const;
    std::vector<bool> ImmersiveCalls() const;
    std::vector<bool> ScreenSleepCalls() const;

private:
    mutable std::mutex mutex_;
    std::string id_;
    NetworkReachability reachability_ = NetworkReachability::ViaLocalArea;
    TimeSpan boot_;
    bool openUrlResult_ = true;
    std::vector<std::string> urls_;
    std::vector<ShareRequest> shares_;
    std::vector<bool> immersive_;
    std::vector<bool> screenSleep_;
    std::shared_ptr<AndroidBridge> android_;
    bool mobile_ = false;
};

// CLOCK_BOOTTIME (falls back to the monotonic clock).
TimeSpan ReadBootClock();
// A random id in the 8-4-4-4-12 hexadecimal form, from the system's random source.
std::string NewRandomUuid();

namespace Device {
IDevice& Current();  // a DesktopDevice when none was chosen
void Use(std::shared_ptr<IDevice> device);
// "desktop" or "recording"; false for an unknown name (the choice stays).
bool UseByName(std::string_view name);
// The reset point: forget the choice.
void ResetForTests();
}  // namespace Device

}  // namespace Quillmoor::Platform
