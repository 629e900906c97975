// The profile module: create, the once-per-run load and its recovery chain, the save rotation,
// the save guards and the lifecycle saves.

#include "profile_test_support.h"

#include "core/di/module.h"
#include "core/logging/game_log.h"
#include "core/logging/log_buffer.h"
#include "profile/profile_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>

namespace Quillmoor::Profile::Testing {
namespace {

using Platform::DateTime;
using Platform::DateTimeKind;

// Drives the profile module through create, load, save and its lifecycle events, and checks the
// files, the preferences and the log it leaves behind. A load tries the main file, its two backups
// and then two JSON copies in the preferences, passes the result to the cloud bridge, and saves
// once the bridge has answered. The bridges here hold that answer or ask for nested saves, so a
// test can stop the module halfway. Many tests give each source its own launch count, so the
// loaded count tells which source was used.
std::map<std::string, Bytes> FolderState(const fs::path& dir) {
    std::map<std::string, Bytes> out;
    for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = *ProfileFiles::ReadAll(e.path());
    return out;
}

// Opening the stream truncates an existing file and writes into it, so a file that is reached
// through a link changes under all of its names. The test for shared backups depends on this.
void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A cloud bridge that holds the cloud step's callback until the test releases it.
class HeldBridge : public IProfileCloudBridge {
public:
    void AttachProfileModule(ProfileModule* m) override { attached = m; }
    // Keeps the callback without calling it, so the load stays in flight until the test runs
    // pending. Passing null there keeps the local profile, and passing a profile replaces it.
    void SyncProfileFromNakamaAfterLocalLoad(ProfileModule&, ProfilePtr local, std::function<void(ProfilePtr)> done) override {
        ++syncCalls;
        seenLocal = local;
        pending = std::move(done);
    }
    void SaveProfile(ProfileModule&) override { ++cloudPushes; }
    bool ShouldAttemptNakamaCloud() override { return gateOpen; }
    // Answers before it returns, so the wallet step never holds up a load. The baseline is kept
    // for the test to compare.
    void SyncWalletFromServerAsync(std::optional<std::uint32_t> baseline, std::function<void(bool)> done) override {
        walletBaseline = baseline;
        ++walletSyncs;
        done(true);
    }
    bool PendingLoginCloudPush() override { return pendingPush; }
    void ClearPendingLoginCloudPush() override { pendingPush = false; }
    void PushCloudForCoordinatorAsync(ProfileModule&, std::function<void(bool)> done) override {
        ++deferredPushes;
        done(pushResult);
    }
    void OnDeferredCloudPushDone(PlayerProfileV3&) override { ++baselinesAdvanced; }
    void MarkNeedsCloudSync() override { ++marked; }

    ProfileModule* attached = nullptr;
    int syncCalls = 0, cloudPushes = 0, walletSyncs = 0, deferredPushes = 0, baselinesAdvanced = 0, marked = 0;
    // The gate starts closed, so a test that expects the wallet sync or the deferred push has to
    // open it first.
    bool gateOpen = false, pendingPush = false, pushResult = true;
    std::optional<std::uint32_t> walletBaseline;
    ProfilePtr seenLocal;
    std::function<void(ProfilePtr)> pending;
};

class ProfileModuleTest : public ProfileTestBase {
protected:
    fs::path Main() const { return folder / "wexor.users.profile"; }
    fs::path Temp() const { return folder / "wexor.users.profile.temp"; }
    fs::path Backup() const { return folder / "wexor.users.profile.backup"; }
    fs::path Backup2() const { return folder / "wexor.users.profile.backup2"; }

