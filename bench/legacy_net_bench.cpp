// Encoding and decoding costs of the legacy protocol's larger records.
#include "legacy_net/messages.h"

#include <benchmark/benchmark.h>

using namespace Wexor::Common;
namespace Wire = Quillmoor::Networking::Wire;

namespace {

// The message for both login benchmarks: 2048 bytes of state and 32 service entries make up most
// of its size.
LoginRes SampleLogin() {
    LoginRes res;
    res.Config.CdnRoot = "https://cdn.example.org/content";
    res.Time = 1767614400;
    res.State = Wire::Bytes(2048, 0x5a);
    // The optional list must exist before entries are added through it.
    res.Services.emplace();
    for (int i = 0; i < 32; ++i) {
        // A new object each turn, since the list holds pointers: a shared one would show
        // ReferredId 31 in every entry.
        auto d = std::make_shared<Wexor::Common::ServiceData::ReferrerLevelUpRewardServiceData>();
        d->ReferredId = i;
        d->Level = 3;
        d->Name = "player name";
        res.Services->emplace_back(i, d);
    }
    res.AbGroup = "Group_A";
    return res;
}

void BM_EncodeLoginRes(benchmark::State& state) {
    auto res = SampleLogin();
    for (auto _ : state) benchmark::DoNotOptimize(res.Serialize());
}
BENCHMARK(BM_EncodeLoginRes);

void BM_DecodeLoginRes(benchmark::State& state) {
    auto bytes = SampleLogin().Serialize();
    for (auto _ : state) benchmark::DoNotOptimize(Message::Deserialize(bytes));
    // One encoded message's size times the iterations gives the throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeLoginRes);

void BM_DecodeEcho(benchmark::State& state) {
    // A default EchoRes, for the cost of decoding a message with no fields set here.
    auto bytes = EchoRes().Serialize();
    for (auto _ : state) benchmark::DoNotOptimize(Message::Deserialize(bytes));
}
BENCHMARK(BM_DecodeEcho);

}  // namespace

BENCHMARK_MAIN();
