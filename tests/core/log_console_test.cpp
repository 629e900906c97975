/*
 * Checks the on-screen log console from the outside: simulated fingers and hand-stepped frames
 * drive it, entries go straight into the shared LogBuffer, and results are read from the viewer's
 * text, its counters and the exported file. The buffer, the captured main thread and the app paths
 * are static state, so the fixture puts them back after each test.
 */
#include "core/logging/log_buffer.h"
#include "core/logging/log_entry.h"
#include "core/logging/main_thread_dispatcher.h"
#include "core/logging/runtime_log_console.h"
#include "core/logging/runtime_log_viewer.h"
#include "platform/files/app_paths.h"
#include "platform/scene/scene.h"
#include "support/headless_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace logconsoletest {

using namespace Tolme::Logging;
using namespace Tolme::Logging::Runtime;
using namespace Quillmoor::Platform;

// Built by hand and added straight to LogBuffer, so the text is stored without passing through
// GameLog. The fixed source class is why the expected lines below all contain [Board].
LogEntry Entry(LogLevel level, LogCategory category, std::string message, std::string stack = {}) {
    LogEntry e;
    e.Timestamp = std::chrono::system_clock::now();
    e.Level = level;
    e.Category = category;
    e.SourceClass = "Board";
    e.Message = std::move(message);
    e.StackTrace = std::move(stack);
    return e;
}

// Searching resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
    return n;
}

class LogConsoleTest : public Quillmoor::Testing::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        // Makes the test's own thread the main one, so that an entry added by a std::thread counts
        // as foreign and waits for the next frame.
        MainThreadDispatcher::CaptureMainThread();
        LogBuffer::Clear();
    }
    void TearDown() override {
        HeadlessFixture::TearDown();
        LogBuffer::Clear();
        MainThreadDispatcher::ResetForTests();
        AppPaths::ResetForTests();
    }
    RuntimeLogConsole& MakeConsole() { return MakeObject("Console").AddComponent<RuntimeLogConsole>(); }

    // A new finger while others are held; `gap` seconds until the next tap's frame.
    void Tap(int finger, double gap = 0.5) {
        // The press is seen 0.25 s into the tap and the rest of the gap follows the release, so
        // two presses lie exactly `gap` apart. A gap must be more than 0.25 to leave time for the
        // second step. The gaps used are exact in binary, so the case at the limit of 1.25 isn't
        // blurred by rounding.
        host().Press({100.0f + 60 * finger, 300}, finger);
        host().Step(0.25);
        host().Release(finger);
        host().Step(gap - 0.25);
    }
};

TEST_F(LogConsoleTest, FourTapsOfAThirdFingerToggleTheViewer) {
    struct Case {
        const char* name;
        std::vector<double> gaps;  // one per tap
        bool visible;
        int count;
    };
    // The last case counts 1, 2, then 1 again because 1.5 s passed after the second tap, then 2.
    // The fourth tap of an unbroken run opens the viewer and sets the count back to 0.
    const Case cases[] = {
        {"quick taps", {0.5, 0.5, 0.5, 0.5}, true, 0},
        {"gaps of exactly the window", {1.25, 1.25, 1.25, 1.25}, true, 0},
        {"a long gap starts again", {0.5, 1.5, 0.5, 0.5}, false, 2},
    };
    for (const Case& c : cases) {
        RuntimeLogConsole& console = MakeConsole();
        host().Press({10, 10}, 0);
        host().Press({40, 10}, 1);
        Step();
        for (double gap : c.gaps) Tap(2, gap);
        EXPECT_EQ(console.viewer()->IsVisible(), c.visible) << c.name;
        EXPECT_EQ(console.tapCount(), c.count) << c.name;
        host().Release(0);
        host().Release(1);
        Step();
        // Removed at once, since a second living console would be destroyed as a duplicate when
        // the next case makes its own.
        DestroyImmediate(console.sceneObject());
    }

    RuntimeLogConsole& console = MakeConsole();
    host().Press({10, 10}, 0);  // two fingers never count
    Step();
    for (int i = 0; i < 4; ++i) Tap(1);
    EXPECT_EQ(console.tapCount(), 0);
    host().Press({40, 10}, 1);  // two new fingers in one frame: one tap
    host().Press({70, 10}, 2);
    Step();
    EXPECT_EQ(console.tapCount(), 1);
}

