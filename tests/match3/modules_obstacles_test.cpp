// Obstacle modules: covers and damage pass-through, buckets, locks, iron walls, sofas, cannons.

#include "behaviour_fixture.h"
#include "match3/modules/feature_modules.h"
#include "match3/modules/restriction_module.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using namespace Cells::Modules;
using Cells::Point;

// Hits obstacle modules and checks what they lose, what damage they let through and what their
// completion receives. Hit passes the damage by reference, so after a call the same variable holds
// what is left to go on; a nullptr result means the obstacle was not cleared. Cover builds glass
// and grass on cell (0, 0), while the sofa and cannon tests work with the board and the view queue
// directly.
class ObstaclesTest : public BehaviourTest {
protected:
    // Hits the module once; returns what the completion received (the module, or nullptr).
    BaseModule* Hit(BaseModule& m, Cells::Cell& cell, std::int32_t& damage, HitType type = HitType::Direct) {
        // A value that is neither nullptr nor a real module, so a completion that never ran shows
        // up as a mismatch. It is compared only, never dereferenced.
        BaseModule* got = reinterpret_cast<BaseModule*>(1);
        auto keep = m.shared_from_this();
        m.Clear(cell, damage, type, [&](BaseModule* r) { got = r; });
        return got;
    }
    // Shielding is expressed by the blocked action: HitBlock stops damage, Swap lets it pass. The
    // id carries the health, so 2 gives glass2, and grass uses the same glass ids.
    template <typename T>
    T* Cover(LevelBuilder& b, std::int32_t health, bool shields, HitType accepts = HitType::Direct) {
        auto* m = b.Lock<T>(0, 0, shields ? ActionType::HitBlock : ActionType::Swap, Direction::Center);
        m->Restriction->health = health;
        m->Restriction->hitType = accepts;
        m->Setup("glass" + std::to_string(health));
        return m;
    }
};

TEST_F(ObstaclesTest, CoverHealthAndDamagePassThrough) {
    LevelBuilder b(1, 1);
    auto* glass = Cover<GlassModule>(b, 2, true);
    Make(b);
    std::vector<std::string> cleared;
    auto sub = BaseModule::Cleared().Subscribe([&](BaseModule* m) { cleared.push_back(m->IdOrEmpty()); });
    std::int32_t damage = 1;
    EXPECT_EQ(Hit(*glass, At(0, 0), damage), nullptr);
    EXPECT_EQ(glass->Health(), 1);
    EXPECT_EQ(damage, 0) << "the shielded block takes nothing";
    // One health is left, so one point of the three is used up and two go on. The event still sees
    // the id glass1 from before the last hit.
    damage = 3;
    EXPECT_EQ(Hit(*glass, At(0, 0), damage), glass);
    EXPECT_EQ(damage, 2);
    EXPECT_EQ(cleared, std::vector<std::string>{"glass1"});

    Quillmoor::Testing::ResetAllStatics();
    LevelBuilder b2(1, 1);
    auto* grass = Cover<GrassModule>(b2, 3, false);
    Make(b2);
    damage = 1;
    EXPECT_EQ(Hit(*grass, At(0, 0), damage), nullptr);
    EXPECT_EQ(damage, 1) << "a cover that does not shield passes all damage on";
    EXPECT_EQ(grass->IdOrEmpty(), "glass2");
    // A hit type it does not take leaves it whole.
    damage = 1;
    EXPECT_EQ(Hit(*grass, At(0, 0), damage, HitType::Indirect), nullptr);
    EXPECT_EQ(grass->Health(), 2);
}

TEST_F(ObstaclesTest, BucketActivatesOnEveryThirdFill) {
    LevelBuilder b(1, 1);
    auto* bucket = b.Add<BucketModule>(0, 0);
    bucket->Restriction = Restriction{};
    // Health counts fills here. Starting at 3, one hit wraps it to 1 and activates the bucket,
    // which takes the damage but is not cleared.
    bucket->Restriction->health = 3;
    bucket->Restriction->hitType = HitType::Direct | HitType::Indirect;
    bucket->Setup("bucket3");
    Make(b);
    std::int32_t damage = 1;
    EXPECT_EQ(Hit(*bucket, At(0, 0), damage), nullptr);
    EXPECT_TRUE(bucket->IsActive);
    EXPECT_EQ(bucket->Health(), 1);
    EXPECT_EQ(bucket->IdOrEmpty(), "bucket1");
    EXPECT_EQ(damage, 0);
    EXPECT_EQ(services.sounds, std::vector<std::string>{"bucket-active"});
    // With the burst finished, the next hit is an ordinary fill with its own sound.
    bucket->BurstComplete();
    damage = 1;
    Hit(*bucket, At(0, 0), damage);
    EXPECT_FALSE(bucket->IsActive);
    EXPECT_EQ(services.sounds.back(), "bucket-fill");
}