    // A fresh module (as after a restart) that loads and returns its profile.
    std::shared_ptr<PlayerProfileV3> LoadFresh(std::shared_ptr<Platform::Preferences> prefs = nullptr) {
        ProfileModule m(Env(prefs));
        m.Load(nullptr);
        // The profile is shared, so it outlives the module that goes away at the end of this
        // function.
        return m.GetLatestActiveProfile();
    }
};

TEST_F(ProfileModuleTest, CreateMakesACompleteNewProfile) {
    ProfileModule m(Env());
    auto p = m.Create();
    // A second Create returns the same object and does not start over.
    EXPECT_EQ(m.Create(), p);
    EXPECT_EQ(p->Id, "device-1");
    EXPECT_EQ(p->LastVisitTime, clock->UtcNow());
    // Pins the number of counters a new profile starts with, so a counter added to or removed from
    // that set has to be changed here too.
    EXPECT_EQ(p->IntVariables->size(), 41u);
    EXPECT_EQ((*p->StringVariables)["JoinVersion"], std::string("2.4.1"));
    EXPECT_TRUE(p->TimeVariable->count("JoinTime"));
    EXPECT_EQ(p->TutorialStepStarted, -1);
    EXPECT_FALSE(p->UserConfig);
    EXPECT_TRUE(p->IsValid());
}

TEST_F(ProfileModuleTest, ThreeSavesLeaveTheRotatedFiles) {
    ProfileModule m(Env());
    auto p = m.Create();

    p->launchCount = 1;
    m.Save(Profile::SaveReason::LoadingLocalStep);
    Bytes first = m.GetBytes();
    auto s1 = FolderState(folder.Path());
    // With no earlier save there is nothing to rotate, so no backup appears after the first save.
    EXPECT_EQ(s1.size(), 2u);
    EXPECT_EQ(s1["wexor.users.profile"], first);
    EXPECT_EQ(s1["wexor.users.profile.temp"], first);  // the copy leaves it behind

    p->launchCount = 2;
    m.Save(Profile::SaveReason::LoadingLocalStep);
    Bytes second = m.GetBytes();
    auto s2 = FolderState(folder.Path());
    // From the second save on no temporary file is left. The previous main file is now the backup,
    // and what stood in for a backup before has moved one place further.
    EXPECT_EQ(s2.size(), 3u);
    EXPECT_EQ(s2["wexor.users.profile"], second);
    EXPECT_EQ(s2["wexor.users.profile.backup"], first);
    EXPECT_EQ(s2["wexor.users.profile.backup2"], Bytes{});  // the empty backup of the first rotation

    p->launchCount = 3;
    m.Save(Profile::SaveReason::LoadingLocalStep);
    auto s3 = FolderState(folder.Path());
    EXPECT_EQ(s3.size(), 3u);
    // Each generation has moved down one place: the main file holds count 3, the backup 2 and the
    // second backup 1.
    EXPECT_EQ(s3["wexor.users.profile"], m.GetBytes());
    EXPECT_EQ(s3["wexor.users.profile.backup"], second);
    EXPECT_EQ(s3["wexor.users.profile.backup2"], first);
}

// The rotation gives a backup of its own the second backup's name without copying its bytes; a
// backup that has another name as well (a hard or a symbolic link) is copied, so nothing written
// through that name ever reaches the second backup.
TEST_F(ProfileModuleTest, SecondBackupSharesNoFileWithAnotherName) {
    enum class Shape { Own, HardLinked, SymbolicLink };
    for (Shape shape : {Shape::Own, Shape::HardLinked, Shape::SymbolicLink}) {
        const std::string name = "case" + std::to_string(static_cast<int>(shape));
        const fs::path dir = folder / name, other = folder / (name + ".elsewhere");
        fs::create_directories(dir);
        ProfileEnvironment env = Env();
        env.dataDir = dir;
        ProfileModule m(env);
        auto p = m.Create();
        // Two saves are needed before there is a backup with a profile in it. It holds count 1,
        // and the third save below has to move it on to the second backup.
        for (std::uint32_t n : {1u, 2u}) {
            p->launchCount = n;
            m.Save(Profile::SaveReason::LoadingLocalStep);
        }
        const fs::path backup = dir / "wexor.users.profile.backup", backup2 = dir / "wexor.users.profile.backup2";
        // Read before the links are made, so the comparison further down does not depend on them.
        const Bytes older = *ProfileFiles::ReadAll(backup);
        if (shape == Shape::HardLinked) fs::create_hard_link(backup, other);
        if (shape == Shape::SymbolicLink) {
            // The real file moves to the other name and the backup's name becomes a link to it, so
            // a plain rename of the backup would move the link and not the bytes.
            fs::rename(backup, other);
            fs::create_symlink(other, backup);
        }
        p->launchCount = 3;
        m.Save(Profile::SaveReason::LoadingLocalStep);
        // If the second backup were still the same file as this other name, its contents would
        // change here too, and the comparison with the older bytes would fail.
        if (shape != Shape::Own) WriteFile(other, Hex("c0"));  // in place, through the other name
        EXPECT_EQ(ProfileFiles::ReadAll(backup2), older) << name;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(backup2))) << name;
        // One link means that no other name leads to this file. The check before it looks at the
        // link status, so a symbolic link to a regular file does not pass for one.
        EXPECT_EQ(fs::hard_link_count(backup2), 1u) << name;
        EXPECT_EQ(ProfileSerializer::DeserializeProfile(*ProfileFiles::ReadAll(backup))->launchCount, 2u) << name;
    }
}

TEST_F(ProfileModuleTest, SaveKeepsSessionMinutesAndVersion) {
    ProfileModule m(Env());
    auto p = m.Create();
    // Only whole minutes that have not been added yet go into the total. The save at 150 seconds
    // adds 2, and the one at 300 adds the 3 minutes since then, which gives 5. Adding the full
    // session each time would give 7.
    realtimeSeconds = 150;  // 2 whole minutes
    m.Save(Profile::SaveReason::LoadingLocalStep);
    EXPECT_EQ((*p->IntVariables)["TotalSessionsLengthMinute"], 2);
    EXPECT_EQ((*p->IntVariables)["ThisSessionTimePassedSync"], 2);
    realtimeSeconds = 300;
    m.Save(Profile::SaveReason::LoadingLocalStep);
    EXPECT_EQ((*p->IntVariables)["TotalSessionsLengthMinute"], 5);
    EXPECT_EQ((*p->StringVariables)["version"], std::string("2.4.1"));
    // The JSON copy is in the preferences.
    auto copy = ProfileSerializer::FromJson(m.Environment().preferences->GetString("profile-json"));
    // Encoding the JSON copy as a save file has to give the same bytes as the module's own, so
    // both copies hold the same profile.
    EXPECT_EQ(ProfileSerializer::ToSaveFile(copy.get()), m.GetBytes());
}

