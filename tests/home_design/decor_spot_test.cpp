/*
 * Takes decoration spots through preview, change, confirm and cancel, and checks which child
 * objects show, how the shown model bounces, and what is stored and reported. Spots are built
 * first, then the scene is stepped once before their action sets are initialised; a Step with a
 * time moves the tweens on by that much. A table covers the usual sequences, and the tests after
 * it look at the bounce curves, at presses, and at spots that lack a changer or enough models.
 */
#include <functional>

#include "home_fixture.h"

using namespace Quillmoor;
using namespace Quillmoor::HomeDesign;
using namespace Quillmoor::Platform;

namespace {

// '1' for each shown child of the spot, in order (models, then placeholders).
std::string Look(SceneObject& spot) {
    std::string s;
    // With three models and one placeholder, "1001" means that the first model and the placeholder
    // are shown.
    for (std::size_t i = 0; i < spot.childCount(); ++i) s += spot.GetChild(i).activeSelf() ? '1' : '0';
    return s;
}

// One spot, what is done to it and what must come of it. A saved state is applied before the steps
// run, and without one the spot starts undecorated. The name becomes part of the test's name, so
// it has to be unique and made of letters, digits or underscores.
struct Row {
    const char* name;
    DecorType kind;
    // Index 0 is the previous model of the kinds that have one, which shifts the variants one
    // place to the right in look.
    std::vector<int> indices;
    int placeholders;
    std::optional<ActionSetState> saved;
    std::function<void(ActionSet&)> steps;
    const char* look;    // after the steps
    const char* bounce;  // of the shown models: "full", "half" or "none"
    int applied;
    int firstDecorations;
};

ActionSetState Saved(int index) {
    ActionSetState s;
    s.IsPurchased = true;
    s.AppliedIndex = index;
    return s;
}

// Look strings follow the index list, then the placeholders: with {1, 2, 3} and one placeholder,
// "0011" is variant 3 with the placeholder; with {0, 1, 2, 3}, "00100" is variant 2 without it.
// Previews leave the applied index at 0, and a confirm is what sets it.
const Row kRows[] = {
    {"FirstPreviewShowsVariant1WithFullBounceAndPlaceholders", DecorType::GameObjChanger, {1, 2, 3}, 1, std::nullopt,
     [](ActionSet& a) { a.LoadPreviewFirstTime(a.Data()); }, "1001", "full", 0, 0},
    {"Choosing3HidesVariant1AndShows3WithHalfBounce", DecorType::GameObjChanger, {1, 2, 3}, 1, std::nullopt,
     [](ActionSet& a) {
         a.LoadPreviewFirstTime(a.Data());
         a.Change(a.Data(), 3);
     },
     "0011", "half", 0, 0},
    {"CancelHidesEveryModel", DecorType::GameObjChanger, {1, 2, 3}, 1, std::nullopt,
     [](ActionSet& a) {
         a.LoadPreviewFirstTime(a.Data());
         a.Change(a.Data(), 3);
         a.ActionReleased();
         // With no previous model to go back to, cancelling hides the placeholder along with the
         // variants.
         a.CancelChange(a.Data());
     },
     "0000", "none", 0, 0},
    {"PrevModelComesBackOnCancelBeforeTheFirstDecoration", DecorType::GameObjChangerWithPrevModel, {0, 1, 2, 3}, 1,
     std::nullopt,
     [](ActionSet& a) {
         a.LoadPreviewFirstTime(a.Data());
         a.ActionReleased();
         // Here index 0 comes back and bounces, while the placeholder goes.
         a.CancelChange(a.Data());
     },
     "10000", "half", 0, 0},
    {"MaterialConfirm2ShowsVariant2WithoutAnimation", DecorType::MaterialChanger, {0, 1, 2, 3}, 1, std::nullopt,
     [](ActionSet& a) { a.FinalizeChange(a.Data(), 2); }, "00100", "none", 2, 1},
    {"InitActionObjectsRestoresTheAppliedLookWithoutAnimation", DecorType::GameObjChanger, {1, 2, 3}, 1, Saved(2),
     [](ActionSet&) {}, "0100", "none", 2, 0},
    {"InitActionObjectsRestoresThePrevModelKind", DecorType::GameObjChangerWithPrevModel, {0, 1, 2, 3}, 1, Saved(3),
     [](ActionSet&) {}, "00010", "none", 3, 0},
    {"ACleanedCleanerEntersWithItsClutterHidden", DecorType::SceneCleaner, {1, 2, 3}, 0, Saved(1), [](ActionSet&) {},
     "000", "none", 1, 0},
};

// Adds the row parameter to the home fixture, so table tests and plain tests build their spots the
// same way.
class ChangerTable : public Testing::HomeFixture, public ::testing::WithParamInterface<Row> {};

TEST_P(ChangerTable, OperationsShowTheRightModelsWithTheRightBounce) {
    const Row& row = GetParam();
    RoomCamera();
    auto& pool = Pool({{ParticlesType::Smoke, true}, {ParticlesType::SmallStars, false}, {ParticlesType::LongBeams, false},
                       {ParticlesType::PuffStars, true}, {ParticlesType::GreenSphereLight, false},
                       {ParticlesType::RisingWhiteStars, true}});
    auto& spot = Spot("Spot", row.kind, row.indices, row.placeholders);
    auto& set = *spot.GetComponent<ActionSet>();
    Step();
    set.Init();
    set.Init(&pool);
    // The rows with a saved state have no steps, so what they show comes from restoring it after
    // both Init calls.
    if (row.saved) set.SetState(*row.saved);
    row.steps(set);
    EXPECT_EQ(Look(spot), row.look);
    EXPECT_EQ(set.State().AppliedIndex, row.applied);
    // Restoring a saved decoration reports nothing; the one row expecting an entry is the one that
    // confirms a variant.
    EXPECT_EQ(static_cast<int>(telemetry.size()), row.firstDecorations);

    Step(0.1);  // one tween step tells the bounces apart
    std::string bounce = "none";
    for (std::size_t i = 0; i < spot.childCount(); ++i) {
        SceneObject& m = spot.GetChild(i);
        // Hidden children and children without ItemData have no say in the bounce.
        if (!m.activeSelf() || !m.GetComponent<ItemData>()) continue;
        const Vector3 s = m.localScale();
        // After 0.1 s a full bounce has stretched the model to 1.15 across with its height at 1. A
        // half bounce scales the axes alike, so equal axes away from 1 mean "half", and a model at
        // rest leaves "none".
        if (std::fabs(s.x - 1.15f) < 1e-3f && std::fabs(s.y - 1) < 1e-3f) bounce = "full";
        else if (s != Vector3::One() && std::fabs(s.x - s.y) < 1e-5f) bounce = "half";
        else if (s != Vector3::One()) bounce = "other";
    }
    EXPECT_EQ(bounce, row.bounce);
    if (row.kind == DecorType::SceneCleaner) {
        EXPECT_EQ(Clones("Smoke"), 0) << "entering a cleaned room plays no effect";
    }
}

INSTANTIATE_TEST_SUITE_P(Spots, ChangerTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

using SpotTest = Testing::HomeFixture;

TEST_F(SpotTest, BouncesFollowTheirCurvesUnderAFixedStep) {
    auto& spot = Spot("Sofa", DecorType::GameObjChanger, {1, 2}, 0);
    Step();
    auto* item = spot.GetChild(0).GetComponent<Item>();
    auto near = [](Vector3 a, Vector3 b) { return (a - b).Magnitude() < 1e-3f; };

    item->FullBounce();
    // The bounce starts by setting the scale to 0.95 at once, before any time has passed.
    EXPECT_TRUE(near(spot.GetChild(0).localScale(), {0.95f, 0.95f, 0.95f}));
    EXPECT_TRUE(spot.GetChild(0).activeSelf());
    Step(0.1);
    EXPECT_TRUE(near(spot.GetChild(0).localScale(), {1.15f, 1, 1.15f}));
    // The second phase lasts 0.2 s, hence two steps before the next check.
    Step(0.1);
    Step(0.1);
    EXPECT_TRUE(near(spot.GetChild(0).localScale(), {1, 1.15f, 1}));
    Step(0.1);  // the pause
    EXPECT_TRUE(near(spot.GetChild(0).localScale(), {1, 1.15f, 1}));
    Step(0.1);
    EXPECT_FALSE(near(spot.GetChild(0).localScale(), {1, 1.15f, 1})) << "the elastic settle has begun";
    // Five more steps make ten in all, the 1.0 s of the whole curve.
    for (int i = 0; i < 5; ++i) Step(0.1);
    EXPECT_TRUE(near(spot.GetChild(0).localScale(), Vector3::One()));
    EXPECT_FALSE(item->CurrentTween().IsActive()) << "0.1 + 0.2 + 0.1 + 0.6 s";

    item->HalfBounce();
    EXPECT_TRUE(near(spot.GetChild(0).localScale(), {0.95f, 0.95f, 0.95f}));
    // After 0.7 s the half bounce is still running, and the eighth step ends it at 0.8 s.
    for (int i = 0; i < 7; ++i) Step(0.1);
    EXPECT_TRUE(item->CurrentTween().IsActive());
    Step(0.1);
    EXPECT_TRUE(near(spot.GetChild(0).localScale(), Vector3::One()));
    EXPECT_FALSE(item->CurrentTween().IsActive());
}

TEST_F(SpotTest, FirstDecorationIsRecordedOnceAndPressesReachTheStageOnlyWhenDecorated) {
    auto& spot = Spot("Wall", DecorType::MaterialChanger, {0, 1, 2, 3});
    auto& set = *spot.GetComponent<ActionSet>();
    Step();
    set.Init();
    int pressed = 0;
    // The subscriber gets the set's own data and state objects, which the pointer comparisons
    // confirm, so a change made through them is a change to the spot.
    set.OnActionSetPressed.Subscribe([&](ActionSetData* d, ActionSetState* s) {
        EXPECT_EQ(d, set.Data());
        EXPECT_EQ(s, &set.State());
        ++pressed;
    });
    // The previous model is shown before decoration; a press on it is ignored.
    spot.GetChild(0).GetComponent<Utilities::ClickableObject>()->CallMousePress();
    EXPECT_EQ(pressed, 0);

    set.FinalizeChange(set.Data(), 2);
    // Changing an already decorated spot moves the applied index to 3 but is no longer a first
    // decoration, so no second entry is reported.
    set.FinalizeChange(set.Data(), 3);
    EXPECT_EQ(telemetry, std::vector<std::string>{"home_action_completed"}) << "no level id, once";
    EXPECT_EQ(set.State().AppliedIndex, 3);
    EXPECT_TRUE(set.State().IsPurchased);
    EXPECT_EQ(set.State().Name, std::optional<std::string>("Wall"));

    // With index 0 in the list, child 3 is variant 3, the one now shown.
    spot.GetChild(3).GetComponent<Utilities::ClickableObject>()->CallMousePress();
    EXPECT_EQ(pressed, 1);
    // A hidden model does not react.
    spot.GetChild(1).GetComponent<Utilities::ClickableObject>()->CallMousePress();
    EXPECT_EQ(pressed, 1);
}

TEST_F(SpotTest, ASpotWithoutAChangerIsLoggedAndStaysInert) {
    auto& spot = MakeObject("Lamp");
    spot.AddComponent<ActionSetData>().Info = "Lamp";
    auto& set = spot.AddComponent<ActionSet>();
    Model(spot, "Lamp_1", 1, {1, 1});
    Step();
    set.Init();
    EXPECT_TRUE(Logged("Missing DecorChanger on Lamp"));
    EXPECT_TRUE(set.IsInert());
    int pressed = 0;
    set.OnActionSetPressed.Subscribe([&](ActionSetData*, ActionSetState*) { ++pressed; });
    // Each operation must return without effect on a set that found no changer, and the press
    // after them must not reach the subscriber.
    set.LoadPreviewFirstTime(set.Data());
    set.Change(set.Data(), 1);
    set.FinalizeChange(set.Data(), 1);
    set.CancelChange(set.Data());
    spot.GetChild(0).GetComponent<Utilities::ClickableObject>()->CallMousePress();
    EXPECT_EQ(pressed, 0);
    EXPECT_TRUE(telemetry.empty());
    EXPECT_EQ(set.State().Name, std::optional<std::string>("Lamp")) << "data and state are kept";
}

TEST_F(SpotTest, ASpotWithTooFewModelsPlaysItsEffectsOnItself) {
    auto& pool = Pool({{ParticlesType::Smoke, true}, {ParticlesType::SmallStars, false}});
    // One model only: the effects need entry 1, so they go on the spot, which has a collider.
    auto& spot = Spot("Vase", DecorType::GameObjChanger, {1}, 0, {1, 1, 2});
    spot.AddComponent<BoxCollider>().size = {1, 1, 1};
    auto& cleaner = Spot("Mess", DecorType::SceneCleaner, {}, 0, {-1, 1, 2});
    cleaner.AddComponent<BoxCollider>().size = {1, 1, 1};
    Step();
    for (auto* s : {&spot, &cleaner}) {
        auto& set = *s->GetComponent<ActionSet>();
        set.Init();
        set.Init(&pool);
    }
    // Null data is passed here, where the other tests pass the set's own, and the preview still
    // plays its smoke.
    spot.GetComponent<ActionSet>()->LoadPreviewFirstTime(nullptr);
    EXPECT_EQ(Clones("Smoke"), 1);
    spot.GetComponent<ActionSet>()->Change(nullptr, 1);
    EXPECT_EQ(Clones("SmallStars"), 1);
    cleaner.GetComponent<ActionSet>()->FinalizeChange(nullptr, 1);  // smoke on the cleaner, no clean template
    // Both spots share the pool, so this counts the smoke of the first preview and that of the
    // cleaner.
    EXPECT_EQ(Clones("Smoke"), 2);
}

}  // namespace
