#pragma once
// The Android markets' billing libraries, as the game's billing code uses them, with backends
// chosen by name like SDL's drivers:
//   "standin"   - the desktop stand-in market (standin_market.h): both library shapes over one
//                 market that keeps owned purchases in the data folder and signs them
//   "recording" - tests: keeps every call and lets the test answer it (recording_market_backend.h)
// The recording backend is only made when asked for by name; nothing falls back to it.
//
// Contract of every backend: main thread only; answers arrive on the main thread and never inside
// the call that started them. A real Android port puts the libraries behind the same classes.
// MarketLibrary holds the app's one backend.

#include "platform/market/bazaar_billing.h"
#include "platform/market/myket_billing.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Platform {

class MarketBackend {
public:
    virtual ~MarketBackend() = default;
    virtual std::string_view Name() const = 0;
    // The Cafe Bazaar payment client; none when the configuration is not usable (`why` says why).
    virtual std::unique_ptr<Bazaar::Payment> CreateBazaarPayment(const Bazaar::PaymentConfiguration& configuration,
                                                                 std::string* why) = 0;
    // The Myket library (one per backend).
    virtual std::shared_ptr<Myket::Billing> MyketBilling() = 0;
};

class MarketBackends {
public:
    using Factory = std::function<std::unique_ptr<MarketBackend>()>;
    static void Register(std::string name, Factory factory);
    // Throws std::invalid_argument for an unknown name.
    static std::unique_ptr<MarketBackend> Create(const std::string& name);
    static std::vector<std::string> Names();
};

class MarketLibrary {
public:
    static constexpr const char* DefaultBackend = "standin";
    // The app's backend; nullptr until one is set.
    static MarketBackend* Current();
    // The current backend, made from DefaultBackend when none is set yet.
    static MarketBackend& Require();
    static void Use(std::unique_ptr<MarketBackend> backend);
    static void Use(const std::string& name) { Use(MarketBackends::Create(name)); }
    // The reset point: no backend.
    static void ResetForTests();
};

}  // namespace Quillmoor::Platform