TEST_F(LogConsoleTest, OneConsolePerAppOnlyWhereAllowed) {
    GameLogSettings on;
    GameLogSettings off;
    off.enableRuntimeConsole = false;
    GameLogSettings release = on;
    release.runtimeConsoleInRelease = true;
    // Missing settings refuse the console, and a release build refuses it even with
    // runtimeConsoleInRelease set.
    EXPECT_TRUE(RuntimeLogConsole::IsAllowed(&on, BuildKind::Development));
    EXPECT_FALSE(RuntimeLogConsole::IsAllowed(&off, BuildKind::Development));
    EXPECT_FALSE(RuntimeLogConsole::IsAllowed(nullptr, BuildKind::Development));
    EXPECT_FALSE(RuntimeLogConsole::IsAllowed(&release, BuildKind::Release));

    RuntimeLogConsole::Bootstrap();  // the built-in record enables it in this development build
    RuntimeLogConsole* console = RuntimeLogConsole::Instance();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->sceneObject().name(), "RuntimeLogConsole");
    EXPECT_EQ(&console->sceneObject().scene(), &scenes().PersistentScene());
    EXPECT_FALSE(console->viewer()->IsVisible());
    EXPECT_EQ(console->viewer()->canvas(), nullptr);  // built at the first show
    RuntimeLogConsole::Bootstrap();
    // The Ref lets the test ask whether the object still lives after the step: a duplicate console
    // takes its whole scene object with it, and the first instance stays.
    Ref<SceneObject> second(&MakeObject("Second"));
    second->AddComponent<RuntimeLogConsole>();
    Step();
    EXPECT_FALSE(second.IsAlive());
    EXPECT_EQ(RuntimeLogConsole::Instance(), console);
    EXPECT_EQ(SceneObject::FindObjectsOfType<RuntimeLogConsole>(true).size(), 1u);
}

