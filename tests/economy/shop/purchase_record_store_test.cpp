// The per-SKU purchase records: their stored text, each operation over each starting state, the
// legacy entry, unreadable text, and that every change is on disk when the operation returns.

#include "economy/payment/purchase_record_store.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "support/temp_dir.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace Quillmoor::Payment {
namespace {

using Platform::PlayerPrefs;
using State = PurchaseRecordState;

// Operations go through PlayerPrefs, and the checks read the same file through a second
// Preferences object. A change that reached memory but not the file therefore shows up as a
// difference.
class PurchaseRecordStoreTest : public ::testing::Test {
protected:
    void SetUp() override { Reopen(); }
    void TearDown() override { Quillmoor::Testing::ResetAllStatics(); }
    // Stands in for a restart: the copy in memory is dropped and the same file is opened again.
    // The temporary folder lives as long as the fixture, so records written earlier in the test
    // are still there.
    void Reopen() {
        PlayerPrefs::ResetForTests();
        PlayerPrefs::Use(std::make_shared<Platform::Preferences>(dir.Path() / "prefs.sqlite"));
    }
    // What a fresh start reads from the file, without the game's copy in memory.
    std::string OnDisk(const std::string& key = PurchaseRecordStore::StorageKey) {
        Platform::Preferences fresh(dir.Path() / "prefs.sqlite");
        return fresh.HasKey(key) ? fresh.GetString(key) : std::string("<none>");
    }
    // The legacy form kept the token directly under the SKU as the preference key, outside the
    // collection.
    bool LegacyOnDisk(const std::string& sku) {
        Platform::Preferences fresh(dir.Path() / "prefs.sqlite");
        return fresh.HasKey(sku);
    }
    // Stores the row's starting record. With nullopt it writes nothing, so the operation meets a
    // store without a record.
    void Start(std::optional<State> state, const std::string& token = "t1") {
        if (state) PurchaseRecordStore::Save({"gem_500", token, *state});
    }
    TestSupport::TempDir dir{"quill-records"};
};

// An exact match, because this text has to be readable by later runs: the key order, the absence
// of spaces and the number 1 for Purchased are all part of it.
TEST_F(PurchaseRecordStoreTest, StoredTextIsTheCompactCollection) {
    PurchaseRecordStore::SyncFromStore("gem_500", "t1");
    EXPECT_EQ(OnDisk(), R"({"Items":[{"Sku":"gem_500","Token":"t1","State":1}]})");
}

// The starting record has token t1 and most syncs bring t2, so endToken shows whether the sync
// took effect: t2 means the record was replaced, t1 that it was left alone.
TEST_F(PurchaseRecordStoreTest, EachOperationOverEachStartingState) {
    struct Row {
        const char* what;
        std::optional<State> start;
        std::function<bool()> op;  // its result, for the operations that give one
        bool result;
        std::optional<State> end;  // none: no record afterwards
        const char* endToken;
    };
    // Records move forward one step at a time, Purchased to Applied to Consumed, and a mark from
    // any other state gives false and changes nothing. A sync lifts Pending to Purchased and
    // refreshes the token of a Purchased record, but leaves an Applied one alone. A Consumed
    // record goes back to Purchased just when the token is new.
    const Row rows[] = {
        {"sync creates", std::nullopt, [] { PurchaseRecordStore::SyncFromStore("gem_500", "t2"); return true; }, true, State::Purchased, "t2"},
        {"sync empty token", std::nullopt, [] { PurchaseRecordStore::SyncFromStore("gem_500", ""); return true; }, true, std::nullopt, ""},
        {"sync empty sku", std::nullopt, [] { PurchaseRecordStore::SyncFromStore("", "t2"); return true; }, true, std::nullopt, ""},
        {"sync pending", State::Pending, [] { PurchaseRecordStore::SyncFromStore("gem_500", "t2"); return true; }, true, State::Purchased, "t2"},
        {"sync purchased", State::Purchased, [] { PurchaseRecordStore::SyncFromStore("gem_500", "t2"); return true; }, true, State::Purchased, "t2"},
        {"sync applied", State::Applied, [] { PurchaseRecordStore::SyncFromStore("gem_500", "t2"); return true; }, true, State::Applied, "t1"},
        {"sync consumed again", State::Consumed, [] { PurchaseRecordStore::SyncFromStore("gem_500", "t1"); return true; }, true, State::Consumed, "t1"},
        // A consumed record left by a kill before its removal does not swallow a new purchase.
        {"sync consumed new token", State::Consumed, [] { PurchaseRecordStore::SyncFromStore("gem_500", "t2"); return true; }, true, State::Purchased, "t2"},
        {"mark applied", State::Purchased, [] { return PurchaseRecordStore::TryMarkApplied("gem_500"); }, true, State::Applied, "t1"},
        {"mark applied twice", State::Applied, [] { return PurchaseRecordStore::TryMarkApplied("gem_500"); }, false, State::Applied, "t1"},
        {"mark applied pending", State::Pending, [] { return PurchaseRecordStore::TryMarkApplied("gem_500"); }, false, State::Pending, "t1"},
        {"mark applied none", std::nullopt, [] { return PurchaseRecordStore::TryMarkApplied("gem_500"); }, false, std::nullopt, ""},
        {"mark consumed purchased", State::Purchased, [] { return PurchaseRecordStore::TryMarkConsumed("gem_500"); }, false, State::Purchased, "t1"},
        {"mark consumed applied", State::Applied, [] { return PurchaseRecordStore::TryMarkConsumed("gem_500"); }, true, State::Consumed, "t1"},
        {"can consume applied", State::Applied, [] { return PurchaseRecordStore::CanConsume("gem_500"); }, true, State::Applied, "t1"},
        {"can consume purchased", State::Purchased, [] { return PurchaseRecordStore::CanConsume("gem_500"); }, false, State::Purchased, "t1"},
        {"remove", State::Applied, [] { PurchaseRecordStore::Remove("gem_500"); return true; }, true, std::nullopt, ""},
    };
    for (const auto& row : rows) {
        // Saved as well as deleted, so the previous row's record is gone from the file too and
        // OnDisk cannot read it by mistake.
        PlayerPrefs::DeleteAll();
        PlayerPrefs::Save();
        Start(row.start);
        EXPECT_EQ(row.op(), row.result) << row.what;
        auto record = PurchaseRecordStore::Get("gem_500");
        // Has to stop the test on a mismatch, because the block below dereferences both the record
        // and row.end.
        ASSERT_EQ(record.has_value(), row.end.has_value()) << row.what;
        if (record) {
            EXPECT_EQ(record->State, *row.end) << row.what;
            EXPECT_EQ(record->Token, row.endToken) << row.what;
        }
        // The change is on disk already: a start after a kill reads the same.
        const std::string key = PurchaseRecordStore::StorageKey;
        EXPECT_EQ(OnDisk(), PlayerPrefs::HasKey(key) ? PlayerPrefs::GetString(key) : std::string("<none>")) << row.what;
    }
}

TEST_F(PurchaseRecordStoreTest, CanConsumeNeedsAToken) {
    // Applied is the one state that may be consumed, yet without a token the answer is still no.
    PurchaseRecordStore::Save({"gem_500", "", State::Applied});
    EXPECT_FALSE(PurchaseRecordStore::CanConsume("gem_500"));
}

TEST_F(PurchaseRecordStoreTest, RemoveWritesWhenNothingWasRemovedAndDropsTheLegacyEntry) {
    // There is no collection here, just the old entry. Remove has to delete that too, because the
    // next Get would otherwise turn it back into a Purchased record and bring the removed purchase
    // back.
    PlayerPrefs::SetString("gem_500", "t0");
    PlayerPrefs::Save();
    PurchaseRecordStore::Remove("gem_500");
    // An empty collection is written even though no record matched, so the key exists afterwards.
    EXPECT_EQ(OnDisk(), R"({"Items":[]})");
    EXPECT_FALSE(LegacyOnDisk("gem_500"));
}

TEST_F(PurchaseRecordStoreTest, LegacyEntryMigratesOnceToPurchased) {
    PlayerPrefs::SetString("gem_500", "t0");
    PlayerPrefs::Save();
    // The read itself does the migration: it finds no record for gem_500, takes the token t0 from
    // the old entry, stores a Purchased record and deletes the old key. With that key gone the
    // move cannot happen twice.
    auto record = PurchaseRecordStore::Get("gem_500");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->State, State::Purchased);
    EXPECT_EQ(record->Token, "t0");
    EXPECT_FALSE(LegacyOnDisk("gem_500"));
    EXPECT_EQ(OnDisk(), R"({"Items":[{"Sku":"gem_500","Token":"t0","State":1}]})");
}

