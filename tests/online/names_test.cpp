// Player and bot names: the stable bot pick, the name-slot format, which labels are ids, the
// per-match name maps, right-to-left labels with Persian digits and the plain-text guard.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "online/names/online_match3_bot_name_catalog.h"
#include "online/names/online_match3_match_names.h"
#include "online/names/online_match3_player_display_names.h"
#include "online/names/online_match3_rtl_label.h"
#include "online/names/online_plain_text.h"
#include "platform/scene/scene_object.h"
#include "platform/text/utf8.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_label.h"
#include "support/headless_fixture.h"

namespace {

using namespace Quillmoor;
using namespace Quillmoor::Online;
using Names = OnlineMatch3PlayerDisplayNames;

// Checks the naming helpers on their own, without a server or a session. Most tests walk a table
// of inputs and expected outputs; the match tests feed snapshots to one names object and read the
// merged map back, and the label test runs frames in a headless scene. The parts meet in the
// catalogue, which gives the match names their bot profiles, placeholder and fallback picture.
// Expected picks are worked out from the hash or asked of the same catalogue.
std::shared_ptr<Platform::UI::UiSprite> Picture() { return Platform::UI::UiSprite::White(); }

// Each name spells its own index, so a picked name shows the index directly. The entries have no
// pictures of their own and share the fallback.
std::shared_ptr<OnlineMatch3BotNameCatalog> TenNames() {
    auto c = std::make_shared<OnlineMatch3BotNameCatalog>();
    c->names = {"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9"};
    c->fallbackAvatar = Picture();
    return c;
}

// ---- bot names ----

TEST(NamesBotCatalog, TheHashIsStableAndPicksByItsAbsoluteValue) {
    EXPECT_EQ(OnlineMatch3BotNameCatalog::StableHash("", ""), 17);
    // The hash starts at 17 and takes h * 31 + unit for each unit: 17 * 31 + 97 = 624. The next
    // line gives the same value, as the two parts are hashed as one run with nothing between them.
    EXPECT_EQ(OnlineMatch3BotNameCatalog::StableHash("a", ""), 624);
    EXPECT_EQ(OnlineMatch3BotNameCatalog::StableHash("", "a"), 624);
    // Wraps like 32-bit arithmetic and counts UTF-16 units (two for a character past U+FFFF).
    EXPECT_EQ(OnlineMatch3BotNameCatalog::StableHash("match-0001-abcdefghijkl", "bot_slot_0"),
              OnlineMatch3BotNameCatalog::StableHash("match-0001-abcdefghijkl", "bot_slot_0"));
    // This character is the surrogate pair D83D DE00, so it takes two steps and gives 1789236.
    // Hashing UTF-8 bytes would take four steps and give another value.
    EXPECT_EQ(OnlineMatch3BotNameCatalog::StableHash("\U0001F600", ""), (17 * 31 + 0xD83D) * 31 + 0xDE00);
    EXPECT_EQ(OnlineMatch3BotNameCatalog::StableHash("ب", ""), 17 * 31 + 0x0628);

    auto catalog = TenNames();
    EXPECT_EQ(catalog->PickDeterministicProfile("a", "").DisplayName, "n4");  // 624 % 10
    EXPECT_EQ(catalog->PickDeterministicProfile("", "a").Avatar, catalog->fallbackAvatar);
}

// INT32_MIN has no positive counterpart in 32 bits, so a plain absolute value would overflow and
// could lead to a negative index. The pick has to widen the value first.
TEST(NamesBotCatalog, TheMostNegativeHashStillGivesAValidEntry) {
    // A key built to hash to INT32_MIN: after "x", six units chosen greedily by their weights 31^5..1.
    std::uint32_t h = static_cast<std::uint32_t>(OnlineMatch3BotNameCatalog::StableHash("x", ""));
    // Becomes 31^6 = 887503681, the factor by which six further units multiply the hash so far.
    std::uint32_t pow = 1;
    for (int i = 0; i < 6; ++i) pow *= 31u;
    // What the six units must add, modulo 2^32. The hash of "x" is 17 * 31 + 120 = 647, which
    // leaves 3458219705.
    std::uint64_t rest = static_cast<std::uint32_t>(0x80000000u - h * pow);
    std::u32string units;
    std::uint64_t weight = 31ull * 31 * 31 * 31 * 31;
    // Writes the rest in base 31, highest weight first: 120, 24, 18, 21, 21, 11. The first digit
    // may exceed 30 because it takes all that is left over. The values stay far below the
    // surrogates, so each is a single UTF-16 unit.
    for (int i = 0; i < 6; ++i, weight /= 31) {
        units += static_cast<char32_t>(rest / weight);
        rest %= weight;
    }
    const std::string key = "x" + Platform::EncodeUtf8(units);
    // Proves the key before it is used; with another hash the pick below would say nothing about
    // this edge.
    ASSERT_EQ(OnlineMatch3BotNameCatalog::StableHash(key, ""), INT32_MIN);
    auto catalog = TenNames();
    EXPECT_EQ(catalog->PickDeterministicProfile(key, "").DisplayName, "n8");  // 2147483648 % 10
}

TEST(NamesBotCatalog, PoolsProfilesAndPlaceholders) {
    auto catalog = TenNames();
    auto own = Picture();
    // One profile with a padded name and its own picture, one blank with neither. The blank one
    // keeps its place in the pool and takes the placeholder and the fallback picture when it is
    // read.
    catalog->profiles = {{"  Dara  ", own}, {"   ", nullptr}};
    const auto pool = catalog->BuildProfilePool();
    ASSERT_EQ(pool.size(), 2u);  // the names list is ignored
    EXPECT_EQ(catalog->ProfileFromPoolEntry(pool[0]).DisplayName, "Dara");
    EXPECT_EQ(catalog->ProfileFromPoolEntry(pool[0]).Avatar, own);
    EXPECT_EQ(catalog->ProfileFromPoolEntry(pool[1]).DisplayName, "حریف");
    EXPECT_EQ(catalog->ProfileFromPoolEntry(pool[1]).Avatar, catalog->fallbackAvatar);

    OnlineMatch3BotNameCatalog empty;
    // Blank entries of the names list are dropped, unlike blank profiles. The pool is then empty,
    // and both picks must still return the placeholder rather than index into it.
    empty.names = {"", "  ", "\t"};
    EXPECT_TRUE(empty.BuildProfilePool().empty());
    EXPECT_EQ(empty.PickDeterministicProfile("m", "bot_slot_0").DisplayName, "حریف");
    EXPECT_EQ(empty.PickRandomProfile().DisplayName, "حریف");

    // Two generators with one seed: equal picks show that the draw depends on the generator passed
    // in.
    Platform::SeededRandom a(7), b(7);
    EXPECT_EQ(TenNames()->PickRandom(&a), TenNames()->PickRandom(&b));
}

TEST(NamesBotCatalog, TheBuiltInCatalogueHasTenNamesAndPictures) {
    auto catalog = OnlineMatch3BotNameCatalog::LoadDefault();
    ASSERT_TRUE(catalog);
    ASSERT_EQ(catalog->names.size(), 10u);
    int persian = 0;
    // Adds one for each name with right-to-left letters.
    for (const auto& n : catalog->names) persian += OnlineMatch3RtlLabel::ContainsRtlLetters(n);
    EXPECT_EQ(persian, 7);
    EXPECT_TRUE(catalog->FallbackAvatar());
    for (const auto& p : catalog->BuildProfilePool()) EXPECT_TRUE(p.avatar) << p.displayName;
    // Two runs, as two devices: the same match and slot give the same bot.
    auto again = OnlineMatch3BotNameCatalog::LoadDefault();
    EXPECT_EQ(catalog->PickDeterministicProfile("5f0c-match", "bot_slot_1").DisplayName,
              again->PickDeterministicProfile("5f0c-match", "bot_slot_1").DisplayName);
}

// ---- the name slot ----

TEST(NamesFormat, ShortensByTextElements) {
    const std::string ten = "abcdefghij";
    // Each "ب" carries a fatha and a shadda; "ه‌" carries a ZWNJ: marks never split from their letter.
    const std::string marked = "بَّ";
    // Ten letters with two marks each: 30 code points but 10 text elements, so it still fits the
    // slot. An eleventh group is replaced by "..".
    std::string tenMarked;
    for (int i = 0; i < 10; ++i) tenMarked += marked;
    struct Row {
        std::string in, out;
    } rows[] = {
        {"", "بازیکن"},
        {"  \t ", "بازیکن"},
        {"  Dara  ", "Dara"},
        {ten, ten},
        {ten + "k", ten + ".."},
        {tenMarked, tenMarked},
        {tenMarked + marked, tenMarked + ".."},
        {"abcdefghi" "ه\u200C" "x", "abcdefghi" "ه\u200C" ".."},
        {std::string(10000, 'z'), std::string(10, 'z') + ".."},
    };
    // The message shows at most 40 bytes of the input, to keep the 10000-letter row readable.
    for (const auto& r : rows) EXPECT_EQ(Names::FormatForDisplay(r.in), r.out) << r.in.substr(0, 40);
}

TEST(NamesUserId, WhichLabelsAreIds) {
    const std::string token32 = "ab_cd-EF01ghijklmnopqrstuvwxyz23";  // 32 characters
    ASSERT_EQ(token32.size(), 32u);
    // These 32 letters take 64 bytes in UTF-8, so the row holds only if characters are counted and
    // letters of any script are accepted.
    const std::string persian32 = "بازیکنبازیکنبازیکنبازیکنبازیکنبا";  // 32 letters of another script
    // The first six rows are ways of writing a GUID, one of them padded with spaces. The "me-1"
    // pair shows that a short label is an id just when it equals the user id. A 32-character token
    // counts without one, but not with a space or "@" inside, nor at 31 characters.
    struct Row {
        std::string label, userId;
        bool id;
    } rows[] = {
        {"0b6f2c1e-4d3a-4e8f-9a61-2f3b4c5d6e7f", "", true},
        {"{0B6F2C1E-4D3A-4E8F-9A61-2F3B4C5D6E7F}", "", true},
        {"(0b6f2c1e-4d3a-4e8f-9a61-2f3b4c5d6e7f)", "", true},
        {"0b6f2c1e4d3a4e8f9a612f3b4c5d6e7f", "", true},
        {"{0x0b6f2c1e,0x4d3a,0x4e8f,{0x9a,0x61,0x2f,0x3b,0x4c,0x5d,0x6e,0x7f}}", "", true},
        {"  0b6f2c1e-4d3a-4e8f-9a61-2f3b4c5d6e7f ", "", true},
        {"me-1", "me-1", true},
        {"me-1", "me-2", false},
        {token32, "", true},
        {persian32, "", true},
        {token32.substr(0, 16) + " " + token32.substr(16), "", false},
        {token32.substr(0, 16) + "@" + token32.substr(16), "", false},
        {token32.substr(1), "", false},
        {"Dara", "", false},
        {"   ", "", false},
    };
    for (const auto& r : rows) EXPECT_EQ(Names::LooksLikeUserId(r.label, r.userId), r.id) << r.label;

    // The placeholder is recognised after trimming, so a label that holds nothing but the
    // placeholder still asks for a real name.
    EXPECT_TRUE(Names::NeedsRemoteEnrichment(" بازیکن ", "u"));
    EXPECT_TRUE(Names::NeedsRemoteEnrichment("", "u"));
    EXPECT_TRUE(Names::NeedsRemoteEnrichment("u-123", "u-123"));
    EXPECT_FALSE(Names::NeedsRemoteEnrichment("Dara", "u"));

    Platform::Nakama::User account;
    account.id = "0b6f2c1e-4d3a-4e8f-9a61-2f3b4c5d6e7f";
    // An account whose display name is its own id gives no name, so the id does not reach the
    // screen.
    account.displayName = account.id;
    EXPECT_FALSE(Names::ResolveRemoteDisplayName(&account));
    account.displayName = "  Shirin ";
    EXPECT_EQ(Names::ResolveRemoteDisplayName(&account).value_or(""), "Shirin");
    EXPECT_FALSE(Names::ResolveRemoteDisplayName(nullptr));
}

// ---- the match's name maps ----

class NamesMatch : public ::testing::Test {
protected:
    // The names object shares the catalogue with the fixture, so a test can change it afterwards.
    // The local name is read through a callback, not handed over as a fixed value.
    void SetUp() override {
        catalog = TenNames();
        names.SetCatalog(catalog);
        names.SetLocalNameSource([this] { return localName; });
    }
    void Apply(const std::string& matchId, std::vector<std::string> order, PlayerMap<std::string> labels) {
        names.ApplySnapshot(matchId, order, &labels, "me");
    }
    std::string NameOf(const std::string& id) const {
        auto it = names.DisplayNames().find(id);
        return it == names.DisplayNames().end() ? "<none>" : it->second;
    }

