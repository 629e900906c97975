#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/util/base_test_util.h"
#include "platform/files/app_paths.h"
#include "platform/files/file_io.h"
#include "platform/files/safe_join.h"
#include "support/reset_statics.h"

using namespace Quillmoor::Platform;
namespace fs = std::filesystem;

TEST(SafeJoin, RefusesNamesThatLeaveTheFolder) {
    const fs::path base = "/srv/data";
    const std::string refused[] = {
        "",
        "/etc/passwd",
        "..",
        "../x",
        "a/../../x",
        "a/..",
        "a/../b",
        "a//b",
        "a/",
        ".",
        "./",
        "\\..\\x",
        "a\\b",
        "//x",
        "./..",
        std::string("a\0b", 3),
        std::string("x/\0", 3),
    };
    for (const auto& name : refused) {
        const auto result = SafeJoin(base, name);
        EXPECT_FALSE(result.Ok()) << "\"" << name << "\" gave " << (result.path ? result.path->string() : "");
        EXPECT_FALSE(result.error.empty()) << name;
    }
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case accepted[] = {
        {"a.json", "/srv/data/a.json"},
        {"GameSetting/GameData_Default.json", "/srv/data/GameSetting/GameData_Default.json"},
        {"./a", "/srv/data/a"},
        {"a/./b", "/srv/data/a/b"},
        {"..a/b..", "/srv/data/..a/b.."},
        {"room photo.png", "/srv/data/room photo.png"},
    };
    for (const auto& c : accepted) {
        const auto result = SafeJoin(base, c.name);
        ASSERT_TRUE(result.Ok()) << c.name << ": " << result.error;
        EXPECT_EQ(*result.path, fs::path(c.expected));
        const auto relative = result.path->lexically_relative(base);
        EXPECT_FALSE(relative.empty());
        EXPECT_NE(*relative.begin(), "..");
    }
}

TEST(Files, WholeFileReadWriteKeepsBytes) {
    BaseTest::TempDir dir;
    const std::vector<uint8_t> bytes = {0, 1, 2, 255, 0, '\n', '\r', 0};
    ASSERT_TRUE(Files::WriteBytes(dir / "bin", bytes));
    EXPECT_EQ(Files::ReadBytes(dir / "bin"), bytes);
    ASSERT_TRUE(Files::WriteText(dir / "text", "سلام\n"));
    EXPECT_EQ(Files::ReadText(dir / "text"), "سلام\n");
    ASSERT_TRUE(Files::WriteText(dir / "empty", ""));
    EXPECT_EQ(Files::ReadText(dir / "empty"), "");

    std::string error;
    EXPECT_FALSE(Files::ReadBytes(dir / "missing", &error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    EXPECT_FALSE(Files::ReadText(dir.Path(), &error));  // a folder is not a file
    EXPECT_FALSE(Files::WriteText(dir / "no" / "such" / "folder", "x"));
}

TEST(Files, AtomicReplaceKeepsBackupAndLeavesNoTemporaries) {
    BaseTest::TempDir dir;
    const fs::path file = dir / "saves" / "profile.dat";
    AtomicReplaceOptions backup;
    backup.keepBackup = true;
    // First write: no previous file, so no backup; missing folder created.
    ASSERT_TRUE(Files::AtomicReplace(file, "v1", backup));
    EXPECT_EQ(Files::ReadText(file), "v1");
    EXPECT_FALSE(Files::Exists(fs::path(file.string() + ".bak")));

    ASSERT_TRUE(Files::AtomicReplace(file, "v2", backup));
    EXPECT_EQ(Files::ReadText(file), "v2");
    EXPECT_EQ(Files::ReadText(fs::path(file.string() + ".bak")), "v1");

    ASSERT_TRUE(Files::AtomicReplace(file, "v3"));  // without backup the old backup stays as it was
    EXPECT_EQ(Files::ReadText(file), "v3");
    EXPECT_EQ(Files::ReadText(fs::path(file.string() + ".bak")), "v1");

    backup.backupSuffix = ".prev";
    ASSERT_TRUE(Files::AtomicReplace(file, "v4", backup));
    EXPECT_EQ(Files::ReadText(fs::path(file.string() + ".prev")), "v3");

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"profile.dat", "profile.dat.bak", "profile.dat.prev"}));
}

TEST(Files, AtomicReplaceFailureLeavesTargetAndNoTemporary) {
    BaseTest::TempDir dir;
    // A folder in the way cannot be replaced by a file: the rename fails after the write.
    const fs::path target = dir / "busy";
    fs::create_directories(target / "inner");
    const FileResult result = Files::AtomicReplace(target, "new");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("busy"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(target / "inner"));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) ++entries;
    EXPECT_EQ(entries, 1u);  // the temporary was removed

    // A parent that is a file cannot be created.
    ASSERT_TRUE(Files::WriteText(dir / "plain", "x"));
    EXPECT_FALSE(Files::AtomicReplace(dir / "plain" / "child", "y").ok);
}

