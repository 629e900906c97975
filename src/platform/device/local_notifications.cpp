/*
 * Schedules local notifications through a replaceable service and registers the game's channel
 * with that service before the first send. Static calls look up the current service each time,
 * whereas a NotificationManager object holds on to the one it was built with. Both scheduling
 * routes meet in ScheduleOn, which consults a shared list of services already registered. The
 * desktop service keeps a map of pending entries, and the recording one keeps separate histories
 * of sends and cancels.
 */
#include "platform/device/local_notifications.h"

#include "platform/util/diag.h"

#include <algorithm>

namespace Quillmoor::Notifications {

namespace {
constexpr std::string_view Category = "Notifications";
std::shared_ptr<ILocalNotifications> current;
// The services whose channel this run registered (a form chosen later registers it again).
std::vector<const ILocalNotifications*> registered;
}  // namespace

std::int32_t ILocalNotifications::Schedule(const std::string& title, const std::string& body,
                                           Platform::DateTime fireTime) {
    // The leading 0 is a placeholder; both services here replace it with their own id in Send.
    return Send(LocalNotification{0, title, body, fireTime, NotificationManager::ChannelId,
                                  NotificationManager::LargeIcon});
}

void DesktopLocalNotifications::RegisterChannel(const NotificationChannel& channel) {
    _channels.push_back(channel);
    Platform::Diag::Info(Category, "channel registered: " + channel.id);
}

std::int32_t DesktopLocalNotifications::Send(const LocalNotification& notification) {
    const std::int32_t id = _nextId++;
    auto& n = _pending[id] = notification;
    // Must follow the copy above, which brings in the caller's id and would overwrite this one.
    n.id = id;
    Platform::Diag::Info(Category, "scheduled #" + std::to_string(id) + " at " + n.fireTime.ToIsoString() + ": " +
                                       n.title + " | " + n.body);
    return id;
}

void DesktopLocalNotifications::Cancel(std::int32_t id) {
    // erase returns 0 for an unknown id, so that case changes nothing and logs nothing.
    if (_pending.erase(id)) Platform::Diag::Info(Category, "cancelled #" + std::to_string(id));
}

void DesktopLocalNotifications::CancelAll() {
    if (_pending.empty()) return;
    _pending.clear();
    Platform::Diag::Info(Category, "cancelled all");
}

std::vector<LocalNotification> DesktopLocalNotifications::Pending() const {
    std::vector<LocalNotification> out;
    // The map iterates by id and ids only count up, so the result is in scheduling order.
    for (const auto& [id, n] : _pending) out.push_back(n);
    return out;
}

std::int32_t RecordingLocalNotifications::Send(const LocalNotification& notification) {
    scheduled.push_back(notification);
    scheduled.back().id = _nextId++;
    return scheduled.back().id;
}

// Only noted here: `scheduled` keeps its entry, and Pending works out the difference. Unknown or
// repeated ids are recorded too.
void RecordingLocalNotifications::Cancel(std::int32_t id) { cancelled.push_back(id); }

std::vector<LocalNotification> RecordingLocalNotifications::Pending() const {
    std::vector<LocalNotification> out;
    if (cancelAllCalls > 0) return out;
    for (const auto& n : scheduled)
        if (std::find(cancelled.begin(), cancelled.end(), n.id) == cancelled.end()) out.push_back(n);
    return out;
}

NotificationChannel NotificationManager::Channel() {
    NotificationChannel c;
    c.id = ChannelId;
    c.name = ChannelName;
    c.description = ChannelDescription;
    return c;
}

std::int32_t NotificationManager::ScheduleOn(ILocalNotifications& service, const std::string& title,
                                             const std::string& text, Platform::DateTime fireTime) {
    // The stored pointers are compared as identities and never dereferenced, so the list does not
    // keep a service alive.
    if (std::find(registered.begin(), registered.end(), &service) == registered.end()) {
        service.RegisterChannel(Channel());
        // Added only after RegisterChannel returns, so if it throws, the next schedule tries
        // again.
        registered.push_back(&service);
    }
    return service.Send(LocalNotification{0, title, text, fireTime, ChannelId, LargeIcon});
}

std::int32_t NotificationManager::ScheduleNotification(const std::string& title, const std::string& text,
                                                       Platform::DateTime fireTime) {
    // The local shared_ptr keeps the service alive for the whole call, even if the current one is
    // replaced meanwhile.
    auto service = Current();
    return ScheduleOn(*service, title, text, fireTime);
}

void NotificationManager::CancelNotification(std::int32_t id) { Current()->Cancel(id); }

void NotificationManager::CancelNotifications() { Current()->CancelAll(); }

// Current() creates the desktop form when none is chosen, so the handle starts with a service and
// shares its ownership.
NotificationManager::NotificationManager() : _service(Current()) {}

std::int32_t NotificationManager::Schedule(const std::string& title, const std::string& body, Platform::DateTime fireTime) {
    // Goes to the service held since construction, so a later Use does not redirect this handle,
    // and ids it returned stay meaningful to its own Cancel.
    return ScheduleOn(*_service, title, body, fireTime);
}

void NotificationManager::Cancel(std::int32_t id) { _service->Cancel(id); }

void NotificationManager::Use(std::shared_ptr<ILocalNotifications> service) {
    current = std::move(service);
    // Without this, a new service allocated at a freed one's address would look registered and
    // never get its channel. Choosing the same service again also registers its channel again.
    registered.clear();
}

std::shared_ptr<ILocalNotifications> NotificationManager::Current() {
    if (!current) current = std::make_shared<DesktopLocalNotifications>();
    return current;
}

void NotificationManager::ResetForTests() {
    // Drops only the shared reference; handles made earlier keep their service.
    current.reset();
    registered.clear();
}

}  // namespace Quillmoor::Notifications
