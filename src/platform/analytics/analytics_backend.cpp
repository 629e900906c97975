/*
 * Keeps a table of backend factories by name and one slot for the backend in use, which Require
 * fills from DefaultBackend when it finds it empty.
 */
#include "platform/analytics/analytics_backend.h"

#include <map>
#include <stdexcept>

#include "platform/analytics/recording_analytics_backend.h"
#include "platform/analytics/standin_analytics_backend.h"

namespace Quillmoor::Platform {

std::string CurrencyCodeText(int currency) {
    return currency == 0 ? "IRR" : std::to_string(currency);
}

namespace {
// A local static is built on first use, so Register works even during static initialization.
std::map<std::string, AnalyticsBackends::Factory>& Factories() {
    static std::map<std::string, AnalyticsBackends::Factory> factories{
        {"standin", [] { return std::unique_ptr<AnalyticsBackend>(new StandInAnalyticsBackend()); }},
        {"recording", [] { return std::unique_ptr<AnalyticsBackend>(new RecordingAnalyticsBackend()); }},
    };
    return factories;
}

std::unique_ptr<AnalyticsBackend>& CurrentSlot() {
    static std::unique_ptr<AnalyticsBackend> current;
    return current;
}
}  // namespace

// A name already in the table gets the new factory, so registering "standin" changes what Require
// makes.
void AnalyticsBackends::Register(std::string name, Factory factory) {
    Factories()[std::move(name)] = std::move(factory);
}

std::unique_ptr<AnalyticsBackend> AnalyticsBackends::Create(const std::string& name) {
    auto it = Factories().find(name);
    if (it == Factories().end()) throw std::invalid_argument("unknown analytics backend '" + name + "'");
    return it->second();
}

std::vector<std::string> AnalyticsBackends::Names() {
    std::vector<std::string> out;
    for (const auto& [name, factory] : Factories()) out.push_back(name);
    return out;
}

AnalyticsBackend* AnalyticsLibrary::Current() {
    return CurrentSlot().get();
}
AnalyticsBackend& AnalyticsLibrary::Require() {
    if (!CurrentSlot()) CurrentSlot() = AnalyticsBackends::Create(DefaultBackend);
    return *CurrentSlot();
}
// Destroys the previous backend, so a reference from Require must not be kept across this call. A
// null backend empties the slot, and the next Require makes the default.
void AnalyticsLibrary::Use(std::unique_ptr<AnalyticsBackend> backend) {
    CurrentSlot() = std::move(backend);
}
// Registered factories stay in the table.
void AnalyticsLibrary::ResetForTests() {
    CurrentSlot().reset();
}

}  // namespace Quillmoor::Platform
