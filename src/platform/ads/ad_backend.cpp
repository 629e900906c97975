/*
 * Keeps two process-wide values behind functions: a table of backend factories by name, and the
 * one backend the app uses. Create only builds a backend and hands it to the caller; it becomes
 * current through AdLibrary::Use.
 */
#include "platform/ads/ad_backend.h"

#include "platform/ads/recording_ad_backend.h"
#include "platform/ads/scripted_ad_backend.h"
#include "platform/ads/standin_ad_backend.h"

#include <map>
#include <stdexcept>

namespace Quillmoor::Platform {

std::string_view ToString(AdCompletionState state) {
    switch (state) {
        case AdCompletionState::Completed: return "Completed";
        case AdCompletionState::Skipped: return "Skipped";
        case AdCompletionState::Unknown: return "Unknown";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "Unknown";
}

namespace {
std::map<std::string, AdBackends::Factory>& Factories() {
    // Built on first use, so a Register call during static initialisation already finds the
    // built-in entries.
    static std::map<std::string, AdBackends::Factory> factories{
        {"standin", [] { return std::unique_ptr<AdBackend>(new StandInAdBackend()); }},
        {"scripted", [] { return std::unique_ptr<AdBackend>(new ScriptedAdBackend()); }},
        {"recording", [] { return std::unique_ptr<AdBackend>(new RecordingAdBackend()); }},
    };
    return factories;
}

std::unique_ptr<AdBackend>& CurrentSlot() {
    static std::unique_ptr<AdBackend> current;
    return current;
}
}  // namespace

// Registering an existing name replaces its factory.
void AdBackends::Register(std::string name, Factory factory) { Factories()[std::move(name)] = std::move(factory); }

std::unique_ptr<AdBackend> AdBackends::Create(const std::string& name) {
    auto it = Factories().find(name);
    if (it == Factories().end()) throw std::invalid_argument("unknown ad backend '" + name + "'");
    return it->second();
}

std::vector<std::string> AdBackends::Names() {
    std::vector<std::string> out;
    // The map keeps its keys sorted, so the built-in names come out as recording, scripted,
    // standin.
    for (const auto& [name, factory] : Factories()) out.push_back(name);
    return out;
}

AdBackend* AdLibrary::Current() { return CurrentSlot().get(); }
// The previous backend is destroyed here, so a pointer taken earlier from Current must not be kept
// across this call.
void AdLibrary::Use(std::unique_ptr<AdBackend> backend) { CurrentSlot() = std::move(backend); }
void AdLibrary::ResetForTests() { CurrentSlot().reset(); }

}  // namespace Quillmoor::Platform
