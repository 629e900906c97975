/*
 * Keeps one process-wide callback that SetObserver replaces and Notify calls directly.
 */
#include "platform/files/durable_writes.h"

namespace Quillmoor::Platform::DurableWrites {

namespace {
// Built on first use, so static initialization order does not matter.
std::function<void(std::string_view)>& Observer() {
    static std::function<void(std::string_view)> observer;
    return observer;
}
}  // namespace

void SetObserver(std::function<void(std::string_view)> observer) { Observer() = std::move(observer); }

void Notify(std::string_view what) {
    if (Observer()) Observer()(what);
}

}  // namespace Quillmoor::Platform::DurableWrites
