// The piece shell: its motions report once, its input, its scale animations and its count.

#include "core/ui/clickable_object.h"
#include "match3/cells/utils.h"
#include "match3/states/swap_state.h"
#include "match3_view/pieces/block_view.h"
#include "platform/render/animator.h"
#include "platform/scene/scene_object.h"
#include "platform/text/world_text.h"
#include "support/match3_view/board_look_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quillmoor::Match3::View::Testing {
namespace {

using Drawn::BlockAnimator;
using Drawn::BlockView;
using Platform::SceneObject;
using Platform::Vector3;

// Compares each axis by itself. A failure is reported at these lines, so callers in a loop add a
// trace naming the row.
void ExpectVec(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// One shell without a board around it. Tests drive its view and animator directly and step frames
// for the tweens to advance.
class PieceShell : public BoardLookTest {
protected:
    void SetUp() override {
        BoardLookTest::SetUp();
        SceneObject& o = MakeObject("piece");
        Drawn::BuildPieceShell(o, "", 1);
        // The bounce test reads its flag from this component, which is added here in addition to
        // the built shell.
        animator = &o.AddComponent<Platform::Animator>();
        shell = &o;
        view = o.GetComponent<BlockView>();
        anim = o.GetComponent<BlockAnimator>();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(anim, nullptr);
    }
    // Seconds until `done` turns true, stepping frames.
    double Until(const bool& done, double max = 5) {
        return StepUntil([&] { return done; }, max);
    }
    SceneObject* shell = nullptr;
    BlockView* view = nullptr;
    BlockAnimator* anim = nullptr;
    Platform::Animator* animator = nullptr;
};

TEST_F(PieceShell, EachMotionReportsOnceAfterItsDuration) {
    struct Row {
        const char* name;
        float seconds;
        std::function<void(BlockView&, std::function<void()>)> start;
    };
    // For a fall, -1 and 0 both select the default of 0.08 seconds, while 0.5 is used as given.
    const Row rows[] = {
        {"move", 0.13333334f, [](BlockView& v, auto done) { v.MoveTo({1, 0, 0}, done); }},
        {"fall default", 0.08f, [](BlockView& v, auto done) { v.Fall({0, -1, 0}, done, -1); }},
        {"fall zero", 0.08f, [](BlockView& v, auto done) { v.Fall({0, -1, 0}, done, 0); }},
        {"fall given", 0.5f, [](BlockView& v, auto done) { v.Fall({0, -1, 0}, done, 0.5f); }},
        {"reshuffle", 1.6666666f, [](BlockView& v, auto done) { v.Reshuffle({2, 2, 0}, done); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every motion starts from the origin, not from where the previous row ended.
        view->SnapToPosition({0, 0, 0});
        int calls = 0;
        bool done = false;
        row.start(*view, [&] {
            ++calls;
            done = true;
        });
        const double t = Until(done);
        EXPECT_NEAR(t, row.seconds, kStep + 1e-4);
        // Goes on after the first report to catch a second.
        StepSeconds(0.2);
        EXPECT_EQ(calls, 1);
    }
    // A move onto its own cell still tweens.
    bool done = false;
    view->MoveTo(shell->position(), [&] { done = true; });
    EXPECT_FALSE(done);
    EXPECT_NEAR(Until(done), 0.13333334, kStep + 1e-4);
}

TEST_F(PieceShell, StoppedMotionsReportOnce) {
    int moves = 0, falls = 0, shuffles = 0;
    view->MoveTo({1, 0, 0}, [&] { ++moves; });
    Step();
    // Cancelling reports the pending move at once. The callback is then spent, and a second cancel
    // calls nothing.
    view->CancelMovementAnimations();
    EXPECT_EQ(moves, 1);
    view->CancelMovementAnimations();
    EXPECT_EQ(moves, 1);

    view->MoveTo({2, 0, 0}, [&] { ++moves; });
    Step();
    // Starting a fall ends the running move, which reports before Fall returns: that is the second
    // of the two moves.
    view->Fall({2, -1, 0}, [&] { ++falls; }, -1);
    EXPECT_EQ(moves, 2);
    StepSeconds(0.2);
    EXPECT_EQ(falls, 1);
    ExpectVec(shell->position(), {2, -1, 0});

    // A stopped reshuffle does not leave the board waiting.
    view->Reshuffle({0, 0, 0}, [&] { ++shuffles; });
    // Stopped 0.3 seconds into 1.67. The two seconds afterwards pass the point where it would have
    // ended, and the count must still be one.
    StepSeconds(0.3);
    view->CancelMovementAnimations();
    view->CancelMovementAnimations();
    StepSeconds(2);
    EXPECT_EQ(shuffles, 1);
}

TEST_F(PieceShell, PressAndReleaseRaiseTheRequests) {
    int presses = 0;
    std::vector<Direction> swaps;
    auto p = view->PressRequest.Subscribe([&] { ++presses; });
    auto s = view->SwapRequest.Subscribe([&](Direction d) { swaps.push_back(d); });

    // Released where it was pressed: a press, not a swap.
    view->OnPressed({100, 100});
    view->OnReleased({100, 100});
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(swaps.empty());

    struct Drag {
        Platform::Vector2 to;
        Direction expected;
    };
    // The direction follows the longer axis of the drag, with y pointing up. From (100, 100) to
    // (160, 110) is 60 across and 10 up, so Right. The last one is an exact tie of 50 and 50.
    const Drag drags[] = {{{160, 110}, Direction::Right}, {{40, 90}, Direction::Left},
                          {{105, 170}, Direction::Top},   {{95, 20}, Direction::Bottom},
                          {{150, 150}, Utils::GetDirection({50, 50})}};
    for (const Drag& d : drags) {
        swaps.clear();
        view->OnPressed({100, 100});
        view->OnReleased(d.to);
        ASSERT_EQ(swaps.size(), 1u);
        EXPECT_EQ(swaps[0], d.expected);
    }
    // A tie goes vertical.
    EXPECT_TRUE(swaps[0] == Direction::Top || swaps[0] == Direction::Bottom);

    // Through the clickable: a release away from the piece is still answered, once.
    auto* clickable = shell->GetComponent<Utilities::ClickableObject>();
    ASSERT_NE(clickable, nullptr);
    presses = 0;
    swaps.clear();
    clickable->CallMousePress();
    clickable->HandleMouseRelease();
    // The first release ended the press, so this one must not raise another request.
    clickable->HandleMouseRelease();
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(swaps.empty());
    EXPECT_FALSE(clickable->IsDown());
}

TEST_F(PieceShell, AnimatorScales) {
    struct Row {
        const char* name;
        std::function<void()> start;
        float seconds;
        Vector3 scale;
    };
    // Jumbo comes last because it stays: it also changes the piece's normal scale.
    const Row rows[] = {
        {"select", [&] { anim->PlaySelect(); }, 0.1f, {1.1f, 1.1f, 1}},
        {"clear", [&] { anim->PlayClear(nullptr); }, 0.2f, {1.2f, 1.2f, 1.2f}},
        {"jumbo", [&] { anim->PlayJumbo(); }, 0.7f, {1.4f, 1.4f, 1.4f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Puts the piece back to rest, so each scale is reached from the normal one.
        anim->PlayIdle();
        row.start();
        StepSeconds(row.seconds + kStep);
        ExpectVec(shell->localScale(), row.scale, 1e-3f);
    }
    EXPECT_TRUE(anim->IsJumbo());
    ExpectVec(anim->NormalScale(), BlockAnimator::JumboScale);

    // A fresh shell is needed, as the first is jumbo by now and the squash is expected against a
    // scale of one.
    SceneObject& other = MakeObject("other");
    Drawn::BuildPieceShell(other, "", 1);
    auto* a = other.GetComponent<BlockAnimator>();
    struct Squash {
        Direction d;
        Vector3 scale;
    };
    // The piece gets thinner across its direction of travel: sideways moves shrink y to 0.9,
    // vertical ones x. The scale is set at once, with no frame stepped, and does not build up from
    // call to call.
    for (const Squash& s : {Squash{Direction::Left, {1, 0.9f, 1}}, Squash{Direction::Right, {1, 0.9f, 1}},
                            Squash{Direction::Top, {0.9f, 1, 1}}, Squash{Direction::Bottom, {0.9f, 1, 1}},
                            Squash{Direction::Center, {1, 1, 1}}}) {
        a->PlayMove(s.d);
        ExpectVec(other.localScale(), s.scale);
    }
}

TEST_F(PieceShell, HintEndsWhereItStartedAndDiscardRestores) {
    shell->SetPosition({3, 4, 0});
    anim->SuggestMove(Direction::Right, true);
    // Early in the hint the piece is both shifted and enlarged; after 0.45 seconds in total it is
    // back in place.
    StepSeconds(0.05);
    EXPECT_GT(shell->position().x, 3.01f);
    EXPECT_GT(shell->localScale().x, 1.0f);
    StepSeconds(0.4);
    ExpectVec(shell->position(), {3, 4, 0});
    ExpectVec(shell->localScale(), {1, 1, 1});
    EXPECT_FALSE(anim->SuggestRunning());

    // No move: only the pulse.
    anim->SuggestMove(Direction::Top, false);
    StepSeconds(0.05);
    ExpectVec(shell->position(), {3, 4, 0});
    EXPECT_GT(shell->localScale().x, 1.0f);
    StepSeconds(0.4);

    // Discarded midway: back at once.
    anim->SuggestMove(Direction::Bottom, true);
    StepSeconds(0.15);
    // The call names no piece: it ends whichever suggestion is active.
    BoardStates::SwapState::DiscardActiveSuggest();
    ExpectVec(shell->position(), {3, 4, 0});
    ExpectVec(shell->localScale(), {1, 1, 1});
    // Long enough for the hint's normal end, which shows that no leftover tween moves the piece
    // again.
    StepSeconds(0.4);
    ExpectVec(shell->position(), {3, 4, 0});
}

// After landing, the flag stays off for one full frame, is on for exactly the next, then goes off
// and the bounce is disarmed.
TEST_F(PieceShell, LandingBounceWaitsAFrame) {
    bool landed = false;
    view->Fall({0, -1, 0}, [&] { landed = true; }, -1);
    Until(landed);
    EXPECT_TRUE(anim->BounceArmed());
    EXPECT_FALSE(animator->GetBool("Bounce"));
    Step();  // the wait frame
    EXPECT_FALSE(animator->GetBool("Bounce"));
    Step();
    EXPECT_TRUE(animator->GetBool("Bounce"));
    Step();
    EXPECT_FALSE(animator->GetBool("Bounce"));
    EXPECT_FALSE(anim->BounceArmed());
}

TEST_F(PieceShell, CountShowsFromTwoInItsColour) {
    auto* text = view->textComponent.Get();
    ASSERT_NE(text, nullptr);
    struct Row {
        std::int32_t count;
        BlockColor color;
        bool shown;
        Platform::Color tint;
    };
    // Hidden rows stand between shown ones, so the tint has to return to white each time. A count
    // of 4 without a colour is shown, in white.
    const Row rows[] = {
        {2, BlockColor::Red, true, BlockView::ColorSetting::Parse("#eb3434")},
        {0, BlockColor::Red, false, Platform::Color::White()},
        {3, BlockColor::Green, true, BlockView::ColorSetting::Parse("#4feb34")},
        {1, BlockColor::Green, false, Platform::Color::White()},
        {4, BlockColor::None, true, Platform::Color::White()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.count);
        view->SetCount(r.count, r.color);
        EXPECT_EQ(text->sceneObject().activeSelf(), r.shown);
        EXPECT_EQ(text->color, r.tint);
    }
    // Each pair of hex digits is divided by 255, so eb gives 235 / 255, and alpha is one. A
    // missing # or a wrong digit yields white.
    EXPECT_EQ(BlockView::ColorSetting::Parse("#eb3434"), (Platform::Color{0xeb / 255.0f, 0x34 / 255.0f, 0x34 / 255.0f, 1}));
    EXPECT_EQ(BlockView::ColorSetting::Parse("eb3434"), Platform::Color::White());
    EXPECT_EQ(BlockView::ColorSetting::Parse("#zz3434"), Platform::Color::White());

    view->SetCount(5, BlockColor::Cyan);
    StepSeconds(0.25);
    // Halfway through the pop only a rough range is checked; 0.55 seconds after the change the
    // scale must be exactly normal.
    ExpectVec(text->sceneObject().localScale(), {1, 1, 1}, 0.6f);
    StepSeconds(0.3);
    ExpectVec(text->sceneObject().localScale(), {1, 1, 1});
}

}  // namespace
}  // namespace Quillmoor::Match3::View::Testing
