/*
 * Tests the asset loader end to end: the fixture publishes files and a catalogue on a local HTTP
 * server, a content system fetches them into a temporary cache, and the loader under test sits on
 * top. Tasks progress as the host is stepped, which Await does until the task completes or time
 * runs out. Request counts on the server and counters in the content system show whether an answer
 * came from the network, the disk cache or a held handle. Retry pauses are recorded rather than
 * waited for, so long back-off sequences run in a few frames.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/content/asset_loader.h"
#include "platform/app/headless_host.h"
#include "platform/content/content_system.h"
#include "platform/device/device.h"
#include "platform/files/file_io.h"
#include "platform/net/http_client.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "support/http_test_server.h"
#include "support/reset_statics.h"

namespace {

using namespace Quillmoor::Platform;
using namespace Quillmoor::Platform::Content;
using Quillmoor::Core::AssetStreaming::AssetHandle;
using Quillmoor::Core::AssetStreaming::AssetLoader;
using Quillmoor::Tests::HttpTestServer;

const std::string kSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="#39c"/></svg>)";

class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the trailing X characters in place, so it needs a mutable string,
        // which afterwards holds the real path.
        std::string pattern = (std::filesystem::temp_directory_path() / "quill-loader-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing, as an exception
        // leaving a destructor would end the process.
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A loader over an HTTP content server on 127.0.0.1, with waits recorded instead of slept.
class AssetLoaderTest : public ::testing::Test {
protected:
    HeadlessHost host;
    HttpTestServer server;
    Net::HttpClient client;
    TempDir cache;
    // Kept in memory and served again in full by each Publish, so a test can also take the file
    // away and later restore it from here.
    nlohmann::json catalog = {{"version", 1}, {"entries", nlohmann::json::array()}};
    // Declared after the server, client and cache, so it is destroyed before them. Its source is
    // given a raw pointer to the client.
    std::shared_ptr<ContentSystem> system;
    std::shared_ptr<AssetLoader> loader;
    std::vector<int> waits;
    std::shared_ptr<RecordingDevice> device = std::make_shared<RecordingDevice>();

    void SetUp() override {
        Quillmoor::Testing::ResetAllStatics();
        Device::Use(device);
        // One sprite and two records can be found by label as well as by key; the scene has no
        // label and is reached by its key only.
        Publish("Kelvra_Excited", "sprite", "characters/k.svg", kSvg, {"Characters"});
        Publish("Shop_A", "record", "shop/a.json", R"({"id":"a"})", {"ShopData"});
        Publish("Shop_B", "record", "shop/b.json", R"({"id":"b"})", {"ShopData"});
        Publish("Stage_3", "scene", "stages/s3.json", R"({"scene":"RemoteStage"})");
        system = std::make_shared<ContentSystem>(
            std::make_shared<HttpContentSource>(server.BaseUrl(), &client), cache.Path());
        loader = std::make_shared<AssetLoader>(system);
        // Notes the requested pause and waits a single frame instead, so the task still suspends
        // but a 20000 ms pause costs no real time.
        loader->SetDelayFunction([this](int ms) {
            waits.push_back(ms);
            return DelayFrames(1);
        });
    }
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
    }

    // Size and hash are computed from the body, so a published file passes verification until a
    // test swaps its content on the server. Entries are only appended, so each key should be
    // published once.
    void Publish(const std::string& key, const std::string& type, const std::string& file,
                 const std::string& body, std::vector<std::string> labels = {}) {
        catalog["entries"].push_back({{"key", key},
                                      {"type", type},
                                      {"file", file},
                                      {"size", body.size()},
                                      {"sha256", Sha256Hex(body.data(), body.size())},
                                      {"labels", labels},
                                      {"dependencies", nlohmann::json::array()}});
        server.SetFile(file, body);
        server.SetFile("catalog.json", catalog.dump());
    }

    // Tasks need frames to move on, so blocking on one here would never finish. The short sleep
    // gives the server time to answer, and the ten-second limit turns a hang into a failed
    // expectation. The result is read at the end in any case, so a task that is meant to fault has
    // to be stepped by hand.
    template <typename T>
    T Await(Task<T> task) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!task.IsCompleted() && std::chrono::steady_clock::now() < end) {
            host.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(task.IsCompleted());
        if constexpr (std::is_void_v<T>) {
            task.Result();
        } else {
            return task.Result();
        }
    }
    // Progress polls are recognised by their 100 ms alone. A retry pause of exactly that length
    // would be dropped too, so the tests use other values.
    std::vector<int> RetryWaits() const {
        std::vector<int> out;
        for (int w : waits)
            if (w != 100) out.push_back(w);  // leave out the progress polls
        return out;
    }
};

TEST_F(AssetLoaderTest, DownloadSizeAnswersBeforeAndAfterInitialisation) {
    auto empty = loader->GetDownloadSize("");
    // Checked without stepping a frame: an empty key is answered inside the call and does not even
    // start the initialisation.
    ASSERT_TRUE(empty.IsCompleted());
    EXPECT_EQ(empty.Result(), -1);
    EXPECT_EQ(system->stats().initializations, 0);

    EXPECT_EQ(Await(loader->GetDownloadSize("Characters")), static_cast<std::int64_t>(kSvg.size()));
    EXPECT_TRUE(loader->IsInitialized());
    // Level_1 is not in the catalogue but is known as built in, so there is nothing to download
    // and the answer is 0. The answer -1 means that the key is unknown.
    EXPECT_EQ(Await(loader->GetDownloadSize("Level_1")), 0);
    EXPECT_EQ(Await(loader->GetDownloadSize("level_1")), -1);  // built-in names are case-sensitive
    EXPECT_EQ(Await(loader->GetDownloadSize("NoSuchKey")), -1);
    EXPECT_EQ(system->stats().initializations, 1);
}

TEST_F(AssetLoaderTest, RetryPausesGrowBy185AndStopAt20000) {
    struct Case {
        int attempts;
        int firstPause;
        std::vector<int> pauses;
    };
    // Each pause is 1.85 times the one before: 800, 1480, 2738. From 15000 the next would be
    // 27750, so it is capped at 20000. A pause follows the last failed attempt too, so three
    // attempts give three pauses, and zero attempts give no request and a false result.
    for (const Case& c :
         {Case{3, 800, {800, 1480, 2738}}, Case{4, 15000, {15000, 20000, 20000, 20000}}, Case{0, 800, {}}}) {
        waits.clear();
        // Queues more failures than any case uses up. The two failures set after the loop must
        // replace the remainder, since the third attempt there succeeds.
        server.FailNext("characters/k.svg", 100, 500);
        // The server's count runs on across the cases, so only the difference belongs to this one.
        int before = server.RequestCount("characters/k.svg");
        EXPECT_FALSE(Await(loader->DownloadAssets("Characters", {}, c.attempts, c.firstPause)));
        EXPECT_EQ(RetryWaits(), c.pauses) << "attempts " << c.attempts;
        EXPECT_EQ(server.RequestCount("characters/k.svg") - before, c.attempts);
    }
    waits.clear();
    server.FailNext("characters/k.svg", 2, 0);  // two dropped connections, then the file
    EXPECT_TRUE(Await(loader->DownloadAssets("Characters", {}, 3, 800)));
    EXPECT_EQ(RetryWaits(), (std::vector<int>{800, 1480}));
}

TEST_F(AssetLoaderTest, ContentAlreadyHereReportsOnceAndDownloadsNothing) {
    std::vector<std::pair<float, std::int64_t>> reports;
    auto record = [&](float f, std::int64_t total) { reports.emplace_back(f, total); };
    ASSERT_TRUE(Await(loader->DownloadAssets("Characters", record, 3, 800)));
    EXPECT_EQ(reports.back(), (std::pair<float, std::int64_t>{1.0f, static_cast<std::int64_t>(kSvg.size())}));
    // Both counters are noted after the real download, so any later rise would mean that content
    // already present was fetched again.
    const int downloads = system->stats().downloads;
    const int requests = server.TotalRequests();

    // One key was just downloaded and the other is built in. Each must give exactly one report,
    // complete and with a total of 0 bytes, so a progress display still reaches its end.
    for (std::string key : {"Characters", "Level_2"}) {
        reports.clear();
        EXPECT_TRUE(Await(loader->DownloadAssets(key, record, 3, 800)));
        EXPECT_EQ(reports, (std::vector<std::pair<float, std::int64_t>>{{1.0f, 0}})) << key;
    }
    EXPECT_EQ(system->stats().downloads, downloads);
    EXPECT_EQ(server.TotalRequests(), requests);
    EXPECT_FALSE(Await(loader->DownloadAssets("", record, 3, 800)));
}

TEST_F(AssetLoaderTest, TamperedBundleIsRefusedAndNothingIsCached) {
    // The replacement colour has the same length, so the size in the catalogue still matches and
    // only the hash can expose the change.
    server.SetFile("characters/k.svg", std::string(kSvg).replace(kSvg.find("#39c"), 4, "#f00"));
    EXPECT_FALSE(Await(loader->DownloadAssets("Characters", {}, 2, 800)));
    EXPECT_EQ(Await(loader->LoadAsset<Sprite>("Kelvra_Excited")), nullptr);
    EXPECT_FALSE(loader->HasHandle("Kelvra_Excited"));
    // The full size is still outstanding, so the refused bytes were not counted as downloaded.
    EXPECT_EQ(Await(loader->GetDownloadSize("Characters")), static_cast<std::int64_t>(kSvg.size()));
    for (auto& f : std::filesystem::directory_iterator(cache.Path()))
        EXPECT_EQ(f.path().filename(), "catalog.json") << "cached: " << f.path();
}

TEST_F(AssetLoaderTest, LoadsAreCachedByKeyAndReleasedWithTheirHandles) {
    auto first = Await(loader->LoadAsset<Sprite>("Kelvra_Excited"));
    ASSERT_NE(first, nullptr);
    auto second = Await(loader->LoadAsset<Sprite>("Kelvra_Excited"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(system->stats().assetLoads, 1);
    EXPECT_EQ(Await(loader->LoadAsset<ContentBytes>("Kelvra_Excited")), nullptr);  // cached as a sprite
    EXPECT_EQ(Await(loader->LoadAsset<Sprite>("Missing")), nullptr);
    EXPECT_FALSE(loader->HasHandle("Missing"));

    auto shop = Await(loader->LoadAssets<ContentRecord>("ShopData"));
    ASSERT_EQ(shop.size(), 2u);
    EXPECT_EQ(shop[1]->json["id"], "b");
    // A label load is held under a key derived from the label, while each asset it brought in is
    // cached under its own key.
    EXPECT_TRUE(loader->HasHandle(AssetLoader::LabelHandleKey("ShopData")));
    EXPECT_TRUE(loader->HasCachedAsset("Shop_A"));
    EXPECT_TRUE(Await(loader->LoadAssets<ContentRecord>("")).empty());
    EXPECT_TRUE(Await(loader->LoadAssets<ContentRecord>("NoLabel")).empty());

    loader->ReleaseAll();
    EXPECT_EQ(loader->HandleCount(), 0u);
    EXPECT_NE(Await(loader->LoadAsset<Sprite>("Kelvra_Excited")), nullptr);
    // ReleaseAll emptied the cache, so the sprite is loaded a second time. The count of 2 covers
    // just these sprite loads; neither the label load nor the missing key raises it.
    EXPECT_EQ(system->stats().assetLoads, 2);

    loader->Shutdown();
    EXPECT_FALSE(loader->IsInitialized());
    // Shutdown forces a new initialisation, but the downloaded file is still in the cache
    // directory, so nothing is left to fetch.
    EXPECT_EQ(Await(loader->GetDownloadSize("Characters")), 0);
    EXPECT_EQ(system->stats().initializations, 2);
}

TEST_F(AssetLoaderTest, ConcurrentLoadsOfOneKeyReleaseTheReplacedHandle) {
    // Slow delivery keeps the first load running while the second one starts, so neither finds a
    // cached asset.
    server.SetSlow("characters/k.svg", 16, 2);
    // Weak pointers watch the sprites without keeping them alive. The inner block ends the tasks,
    // which hold their results, so that afterwards only the loader's handle can keep a sprite.
    std::weak_ptr<Sprite> spriteA, spriteB;
    {
        auto a = loader->LoadAsset<Sprite>("Kelvra_Excited");
        auto b = loader->LoadAsset<Sprite>("Kelvra_Excited");
        Await(a);
        Await(b);
        ASSERT_NE(a.Result(), nullptr);
        ASSERT_NE(b.Result(), nullptr);
        ASSERT_NE(a.Result(), b.Result());
        EXPECT_EQ(system->stats().assetLoads, 2);  // both missed the cache while running
        spriteA = a.Result();
        spriteB = b.Result();
    }
    // The load that finished first was replaced and released, so nothing holds its sprite any more;
    // the other one is what the loader keeps.
    EXPECT_NE(spriteA.expired(), spriteB.expired());
    auto kept = Await(loader->LoadAsset<Sprite>("Kelvra_Excited"));
    // Either load may finish last, so the test takes whichever sprite survived and expects the
    // cache to return that one without a third load.
    EXPECT_EQ(kept, spriteA.expired() ? spriteB.lock() : spriteA.lock());
    EXPECT_EQ(system->stats().assetLoads, 2);
    EXPECT_EQ(loader->HandleCount(), 1u);
}

TEST_F(AssetLoaderTest, ActiveDownloadIsVisibleOnlyWhileItRuns) {
    std::string big(40000, 'z');
    Publish("Big", "bytes", "big.bin", big);
    // The file is large and served slowly so that several frames pass in mid-download. The loop
    // steps by hand instead of using Await, because it has to query the active download between
    // frames.
    server.SetSlow("big.bin", 2000, 5);
    std::int64_t downloaded = 0, total = 0;
    EXPECT_FALSE(AssetLoader::TryGetActiveDownload(downloaded, total));
    auto task = loader->DownloadAssets("Big", {}, 1, 800);
    bool seen = false;
    while (!task.IsCompleted()) {
        host.Step();
        if (AssetLoader::TryGetActiveDownload(downloaded, total)) {
            seen = true;
            EXPECT_EQ(total, static_cast<std::int64_t>(big.size()));
            EXPECT_LT(downloaded, total);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(task.Result());
    EXPECT_TRUE(seen);
    EXPECT_FALSE(AssetLoader::TryGetActiveDownload(downloaded, total));
    // With no download active, the query also sets the total back to 0 instead of leaving the last
    // value in place.
    EXPECT_EQ(total, 0);
}

TEST_F(AssetLoaderTest, CatalogueCheckNeedsNetworkAndAppliesUpdates) {
    // Initialising first gets the initial catalogue request out of the way, so the count taken
    // below concerns the update check alone.
    Await(loader->InitializeAsync());
    device->SetReachability(NetworkReachability::NotReachable);
    const int before = server.RequestCount("catalog.json");
    EXPECT_FALSE(Await(loader->CheckForCatalogUpdates()));
    // Without a network the check gives up before sending any request.
    EXPECT_EQ(server.RequestCount("catalog.json"), before);

    device->SetReachability(NetworkReachability::ViaCarrier);
    // The network is back but the catalogue is unchanged, so the result is still false: true means
    // that an update was applied.
    EXPECT_FALSE(Await(loader->CheckForCatalogUpdates()));
    Publish("Late", "record", "late.json", "{}");
    EXPECT_TRUE(Await(loader->CheckForCatalogUpdates()));
    // The body "{}" is 2 bytes long, and the key is known only to the new catalogue, so this
    // answer proves it is in use.
    EXPECT_EQ(Await(loader->GetDownloadSize("Late")), 2);
}

TEST_F(AssetLoaderTest, FailedInitialisationStillCallsBackAndIsRetried) {
    server.RemoveFile("catalog.json");
    bool called = false;
    // The callback must come even when initialisation fails, or whoever waits for the module would
    // be stuck. It receives the loader itself, which the address comparison confirms.
    loader->Load([&](Quillmoor::Core::DI::IModule& m) { called = &m == loader.get(); });
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!called && std::chrono::steady_clock::now() < end) host.Step();
    EXPECT_TRUE(called);
    EXPECT_TRUE(loader->InitializationFailed());
    EXPECT_FALSE(loader->IsInitialized());

    // Stepped by hand because the task should end in a fault, and Await would go on to read its
    // result.
    auto size = loader->GetDownloadSize("Characters");
    auto end2 = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!size.IsCompleted() && std::chrono::steady_clock::now() < end2) host.Step();
    EXPECT_TRUE(size.IsFaulted());
    // A scene load reports the same failure as an empty handle and not as a faulted task.
    EXPECT_EQ(Await(loader->LoadScene("Stage_3")), AssetHandle());

    server.SetFile("catalog.json", catalog.dump());
    // The failure is not final: the next request initialises again by itself and clears the failed
    // flag.
    EXPECT_EQ(Await(loader->GetDownloadSize("Characters")), static_cast<std::int64_t>(kSvg.size()));
    EXPECT_FALSE(loader->InitializationFailed());
    // Loaded again in the load pass: reports at once.
    called = false;
    loader->Load([&](Quillmoor::Core::DI::IModule&) { called = true; });
    EXPECT_TRUE(called);
}

TEST_F(AssetLoaderTest, ScenesLoadByKeyAndAReloadReleasesTheFirst) {
    // The content key and the scene name differ. Stage_3 leads to a JSON file that names
    // RemoteStage, and that name must be registered here before the load can build the scene.
    SceneManager::RegisterScene("RemoteStage", [](Scene&) { SceneObject::Create("StageRoot"); });
    AssetHandle first = Await(loader->LoadScene("Stage_3", LoadSceneMode::Single));
    ASSERT_TRUE(first.IsValid());
    ASSERT_NE(SceneManager::GetActiveScene(), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "RemoteStage");
    EXPECT_EQ(first.Result<ContentScene>()->sceneName, "RemoteStage");

    AssetHandle second = Await(loader->LoadScene("Stage_3", LoadSceneMode::Single));
    EXPECT_TRUE(second.IsValid());
    // Both loads use the same key, so the second handle replaces the first, and the caller's copy
    // of the first turns invalid.
    EXPECT_FALSE(first.IsValid());
    EXPECT_FALSE(Await(loader->LoadScene("Nowhere")).IsValid());
    EXPECT_FALSE(Await(loader->LoadScene("Shop_A")).IsValid());  // a record is no scene
    // A failed load must not leave an entry behind under its key.
    EXPECT_FALSE(loader->HasHandle("Nowhere"));
}

}  // namespace
