/*
 * Keeps the latest log entries in a fixed ring of slots behind one mutex, overwriting the oldest
 * once full, and announces each addition to subscribers.
 */
#include "core/logging/log_buffer.h"

#include <mutex>

namespace Tolme::Logging {
namespace {

// head is the next slot to write; count stops at the capacity.
struct Ring {
    std::mutex sync;
    std::vector<LogEntry> entries = std::vector<LogEntry>(LogBuffer::DefaultCapacity);
    int head = 0;
    int count = 0;
};

Ring& TheRing() {
    static Ring ring;  // allocated once, on first use
    return ring;
}

}  // namespace

LogBuffer::EntryAddedEvent LogBuffer::OnEntryAdded;

void LogBuffer::Add(LogEntry entry) {
    Ring& ring = TheRing();
    const bool notify = OnEntryAdded.HasHandlers();
    // Copied before the move below, and only when someone listens.
    LogEntry copy;
    if (notify) copy = entry;
    {
        std::lock_guard lock(ring.sync);
        ring.entries[static_cast<std::size_t>(ring.head)] = std::move(entry);
        ring.head = (ring.head + 1) % DefaultCapacity;
        if (ring.count < DefaultCapacity) ++ring.count;
    }
    if (notify) OnEntryAdded.Raise(copy);
}

void LogBuffer::CopyTo(std::vector<LogEntry>& destination, bool newestFirst) {
    destination.clear();
    Ring& ring = TheRing();
    std::lock_guard lock(ring.sync);
    if (ring.count <= 0) return;
    destination.reserve(static_cast<std::size_t>(ring.count));
    if (newestFirst) {
        // Adding the capacity keeps the index from going negative: with head 0, the newest entry
        // is in slot 2047.
        for (int i = 0; i < ring.count; ++i)
            destination.push_back(ring.entries[static_cast<std::size_t>((ring.head - 1 - i + DefaultCapacity) % DefaultCapacity)]);
    } else {
        // Once the ring is full, the next slot to overwrite holds the oldest entry; before that,
        // slot 0 does.
        const int start = ring.count == DefaultCapacity ? ring.head : 0;
        for (int j = 0; j < ring.count; ++j)
            destination.push_back(ring.entries[static_cast<std::size_t>((start + j) % DefaultCapacity)]);
    }
}

int LogBuffer::Count() {
    Ring& ring = TheRing();
    std::lock_guard lock(ring.sync);
    return ring.count;
}

// Slots keep their old contents until overwritten; count hides them.
void LogBuffer::Clear() {
    Ring& ring = TheRing();
    std::lock_guard lock(ring.sync);
    ring.head = 0;
    ring.count = 0;
}

}  // namespace Tolme::Logging
