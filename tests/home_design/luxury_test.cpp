/*
 * Exercises the row of luxury entries, with its swiping, choosing and events, and the camera that
 * travels to luxury viewpoints. View creates the spots and an entry template, wires them into a
 * LuxuryReferenceView and calls Init; a test then calls LoadItems to get the entries. The camera
 * test needs no view: it counts fades and callbacks while frames advance the movement.
 */
#include "home_design/luxury/luxury_view.h"
#include "home_fixture.h"
#include "platform/ui/event_system.h"

using namespace Quillmoor;
using namespace Quillmoor::HomeDesign;
using namespace Quillmoor::Platform;

namespace {

using LuxuryTest = Testing::HomeFixture;

// A view over `entries` spots with a luxury variant (and one spot without).
LuxuryReferenceView& View(Testing::HomeFixture& f, int entries, std::vector<ActionSet*>& spots,
                          std::function<SceneObject&(const std::string&)> make) {
    // One round more than entries: the last spot has no luxury variant, so with 5 entries a view
    // that wrongly listed it would show 6.
    for (int i = 0; i < entries + 1; ++i) {
        auto& spot = make("Spot" + std::to_string(i));
        auto& data = spot.AddComponent<ActionSetData>();
        data.Info = spot.name();
        data.HasLuxuryVariant = i < entries;
        data.LuxuryPrice = 100 * (i + 1);
        // The scene objects own these components and the vector only points at them, so it is
        // usable as long as the scene lives.
        spots.push_back(&spot.AddComponent<ActionSet>());
        spot.CreateChild("Luxury").AddComponent<ItemData>().Index = 4;
    }
    (void)f;
    auto& root = make("LuxuryView");
    auto& row = UI::EnsureRectTransform(root.CreateChild("Row"));
    auto& tmpl = root.CreateChild("Entry");
    // The width of 150 sets the scroll distance: moving one entry shifts the row's target by -150.
    UI::EnsureRectTransform(tmpl).SetSizeDelta({150, 150});
    auto& item = tmpl.AddComponent<LuxuryRefItem>();
    item._greenBG = Ref<SceneObject>(&tmpl.CreateChild("Green"));
    item._lock = Ref<SceneObject>(&tmpl.CreateChild("Lock"));
    // The template itself is hidden so that it does not stand in the scene as an extra entry.
    tmpl.SetActive(false);
    auto& view = root.AddComponent<LuxuryReferenceView>();
    view._itemsParent = Ref<UI::RectTransform>(&row);
    view._itemTemplate = Ref<SceneObject>(&tmpl);
    // Init runs after the row and the template are assigned.
    view.Init(spots);
    return view;
}

TEST_F(LuxuryTest, SwipesOf70MoveOneEntryAndTheRowStopsThreeFromTheEnd) {
    std::vector<ActionSet*> spots;
    // The explicit return type is needed because a deduced one would drop the reference and ask
    // for a copy of the object.
    auto& view = View(*this, 5, spots, [this](const std::string& n) -> SceneObject& { return MakeObject(n); });
    Step();
    EXPECT_TRUE(view._levelHasLuxury());
    view.LoadItems();
    ASSERT_EQ(view.RefItems().size(), 5u);
    EXPECT_TRUE(view.RefItems()[0]->GreenBg());
    EXPECT_FALSE(view.RefItems()[1]->GreenBg());
    // Prices are 100 × (i + 1), so entry 2 costs 300.
    EXPECT_EQ(view.RefItems()[2]->PriceText(), "300");

    view.DraggingStarted(300);
    view.DraggingStopped(231);  // 69 to the left: only re-aligns
    EXPECT_EQ(view.ActiveItemIndex(), 0);
    view.DraggingStarted(300);
    view.DraggingStopped(230);  // 70 to the left: the next entry
    EXPECT_EQ(view.ActiveItemIndex(), 1);
    EXPECT_EQ(view.TargetRowPosition(), Vector2(-150, 0));
    for (int i = 0; i < 4; ++i) view.Right();
    EXPECT_EQ(view.ActiveItemIndex(), 2) << "five entries scroll to index 2 at most";
    // A long swipe to the left at the end of the row must not pass the limit either.
    view.DraggingStarted(0);
    view.DraggingStopped(-200);
    EXPECT_EQ(view.ActiveItemIndex(), 2);
    view.DraggingStarted(0);
    // The same distance of 70 to the right goes back one entry.
    view.DraggingStopped(70);
    EXPECT_EQ(view.ActiveItemIndex(), 1);
    // The first call goes from 1 to 0, and the second must stay at 0.
    view.Left();
    view.Left();
    EXPECT_EQ(view.ActiveItemIndex(), 0);
}

TEST_F(LuxuryTest, FewOrNoEntriesClampToTheStartWithoutAGreenBackground) {
    // Three less than these counts gives -3 and -1, so the last index has to be held at 0 and not
    // go negative.
    for (int entries : {0, 2}) {
        std::vector<ActionSet*> spots;
        auto& view = View(*this, entries, spots, [this](const std::string& n) -> SceneObject& { return MakeObject(n); });
        Step();
        view.LoadItems();
        EXPECT_EQ(view.RefItems().size(), static_cast<std::size_t>(entries));
        view.DraggingStarted(300);
        view.DraggingStopped(100);
        view.Right();
        EXPECT_EQ(view.ActiveItemIndex(), 0) << entries << " entries";
        int green = 0;
        for (auto& r : view.RefItems()) green += r->GreenBg() ? 1 : 0;
        // With two entries exactly one is green, and with an empty row there is none to mark.
        EXPECT_EQ(green, entries == 0 ? 0 : 1);
        view.Ok();  // nothing chosen: no event, no failure
        view.Cancel();
    }
}

TEST_F(LuxuryTest, ChoosingOkAndCancelRaiseTheirEvents) {
    std::vector<ActionSet*> spots;
    auto& view = View(*this, 3, spots, [this](const std::string& n) -> SceneObject& { return MakeObject(n); });
    Step();
    for (auto* s : spots) {
        ActionSetState st;
        st.IsPurchased = true;
        s->SetState(st);
    }
    view.LoadItems();
    std::vector<std::string> events;
    view.ItemClicked.Subscribe([&](ActionSetData* d, ItemData* item) {
        // The suffix 4 is added only if the item is present and carries the luxury index given in
        // View.
        events.push_back("item " + d->Info + (item && item->Index == 4 ? " 4" : ""));
    });
    view.OkClicked.Subscribe([&](ActionSetData* d, int i) { events.push_back("ok " + d->Info + " " + std::to_string(i)); });
    view.CancelClicked.Subscribe([&](ActionSetData* d) { events.push_back(std::string("cancel ") + (d ? d->Info : "none")); });
    view.RefItems()[1]->OnBtnClicked();
    view.RefItems()[1]->OnBtnClicked();  // the chosen one again: nothing
    view.Ok();
    view.Cancel();
    // The first cancel drops the choice, so this one is raised without data and logged as cancel
    // none.
    view.Cancel();
    EXPECT_EQ(events, (std::vector<std::string>{"item Spot1 4", "ok Spot1 4", "cancel Spot1", "cancel none"}));
    // Cancelling clears the choice but leaves the green background on entry 1.
    EXPECT_TRUE(view.RefItems()[1]->GreenBg());
    EXPECT_FALSE(view.RefItems()[0]->GreenBg());
}

TEST_F(LuxuryTest, TheCameraFadesOnceForOneTargetAndStartUpSwitchesViewpointsOff) {
    auto& camObj = MakeObject("SceneCamera");
    // This is the home position that the last check expects the camera to return to exactly.
    camObj.SetPosition({0, 0, -10});
    camObj.AddComponent<Camera>();
    auto& control = camObj.AddComponent<LuxuryCameraControl>();
    auto& lux = MakeObject("Lux_Sofa");
    lux.SetPosition({1, -1.5f, -10});
    lux.SetEulerAngles({10, 20, 0});
    auto& luxCam = lux.AddComponent<Camera>();
    lux.AddComponent<LuxCamera>()._thisCam = Ref<Camera>(&luxCam);
    auto& other = MakeObject("Lux_Lamp");
    auto& otherCam = other.AddComponent<Camera>();
    // No camera is assigned here as it was for the sofa, yet this one must be switched off too.
    other.AddComponent<LuxCamera>();
    other.SetActive(false);  // inactive ones too
    Step();
    EXPECT_FALSE(luxCam.enabled());
    EXPECT_FALSE(otherCam.enabled());

    int called = 0;
    control.LuxuryOut([&] { ++called; });
    EXPECT_EQ(called, 1) << "no viewpoint shown: at once";
    EXPECT_EQ(control.FadeCount(), 0);

    control.ShowLuxury(&lux);
    // Asking for the viewpoint already being shown starts no second fade.
    control.ShowLuxury(&lux);
    EXPECT_EQ(control.FadeCount(), 1);
    // Fifteen steps of 0.1 add up to 1.5, enough for the movement to finish.
    for (int i = 0; i < 15; ++i) Step(0.1);
    EXPECT_LT(Vector3::Distance(camObj.position(), lux.position()), 1e-4f);
    EXPECT_LT(Quaternion::Angle(camObj.rotation(), lux.rotation()), 0.01f);
    control.ShowLuxury(&other);
    EXPECT_EQ(control.FadeCount(), 2);
    // With a viewpoint shown the callback has to wait: the count is still 1 right after the call
    // and reaches 2 once the frames have run.
    control.LuxuryOut([&] { ++called; });
    EXPECT_EQ(called, 1);
    for (int i = 0; i < 15; ++i) Step(0.1);
    EXPECT_EQ(called, 2);
    EXPECT_EQ(camObj.position(), Vector3(0, 0, -10));
}

}  // namespace