TEST(Files, AtomicReplaceWithModeCreatesOwnerOnlyFile) {
    BaseTest::TempDir dir;
    const fs::path file = dir / "secret";
    ASSERT_TRUE(Files::AtomicReplaceWithMode(file, "s", 0600));
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Files, FixedSideNameRemovesALeftoverWithoutTruncatingIt) {
    BaseTest::TempDir dir;
    const fs::path file = dir / "save";
    ASSERT_TRUE(Files::WriteText(dir / "other", "precious"));
    // A side file left by a crash may be a second name of another file.
    ASSERT_EQ(::link((dir / "other").c_str(), (dir / "save.part").c_str()), 0);
    AtomicReplaceOptions options;
    options.sideSuffix = ".part";
    for (auto flush : {AtomicReplaceOptions::Flush::ContentAndFolder, AtomicReplaceOptions::Flush::Content,
                       AtomicReplaceOptions::Flush::None}) {
        options.flush = flush;
        ASSERT_TRUE(Files::AtomicReplace(file, "new"));
        ASSERT_TRUE(Files::AtomicReplace(file, "newer", options));
        EXPECT_EQ(Files::ReadText(file), "newer");
    }
    EXPECT_EQ(Files::ReadText(dir / "other"), "precious");
    EXPECT_FALSE(Files::Exists(dir / "save.part"));
}

TEST(Files, ReplaceWithRenamesAWrittenFileAndKeepsTheReplacedOne) {
    BaseTest::TempDir dir;
    const fs::path file = dir / "save";
    AtomicReplaceOptions options;
    options.keepBackup = true;
    options.backupSuffix = ".backup";
    options.sideSuffix = ".part";
    ASSERT_TRUE(Files::WriteText(file, "v1"));
    ASSERT_TRUE(Files::WriteText(dir / "save.new", "v2"));
    ASSERT_TRUE(Files::ReplaceWith(file, dir / "save.new", options));
    EXPECT_EQ(Files::ReadText(file), "v2");
    EXPECT_EQ(Files::ReadText(dir / "save.backup"), "v1");

    // A missing replacement fails before the backup is touched.
    const FileResult missing = Files::ReplaceWith(file, dir / "save.new", options);
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("save.new"), std::string::npos);
    EXPECT_EQ(Files::ReadText(file), "v2");
    EXPECT_EQ(Files::ReadText(dir / "save.backup"), "v1");

    ASSERT_TRUE(Files::Rename(file, dir / "moved"));
    EXPECT_EQ(Files::ReadText(dir / "moved"), "v2");
    EXPECT_FALSE(Files::Rename(file, dir / "moved").ok);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"moved", "save.backup"}));
}

class AppPathsTest : public ::testing::Test {
protected:
    void TearDown() override { Quillmoor::Testing::ResetAllStatics(); }
    BaseTest::TempDir dir_;
};

TEST_F(AppPathsTest, DataDirFromCommandLineHoldsTheCache) {
    AppPaths::Configure(dir_ / "game");
    EXPECT_EQ(AppPaths::DataDir(), dir_ / "game");
    EXPECT_TRUE(fs::is_directory(dir_ / "game"));
    EXPECT_EQ(AppPaths::CacheDir(), dir_ / "game" / "cache");
    EXPECT_TRUE(fs::is_directory(dir_ / "game" / "cache"));
    EXPECT_EQ(*AppPaths::DataPath("saves/a.dat").path, dir_ / "game" / "saves" / "a.dat");
    EXPECT_FALSE(AppPaths::DataPath("../outside").Ok());
    EXPECT_FALSE(AppPaths::CachePath("/tmp/x").Ok());
}

TEST_F(AppPathsTest, DefaultsFollowXdgThenHome) {
    {
        BaseTest::ScopedEnv data("XDG_DATA_HOME", (dir_ / "xdg-data").c_str());
        BaseTest::ScopedEnv cache("XDG_CACHE_HOME", (dir_ / "xdg-cache").c_str());
        AppPaths::Configure(std::nullopt);
        EXPECT_EQ(AppPaths::DataDir(), dir_ / "xdg-data" / "glimmark");
        EXPECT_EQ(AppPaths::CacheDir(), dir_ / "xdg-cache" / "glimmark");
    }
    {
        // Relative XDG values do not count.
        BaseTest::ScopedEnv data("XDG_DATA_HOME", "relative/data");
        BaseTest::ScopedEnv cache("XDG_CACHE_HOME", nullptr);
        BaseTest::ScopedEnv home("HOME", dir_.Path().c_str());
        AppPaths::ResetForTests();
        EXPECT_EQ(AppPaths::DataDir(), dir_ / ".local" / "share" / "glimmark");
        EXPECT_EQ(AppPaths::CacheDir(), dir_ / ".cache" / "glimmark");
        EXPECT_TRUE(fs::is_directory(dir_ / ".cache" / "glimmark"));
    }
}