TEST_F(ProfileModuleTest, RecoveryChainFallsThroughDamagedSources) {
    auto prefs = std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory());
    // The launch count marks the source: whichever number is loaded shows how far down the chain
    // the load had to go.
    auto make = [](std::uint32_t launches) {
        auto p = MakeFilledProfile();
        p->launchCount = launches;
        return BytesOf(*p);
    };
    auto jsonOf = [](std::uint32_t launches) {
        auto p = MakeFilledProfile();
        p->launchCount = launches;
        return ProfileSerializer::ToJson(*p);
    };
    const Bytes junk = Hex("93 01 02");
    // The rows damage one more source at a time, in the order in which they are tried. An unset
    // optional means the source does not exist, whereas empty bytes mean a file that is there but
    // holds nothing. Both make the load move on.
    struct Case {
        const char* what;
        std::optional<Bytes> main, backup, backup2;
        std::optional<std::string> json, jsonBackup;
        std::optional<std::uint32_t> expected;
    } cases[] = {
        {"main", make(1), make(2), make(3), jsonOf(4), jsonOf(5), 1},
        {"corrupt main", junk, make(2), make(3), jsonOf(4), jsonOf(5), 2},
        {"missing main", std::nullopt, make(2), make(3), std::nullopt, std::nullopt, 2},
        {"second backup", junk, Bytes{}, make(3), jsonOf(4), jsonOf(5), 3},
        {"json copy", junk, junk, Bytes{}, jsonOf(4), jsonOf(5), 4},
        {"json backup", junk, junk, junk, std::string("{broken"), jsonOf(5), 5},
        {"nothing", junk, std::nullopt, junk, std::string("null"), std::string("[]"), std::nullopt},
    };
    for (const auto& c : cases) {
        // The load of the previous case has saved files of its own, and any of them left here
        // would be found before the source this case is about.
        for (const auto& e : fs::directory_iterator(folder.Path())) fs::remove(e.path());
        prefs->DeleteAll();
        if (c.main) WriteFile(Main(), *c.main);
        if (c.backup) WriteFile(Backup(), *c.backup);
        if (c.backup2) WriteFile(Backup2(), *c.backup2);
        if (c.json) prefs->SetString("profile-json", *c.json);
        if (c.jsonBackup) prefs->SetString("profile-json-backup", *c.jsonBackup);
        auto p = LoadFresh(prefs);
        // Text such as null or [] is valid JSON but no profile, so the last row ends with no
        // profile at all instead of an empty one.
        if (!c.expected) {
            EXPECT_FALSE(p) << c.what;
            continue;
        }
        ASSERT_TRUE(p) << c.what;
        EXPECT_EQ(p->launchCount, *c.expected) << c.what;
        EXPECT_TRUE(p->IsValid()) << c.what;
    }
}

TEST_F(ProfileModuleTest, UnreadableMainNeverPushesOutTheGoodBackup) {
    auto good = MakeFilledProfile();
    good->launchCount = 2;
    const Bytes junk = Hex("dc 0018 01");
    WriteFile(Main(), junk);
    WriteFile(Backup(), BytesOf(*good));
    // Serves as a marker: as long as these bytes are still in place, the second backup has not
    // been rotated over.
    WriteFile(Backup2(), Hex("c0"));

    // The load saves at once: the damaged file is kept aside, and the backup still holds the
    // profile that was loaded from it.
    ProfileModule m(Env());
    m.Load(nullptr);
    ASSERT_TRUE(m.GetLatestActiveProfile());
    EXPECT_EQ(m.GetLatestActiveProfile()->launchCount, 2u);
    auto state = FolderState(folder.Path());
    // The damaged file moves to a name outside the rotation, so it does not take the place of the
    // backup that was just loaded.
    EXPECT_EQ(state["wexor.users.profile.unreadable"], junk);
    EXPECT_EQ(ProfileSerializer::DeserializeProfile(state["wexor.users.profile.backup"])->launchCount, 2u);
    EXPECT_EQ(state["wexor.users.profile.backup2"], Hex("c0"));
    EXPECT_EQ(ProfileSerializer::DeserializeProfile(state["wexor.users.profile"])->launchCount, 2u);

    // From then on the rotation runs as usual.
    m.GetLatestActiveProfile()->launchCount = 3;
    m.Save(Profile::SaveReason::LoadingLocalStep);
    state = FolderState(folder.Path());
    EXPECT_EQ(ProfileSerializer::DeserializeProfile(state["wexor.users.profile"])->launchCount, 3u);
    EXPECT_EQ(ProfileSerializer::DeserializeProfile(state["wexor.users.profile.backup"])->launchCount, 2u);
    // The load had already written count 2 as the main file, so this rotation moves that one to
    // the backup and the older copy of count 2 to the second backup. The marker bytes are pushed
    // out only now.
    EXPECT_EQ(ProfileSerializer::DeserializeProfile(state["wexor.users.profile.backup2"])->launchCount, 2u);
    EXPECT_EQ(state["wexor.users.profile.unreadable"], junk);
}

