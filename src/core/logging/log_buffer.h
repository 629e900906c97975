#pragma once
// The ring buffer of the last 2048 log entries. Any thread may add; one lock guards the slots.
// OnEntryAdded is raised after the lock is released, on the adding thread.

#include "core/logging/log_entry.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Tolme::Logging {

class LogBuffer {
public:
    static constexpr int DefaultCapacity = 2048;

    using Handler = std::function<void(const LogEntry&)>;

    // Handlers are added and removed by swapping the whole list, so neither takes the buffer's lock.
    class EntryAddedEvent {
    public:
        std::uint64_t Subscribe(Handler handler);
        void Unsubscribe(std::uint64_t id);
        bool HasHandlers() const;
        void Raise(const LogEntry& entry) const;
    };
    static EntryAddedEvent OnEntryAdded;

    static void Add(LogEntry entry);
    // Empties `destination`, then appends the valid entries newest or oldest first.
    static void CopyTo(std::vector<LogEntry>& destination, bool newestFirst);
    static int Count();
    // Forgets the entries; the next entry goes to slot 0.
    static void Clear();
};

}  // namespace Tolme::Logging