TEST_F(PurchaseRecordStoreTest, UnreadableTextReadsEmptyAndTheNextSaveRepairsIt) {
    // Four kinds of bad text: not JSON at all, JSON with an array at the top, an object without
    // Items, and Items that is not a list. All four read as an empty store and do not throw.
    for (const char* text : {"not json {", R"([1,2])", R"({"Other":[]})", R"({"Items":7})"}) {
        PlayerPrefs::SetString(PurchaseRecordStore::StorageKey, text);
        EXPECT_TRUE(PurchaseRecordStore::GetAll().empty()) << text;
        // Save starts from that empty reading and writes the whole collection, so the bad text is
        // replaced and the result holds just the new record.
        PurchaseRecordStore::Save({"gem_500", "t1", State::Purchased});
        EXPECT_EQ(OnDisk(), R"({"Items":[{"Sku":"gem_500","Token":"t1","State":1}]})") << text;
    }
}

TEST_F(PurchaseRecordStoreTest, AnUnknownStateIsKeptAsStoredAndNeverMovesOn) {
    // 7 matches none of the known states, so the record fails the check before each step: it is
    // not Purchased for the first mark and not Applied for the second or for consuming.
    PlayerPrefs::SetString(PurchaseRecordStore::StorageKey, R"({"Items":[{"Sku":"gem_500","Token":"t1","State":7}]})");
    EXPECT_FALSE(PurchaseRecordStore::TryMarkApplied("gem_500"));
    EXPECT_FALSE(PurchaseRecordStore::TryMarkConsumed("gem_500"));
    EXPECT_FALSE(PurchaseRecordStore::CanConsume("gem_500"));
    // Saving another SKU rewrites the whole collection, including the record nobody touched. The 7
    // must come through that unchanged instead of being turned into a known state.
    PurchaseRecordStore::Save({"gem_1200", "t2", State::Purchased});
    EXPECT_EQ(OnDisk(), R"({"Items":[{"Sku":"gem_500","Token":"t1","State":7},{"Sku":"gem_1200","Token":"t2","State":1}]})");
}