    std::shared_ptr<OnlineMatch3BotNameCatalog> catalog;
    OnlineMatch3MatchNames names;
    std::optional<std::string> localName = "Shirin";
};

TEST_F(NamesMatch, ServerLabelsThatAreNotNamesAreNotShown) {
    PlayerMap<std::string> labels;
    // Each label fails in its own way: a GUID, a 40-letter token, a numbered bot label and a raw
    // bot id. The player ids themselves are not bot ids, so no catalogue name fills the gaps.
    labels["guid"] = "0b6f2c1e-4d3a-4e8f-9a61-2f3b4c5d6e7f";
    labels["token"] = std::string(40, 'k');
    labels["botlike"] = "Bot 3";
    labels["rawbot"] = "__bot_x";
    labels["real"] = "  Dara ";
    labels["me"] = "me";
    Apply("m1", {"me", "real", "guid", "token", "botlike", "rawbot"}, labels);
    EXPECT_EQ(NameOf("guid"), "<none>");
    EXPECT_EQ(NameOf("token"), "<none>");
    EXPECT_EQ(NameOf("botlike"), "<none>");
    EXPECT_EQ(NameOf("rawbot"), "<none>");
    EXPECT_EQ(NameOf("real"), "Dara");
    EXPECT_EQ(NameOf("me"), "Shirin");  // the label was the user id itself
}

TEST_F(NamesMatch, MatchmakingNamesWinAndTheLocalNameFillsOnlyAGap) {
    // Handed over before the first snapshot. The padded name must come out trimmed, and the blank
    // one must leave no entry.
    auto pending = std::make_shared<PlayerMap<std::string>>();
    (*pending)["rival"] = " Nima ";
    (*pending)["__bot_1"] = "Ignored";
    (*pending)["blank"] = "  ";
    names.SetPendingDisplayNames(pending);
    PlayerMap<std::string> labels;
    labels["rival"] = "Dara";
    // A usable server label for the local player, so the local name source, which would say
    // "Shirin", has no gap to fill.
    labels["me"] = "Roya";
    Apply("m1", {"me", "rival"}, labels);
    EXPECT_EQ(NameOf("rival"), "Nima");
    EXPECT_EQ(NameOf("me"), "Roya");  // a real name is already there
    EXPECT_EQ(NameOf("blank"), "<none>");
    // A later server label never replaces the matchmaking name.
    labels["rival"] = "Someone Else";
    Apply("m1", {"me", "rival"}, labels);
    EXPECT_EQ(NameOf("rival"), "Nima");
}

TEST_F(NamesMatch, BotsGetStableSlotNamesAndANewMatchStartsClean) {
    // Slots count bots, not places in the order: "__bot_b" stands third but is the second bot,
    // hence bot_slot_1.
    const std::vector<std::string> order{"__bot_a", "me", "__bot_b"};
    Apply("m1", order, {});
    // Asked for before the catalogue is changed below; afterwards the same call could return
    // nothing but "other".
    const auto first = catalog->PickDeterministicProfile("m1", "bot_slot_0").DisplayName;
    const auto second = catalog->PickDeterministicProfile("m1", "bot_slot_1").DisplayName;
    EXPECT_EQ(NameOf("__bot_a"), first);
    EXPECT_EQ(NameOf("__bot_b"), second);
    EXPECT_EQ(names.ResolveHudAvatarForPlayer("__bot_a", "me"), catalog->fallbackAvatar);
    // Later snapshots keep them; the catalogue changing under the session does not rename them.
    catalog->names = {"other"};
    Apply("m1", order, {});
    EXPECT_EQ(NameOf("__bot_a"), first);
    EXPECT_EQ(NameOf("__bot_b"), second);

    PlayerMap<std::string> labels;
    labels["rival"] = "Dara";
    Apply("m1", {"me", "rival"}, labels);
    // A different match id clears the maps, so neither the rival's label nor the bot names from m1
    // carry over.
    Apply("m2", {"me"}, {});
    EXPECT_EQ(NameOf("rival"), "<none>");
    EXPECT_EQ(NameOf("__bot_a"), "<none>");
    EXPECT_EQ(names.DisplayNamesMatchId(), "m2");
}

TEST_F(NamesMatch, AvatarsFallBackToTheCatalogue) {
    // Stored as "Rival" and looked up as "RIVAL": the ids are matched without regard to case.
    auto ids = std::make_shared<PlayerMap<std::int32_t>>();
    (*ids)["Rival"] = 3;
    (*ids)["odd"] = 999;  // not in the avatar catalogue: normalised to 1
    names.SetPendingHumanAvatarIds(ids);
    Apply("m1", {"me", "rival", "odd", "plain"}, {});
    std::int32_t id = 0;
    EXPECT_TRUE(names.TryResolveHumanAvatarId("RIVAL", id));
    EXPECT_EQ(id, 3);
    EXPECT_TRUE(names.TryResolveHumanAvatarId("odd", id));
    EXPECT_EQ(id, 1);
    EXPECT_FALSE(names.TryResolveHumanAvatarId("plain", id));
    // A player without an avatar id and an empty player id both get the catalogue's picture.
    EXPECT_EQ(names.ResolveHudAvatarForPlayer("plain", "me"), catalog->fallbackAvatar);
    EXPECT_EQ(names.ResolveHudAvatarForPlayer("", "me"), catalog->fallbackAvatar);

    OnlineMatch3MatchNames bare;
    // Without a catalogue there is no picture to fall back on, so the avatar is null, while the
    // bot profile still has the placeholder name.
    bare.SetCatalog(nullptr);
    EXPECT_EQ(bare.ResolveHudAvatarForPlayer("plain", "me"), nullptr);
    EXPECT_EQ(bare.ResolveDeterministicBotProfile("m", "bot_slot_0").DisplayName, "حریف");
}

// ---- right-to-left labels ----

TEST(NamesRtlLabel, PersianDigitsOutsideTags) {
    // Digits inside a tag must stay as they are, or the size and colour values would no longer
    // parse. Arabic-Indic digits are turned into the Persian ones, and Persian digits pass
    // unchanged.
    struct Row {
        std::string in, out;
    } rows[] = {
        {"", ""},
        {"<size=22>12", "<size=22>۱۲"},
        {"\u0663", "\u06F3"},
        {"۱۲۳", "۱۲۳"},
        {"امتیاز 40 از <b>50</b>", "امتیاز ۴۰ از <b>۵۰</b>"},
        {"<color=#00ff00>9", "<color=#00ff00>۹"},
    };
    for (const auto& r : rows) EXPECT_EQ(OnlineMatch3RtlLabel::PersianDigits(r.in), r.out) << r.in;
    EXPECT_TRUE(OnlineMatch3RtlLabel::ContainsRtlLetters("x ب"));
    EXPECT_FALSE(OnlineMatch3RtlLabel::ContainsRtlLetters("۱۲۳ abc"));  // Persian digits are no letters
    EXPECT_FALSE(OnlineMatch3RtlLabel::ContainsRtlLetters(""));
}

class NamesRtlLabelScene : public Quillmoor::Testing::HeadlessFixture {};

TEST_F(NamesRtlLabelScene, ShapingIsForcedOnlyForArabicScriptAndTheFrameCheckIsCheap) {
    // The render counter is static, so it is cleared of what earlier tests left in it.
    OnlineMatch3RtlLabel::ClearRenderCount();
    auto& root = MakeObject("Root");
    auto& a = root.CreateChild("A");
    auto& labelA = a.AddComponent<Platform::UI::TextLabel>();
    labelA.SetText("12");
    auto& hidden = root.CreateChild("B");
    auto& labelB = hidden.AddComponent<Platform::UI::TextLabel>();
    labelB.SetText("سلام 3");
    // Switched off before the hierarchy is prepared, to show that inactive labels are prepared as
    // well and do not wait for a frame.
    hidden.SetActive(false);
    OnlineMatch3RtlLabel::PrepareHierarchy(root);

    // The test adds no such component itself; finding one on each object shows that
    // PrepareHierarchy attached it.
    auto* rtlA = a.GetComponent<OnlineMatch3RtlLabel>();
    auto* rtlB = hidden.GetComponent<OnlineMatch3RtlLabel>();
    ASSERT_TRUE(rtlA && rtlB);
    EXPECT_EQ(labelA.text(), "۱۲");
    EXPECT_EQ(labelB.text(), "سلام ۳");
    EXPECT_TRUE(rtlA->persianShaping && rtlA->fixTags && rtlA->preserveNumbers);
    // "12" becomes Persian digits without forced shaping, since digits are not letters. The second
    // label has Arabic-script letters, so it is forced.
    EXPECT_FALSE(rtlA->forceShaping);
    EXPECT_TRUE(rtlB->forceShaping);

    // Read after the preparation, so its renders are not counted against the idle frames.
    const auto before = OnlineMatch3RtlLabel::RenderCount();
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(OnlineMatch3RtlLabel::RenderCount(), before);  // nothing changed: no re-render
    // Setting the text converts nothing by itself; the next frame notices the change, renders once
    // and turns on forced shaping for the new letters.
    labelA.SetText("امتیاز 7");
    Step();
    EXPECT_EQ(labelA.text(), "امتیاز ۷");
    EXPECT_TRUE(rtlA->forceShaping);
    EXPECT_EQ(OnlineMatch3RtlLabel::RenderCount(), before + 1);
    // A further frame must not take the component's own converted text for a new change and render
    // again.
    Step();
    EXPECT_EQ(OnlineMatch3RtlLabel::RenderCount(), before + 1);
    OnlineMatch3RtlLabel::Refresh(nullptr);  // nothing without a label
}

// ---- the plain-text guard ----

TEST(NamesPlainText, GuardTable) {
    // Angle brackets become look-alike quotation marks, so a tag is shown as text instead of being
    // applied. Direction controls and control characters are removed, while Persian text and both
    // kinds of digits pass through. The literals are split after \x01 and \x1F because a hex
    // escape would swallow the "b" or "c" that follows.
    struct Row {
        std::string in, out;
    } rows[] = {
        {"<b>x</b>", "\u2039b\u203Ax\u2039/b\u203A"},
        {"<size=200>", "\u2039size=200\u203A"},
        {"a\u202Eb\u2067c\u2069", "abc"},
        {"a\x01" "b\x1F" "c", "abc"},
        {"نیما ۱۲ 34", "نیما ۱۲ 34"},
    };
    for (const auto& r : rows) EXPECT_EQ(OnlinePlainText::Guard(r.in), r.out) << r.in;
}

}  // namespace
