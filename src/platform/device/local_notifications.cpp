#include "platform/device/local_notifications.h"

#include "platform/util/diag.h"

#include <algorithm>

namespace Quillmoor::Notifications {

namespace {
constexpr std::string_view Category = "Notifications";
std::shared_ptr<ILocalNotifications> current;
}  // namespace

std::int32_t DesktopLocalNotifications::Schedule(const std::string& title, const std::string& body,
                                                 Platform::DateTime fireTime) {
    const std::int32_t id = _nextId++;
    _pending[id] = LocalNotification{id, title, body, fireTime};
    Platform::Diag::Info(Category, "scheduled #" + std::to_string(id) + " at " + fireTime.ToIsoString() + ": " + title +
                                       " | " + body);
    return id;
}

void DesktopLocalNotifications::Cancel(std::int32_t id) {
    if (_pending.erase(id)) Platform::Diag::Info(Category, "cancelled #" + std::to_string(id));
}

std::vector<LocalNotification> DesktopLocalNotifications::Pending() const {
    std::vector<LocalNotification> out;
    for (const auto& [id, n] : _pending) out.push_back(n);
    return out;
}

std::int32_t RecordingLocalNotifications::Schedule(const std::string& title, const std::string& body,
                                                   Platform::DateTime fireTime) {
    const std::int32_t id = _nextId++;
    scheduled.push_back(LocalNotification{id, title, body, fireTime});
    return id;
}

void RecordingLocalNotifications::Cancel(std::int32_t id) { cancelled.push_back(id); }

std::vector<LocalNotification> RecordingLocalNotifications::Pending() const {
    std::vector<LocalNotification> out;
    for (const auto& n : scheduled)
        if (std::find(cancelled.begin(), cancelled.end(), n.id) == cancelled.end()) out.push_back(n);
    return out;
}

NotificationManager::NotificationManager() : _service(Current()) {}

std::int32_t NotificationManager::Schedule(const std::string& title, const std::string& body, Platform::DateTime fireTime) {
    return _service->Schedule(title, body, fireTime);
}

void NotificationManager::Cancel(std::int32_t id) { _service->Cancel(id); }

void NotificationManager::Use(std::shared_ptr<ILocalNotifications> service) { current = std::move(service); }

std::shared_ptr<ILocalNotifications> NotificationManager::Current() {
    if (!current) current = std::make_shared<DesktopLocalNotifications>();
    return current;
}

void NotificationManager::ResetForTests() { current.reset(); }

}  // namespace Quillmoor::Notifications