TEST_F(LogConsoleTest, ViewerListsFiltersAndCollapses) {
    RuntimeLogViewer& viewer = *MakeConsole().viewer();
    for (int i = 0; i < 5; ++i) LogBuffer::Add(Entry(LogLevel::Info, LogCategory::UI, "same"));
    LogBuffer::Add(Entry(LogLevel::Error, LogCategory::Match3, "broke", "at Board.Clear()"));
    LogBuffer::Add(Entry(LogLevel::Warning, LogCategory::Match3, "odd", "not shown for warnings"));
    viewer.Show();
    ASSERT_NE(viewer.canvas(), nullptr);
    EXPECT_EQ(viewer.canvas()->sortingOrder(), 32000);
    const std::string& list = viewer.listText();

    EXPECT_EQ(Occurrences(list, "[Info][UI][Board] same"), 1);
    EXPECT_NE(list.find("[Info][UI][Board] same\n  (repeated x5)\n"), std::string::npos);
    EXPECT_NE(list.find("[Error][Match3][Board] broke\nat Board.Clear()\n"), std::string::npos);
    EXPECT_EQ(list.find("not shown for warnings"), std::string::npos);
    // A missing "odd" would give npos, the largest value, and fail here as well.
    EXPECT_LT(list.find("odd"), list.find("broke"));  // newest first

    // Entry 0 of both dropdowns means no filter, so an enum value is found one place further down.
    viewer.levelDropdown()->SetValue(static_cast<int>(LogLevel::Warning) + 1);  // exactly Warning
    EXPECT_NE(viewer.listText().find("odd"), std::string::npos);
    EXPECT_EQ(viewer.listText().find("broke"), std::string::npos);
    viewer.levelDropdown()->SetValue(0);
    viewer.searchField()->SetText("match");  // the category name, in any case
    EXPECT_NE(viewer.listText().find("broke"), std::string::npos);
    EXPECT_EQ(viewer.listText().find("same"), std::string::npos);
    viewer.searchField()->SetText("");
    viewer.categoryDropdown()->SetValue(static_cast<int>(LogCategory::UI) + 1);
    EXPECT_EQ(viewer.listText().find("broke"), std::string::npos);
    EXPECT_NE(viewer.listText().find("same"), std::string::npos);
    viewer.categoryDropdown()->SetValue(0);

    // New entries refresh a visible viewer only (those from other threads at its next frame).
    int refreshes = viewer.refreshCount();
    LogBuffer::Add(Entry(LogLevel::Info, LogCategory::UI, "fresh"));
    EXPECT_EQ(viewer.refreshCount(), refreshes + 1);
    // Joining proves the entry is already in the buffer, so the unchanged text shows that the
    // refresh itself waits for Step.
    std::thread([] { LogBuffer::Add(Entry(LogLevel::Info, LogCategory::Audio, "from a worker")); }).join();
    EXPECT_EQ(viewer.listText().find("from a worker"), std::string::npos);
    Step();
    EXPECT_NE(viewer.listText().find("from a worker"), std::string::npos);
    viewer.Hide();
    refreshes = viewer.refreshCount();
    LogBuffer::Add(Entry(LogLevel::Info, LogCategory::UI, "unseen"));
    Step();
    EXPECT_EQ(viewer.refreshCount(), refreshes);

    viewer.Show();
    viewer.ClearLogs();
    EXPECT_EQ(LogBuffer::Count(), 0);
    EXPECT_EQ(viewer.listText(), "");
}

TEST_F(LogConsoleTest, ExportWritesEverythingOldestFirstIntoTheDataFolder) {
    // The process id keeps parallel runs apart, and clearing the folder first removes what an
    // aborted run left behind.
    auto dir = std::filesystem::temp_directory_path() / ("tolme_export_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    AppPaths::Configure(dir);

    RuntimeLogViewer& viewer = *MakeConsole().viewer();
    // One entry more than the buffer's 2048, so "entry 1" is overwritten and the export has to
    // start at "entry 2".
    for (int i = 1; i <= 2049; ++i)
        LogBuffer::Add(Entry(i == 2049 ? LogLevel::Error : LogLevel::Info, LogCategory::General,
                             "entry " + std::to_string(i), i == 2049 ? "trace" : ""));
    viewer.Show();
    viewer.levelDropdown()->SetValue(static_cast<int>(LogLevel::Error) + 1);  // filters don't apply

    std::string text = viewer.ExportLogs();
    std::istringstream lines(text);
    std::string first;
    std::getline(lines, first);
    EXPECT_NE(first.find("] entry 2"), std::string::npos);
    // The search above would also accept "entry 20", so the line's last eight characters are
    // compared too.
    EXPECT_EQ(first.substr(first.size() - 8), " entry 2");
    const std::string last = "] entry 2049\ntrace\n";
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    // 2048 entries with one line each, plus the trace line of the last one.
    EXPECT_EQ(Occurrences(text, "\n"), 2049);

    LogExportResult result = viewer.ExportToFile();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.path.parent_path(), dir);
    EXPECT_TRUE(std::regex_match(result.path.filename().string(), std::regex(R"(tolme_logs_\d{8}_\d{6}\.txt)")));
    std::ifstream in(result.path);
    // Stream iterators keep whitespace and line breaks, which the exact comparison with the
    // exported text needs.
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, text);
    std::filesystem::remove_all(dir);
}

}  // namespace logconsoletest
