// Block kinds: equality, the match rule, text forms, hashes; and the small value records.

#include "match3/cells/block.h"
#include "match3/cells/block_type.h"
#include "match3/cells/point.h"
#include "match3/cells/restriction.h"

#include <gtest/gtest.h>

namespace Quillmoor::Match3 {
namespace {

// Checks the value types that cells are built from: block kinds, points, locks and restrictions,
// and a block that reports to its view. The kind tests mostly run tables of pairs through
// equality, matching or assignment, and compare the result with the expected answer or with a
// freshly computed hash. Kinds cache their hash, so several checks set up a kind whose id or
// colour changes after it was made. The last test drives a block through a view that writes down
// its calls, and compares the whole log in order.
BlockType T(const char* id, BlockColor c) { return BlockType(id, c); }

// Ids are case sensitive, so "simple" and "Simple" are different kinds. A default kind has no id
// at all, which differs from the named kind "None".
TEST(BlockType, EqualityIsByExactIdAndColour) {
    EXPECT_EQ(T("simple", BlockColor::Red), T("simple", BlockColor::Red));
    EXPECT_NE(T("simple", BlockColor::Red), T("simple", BlockColor::Green));
    EXPECT_NE(T("simple", BlockColor::Red), T("Simple", BlockColor::Red));
    EXPECT_NE(BlockType(), BlockType::None()) << "an absent id is not \"None\"";
}

// Matching is neither equality nor transitive. A red meter matches a red simple and a red plant,
// yet simple and plant do not match each other, and a flower does not match even an equal flower.
// A colourless box does match its equal.
TEST(BlockType, MatchRule) {
    struct Case {
        BlockType a, b;
        bool match;
    } cases[] = {
        {T("simple", BlockColor::Red), T("simple", BlockColor::Red), true},
        {T("meter", BlockColor::Red), T("simple", BlockColor::Red), true},
        {T("meter", BlockColor::Red), T("plant", BlockColor::Red), true},
        {T("meter", BlockColor::Red), T("simple", BlockColor::Green), false},
        {T("meter", BlockColor::Red), T("flower", BlockColor::Red), false},
        {T("flower", BlockColor::Red), T("flower", BlockColor::Red), false},
        {T("box", BlockColor::None), T("box", BlockColor::None), true},
        {T("simple", BlockColor::Red), T("plant", BlockColor::Red), false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.a.CanMatchWith(c.b), c.match) << c.a.ToString() << " / " << c.b.ToString();
        // The rule treats meter as a special case, so the swapped order guards against a check
        // that looks at the left side only.
        EXPECT_EQ(c.b.CanMatchWith(c.a), c.match) << "symmetric: " << c.b.ToString() << " / " << c.a.ToString();
    }
}

// The rows vary length and the place of the first difference: "simplf" differs in its last letter,
// "simple_lo" is a prefix of "simple_long", and the 17-letter id differs from its neighbour only
// by an added X. An empty id is not an absent one, although both print as empty text.
TEST(BlockType, IdsCompareWhole) {
    // Short, long, absent and empty ids; ids that share their first bytes or their length.
    struct Case {
        BlockType a, b;
        bool same;
    } cases[] = {
        {T("simple", BlockColor::Red), T("simplf", BlockColor::Red), false},
        {T("flower1", BlockColor::Red), T("flower", BlockColor::Red), false},
        {T("nalbaki", BlockColor::Red), T("nalbaki", BlockColor::Red), true},
        {T("simple_long", BlockColor::Red), T("simple_long", BlockColor::Red), true},
        {T("simple_long", BlockColor::Red), T("simple_lonG", BlockColor::Red), false},
        {T("simple_lo", BlockColor::Red), T("simple_long", BlockColor::Red), false},
        {T("a_kind_of_sixteen", BlockColor::Red), T("a_kind_of_sixteenX", BlockColor::Red), false},
        {T("", BlockColor::Red), BlockType("", BlockColor::Red), true},
        {T("", BlockColor::None), BlockType(), false},
        {BlockType(), BlockType(), true},
    };
    for (auto& c : cases) {
        const std::string what = c.a.IdOrEmpty() + " / " + c.b.IdOrEmpty();
        EXPECT_EQ(c.a == c.b, c.same) << what;
        EXPECT_EQ(c.b == c.a, c.same) << what;
        // The same expected value serves for matching because this table has no row where the two
        // rules part. A flower pair or a meter beside a simple would need its own column, as in
        // the match rule test.
        EXPECT_EQ(c.a.CanMatchWith(c.b), c.same) << what;
    }
    // An id filled in place (as the records fill theirs), and a kind moved from and given a new
    // id, compare by the id they hold.
    BlockType filled;
    // The id is written straight to the field, not through the constructor, so comparison must not
    // rely on anything that only the constructor prepares from the id.
    filled.id = "meter";
    filled.color = BlockColor::Red;
    EXPECT_EQ(filled, T("meter", BlockColor::Red));
    EXPECT_TRUE(filled.CanMatchWith(T("plant", BlockColor::Red)));
    BlockType moved = T("flower", BlockColor::Red);
    BlockType taken = std::move(moved);
    // Only the id is given anew after the move. The next check expects red, so moving from a kind
    // must leave its colour in place.
    moved.id = "simple";
    EXPECT_EQ(moved, T("simple", BlockColor::Red));
    // Two equal flowers do not match, so this shows that the flower id, and the rule that goes
    // with it, travelled with the move.
    EXPECT_FALSE(taken.CanMatchWith(T("flower", BlockColor::Red)));
    // Now the roles are reversed by move assignment: the target already holds an id that must be
    // replaced, and the source is reused with a new one.
    moved = std::move(taken);
    taken.id = "box";
    EXPECT_EQ(taken, T("box", BlockColor::Red));
    EXPECT_EQ(moved, T("flower", BlockColor::Red));
}

// The text is the id, a dash and the colour in lower case. The "None" kind has no colour suffix,
// and a kind without an id gives empty text.
TEST(BlockType, TextForms) {
    EXPECT_EQ(BlockType::None().ToString(), "None");
    EXPECT_EQ(T("simple", BlockColor::Red).ToString(), "simple-red");
    EXPECT_EQ(T("meter", BlockColor::Orange).ToString(), "meter-orange");
    EXPECT_EQ(BlockType().ToString(), "");
    EXPECT_FALSE(BlockIDs::IsBoosterReplaceable("Simple"));
    EXPECT_TRUE(BlockIDs::IsBoosterReplaceable("box"));
}

TEST(BlockType, HashFollowsTheRuleAndIsCached) {
    BlockType t = T("simple", BlockColor::Red);
    std::int32_t first = t.GetHashCode();
    // The sum is done unsigned so that the multiplication by 397 wraps with defined behaviour. The
    // colour enters through the final XOR, which is 1 for red.
    std::uint32_t idHash = static_cast<std::uint32_t>(Cells::StableStringHash("simple"));
    EXPECT_EQ(first, static_cast<std::int32_t>((idHash * 397u) ^ 1u));
    EXPECT_EQ(t.GetHashCode(), first);
    // A kind without an id has the fixed hash 0.
    EXPECT_EQ(BlockType::ComputeHash(BlockType()), 0);
}

TEST(BlockType, AssignFromEqualsAssignment) {
    // Kept ids take the other's colour and hash; ids of the same length that differ, absent ids
    // and the empty kind are copied whole.
    const BlockType kinds[] = {T("simple", BlockColor::Red), T("simple", BlockColor::Green), T("plant", BlockColor::Red),
                               T("gnome", BlockColor::None), BlockType(), BlockType::None()};
    // Six kinds against six starting kinds give 36 pairs, including each kind assigned onto its
    // equal.
    for (const auto& from : kinds)
        for (const auto& start : kinds) {
            // A fresh copy for each pair keeps one assignment from affecting the next. The
            // source's hash is asked for first, so that it is already cached when it is assigned.
            BlockType to = start;
            (void)from.GetHashCode();
            to.AssignFrom(from);
            EXPECT_EQ(to, from) << start.ToString() << " <- " << from.ToString();
            // The expected hash is computed anew from the source. A target that went from
            // simple-red to simple-green but kept the red hash would pass the equality check above
            // and fail here.
            EXPECT_EQ(to.GetHashCode(), BlockType::ComputeHash(from));
        }
}

// The points (1,23) and (12,3) share a hash, so code that looks points up by hash must still
// compare the coordinates.
TEST(Point, EqualityIgnoresTheSharedHash) {
    Cells::Point a(1, 23), b(12, 3);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_EQ(Cells::Point::None(), Cells::Point(-1, -1));
    EXPECT_EQ(Cells::Point(3, 4).ToString(), "(3,4)");
}

// A lock contains a request when it covers both the actions and the directions asked for. Top
// alone is covered here, but All is not, since the lock has just Top and Left. A request for
// nothing is contained in the lock.
TEST(Restriction, LockContainment) {
    Lock lock{ActionType::Swap | ActionType::Match, Direction::Top | Direction::Left};
    EXPECT_TRUE(lock.Contains(NoAction, Direction::None));
    EXPECT_TRUE(lock.Contains(ActionType::Swap, Direction::Top));
    EXPECT_FALSE(lock.Contains(ActionType::Swap, Direction::All));
    EXPECT_FALSE(lock.Contains(ActionType::HitBlock, Direction::Top));
    // A restriction without locks contains nothing, not even the empty request that a lock
    // accepts. Once it has one lock, that lock answers.
    Restriction none;
    EXPECT_FALSE(none.Contains(NoAction, Direction::None));
    none.locks = std::vector<Lock>{lock};
    EXPECT_TRUE(none.Contains(ActionType::Match, Direction::Left));
}

// Writes each call down as text, so that a test can compare order and arguments at once. Clear
// finishes on the spot and accepts an empty callback.
struct CountingBlockView : View::IBlockView {
    std::vector<std::string> calls;
    void SetType(const BlockType& t) override { calls.push_back("SetType " + t.ToString()); }
    void MoveTo(float, float, std::function<void()>, bool) override { calls.push_back("MoveTo"); }
    void Clear(std::function<void()> done) override {
        calls.push_back("Clear");
        if (done) done();
    }
    void SetCount(std::int32_t n) override { calls.push_back("SetCount " + std::to_string(n)); }
    void SetJumbo() override { calls.push_back("SetJumbo"); }
};

TEST(Block, DrivesItsView) {
    auto view = std::make_shared<CountingBlockView>();
    Block block(view);
    block.SetBlockType(T("simple", BlockColor::Cyan));
    block.SetPosition(2, 3);
    block.SetJumbo(4);
    bool cleared = false;
    block.Clear([&] { cleared = true; });
    // The flag is already set because this view runs the callback inside Clear; nothing has to be
    // advanced first.
    EXPECT_TRUE(cleared);
    EXPECT_EQ(block.ToString(), "[2, 3]simple-cyan");
    // The log begins with a count of 1 that the test did not ask for, ahead of the type. Setting
    // the position adds no MoveTo, and a jumbo sends its count before the jumbo call.
    EXPECT_EQ(view->calls, (std::vector<std::string>{"SetCount 1", "SetType simple-cyan", "SetCount 4", "SetJumbo", "Clear"}));
    block.SetPath({{1, 1}, {1, 2}});
    EXPECT_EQ(block.PathLenght(), 2);
}

}  // namespace
}  // namespace Quillmoor::Match3
