#pragma once
// The ring buffer of the last 2048 log entries. Any thread may add; one lock guards the slots.
// OnEntryAdded is raised after the lock is released, on the adding thread.

#include "core/logging/log_entry.h"
#include "platform/util/shared_event.h"

#include <functional>
#include <vector>

namespace Tolme::Logging {

class LogBuffer {
public:
    static constexpr int DefaultCapacity = 2048;

    using Handler = std::function<void(const LogEntry&)>;

    // Any thread may subscribe; handlers run on the adding thread, outside the buffer's lock.
    using EntryAddedEvent = Quillmoor::Platform::SharedEvent<const LogEntry&>;
    static EntryAddedEvent OnEntryAdded;

    static void Add(LogEntry entry);
    // Empties `destination`, then appends the valid entries newest or oldest first.
    static void CopyTo(std::vector<LogEntry>& destination, bool newestFirst);
    static int Count();
    // Forgets the entries; the next entry goes to slot 0.
    static void Clear();
};

}  // namespace Tolme::Logging