// Warnings of the profile module in the game log.
std::vector<std::string> ProfileWarnings() {
    std::vector<Tolme::Logging::LogEntry> entries;
    Tolme::Logging::LogBuffer::CopyTo(entries, false);
    std::vector<std::string> out;
    // Filtering by class and level keeps messages of other code out, so the tests can demand an
    // exact number of warnings.
    for (const auto& e : entries)
        if (e.Level == Tolme::Logging::LogLevel::Warning && e.SourceClass == "ProfileModule") out.push_back(e.Message);
    return out;
}

TEST_F(ProfileModuleTest, RefusedSourcesAreNamedInOneWarningWithoutContents) {
    using Tolme::Logging::GameLog;
    GameLog::SetSettingsSource([] { return std::optional<Tolme::Logging::GameLogSettings>(Tolme::Logging::GameLogSettings{}); });
    auto prefs = std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory());
    auto secret = [](std::uint32_t launches) {
        auto p = MakeFilledProfile();
        // A recognisable id: if any part of a profile's contents reached the log, the search for
        // SECRET at the end of each case would find it.
        p->Id = "SECRET-ID";
        p->launchCount = launches;
        return p;
    };
    auto bytesOf = [&](std::uint32_t launches) { return BytesOf(*secret(launches)); };
    // Cutting the last 7 bytes gives data that starts like a proper profile and ends too early.
    Bytes truncated = bytesOf(1);
    truncated.resize(truncated.size() - 7);
    // launchCount (an unsigned field) stored as -1.
    Bytes outOfRange = bytesOf(0x5a5a5a5a);
    // A launch count of this size is stored as a tag byte and four equal value bytes, a pattern
    // that can be searched for in the encoded profile.
    const Bytes marker = Hex("ce 5a5a5a5a");
    auto at = std::search(outOfRange.begin(), outOfRange.end(), marker.begin(), marker.end());
    ASSERT_NE(at, outOfRange.end());
    // The five bytes of the count make way for a two-byte negative number. The encoding itself
    // remains well formed, so the range check of the field has to refuse it.
    at = outOfRange.erase(at, at + 5);
    outOfRange.insert(at, {0xd0, 0xff});
    // Forty arrays nested in one another around a single value, which is deeper than the reader
    // accepts.
    Bytes tooDeep(40, 0x91);
    tooDeep.push_back(0xc0);
    // Writes the form that carries a checksum, while bytesOf gives the plain encoding. The rows
    // use both, because files without a checksum must still load.
    auto sealedOf = [&](std::uint32_t launches) { return ProfileSerializer::ToSaveFile(secret(launches).get()); };
    // One bit of the launch count flipped (0x5a -> 0x4a): without the checksum it read as a smaller count.
    auto flipped = [&](std::uint32_t launches) {
        Bytes bytes = sealedOf(launches);
        auto count = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
        EXPECT_NE(count, bytes.end());
        // Index 0 is the tag, so index 2 is a byte of the number. The result still decodes as a
        // valid count, and nothing but the checksum can tell that it changed.
        if (count != bytes.end()) count[2] ^= 0x10;
        return bytes;
    };
    using Generations = std::array<std::optional<std::uint32_t>, 3>;  // main, backup, second backup

    // Each row describes what lies in the files and preferences, which launch count must be loaded
    // and which texts the one warning must contain. At most one of main, mainIsFolder, mainLinksTo
    // and mainSize decides what is found under the main file's name.
    struct Case {
        const char* what;
        std::optional<Bytes> main, backup, backup2;
        bool mainIsFolder;
        std::optional<std::string> json, jsonBackup;
        std::optional<std::uint32_t> expected;
        std::vector<std::string> mentions;  // empty: no warning at all
        const char* mainLinksTo = nullptr;
        std::uintmax_t mainSize = 0;          // a file of this many zero bytes
        std::optional<Generations> afterSave;  // what reads after the load's save and one more (count 99)
    } cases[] = {
        {"all well", bytesOf(1), bytesOf(2), std::nullopt, false, std::nullopt, std::nullopt, 1, {}, nullptr, 0, std::nullopt},
        {"new player", std::nullopt, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt, {}, nullptr, 0, std::nullopt},
        {"truncated", truncated, bytesOf(2), std::nullopt, false, std::nullopt, std::nullopt, 2,
         {"refused \"wexor.users.profile\" (MessagePack", "kept as \"wexor.users.profile.unreadable\" at the next save",
          "loaded the backup \"wexor.users.profile.backup\" instead"}, nullptr, 0, std::nullopt},
        {"out of range", outOfRange, std::nullopt, bytesOf(3), false, std::nullopt, std::nullopt, 3,
         {"refused \"wexor.users.profile\" (", "out of range", "loaded the second backup \"wexor.users.profile.backup2\" instead"}, nullptr, 0, std::nullopt},
        {"too deep", tooDeep, Bytes{}, std::nullopt, false, ProfileSerializer::ToJson(*secret(4)), std::nullopt, 4,
         {"refused \"wexor.users.profile\" (", "deep", ", \"wexor.users.profile.backup\" (",
          "loaded the preference copy \"profile-json\" instead"}, nullptr, 0, std::nullopt},
        {"missing main", std::nullopt, bytesOf(2), std::nullopt, false, std::nullopt, std::nullopt, 2,
         {"the save file \"wexor.users.profile\" is missing", "loaded the backup \"wexor.users.profile.backup\" instead"}, nullptr, 0, std::nullopt},
        {"nothing readable", std::nullopt, Hex("93 01"), std::nullopt, true, std::string("{\"Id\":\"SECRET-ID\x01\"}"),
         std::string(R"({"LastVisitTime":"SECRET-TIME"})"), std::nullopt,
         {"refused \"wexor.users.profile\" (unreadable", "preference \"profile-json\" (", "preference \"profile-json-backup\" (",
          "the cloud copy or a new profile takes its place"}, nullptr, 0, std::nullopt},
        {"sealed", sealedOf(1), sealedOf(2), sealedOf(3), false, std::nullopt, std::nullopt, 1, {}, nullptr, 0,
         Generations{99, 1, 1}},
        {"old unsealed files", bytesOf(1), bytesOf(2), bytesOf(3), false, std::nullopt, std::nullopt, 1, {}, nullptr, 0,
         Generations{99, 1, 1}},
        {"flipped bit", flipped(0x5a5a5a5a), sealedOf(2), sealedOf(3), false, std::nullopt, std::nullopt, 2,
         {"refused \"wexor.users.profile\" (checksum mismatch", "loaded the backup \"wexor.users.profile.backup\" instead"}, nullptr, 0, std::nullopt},
        {"rotation keeps the good generation", flipped(0x5a5a5a5a), flipped(0x5a5a5a5a), sealedOf(3), false, std::nullopt,
         std::nullopt, 3,
         {"refused \"wexor.users.profile\" (checksum mismatch", ", \"wexor.users.profile.backup\" (checksum mismatch",
          "loaded the second backup \"wexor.users.profile.backup2\" instead"},
         nullptr, 0, Generations{99, 3, 3}},
        {"link to /dev/zero", std::nullopt, sealedOf(2), std::nullopt, false, std::nullopt, std::nullopt, 2,
         {"refused \"wexor.users.profile\" (unreadable: not a regular file", "loaded the backup \"wexor.users.profile.backup\" instead"},
         "/dev/zero", 0, Generations{99, 2, 2}},
        {"over 16 MiB", std::nullopt, sealedOf(2), std::nullopt, false, std::nullopt, std::nullopt, 2,
         {"refused \"wexor.users.profile\" (unreadable: larger than 16 MiB", "loaded the backup \"wexor.users.profile.backup\" instead"},
         nullptr, (16u << 20) + 1, std::nullopt},
    };
    for (const auto& c : cases) {
        // Earlier cases can leave folders and links as well as files, so the whole folder is
        // removed and made again.
        fs::remove_all(folder.Path());
        fs::create_directories(folder.Path());
        prefs->DeleteAll();
        if (c.main) WriteFile(Main(), *c.main);
        // The entry inside makes it a folder that is not empty, so it can be neither read as a
        // file nor removed like an empty folder.
        if (c.mainIsFolder) fs::create_directories(Main() / "inside");
        if (c.mainLinksTo) fs::create_symlink(c.mainLinksTo, Main());
        if (c.mainSize) {
            WriteFile(Main(), {});
            // Sets the size without writing the contents. The row uses (16 << 20) + 1 = 16777217
            // bytes, one more than 16 MiB, so it is refused for its size.
            fs::resize_file(Main(), c.mainSize);
        }
        if (c.backup) WriteFile(Backup(), *c.backup);
        if (c.backup2) WriteFile(Backup2(), *c.backup2);
        if (c.json) prefs->SetString("profile-json", *c.json);
        if (c.jsonBackup) prefs->SetString("profile-json-backup", *c.jsonBackup);
        // Must come before the load, or the warnings of the previous case would be counted again.
        Tolme::Logging::LogBuffer::Clear();
        ProfileModule m(Env(prefs));
        m.Load(nullptr);  // saves once the load is done
        auto p = m.GetLatestActiveProfile();
        ASSERT_EQ(p != nullptr, c.expected.has_value()) << c.what;
        if (p) {
            EXPECT_EQ(p->launchCount, *c.expected) << c.what;
            // Whatever it was loaded from, the save file is now written with its checksum.
            const Bytes saved = ProfileFiles::ReadAll(Main()).value_or(Bytes{});
            EXPECT_EQ(std::string(saved.begin(), saved.begin() + std::min<std::size_t>(4, saved.size())), "QSV1") << c.what;
        }
        // Taken before the extra save below, so the count covers the load and the save that
        // belongs to it.
        const auto warnings = ProfileWarnings();
        if (c.afterSave) {
            // Rows with afterSave all expect a profile, so p is set here. The save turns the
            // loaded generation into the backup. In the row with two damaged files, count 3 is
            // loaded from the second backup and the result is 99, 3, 3: the damaged backup must
            // not be moved over the last good copy.
            p->launchCount = 99;
            m.Save(Profile::SaveReason::LoadingLocalStep);
            const fs::path files[] = {Main(), Backup(), Backup2()};
            for (int i = 0; i < 3; ++i) {
                // A missing file is read as empty bytes and so gives no count, just like a damaged
                // one.
                auto read = ProfileSerializer::DeserializeProfile(ProfileFiles::ReadAll(files[i]).value_or(Bytes{}));
                EXPECT_EQ(read ? std::optional<std::uint32_t>(read->launchCount) : std::nullopt, (*c.afterSave)[i])
                    << c.what << ": " << files[i].filename();
            }
        }

        if (c.mentions.empty()) {
            EXPECT_TRUE(warnings.empty()) << c.what << ": " << (warnings.empty() ? "" : warnings[0]);
            continue;
        }
        // However many sources were refused, they share one warning, and the texts below must all
        // be found in it.
        ASSERT_EQ(warnings.size(), 1u) << c.what;
        for (const auto& text : c.mentions) EXPECT_NE(warnings[0].find(text), std::string::npos) << c.what << ": " << warnings[0];
        EXPECT_EQ(warnings[0].find("SECRET"), std::string::npos) << c.what << ": " << warnings[0];
    }
    GameLog::ResetForTests();
}

