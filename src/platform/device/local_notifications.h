#pragma once
// Local notifications: schedule one for a point in time (an id comes back), cancel it by id.
// The desktop form keeps its schedule in memory and logs what it schedules; the recording fake
// keeps everything for tests. NotificationManager is what the game holds: the form chosen at start.

#include "platform/time/date_time.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Notifications {

struct LocalNotification {
    std::int32_t id = 0;
    std::string title;
    std::string body;
    Platform::DateTime fireTime;
};

class ILocalNotifications {
public:
    virtual ~ILocalNotifications() = default;
    // The new notification's id (never 0).
    virtual std::int32_t Schedule(const std::string& title, const std::string& body, Platform::DateTime fireTime) = 0;
    // An unknown id is ignored.
    virtual void Cancel(std::int32_t id) = 0;
};

// Ids count from 1; nothing is shown, each schedule and cancel is written to the engine's diagnostics.
class DesktopLocalNotifications : public ILocalNotifications {
public:
    std::int32_t Schedule(const std::string& title, const std::string& body, Platform::DateTime fireTime) override;
    void Cancel(std::int32_t id) override;
    std::vector<LocalNotification> Pending() const;

private:
    std::int32_t _nextId = 1;
    std::map<std::int32_t, LocalNotification> _pending;
};

class RecordingLocalNotifications : public ILocalNotifications {
public:
    std::int32_t Schedule(const std::string& title, const std::string& body, Platform::DateTime fireTime) override;
    void Cancel(std::int32_t id) override;

    std::vector<LocalNotification> scheduled;  // in scheduling order, cancelled ones included
    std::vector<std::int32_t> cancelled;
    std::vector<LocalNotification> Pending() const;

private:
    std::int32_t _nextId = 1;
};

// The game's handle on the notification form in use (the desktop one unless a test installs another).
class NotificationManager {
public:
    NotificationManager();
    std::int32_t Schedule(const std::string& title, const std::string& body, Platform::DateTime fireTime);
    void Cancel(std::int32_t id);

    static void Use(std::shared_ptr<ILocalNotifications> service);
    static std::shared_ptr<ILocalNotifications> Current();
    static void ResetForTests();

private:
    std::shared_ptr<ILocalNotifications> _service;
};

}  // namespace Quillmoor::Notifications
