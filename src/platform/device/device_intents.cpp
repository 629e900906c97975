/*
 * Supplies the two intent launchers and the holder that picks between them. The desktop one logs
 * the request and reports that nothing started, so callers need a path for false; the recorder
 * stores each request and returns a preset answer.
 */
#include "platform/device/device_intents.h"

#include "platform/device/device_log.h"

namespace Quillmoor::Platform {

bool DesktopIntentLauncher::StartIntent(const IntentRequest& request) {
    DeviceLog::Info("[Intents] no Android intents on this platform: " + request.action + " " + request.data + " (" +
                    request.package + ")");
    return false;
}

bool RecordingIntentLauncher::StartIntent(const IntentRequest& request) {
    std::lock_guard lock(mutex_);
    // Stored before the answer is given, so Started() also includes requests answered with false.
    started_.push_back(request);
    return result_;
}

void RecordingIntentLauncher::SetResult(bool started) {
    std::lock_guard lock(mutex_);
    result_ = started;
}

std::vector<IntentRequest> RecordingIntentLauncher::Started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

namespace Intents {
namespace {
std::shared_ptr<IIntentLauncher> current;
}
IIntentLauncher& Current() {
    // Created on demand, so Current also works after ResetForTests or Use(nullptr).
    if (!current) current = std::make_shared<DesktopIntentLauncher>();
    return *current;
}
void Use(std::shared_ptr<IIntentLauncher> launcher) { current = std::move(launcher); }
void ResetForTests() { current.reset(); }
}  // namespace Intents

}  // namespace Quillmoor::Platform
