// Save and load of a large, realistic profile (every list and map filled), on the machine's
// temporary folder (flushes to the device included) and in memory-backed storage when present.

#include "platform/prefs/preferences.h"
#include "platform/time/clock.h"
#include "profile/filled_profile.h"
#include "profile/profile_files.h"
#include "profile/profile_module.h"
#include "profile/profile_serializer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace Quillmoor;
namespace fs = std::filesystem;

constexpr int Scale = 4;  // 24 stages of 12 spots, 80 purchases, 160 offer counters …

fs::path Folder(bool memory) {
    fs::path base = memory && fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path dir = base / ("quillmoor-profile-bench-" + std::to_string(::getpid()) + (memory ? "-mem" : "-disk"));
    fs::create_directories(dir);
    return dir;
}

Profile::ProfileEnvironment Env(const fs::path& dir) {
    Profile::ProfileEnvironment env;
    env.dataDir = dir;
    env.preferences = std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory());
    env.deviceUid = [] { return std::string("bench"); };
    return env;
}

// With `changing`, every save follows a change of the profile (a counter goes up), so no save
// writes the bytes of the one before it.
void Save(benchmark::State& state, bool memory, bool changing = false) {
    fs::path dir = Folder(memory);
    Profile::ProfileModule module(Env(dir));
    auto p = module.Create();
    auto filled = Profile::Testing::MakeFilledProfile(Scale);
    *p = *filled;
    module.Save(Profile::SaveReason::AppPausedOrQuitting);
    module.Save(Profile::SaveReason::AppPausedOrQuitting);  // all three files exist from here on
    for (auto _ : state) {
        if (changing) p->AddToIntVariable("BenchSaves", 1);
        module.Save(Profile::SaveReason::AppPausedOrQuitting);
    }
    state.counters["bytes"] = static_cast<double>(module.GetBytes().size());
    fs::remove_all(dir);
}

void Load(benchmark::State& state, bool memory) {
    fs::path dir = Folder(memory);
    {
        Profile::ProfileModule module(Env(dir));
        *module.Create() = *Profile::Testing::MakeFilledProfile(Scale);
        module.Save(Profile::SaveReason::AppPausedOrQuitting);
    }
    const fs::path main = dir / "wexor.users.profile";
    for (auto _ : state) {
        // The load's read of one save file: bytes, every reader step and the repair.
        auto bytes = Profile::ProfileFiles::ReadAll(main);
        auto profile = Profile::ProfileModule::DeserializeProfile(*bytes);
        benchmark::DoNotOptimize(profile);
    }
    fs::remove_all(dir);
}

void BM_ProfileSaveDisk(benchmark::State& state) { Save(state, false); }
void BM_ProfileSaveMemory(benchmark::State& state) { Save(state, true); }
void BM_ProfileSaveMemoryChanged(benchmark::State& state) { Save(state, true, true); }
void BM_ProfileLoadDisk(benchmark::State& state) { Load(state, false); }
void BM_ProfileLoadMemory(benchmark::State& state) { Load(state, true); }

void BM_ProfileSerializeOnly(benchmark::State& state) {
    auto p = Profile::Testing::MakeFilledProfile(Scale);
    for (auto _ : state) benchmark::DoNotOptimize(Profile::ProfileSerializer::ToBytes(p.get()));
}

void BM_ProfileJsonCopyOnly(benchmark::State& state) {
    auto p = Profile::Testing::MakeFilledProfile(Scale);
    for (auto _ : state) benchmark::DoNotOptimize(Profile::ProfileSerializer::ToJson(*p));
    state.counters["bytes"] = static_cast<double>(Profile::ProfileSerializer::ToJson(*p).size());
}

BENCHMARK(BM_ProfileSaveDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileSaveMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileSaveMemoryChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileLoadDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileLoadMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileSerializeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileJsonCopyOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
