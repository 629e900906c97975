#pragma once
// The purchase analytics library (Metrix), as the shop module uses it: one revenue event per
// successful purchase. Backends are chosen by name like the other libraries:
//   "standin"   - the desktop stand-in: appends each event as one JSON line to
//                 "<data>/metrix_events.jsonl" (standin_analytics_backend.h)
//   "recording" - tests: keeps every event (recording_analytics_backend.h)
// The test backend is only made when asked for by name; nothing falls back to it.
//
// Contract of every backend: main thread only; NewRevenue never throws and never calls back. An
// order id counts once: the game sends a purchase's event again when a kill may have cut it off,
// and a backend that delivers (the stand-in) drops the repeat; "recording" keeps every call.
// Currency codes: 0 is the Iranian rial, sent as "IRR".

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Platform {

struct RevenueEvent {
    std::string slug;
    double amount = 0;
    int currency = 0;
    std::string orderId;
};

// "IRR" for 0; other codes are written as their number.
std::string CurrencyCodeText(int currency);

class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;
    virtual std::string_view Name() const = 0;
    virtual void NewRevenue(const RevenueEvent& event) = 0;
};

class AnalyticsBackends {
public:
    using Factory = std::function<std::unique_ptr<AnalyticsBackend>()>;
    static void Register(std::string name, Factory factory);
    // Throws std::invalid_argument for an unknown name.
    static std::unique_ptr<AnalyticsBackend> Create(const std::string& name);
    static std::vector<std::string> Names();
};

class AnalyticsLibrary {
public:
    static constexpr const char* DefaultBackend = "standin";
    // The app's backend; nullptr until one is set.
    static AnalyticsBackend* Current();
    // The current backend, made from DefaultBackend when none is set yet.
    static AnalyticsBackend& Require();
    static void Use(std::unique_ptr<AnalyticsBackend> backend);
    static void Use(const std::string& name) { Use(AnalyticsBackends::Create(name)); }
    // The reset point: no backend.
    static void ResetForTests();
};

// The library's own call shape.
class Metrix {
public:
    static void NewRevenue(const std::string& slug, double revenue, int currency,
                           const std::string& orderId) {
        AnalyticsLibrary::Require().NewRevenue({slug, revenue, currency, orderId});
    }
};

}  // namespace Quillmoor::Platform