TEST_F(ProfileModuleTest, TextThatIsNotUtf8IsMendedOnceSoBothCopiesAgree) {
    auto p = MakeFilledProfile();
    // Each byte that does not belong to valid UTF-8 is replaced by one replacement character. One
    // stray byte gives one, the two bytes of a cut sequence give two, and the three bytes of a
    // surrogate give three. Valid text around them stays as it is.
    p->Id = std::string("id-\xff-end");
    (*p->StringVariables)[std::string("key-\xc3")] = std::string("cut \xe2\x82");
    (*p->StringVariables)["fine"] = std::string("\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 \xed\xa0\x80 \xf0\x9f\x98\x80");  // a surrogate inside
    (*p->ProfileSceneDatas)[0]->SceneName = std::string("\xc0\xafStage");                                     // overlong '/'
    p->servicesData->push_back(ServiceDataSlot{Hex("92 7f 91 a3 61 ff 62")});  // a key this build does not know
    WriteFile(Main(), BytesOf(*p));

    auto prefs = std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory());
    auto loaded = LoadFresh(prefs);  // the load saves at once
    ASSERT_TRUE(loaded);
    const std::string r = "\xef\xbf\xbd";
    EXPECT_EQ(loaded->Id, "id-" + r + "-end");
    EXPECT_EQ((*loaded->StringVariables)["key-" + r], "cut " + r + r);
    EXPECT_EQ((*loaded->StringVariables)["fine"], "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 " + r + r + r + " \xf0\x9f\x98\x80");
    EXPECT_EQ((*loaded->ProfileSceneDatas)[0]->SceneName, r + r + "Stage");
    // The mended text grows from 3 to 5 bytes, so the length stored in front of it has to change
    // as well, even in data that is otherwise kept in its packed form.
    EXPECT_EQ(loaded->servicesData->back().packed, Hex("92 7f 91 a5 61 ef bf bd 62"));

    // The save file and the JSON copy written from the mended profile hold the same profile.
    auto fromFile = ProfileSerializer::DeserializeProfile(*ProfileFiles::ReadAll(Main()));
    auto fromJson = ProfileSerializer::FromJson(prefs->GetString("profile-json"));
    ASSERT_TRUE(fromFile && fromJson);
    fromJson->CheckForNull();
    // Comparing encoded bytes covers every stored field at once. The next check adds the profile
    // in memory, so the file, the JSON copy and the running game all agree.
    EXPECT_EQ(BytesOf(*fromFile), BytesOf(*fromJson));
    EXPECT_EQ(BytesOf(*fromFile), BytesOf(*loaded));
}

