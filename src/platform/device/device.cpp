/*
 * Implements the desktop device, the recording fake and the process-wide choice between them. The
 * desktop form loads or creates its id on first request and then serves it from memory, and it
 * passes an address to a child process only after the options and a syntax check allow it. The
 * fake appends calls to lists and answers with values set beforehand. Each device guards its id
 * and lists with its own mutex, while a separate global one guards which device is current.
 */
#include "platform/device/device.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/wait.h>

#include <cctype>
#include <ctime>
#include <random>
#include <thread>

#include "platform/files/app_paths.h"
#include "platform/files/file_io.h"
#include "platform/util/diag.h"

extern char** environ;

namespace Quillmoor::Platform {
namespace {

constexpr std::string_view Category = "Device";

bool LooksLikeStoredId(std::string_view id) {
    // The 36 characters of a generated id fit well inside the limit. An empty file, or one holding
    // only whitespace, fails here and leads to a new id.
    if (id.empty() || id.size() > 128) return false;
    for (const char c : id) {
        // The cast matters: passing a negative char to isalnum is undefined, and bytes above 0x7f
        // are negative where char is signed.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    }
    return true;
}

// The result is a view into the caller's text, so that text must outlive it.
std::string_view TrimLine(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    return text;
}

// "scheme:rest" with a letter-led scheme and no spaces or control characters; refusing a leading
// '-' keeps an address from being read as an option by the opener.
bool IsLaunchableUrl(std::string_view url) {
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url.front()))) return false;
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    for (const char c : url) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool Launch(const std::string& url) {
    // The address is one argv element of xdg-open: no shell ever sees it.
    std::string program = "xdg-open";
    // argv needs writable, null-terminated strings, which a const reference cannot give, hence the
    // local copies.
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    // Success means the child was started; how the opener itself ends is not reported.
    if (rc != 0) return false;
    // Waiting on a detached thread reaps the child so it does not stay a zombie, without blocking
    // the caller. The pid is captured by value because Launch has usually returned by then.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace

TimeSpan ReadBootClock() {
    timespec ts{};
    // The monotonic clock on Linux does not count suspended time, so the fallback can read lower
    // than the boot clock.
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
    // Ticks are 100 ns long, so 2 s and 500,000,000 ns become 2 * TicksPerSecond + 5,000,000.
    return TimeSpan(static_cast<int64_t>(ts.tv_sec) * TimeSpan::TicksPerSecond + ts.tv_nsec / 100);
}

std::string NewRandomUuid() {
    unsigned char bytes[16];
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked, so each round requests only the remainder. An
    // error ends the loop and leaves `got` short, which selects the fallback.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    if (got < sizeof bytes) {
        std::random_device rd;
        // All 16 bytes are drawn again, including those already filled, keeping the low eight bits
        // of each draw.
        for (auto& b : bytes) b = static_cast<unsigned char>(rd());
    }
    // Only the high bits are forced and the rest stay random: 0xff becomes 0x4f here and 0xbf in
    // byte 8. This must follow the filling of the array, which would overwrite it.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        // A dash goes before bytes 4, 6, 8 and 10, when 8, 12, 16 and 20 digits have been written.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 15];
    }
    return out;
}

// Default options leave launching off, so a device made this way records and logs addresses
// without starting xdg-open.
DesktopDevice::DesktopDevice() : DesktopDevice(Options{}) {}

DesktopDevice::DesktopDevice(Options options) : options_(std::move(options)) {}

std::string DesktopDevice::DeviceId() {
    // The lock is held through the file read and write, so two threads asking for the first time
    // on the same device cannot create different ids.
    std::lock_guard lock(mutex_);
    if (!id_.empty()) return id_;
    const std::filesystem::path file = options_.idFile.empty() ? AppPaths::DataDir() / std::string(IdFileName)
                                                               : std::filesystem::path(options_.idFile);
    if (const auto text = Files::ReadText(file)) {
        const std::string_view stored = TrimLine(*text);
        if (LooksLikeStoredId(stored)) {
            id_ = std::string(stored);
            return id_;
        }
        Diag::Warn(Category, "stored device id is unreadable; making a new one");
    }
    id_ = NewRandomUuid();
    // TrimLine removes the added newline on the next read. If storing fails the id is still
    // returned and stays the same for this object, but it is not there for a later run to load.
    if (const FileResult result = Files::AtomicReplace(file, id_ + "\n"); !result) {
        Diag::Error(Category, "cannot store the device id: " + result.error);
    }
    return id_;
}

bool DesktopDevice::OpenUrl(std::string_view url) {
    {
        // Recording comes first, so OpenedUrls also lists addresses refused below. The inner scope
        // releases the lock before logging and process creation.
        std::lock_guard lock(mutex_);
        opened_.emplace_back(url);
    }
    // With launching off the call succeeds before the syntax check, so true does not imply a
    // well-formed address.
    if (!options_.allowLaunchingUrls) {
        Diag::Info(Category, "open address (not launched): " + std::string(url));
        return true;
    }
    if (!IsLaunchableUrl(url)) {
        Diag::Warn(Category, "refused to open a malformed address");
        return false;
    }
    if (!Launch(std::string(url))) {
        Diag::Warn(Category, "xdg-open could not be started");
        return false;
    }
    return true;
}

