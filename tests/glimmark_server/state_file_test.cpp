// The state file: written off the request path, every answered change kept on a clean stop, and a
// file that cannot be written logged once while requests go on being answered.
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/files/file_io.h"
#include "platform/util/diag.h"
#include "server_fixture.h"

namespace GlimmarkServerTest {
namespace {

namespace Diag = Quillmoor::Platform::Diag;
namespace Files = Quillmoor::Platform::Files;

// The object's value is JSON text inside the JSON body, hence the two dumps: n = 7 gives key "k7"
// and the value text {"n":7}.
std::string WriteBody(int n) {
    return Json{{"objects", {{{"collection", "kept"}, {"key", "k" + std::to_string(n)},
                              {"value", Json{{"n", n}}.dump()}}}}}.dump();
}

TEST(StateFile, ChangesReachTheFileWithoutAFlushAndAllOfThemOnAStop) {
    // Declared before the cores, so it is destroyed after them and the folder is still there for
    // the write made at their end.
    TestSupport::TempDir dir{"glimmark-state-test"};
    ServerOptions options;
    options.statePath = dir.Path() / "state.json";
    std::string userId;
    {
        ServerFixture s({}, options);
        std::string token;
        // Tied to outer variables because the user id is needed after the block, when the saved
        // records are looked up by owner.
        std::tie(token, userId) = s.NewUser("state-device-0001");
        // The writer has the account on disk soon after the login, with no request waiting for it.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        bool seen = false;
        // Polls up to the deadline and leaves as soon as the id shows up. A file that does not
        // exist yet just counts as not seen.
        while (!seen && std::chrono::steady_clock::now() < deadline) {
            auto text = Files::ReadText(options.statePath);
            seen = text && text->find(userId) != std::string::npos;
            if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(seen) << "the state file never held the new account";
        // Nothing here waits for the disk, so the last of these changes may still be unsaved when
        // the block ends.
        for (int n = 0; n < 300; ++n) ASSERT_EQ(s.As(token, "PUT", "/v2/storage", WriteBody(n)).status, 200);
    }  // the core's end is the clean stop: whatever was answered is written
    Core again(options);
    again.LoadState();
    for (int n = 0; n < 300; ++n) {
        auto found = again.Data().ReadObjects(std::nullopt, {{"kept", "k" + std::to_string(n), userId, ""}});
        ASSERT_EQ(found.size(), 1u) << n;
        EXPECT_EQ(Json::parse(found[0].value), Json({{"n", n}}));
    }
}

TEST(StateFile, AFileThatCannotBeWrittenIsLoggedOnceAndRequestsGoOn) {
    TestSupport::TempDir dir{"glimmark-state-fail"};
    // A plain file stands where a folder is needed, so creating state.json under it fails whatever
    // rights the test runs with.
    std::ofstream(dir.Path() / "blocked") << "a file where the state's folder should be";
    ServerOptions options;
    options.statePath = dir.Path() / "blocked" / "state.json";
    // With such a short interval the writer fails many times during the loop, which gives the
    // check for one logged error its meaning.
    options.stateWriteInterval = std::chrono::milliseconds(1);
    // Guards both vectors, as the sink can be called from the writer's thread while the test reads
    // them.
    std::mutex mutex;
    std::vector<std::string> errors, infos;
    Diag::SetSink([&](Diag::Level level, std::string_view, std::string_view message) {
        std::lock_guard lock(mutex);
        if (level == Diag::Level::Error) errors.emplace_back(message);
        if (level == Diag::Level::Info) infos.emplace_back(message);
    });
    {
        ServerFixture s({}, options);
        auto [token, userId] = s.NewUser("state-device-0002");
        for (int n = 0; n < 50; ++n) {
            ASSERT_EQ(s.As(token, "PUT", "/v2/storage", WriteBody(n)).status, 200);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the writer retries meanwhile
        }
        EXPECT_EQ(s.Call("GET", "/healthcheck").status, 200);
        EXPECT_FALSE(s.core.FlushState());
        {
            // The lock ends with this block, before the next FlushState: a message logged there
            // goes through the sink, which takes the same mutex.
            std::lock_guard lock(mutex);
            EXPECT_EQ(errors.size(), 1u);
            if (!errors.empty()) {
                EXPECT_NE(errors[0].find("cannot save the state"), std::string::npos);
            }
        }
        std::filesystem::remove(dir.Path() / "blocked");
        std::filesystem::create_directory(dir.Path() / "blocked");
        EXPECT_TRUE(s.core.FlushState());
        auto text = Files::ReadText(options.statePath);
        ASSERT_TRUE(text);
        // k49 is the last key of the loop. It was answered while saving was impossible, and it
        // still reaches the file once the folder exists.
        EXPECT_NE(text->find("k49"), std::string::npos);
    }
    // The sink refers to locals of this test, so it is removed before they go. The core has ended
    // by now, and the vectors are read without the lock.
    Diag::SetSink(nullptr);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "the state is saved again"), 1);
}

}  // namespace
}  // namespace GlimmarkServerTest
