/*
 * Looks up backend factories by name, holds the app's current backend in one slot, and carries
 * Myket answers to the game by way of a scene object. Require() fills an empty slot through
 * Create(), so the first caller decides when the default backend is built. Deliver() queues a
 * closure on the receiver component, whose Update() runs it on a later drain. Both tables are
 * function-local statics shared by the whole process.
 */
#include "platform/market/market_backend.h"

#include "platform/market/recording_market_backend.h"
#include "platform/market/standin_market.h"
#include "platform/scene/scene_object.h"

#include <map>
#include <stdexcept>

namespace Quillmoor::Platform {

namespace {
std::map<std::string, MarketBackends::Factory>& Factories() {
    // Built on first use, so a Register() call made during static initialisation still finds the
    // two built-in names present.
    static std::map<std::string, MarketBackends::Factory> factories{
        {"standin", [] { return std::unique_ptr<MarketBackend>(new StandInMarketBackend(StandInOptions::Default())); }},
        {"recording", [] { return std::unique_ptr<MarketBackend>(new RecordingMarketBackend()); }},
    };
    return factories;
}

std::unique_ptr<MarketBackend>& CurrentSlot() {
    static std::unique_ptr<MarketBackend> current;
    return current;
}
}  // namespace

void MarketBackends::Register(std::string name, Factory factory) { Factories()[std::move(name)] = std::move(factory); }

std::unique_ptr<MarketBackend> MarketBackends::Create(const std::string& name) {
    auto it = Factories().find(name);
    if (it == Factories().end()) throw std::invalid_argument("unknown market backend '" + name + "'");
    return it->second();
}

std::vector<std::string> MarketBackends::Names() {
    std::vector<std::string> out;
    for (const auto& [name, factory] : Factories()) out.push_back(name);
    return out;
}

MarketBackend* MarketLibrary::Current() { return CurrentSlot().get(); }
MarketBackend& MarketLibrary::Require() {
    if (!CurrentSlot()) CurrentSlot() = MarketBackends::Create(DefaultBackend);
    return *CurrentSlot();
}
// The previous backend is destroyed here, so references obtained earlier from Require() dangle
// afterwards.
void MarketLibrary::Use(std::unique_ptr<MarketBackend> backend) { CurrentSlot() = std::move(backend); }
void MarketLibrary::ResetForTests() { CurrentSlot().reset(); }

namespace Myket {

void Billing::Deliver(std::function<void(Events&)> raise) {
    auto* object = SceneObject::Find(MyketEventReceiver::ObjectName);
    auto* receiver = object ? object->GetComponent<MyketEventReceiver>() : nullptr;
    if (!receiver) return;
    // The closure holds a raw `this`; the weak token expires together with the Billing, and the
    // queued answer is then skipped.
    std::weak_ptr<bool> alive = alive_;
    receiver->Post([this, alive, raise = std::move(raise)] {
        if (alive.lock()) raise(events_);
    });
}

MyketEventReceiver& MyketEventReceiver::Ensure() {
    if (auto* object = SceneObject::Find(ObjectName))
        if (auto* receiver = object->GetComponent<MyketEventReceiver>()) return *receiver;
    auto& object = SceneObject::Create(ObjectName);
    DontDestroyOnLoad(object);
    return object.AddComponent<MyketEventReceiver>();
}

void MyketEventReceiver::Update() {
    // Only what was queued when the drain started; answers queued by handlers wait a frame.
    auto batch = std::move(queue_);
    // A moved-from deque has unspecified contents, so it is emptied explicitly before handlers
    // post into it again.
    queue_.clear();
    for (auto& fn : batch) fn();
}

}  // namespace Myket
}  // namespace Quillmoor::Platform