TEST_F(ObstaclesTest, LockOpensOnlyAtDamageTen) {
    // 9 and 11 lie on either side of 10, which shows an exact match and not a threshold.
    for (std::int32_t d : {9, 11, 10}) {
        Quillmoor::Testing::ResetAllStatics();
        LevelBuilder b(1, 1);
        auto* lock = b.Lock<LockModule>(0, 0, ActionType::Swap, Direction::Center);
        lock->Setup("lock1");
        auto* quest = b.Add<LockQuestModule>(0, 0);
        quest->Setup("lockquest1");
        Make(b);
        std::int32_t damage = d;
        BaseModule* got = Hit(*lock, At(0, 0), damage);
        EXPECT_EQ(got, d == 10 ? lock : nullptr) << d;
        EXPECT_EQ(damage, 0) << d;
        // Restored because the lock has eaten the damage, even when it stayed shut.
        damage = d;
        got = Hit(*quest, At(0, 0), damage);
        EXPECT_EQ(got, d == 10 ? quest : nullptr) << d;
        EXPECT_EQ(damage, d == 10 ? 0 : d) << "a lock quest lets other damage through";
        board.reset();
    }
}

TEST_F(ObstaclesTest, IronWallBreaksOnlyOnDoubleDirectHits) {
    LevelBuilder b(2, 1);
    auto* wall = b.Lock<IronWallModule>(0, 0, ActionType::Move, Direction::Right);
    wall->Restriction->health = 1;
    wall->Setup("iron1");
    Make(b);
    // Creating the board links the wall to the cell on its far side, here (1, 0) to the right.
    board->GetCreateBehaviour().CreateBoard(nullptr);
    ASSERT_EQ(wall->NeighbourCell(), &At(1, 0));
    int cleared = 0;
    auto sub = BaseModule::Cleared().Subscribe([&](BaseModule* m) { cleared += m == wall; });
    // Both cells beside the wall need a direct hit. The indirect one at (1, 0) is not enough, but
    // the direct hit at (0, 0) still counts when the second direct hit follows.
    At(0, 0).Hit(HitType::Direct, 1);
    At(1, 0).Hit(HitType::Indirect, 1);
    std::int32_t damage = 1;
    EXPECT_EQ(Hit(*wall, At(0, 0), damage), nullptr);
    EXPECT_EQ(cleared, 0);
    At(1, 0).Hit(HitType::Direct, 1);
    EXPECT_EQ(Hit(*wall, At(0, 0), damage), wall);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(wall->IdOrEmpty(), "iron0");
    EXPECT_EQ(services.sounds.back(), "WallDestroy");
}

TEST_F(ObstaclesTest, SofaIdsAndCells) {
    LevelBuilder b(3, 3);
    Make(b);
    struct Case {
        Point position, size;
        const char* id;
        std::size_t cells;
    };
    // Cells run from position towards greater x and smaller y. At (2, 1) a 2 by 2 sofa would use
    // columns 2 and 3, and column 3 is off the board, so 2 of 4 cells remain. The id depends on
    // the size alone and stays sofa_square.
    const Case cases[] = {{Point(0, 2), Point(2, 3), "sofa_rect", 6},
                          {Point(0, 2), Point(2, 2), "sofa_square", 4},
                          {Point(2, 1), Point(2, 2), "sofa_square", 2}};  // half off the board
    for (const auto& c : cases) {
        auto sofa = std::make_shared<BoardModules::SofaModule>();
        sofa->position = c.position;
        sofa->size = c.size;
        view.CreateView(*sofa, c.position);
        sofa->Init(*board);
        EXPECT_EQ(sofa->IdOrEmpty(), c.id);
        EXPECT_EQ(sofa->SofaCells().size(), c.cells);
    }
}

TEST_F(ObstaclesTest, CannonWithoutCellsCompletesAtOnceAndSilently) {
    LevelBuilder b(3, 1);
    auto* cannon = b.Add<CannonModule>(0, 0);
    Make(b);
    view.CreateCellView(At(0, 0));
    int done = 0;
    cannon->Fire([&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(services.sounds.empty());
    // Along two cells it ends once, after the view's shot has ended.
    view.Queue().SetMode(CompletionMode::Manual);
    cannon->SetCells({&At(1, 0), &At(2, 0)});
    cannon->Fire([&] { ++done; });
    // Still the count from the first shot, as the second waits for the queue.
    EXPECT_EQ(done, 1);
    view.Queue().CompleteAll();
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(view.Calls().Has("CannonModule.FireComplete"));
}

}  // namespace
}  // namespace Quillmoor::Match3
