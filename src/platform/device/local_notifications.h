#pragma once
// Local notifications: schedule one for a point in time (an id comes back), cancel it by id or
// cancel all. Everything goes out on one channel, registered with the platform the first time a
// run schedules. The desktop form keeps its schedule in memory and logs what it schedules; the
// recording fake keeps everything for tests. NotificationManager is what the game calls: static
// operations on the form chosen at start, and a small handle for modules that hold one.

#include "platform/time/date_time.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Notifications {

struct NotificationChannel {
    std::string id, name, description;
    int importance = 4;  // high, on the platform's 0..4 scale
    bool canBypassDnd = false, canShowBadge = false, enableLights = false, enableVibration = false;
    bool lockScreenPrivate = true;
};

struct LocalNotification {
    std::int32_t id = 0;
    std::string title;
    std::string body;
    Platform::DateTime fireTime;
    std::string channelId;
    std::string largeIcon;
};

class ILocalNotifications {
public:
    virtual ~ILocalNotifications() = default;
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // The new notification's id (never 0); `notification.id` is ignored.
    virtual std::int32_t Send(const LocalNotification& notification) = 0;
    // An unknown id is ignored.
    virtual void Cancel(std::int32_t id) = 0;
    virtual void CancelAll() = 0;

    // On the game's channel with its icon, without registering the channel.
    std::int32_t Schedule(const std::string& title, const std::string& body, Platform::DateTime fireTime);
};

// Ids count from 1; nothing is shown, each schedule and cancel is written to the engine's diagnostics.
class DesktopLocalNotifications : public ILocalNotifications {
public:
    void RegisterChannel(const NotificationChannel& channel) override;
    std::int32_t Send(const LocalNotification& notification) override;
    void Cancel(std::int32_t id) override;
    void CancelAll() override;
    std::vector<LocalNotification> Pending() const;
    const std::vector<NotificationChannel>& Channels() const { return _channels; }

private:
    std::int32_t _nextId = 1;
    std::map<std::int32_t, LocalNotification> _pending;
    std::vector<NotificationChannel> _channels;
};

class RecordingLocalNotifications : public ILocalNotifications {
public:
    void RegisterChannel(const NotificationChannel& channel) override { channels.push_back(channel); }
    std::int32_t Send(const LocalNotification& notification) override;
    void Cancel(std::int32_t id) override;
    void CancelAll() override { ++cancelAllCalls; }

    std::vector<NotificationChannel> channels;  // every registration
    std::vector<LocalNotification> scheduled;   // in scheduling order, cancelled ones included
    std::vector<std::int32_t> cancelled;
    int cancelAllCalls = 0;
    std::vector<LocalNotification> Pending() const;

private:
    std::int32_t _nextId = 1;
};

class NotificationManager {
public:
    static constexpr const char* ChannelId = "channel_id";
    static constexpr const char* ChannelName = "Local Channel";
    static constexpr const char* ChannelDescription = "Local notifications";
    static constexpr const char* LargeIcon = "icon_0";
    static NotificationChannel Channel();

    // Registers the channel on the run's first schedule.
    static std::int32_t ScheduleNotification(const std::string& title, const std::string& text,
                                             Platform::DateTime fireTime);
    static void CancelNotification(std::int32_t id);
    static void CancelNotifications();

    // A handle held by modules; the same operations on the form chosen when it was made.
    NotificationManager();
    std::int32_t Schedule(const std::string& title, const std::string& body, Platform::DateTime fireTime);
    void Cancel(std::int32_t id);

    // Choosing another form starts its run over: the channel is registered again.
    static void Use(std::shared_ptr<ILocalNotifications> service);
    static std::shared_ptr<ILocalNotifications> Current();
    static void ResetForTests();

private:
    static std::int32_t ScheduleOn(ILocalNotifications& service, const std::string& title, const std::string& text,
                                   Platform::DateTime fireTime);
    std::shared_ptr<ILocalNotifications> _service;
};

}  // namespace Quillmoor::Notifications