bool DesktopDevice::Share(const ShareRequest& request) {
    Diag::Info(Category, "share (no-op on desktop): " + request.action);
    return true;
}

void DesktopDevice::SetImmersiveMode(bool enabled) {
    Diag::Debug(Category,
                enabled ? "immersive mode on (no-op on desktop)" : "immersive mode off (no-op on desktop)");
}

TimeSpan DesktopDevice::BootElapsed() const {
    return ReadBootClock();
}

void DesktopDevice::SetScreenNeverSleeps(bool neverSleeps) {
    // The base call comes before the early return so that ScreenNeverSleeps() reports the request
    // even when there is no video.
    IDevice::SetScreenNeverSleeps(neverSleeps);
    // Only a window has a screen saver to hold off; headless runs just keep the switch.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (neverSleeps)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

// SDL already reports megabytes, so no conversion is needed.
int DesktopDevice::SystemMemorySizeMb() const { return SDL_GetSystemRAM(); }

std::vector<std::string> DesktopDevice::OpenedUrls() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

RecordingDevice::RecordingDevice(std::string deviceId) : id_(std::move(deviceId)) {}

std::string RecordingDevice::DeviceId() {
    std::lock_guard lock(mutex_);
    return id_;
}

NetworkReachability RecordingDevice::Reachability() const {
    std::lock_guard lock(mutex_);
    return reachability_;
}

bool RecordingDevice::OpenUrl(std::string_view url) {
    std::lock_guard lock(mutex_);
    urls_.emplace_back(url);
    // The address is recorded whatever the preset result, so a test can simulate failure and still
    // see what was asked for.
    return openUrlResult_;
}

bool RecordingDevice::Share(const ShareRequest& request) {
    std::lock_guard lock(mutex_);
    shares_.push_back(request);
    return true;
}

void RecordingDevice::SetImmersiveMode(bool enabled) {
    std::lock_guard lock(mutex_);
    immersive_.push_back(enabled);
}

void RecordingDevice::SetScreenNeverSleeps(bool neverSleeps) {
    std::lock_guard lock(mutex_);
    // The base class keeps only the latest value; the list below also keeps order and repeats.
    IDevice::SetScreenNeverSleeps(neverSleeps);
    screenSleep_.push_back(neverSleeps);
}

std::vector<bool> RecordingDevice::ScreenSleepCalls() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can walk it while further calls are
    // recorded. The other list getters work the same way.
    return screenSleep_;
}

TimeSpan RecordingDevice::BootElapsed() const {
    std::lock_guard lock(mutex_);
    return boot_;
}

void RecordingDevice::SetDeviceId(std::string id) {
    std::lock_guard lock(mutex_);
    id_ = std::move(id);
}

void RecordingDevice::SetReachability(NetworkReachability value) {
    std::lock_guard lock(mutex_);
    reachability_ = value;
}

void RecordingDevice::SetBootElapsed(TimeSpan value) {
    std::lock_guard lock(mutex_);
    boot_ = value;
}

void RecordingDevice::SetAndroid(std::shared_ptr<AndroidBridge> bridge) {
    android_ = std::move(bridge);
}

void RecordingDevice::SetOpenUrlResult(bool result) {
    std::lock_guard lock(mutex_);
    openUrlResult_ = result;
}

std::vector<std::string> RecordingDevice::OpenedUrls() const {
    std::lock_guard lock(mutex_);
    return urls_;
}

std::vector<ShareRequest> RecordingDevice::Shares() const {
    std::lock_guard lock(mutex_);
    return shares_;
}

std::vector<bool> RecordingDevice::ImmersiveCalls() const {
    std::lock_guard lock(mutex_);
    return immersive_;
}

namespace Device {
namespace {
std::mutex g_mutex;
std::shared_ptr<IDevice> g_device;
}  // namespace

IDevice& Current() {
    std::lock_guard lock(g_mutex);
    if (!g_device) g_device = std::make_shared<DesktopDevice>();
    return *g_device;
}

void Use(std::shared_ptr<IDevice> device) {
    std::lock_guard lock(g_mutex);
    // The previous device loses this reference while g_mutex is held, so a device's destructor
    // must not call back into Current or Use.
    g_device = std::move(device);
}

bool UseByName(std::string_view name) {
    if (name == "desktop") {
        Use(std::make_shared<DesktopDevice>());
        return true;
    }
    if (name == "recording") {
        Use(std::make_shared<RecordingDevice>());
        return true;
    }
    Diag::Error(Category, "unknown device backend: " + std::string(name));
    return false;
}

void ResetForTests() {
    // Emptying the slot makes the next Current build a fresh DesktopDevice, which has no id in
    // memory and consults the file again.
    Use(nullptr);
}

}  // namespace Device
}  // namespace Quillmoor::Platform
