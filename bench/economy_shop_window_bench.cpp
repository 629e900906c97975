// The shop window on the built-in catalogue, headless at 720×1280: opening it (Init with its
// buttons and restore start, Open, the first frame; target under 50 ms) and one frame with it open
// (target under 16 ms).

#include "core/ui/ui_prototypes.h"
#include "economy/shop/shop_catalog.h"
#include "economy/shop/shop_menu.h"
#include "economy/wallet.h"
#include "platform/app/headless_host.h"
#include "platform/scene/scene_object.h"

#include <benchmark/benchmark.h>

#include <map>
#include <stdlib.h>

namespace {

using namespace Quillmoor;
using HomeDesign::Ui_Menus::ShopMenu;

// Times the shop menu in a headless scene, either while it opens or for one frame while it stays
// open. BenchProfile keeps the menu's data in memory: it has a wallet and integer variables, and
// it drops string writes. Scene owns the host and shares the catalogue and profile with the menu;
// its Open runs Init, Open and one frame, and Empty takes the buttons away before the next pass.
class BenchProfile : public HomeDesign::Ui_Menus::IShopProfile {
public:
    Economy::Wallet* Wallet() override { return &wallet; }
    std::optional<std::string> FindStringVariable(const std::string&) const override { return std::nullopt; }
    void SetStringVariable(const std::string&, const std::string&) override {}
    std::int32_t LastMatch3LevelWon() const override { return 5; }
    // An unknown name reads as 0 and adds no entry; operator[] would insert one and cannot be used
    // in a const method.
    std::int32_t GetIntVariable(const std::string& name) const override { return ints.count(name) ? ints.at(name) : 0; }
    void AddToIntVariable(const std::string& name, std::int32_t delta) override { ints[name] += delta; }
    void RemoveStringVariable(const std::string&) override {}
    Economy::Wallet wallet;
    std::map<std::string, std::int32_t> ints;
};

struct Scene {
    Scene() {
        // The last argument 0 keeps a value already set in the environment, so a run can choose
        // another driver. SDL reads these variables when it starts, hence their place before the
        // host.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
        host = std::make_unique<Platform::HeadlessHost>(Platform::HeadlessOptions{720, 1280, 1.0 / 60});
        auto& root = Platform::SceneObject::Create("Canvas");
        Core::Modules::GUI::UiPrototypes::BuildCanvasRoot(root);
        menu = &ShopMenu::Build(root);
        catalogue = Payment::ShopCatalog::LoadDefault();
        profile = std::make_shared<BenchProfile>();
        // This untimed frame keeps the first step after building the canvas out of the opening
        // time.
        host->Step();
    }
    void Open() {
        menu->Init(catalogue, profile, nullptr);
        menu->Open();
        host->Step();
    }
    void Empty() {
        menu->ClearBtns();
        menu->ClearShopButtonParents();
        host->Step();
    }
    std::unique_ptr<Platform::HeadlessHost> host;
    // Borrowed from the object tree under the canvas; Scene does not delete it.
    ShopMenu* menu = nullptr;
    std::shared_ptr<const Payment::ShopData> catalogue;
    std::shared_ptr<BenchProfile> profile;
};

void BM_OpenShopWindow(benchmark::State& state) {
    Scene scene;
    // An error set before the loop makes it run no passes, so a null catalogue does not reach
    // Init.
    if (!scene.catalogue) state.SkipWithError("no built-in catalogue");
    for (auto _ : state) {
        scene.Open();
        state.PauseTiming();
        scene.Empty();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenShopWindow)->Unit(benchmark::kMillisecond);

void BM_FrameWithShopOpen(benchmark::State& state) {
    Scene scene;
    scene.Open();
    for (int i = 0; i < 30; ++i) scene.host->Step();  // past the fade
    for (auto _ : state) scene.host->Step();
}
BENCHMARK(BM_FrameWithShopOpen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