// Four group names are cleared to an empty string on load, while any other name, such as Group_C
// here, is kept. Each case also removes one counter, which the load must put back, and expects the
// visit time to be set from the clock.
TEST_F(ProfileModuleTest, LoadFixesGroupsAndCountersAndSetsVisitTime) {
    struct Case {
        const char* group;
        const char* expected;
    } cases[] = {{"Group_A", ""}, {"Group_B", ""}, {"DefaultGroupA", ""}, {"DefaultGroupB", ""}, {"Group_C", "Group_C"}};
    for (const auto& c : cases) {
        auto p = MakeFilledProfile();
        p->AbGroup = c.group;
        p->IntVariables->erase("AdsWatched");
        WriteFile(Main(), BytesOf(*p));
        auto loaded = LoadFresh();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->AbGroup, std::string(c.expected)) << c.group;
        EXPECT_EQ(loaded->IntVariables->count("AdsWatched"), 1u);
        EXPECT_EQ(loaded->LastVisitTime, clock->UtcNow());
    }
}

TEST_F(ProfileModuleTest, TwoLoadsShareOneReadAndCallBackInOrder) {
    WriteFile(Main(), BytesOf(*MakeFilledProfile()));
    auto env = Env();
    auto bridge = std::make_shared<HeldBridge>();
    env.cloudBridge = bridge;
    ProfileModule m(env);
    std::vector<int> order;
    m.Load([&](Core::DI::IModule& mod) {
        EXPECT_EQ(&mod, &m);
        order.push_back(1);
    });
    // The file changes under the running load: a second read would see it.
    fs::remove(Main());
    // Joins the running load: the callback is queued, and neither the file nor the cloud step is
    // asked a second time.
    m.Load([&](Core::DI::IModule&) { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(bridge->syncCalls, 1);
    EXPECT_TRUE(m.IsLoadInFlight());
    ASSERT_TRUE(bridge->pending);
    // Null means there is no cloud profile, so the local one stays. Both waiting callbacks run
    // during this call, in the order in which they were added.
    bridge->pending(nullptr);
    bridge->pending(nullptr);  // a second answer is ignored
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(m.GetLatestActiveProfile());
    // Once the load is done, a further Load calls back before it returns and starts no new cloud
    // step.
    m.Load([&](Core::DI::IModule&) { order.push_back(3); });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(bridge->syncCalls, 1);
    // The first load saved the profile once the cloud step answered.
    EXPECT_TRUE(fs::exists(Main()));
}

TEST_F(ProfileModuleTest, CloudProfileReplacesLocalAndDeferredPushRuns) {
    auto local = MakeFilledProfile();
    WriteFile(Main(), BytesOf(*local));
    auto env = Env();
    auto bridge = std::make_shared<HeldBridge>();
    bridge->gateOpen = true;
    bridge->pendingPush = true;
    env.cloudBridge = bridge;
    ProfileModule m(env);
    bool loaded = false;
    m.Load([&](Core::DI::IModule&) { loaded = true; });
    // A bare profile with nothing but an id, so the validity check below proves that the load also
    // completes what comes from the cloud.
    auto cloud = std::make_shared<PlayerProfileV3>();
    cloud->Id = "cloud";
    bridge->pending(cloud);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(m.GetLatestActiveProfile()->Id, "cloud");
    EXPECT_TRUE(m.GetLatestActiveProfile()->IsValid());  // repaired
    EXPECT_EQ(bridge->walletBaseline, 4500u);             // the local coins, read before the swap
    // One wallet sync, then one deferred push. The push reports success by default, after which
    // the baselines advance once and the pending mark is cleared.
    EXPECT_EQ(bridge->walletSyncs, 1);
    EXPECT_EQ(bridge->deferredPushes, 1);
    EXPECT_EQ(bridge->baselinesAdvanced, 1);
    EXPECT_FALSE(bridge->pendingPush);
    // The save at the end of the load has to write the profile that replaced the local one, not
    // the one read from disk.
    EXPECT_EQ(ProfileSerializer::DeserializeProfile(*ProfileFiles::ReadAll(Main()))->Id, "cloud");
}

TEST_F(ProfileModuleTest, ClosedGateSkipsWalletSyncAndDeferredPush) {
    auto env = Env();
    auto bridge = std::make_shared<HeldBridge>();
    bridge->pendingPush = true;
    env.cloudBridge = bridge;
    env.isOfflineGameProfileMode = [] { return true; };
    ProfileModule m(env);
    m.Load(nullptr);
    bridge->pending(nullptr);
    // With no file and no cloud answer the load still counts as done, just without a profile.
    EXPECT_TRUE(m.IsLoadDone());
    EXPECT_FALSE(m.GetLatestActiveProfile());
    EXPECT_EQ(bridge->walletSyncs, 0);
    EXPECT_EQ(bridge->deferredPushes, 0);
    EXPECT_FALSE(bridge->pendingPush);  // cleared all the same
}

TEST_F(ProfileModuleTest, NoDataSenderStillCompletesTheLoad) {
    auto env = Env();
    env.cloudBridge = nullptr;
    ProfileModule m(env);
    bool called = false;
    // With no bridge there is nobody to wait for, so the whole load finishes inside this call.
    m.Load([&](Core::DI::IModule&) { called = true; });
    EXPECT_TRUE(called);
    EXPECT_TRUE(m.IsLoadDone());
}

// A bridge whose cloud push asks for another save from inside the save.
class ResavingBridge : public HeldBridge {
public:
    void SaveProfile(ProfileModule& m) override {
        ++cloudPushes;
        // Called from within a running save, so the module meets a request for another save before
        // the first has returned. The counter drops with each push: with one nested request the
        // first push asks again and the second does not, which makes two runs.
        if (resaves-- > 0) m.Save(Profile::SaveReason::LoadingStep);
    }
    int resaves = 0;
};

TEST_F(ProfileModuleTest, SaveDuringSaveRepeatsAFewTimesAtMost) {
    // Each nested request adds one run, so 3 requests give 4. A bridge that never stops asking is
    // cut off after MaxSaveRepeats repeats, since the save would otherwise not come to an end.
    struct Case {
        int nestedRequests;
        int expectedRuns;
    } cases[] = {{0, 1}, {1, 2}, {3, 4}, {1000, 1 + ProfileModule::MaxSaveRepeats}};
    for (const auto& c : cases) {
        auto env = Env();
        auto bridge = std::make_shared<ResavingBridge>();
        bridge->resaves = c.nestedRequests;
        env.cloudBridge = bridge;
        ProfileModule m(env);
        m.Create();
        m.Save(Profile::SaveReason::LoadingStep);
        EXPECT_EQ(bridge->cloudPushes, c.expectedRuns) << c.nestedRequests;
        // Afterwards the module saves normally again.
        bridge->resaves = 0;
        // Shows that reaching the limit leaves no state behind: the next save runs exactly once
        // more.
        m.Save(Profile::SaveReason::LoadingStep);
        EXPECT_EQ(bridge->cloudPushes, c.expectedRuns + 1);
    }
}

TEST_F(ProfileModuleTest, FailedWriteSkipsTheJsonCopyButStillPushes) {
    auto env = Env();
    auto bridge = std::make_shared<HeldBridge>();
    env.cloudBridge = bridge;
    env.dataDir = folder / "not-a-folder";
    // A regular file occupies the path of the data folder, so no save file can be created below
    // it.
    WriteFile(env.dataDir, Hex("00"));  // a file where the folder should be
    ProfileModule m(env);
    m.Create();
    EXPECT_NO_THROW(m.Save(Profile::SaveReason::LoadingStep));
    // The environment was copied into the module but shares its preferences, so a JSON copy
    // written by the module would be visible here. It must be absent, while the cloud push still
    // happens.
    EXPECT_FALSE(env.preferences->HasKey("profile-json"));
    EXPECT_EQ(bridge->cloudPushes, 1);
}

TEST_F(ProfileModuleTest, FocusLossAndQuitSaveOnlyWithAProfile) {
    // Declared before the module, so the events are destroyed after it.
    Platform::Event<> unFocus, quitting;
    ProfileModule m(Env());
    m.EnsureLifecycleFlushHooks(unFocus, quitting);
    m.EnsureLifecycleFlushHooks(unFocus, quitting);  // once per module
    // Hooking up twice must leave one handler, or each loss of focus would save twice.
    EXPECT_EQ(unFocus.Count(), 1u);
    unFocus();
    quitting();
    EXPECT_TRUE(fs::is_empty(folder.Path()));  // nothing loaded yet: nothing written

    m.Load(nullptr);
    // The load found no file and left the module without a profile, so one is created before the
    // events are raised again.
    m.Create();
    unFocus();
    EXPECT_TRUE(fs::exists(Main()));
    auto p = m.GetLatestActiveProfile();
    // Changed after the save on focus loss, so finding 42 on disk proves that quitting writes
    // again and does not rely on the earlier save.
    p->launchCount = 42;
    quitting();
    EXPECT_EQ(LoadFresh()->launchCount, 42u);
}

TEST_F(ProfileModuleTest, UpdateAbGroupPassesTheGroupAndSaves) {
    auto env = Env();
    std::string seen;
    env.setAbGroup = [&](const std::string& g) { seen = g; };
    ProfileModule m(env);
    m.Create()->AbGroup = "Group_C";
    // Hands the profile's group to the callback and saves. Create by itself writes no file, so the
    // file checked below comes from this call.
    m.UpdateABGroup();
    EXPECT_EQ(seen, "Group_C");
    EXPECT_TRUE(fs::exists(Main()));
}

}  // namespace
}  // namespace Quillmoor::Profile::Testing
