/*
 * Keeps one process-wide map from backend name to factory and makes displays from it, with each
 * access under the registry's mutex. The built-in entries exist from the first use, and
 * registering a known name replaces its factory.
 */
#include <map>
#include <mutex>
#include <stdexcept>

#include "platform/app/display_backend.h"
#include "platform/app/headless_display.h"
#include "platform/app/window_display.h"

namespace Quillmoor::Platform {

namespace {
struct Registry {
    std::mutex mutex;
    std::map<std::string, DisplayBackends::Factory> factories{
        {"window", [] { return std::unique_ptr<DisplayBackend>(new WindowDisplay()); }},
        {"headless", [] { return std::unique_ptr<DisplayBackend>(new HeadlessDisplay()); }},
    };
};
// Built on the first call, so Register also works from another file's static initialiser.
Registry& Get() {
    static Registry r;
    return r;
}
}  // namespace

void DisplayBackends::Register(std::string name, Factory factory) {
    auto& r = Get();
    std::lock_guard lock(r.mutex);
    r.factories[std::move(name)] = std::move(factory);
}

std::unique_ptr<DisplayBackend> DisplayBackends::Create(const std::string& name) {
    Factory f;
    {
        auto& r = Get();
        std::lock_guard lock(r.mutex);
        auto it = r.factories.find(name);
        if (it == r.factories.end()) throw std::invalid_argument("unknown display backend '" + name + "'");
        // Copied so that it runs after the lock is released: a factory may then call Register or
        // Names without deadlocking.
        f = it->second;
    }
    return f();
}

std::vector<std::string> DisplayBackends::Names() {
    auto& r = Get();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> out;
    for (auto& [n, f] : r.factories) out.push_back(n);
    return out;
}

}  // namespace Quillmoor::Platform