TEST_F(PurchaseRecordStoreTest, GetByStateIsASnapshotInStoredOrder) {
    PurchaseRecordStore::Save({"a", "1", State::Purchased});
    PurchaseRecordStore::Save({"b", "2", State::Applied});
    PurchaseRecordStore::Save({"c", "3", State::Purchased});
    auto purchased = PurchaseRecordStore::GetByState(State::Purchased);
    // Changes the stored record after the list was taken. The list still has "a" as Purchased, so
    // a caller can go through it and mark records on the way without upsetting its own loop.
    PurchaseRecordStore::TryMarkApplied("a");
    ASSERT_EQ(purchased.size(), 2u);
    EXPECT_EQ(purchased[0].Sku, "a");
    EXPECT_EQ(purchased[1].Sku, "c");
    EXPECT_EQ(purchased[0].State, State::Purchased);
}

}  // namespace
}  // namespace Quillmoor::Payment

namespace Quillmoor::Payment {
namespace {

// After a listing, only Applied records the market no longer lists are finished.
TEST_F(PurchaseRecordStoreTest, AppliedRecordsTheMarketNoLongerListsAreFinished) {
    // One record for each case: gem_500 is Applied and not listed, gem_1200 is Applied but still
    // listed, gem_2500 is listed and not yet paid out.
    PurchaseRecordStore::Save({"gem_500", "t1", State::Applied});
    PurchaseRecordStore::Save({"gem_1200", "t2", State::Applied});
    PurchaseRecordStore::Save({"gem_2500", "t3", State::Purchased});
    // The argument is what the market still lists, and the result names the SKUs that were
    // finished. gem_1200 stays because a listed purchase still has to be consumed.
    EXPECT_EQ(PurchaseRecordStore::FinishAppliedNotListed({"gem_1200", "gem_2500"}), (std::vector<std::string>{"gem_500"}));
    EXPECT_FALSE(PurchaseRecordStore::Get("gem_500"));
    EXPECT_EQ(PurchaseRecordStore::Get("gem_1200")->State, State::Applied);
    EXPECT_EQ(PurchaseRecordStore::Get("gem_2500")->State, State::Purchased);
    // Counting after a reopen shows that the removal reached the file and that the other two
    // records did too.
    Reopen();
    EXPECT_EQ(PurchaseRecordStore::GetAll().size(), 2u);
}

}  // namespace
}  // namespace Quillmoor::Payment
