// The decoration editor: where the strip and bar go, which corner box a marker shows, the drag
// onto the circle, the price check and its toast, the cleaner spots, the strip's slots and
// highlight, the panel tap during a tutorial step and the markers' pop-in.

#include "home_design/vfx/vfx_manager.h"
#include "platform/render/particle_system.h"
#include "stage_fixture.h"

namespace Quillmoor::Testing {
namespace {

using namespace HomeDesign;
using Economy::CurrencyName;

// Adds a small effects pool to the stage fixture. Just the drag test builds it; the others run
// without one.
class HomeEditorTest : public StageFixture {
protected:
    // A pool with the editor's screen-space effects.
    VfxManager& UiPool() {
        auto& root = MakeObject("UiVfx");
        // Each child is named after its effect type, and Effect finds it again by that name under
        // "UiVfx".
        for (auto type : {ParticlesType::UiSmallStars, ParticlesType::UiBigStars,
                          ParticlesType::UiExpandingRing, ParticlesType::UiLight}) {
            auto& t = root.CreateChild(std::string(NameOf(type)));
            auto& ps = t.AddComponent<Platform::ParticleSystem>();
            // Looping keeps an effect playing until it is stopped, and not playing on awake means
            // that a playing one was started by the editor. The drag test's isPlaying checks rest
            // on both.
            ps.loop = true;
            ps.playOnAwake = false;
            t.AddComponent<UiVfxParticle>().ParticleType = type;
        }
        return root.AddComponent<VfxManager>();
    }
    Platform::ParticleSystem* Effect(const char* name) {
        // Gives null if the pool was not built or holds no such effect, so call UiPool first.
        auto* o = Platform::SceneObject::Find(std::string("UiVfx/") + name);
        return o ? o->GetComponent<Platform::ParticleSystem>() : nullptr;
    }
};

TEST_F(HomeEditorTest, StripAndBarFollowTheSpotsScreenPosition) {
    struct Row {
        int x, y;
        bool decorated;
        bool topStrip;
    };
    // An undecorated spot gets the top strip when y is below 30 and x lies strictly between 15 and
    // 85: (16, 29) does, while (15, 10), (85, 10) and (50, 30) do not. For a decorated spot x does
    // not matter: (10, 29) still gets the top strip, and (50, 30) does not.
    const Row rows[] = {
        {50, 10, false, true}, {50, 30, false, false}, {15, 10, false, false}, {85, 10, false, false},
        {16, 29, false, true}, {84, 29, false, true},  {10, 29, true, true},   {50, 30, true, false},
    };
    auto& stage = Room({{"S", 1, 10}});
    wallet->SetValue(CurrencyName::Coin, 100);
    Enter(stage);
    stage.CreateState();
    auto* d = DataOf(stage, "S");
    for (const Row& r : rows) {
        // The same record is moved for each row, so the position has to be read afresh whenever a
        // preview opens.
        d->XScreenPosition = r.x;
        d->YScreenPosition = r.y;
        if (r.decorated)
            editor->LoadSetPreview(d, ActionSetState{true, 2, "S"});
        else
            editor->LoadSetPreview(d);
        const bool top = editor->ActiveSetView() == editor->_setViewUp.Get();
        // The progress bar takes the opposite end from the strip, so the two do not cover each
        // other.
        EXPECT_EQ(top, r.topStrip) << r.x << "," << r.y << (r.decorated ? " decorated" : "");
        EXPECT_EQ(editor->ActiveProgressUi(),
                  top ? editor->_stagePrizeProgressUiDown.Get() : editor->_stagePrizeProgressUiUp.Get())
            << r.x << "," << r.y;
        EXPECT_TRUE(editor->ActiveSetView()->sceneObject().activeSelf());
        EXPECT_TRUE(editor->PanelCatchesTouches());
        // Closes the preview before the next row and shows that cancelling gives touches back to
        // the room.
        editor->CancelSetChange(d);
        EXPECT_FALSE(editor->PanelCatchesTouches());
        EXPECT_FALSE(editor->_stopRaycast->activeSelf());
    }
}

TEST_F(HomeEditorTest, InfoBoxIsTheOneOfTheSpotsScreenCorner) {
    struct Row {
        int x, y;
        const char* box;
    };
    // The middle value 50 belongs to the right and to the top, so 49 and 50 on each axis cover all
    // four corners right at the border.
    for (const Row& r : {Row{50, 50, "TopRight"}, Row{49, 50, "TopLeft"}, Row{50, 49, "BottomRight"},
                         Row{49, 49, "BottomLeft"}}) {
        // Forgets the previous spot, so that each pass builds a room with a single marker.
        actions.clear();
        auto& stage = Room({{"S", 1, 10, DecorType::GameObjChanger, r.x, r.y}});
        Enter(stage);
        editor->LoadActiveSetUiElements({DataOf(stage, "S")});
        ASSERT_EQ(editor->UiElements().size(), 1u);
        auto* box = editor->UiElements()[0]->_previewGroup->ActiveInfoBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->sceneObject().name(), r.box) << r.x << "," << r.y;
        int shown = 0;
        // Goes through all the boxes, because a second one left visible would not show up in
        // ActiveInfoBox.
        for (auto& [name, b] : editor->UiElements()[0]->_previewGroup->InfoTemplates)
            shown += b->sceneObject().activeSelf() ? 1 : 0;
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(box->_infoText->text(), "S title");
        // The third value given to Room is the price, and it is shown with the coin and not the
        // coupon.
        EXPECT_EQ(box->_priceTagText->text(), "10");
        EXPECT_TRUE(box->_coinImage->sceneObject().activeSelf());
        EXPECT_FALSE(box->_couponImage->sceneObject().activeSelf());
        room->SetActive(false);
    }
}

TEST_F(HomeEditorTest, DropNearTheCircleOpensThePreviewAndTheIconFliesBack) {
    auto& pool = UiPool();
    auto& stage = Room({{"S", 1, 10, DecorType::GameObjChanger, 50, 40}});
    wallet->SetValue(CurrencyName::Coin, 100);
    stage._vfxManager = &pool;
    Enter(stage);
    stage.CreateState();
    // Two limits are tested: the stars play below 100 and the drop counts below 90. So 99 and 90
    // give stars but no preview, 100 gives neither and 89 gives both. 89 must stay last, because
    // the editor keeps its active strip after a cancel and a later distance would find it not
    // null.
    for (float distance : {99.0f, 100.0f, 90.0f, 89.0f}) {
        editor->LoadActiveSetUiElements({DataOf(stage, "S")});
        RunFrames(1);
        auto* group = editor->UiElements()[0]->_previewGroup.Get();
        group->ActionSelected();
        RunFrames(5);
        auto* box = group->ActiveInfoBox();
        auto* drag = box->Draggable.Get();
        // Taken before the press, as the place the icon has to return to.
        const Platform::Vector3 start = drag->sceneObject().localPosition();
        auto* circleRt = box->_previewGroupImage->GetComponent<Platform::UI::RectTransform>();
        // Pointer events are in screen coordinates, so the circle and the icon are both converted
        // before being used.
        const Platform::Vector2 circle =
            circleRt->WorldToScreen(box->_previewGroupImage->sceneObject().position());
        auto* dragRt = drag->GetComponent<Platform::UI::RectTransform>();
        Platform::UI::PointerEventData e;
        // Pressing at the icon's own position leaves no offset between finger and icon. The
        // sideways shift below is then the whole distance to the circle.
        e.position = dragRt->WorldToScreen(drag->sceneObject().position());
        drag->OnPointerDown(e);
        e.position = {circle.x + distance, circle.y};
        drag->OnDrag(e);
        // Confirms that the icon really is at the intended distance; otherwise the checks on the
        // limits would mean nothing.
        ASSERT_NEAR(box->DistanceToCircle(), distance, 0.5f);
        EXPECT_EQ(Effect("UiBigStars")->isPlaying(), distance < 100) << distance;
        drag->OnPointerUp(e);
        EXPECT_EQ(editor->ActiveSetView() != nullptr, distance < 90) << distance;
        // Read with no frame in between: the icon is back as soon as it is released, whether or
        // not the drop counted.
        const Platform::Vector3 back = drag->sceneObject().localPosition();
        EXPECT_NEAR(back.x, start.x, 1e-3) << distance;
        EXPECT_NEAR(back.y, start.y, 1e-3) << distance;
        EXPECT_FALSE(Effect("UiBigStars")->isPlaying());
        if (editor->ActiveData()) editor->CancelSetChange(editor->ActiveData());
    }
}

TEST_F(HomeEditorTest, PriceAtTheBalanceCanBePickedAndOneShortShowsTheToastAndCancels) {
    // Runs once with coins in a normal stage and once with coupons in a challenge, since the
    // toast's text depends on the currency.
    for (bool challenge : {false, true}) {
        actions.clear();
        auto& stage = Room({{"S", 1, 120}, {"T", 1, 5}});
        const CurrencyName currency = challenge ? CurrencyName::Coupon : CurrencyName::Coin;
        Authored("S")->CurrencyType = currency;
        wallet->SetValue(currency, 120);
        Enter(stage, challenge ? Profile::StageType::Challenge : Profile::StageType::Normal);
        stage.CreateState();
        stage.PopulateItemSets();
        auto* s = DataOf(stage, "S");
        // A balance equal to the price of 120 is enough to open the preview.
        editor->LoadSetPreview(s);
        EXPECT_NE(editor->ActiveSetView(), nullptr);
        editor->CancelSetChange(s);

        // One short of the price. The preview above was opened and cancelled first, so a strip
        // exists whose hidden state can be checked below.
        wallet->SetValue(currency, 119);
        int cancels = 0;
        Platform::ScopedConnection sub =
            editor->OnCancelSetChange.Subscribe([&](ActionSetData* d, int) { cancels += d == s; });
        editor->SelectAction(editor->UiElements()[0].Get(), s);
        // The refusal is reported as one cancel of this same spot, so listeners need no separate
        // case for it.
        EXPECT_EQ(cancels, 1) << challenge;
        EXPECT_EQ(editor->ActiveSetView()->sceneObject().activeSelf(), false);
        EXPECT_FALSE(editor->PanelCatchesTouches());
        EXPECT_FALSE(editor->_stopRaycast->activeSelf());
        EXPECT_EQ(editor->InsufficientCoinsText()->text(),
                  challenge ? "کوپن\u200cهامون کمه!" : "سکه\u200cهامون کمه!");
        EXPECT_EQ(wallet->GetAmount(currency), 119u);
        // 0.8 s is enough for the markers to pop back in; both spots must be at full size again.
        RunFrames(8);
        for (auto& m : editor->UiElements()) EXPECT_NEAR(m->_selector->sceneObject().localScale().x, 1, 1e-3);
        room->SetActive(false);
    }
}

TEST_F(HomeEditorTest, CleanerSpotAppliesAtOnceAndLeavesTheMarkersUsable) {
    auto& stage = Room({{"Boxes", 1, 10, DecorType::SceneCleaner}, {"Sofa", 1, 10}}, {"Intro"});
    wallet->SetValue(CurrencyName::Coin, 100);
    Enter(stage);
    stage.CreateState();
    stage.PopulateItemSets();
    std::vector<int> confirmed;
    // Declared after the vector its handler writes to, so the connection is destroyed first.
    Platform::ScopedConnection sub =
        editor->OnSetChangeConfirmed.Subscribe([&](ActionSetData*, int i) { confirmed.push_back(i); });
    auto* boxes = DataOf(stage, "Boxes");
    editor->SelectAction(editor->UiElements()[0].Get(), boxes);
    // Confirmed inside SelectAction with variant 1, without a frame stepped or OK pressed.
    EXPECT_EQ(confirmed, std::vector<int>{1});
    EXPECT_EQ(editor->ActiveSetView(), nullptr) << "no strip";
    EXPECT_EQ(editor->ActiveProgressUi(), nullptr) << "no bar";
    EXPECT_EQ(furniturePlaced, 0);
    EXPECT_TRUE(stage.FindSet("Boxes")->State().IsPurchased);
    EXPECT_EQ(stage.FindSet("Boxes")->State().AppliedIndex, 1);
    // The price of 10 is taken from 100 at once, and the bought spot loses its marker while Sofa
    // keeps its own.
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Coin), 90u);
    EXPECT_EQ(Markers(), std::vector<std::string>{"Sofa"});
    EXPECT_FALSE(editor->_stopRaycast->activeSelf()) << "the repopulated markers take touches";
    EXPECT_FALSE(editor->PanelCatchesTouches());
}

TEST_F(HomeEditorTest, StripShowsVariantsOneToThreeAndHighlightsTheirSlots) {
    // Four variants, 0 to 3, of which the strip offers 1 to 3. Slot and variant differ by one:
    // slot 0 holds variant 1, and the fourth slot is left over and hidden.
    auto& stage = Room({{"Wall", 1, 10, DecorType::MaterialChanger, 50, 60, {0, 1, 2, 3}}});
    wallet->SetValue(CurrencyName::Coin, 100);
    Enter(stage);
    stage.CreateState();
    auto* wall = DataOf(stage, "Wall");
    editor->LoadSetPreview(wall);
    SetView* view = editor->ActiveSetView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->_items.size(), 4u);
    for (int slot = 0; slot < 3; ++slot) {
        ASSERT_NE(view->_items[slot]->Data(), nullptr);
        EXPECT_EQ(view->_items[slot]->Data()->Index, slot + 1);
    }
    EXPECT_FALSE(view->_items[3]->sceneObject().activeSelf());
    RunFrames(1);
    auto highlightX = [&] {
        return view->_selectHighLight->GetComponent<Platform::UI::RectTransform>()->anchoredPosition().x;
    };
    // A freshly opened strip highlights its first slot, with no click needed.
    EXPECT_NEAR(highlightX(), view->_items[0]->sceneObject().localPosition().x, 1e-3);
    std::vector<int> changed;
    Platform::ScopedConnection sub =
        editor->OnSetViewChanged.Subscribe([&](ActionSetData*, ItemData* i) { changed.push_back(i->Index); });
    // Variant 1 is highlighted already, so the clicks go to 3 and then back to 2; both have to
    // move the highlight and raise a change.
    for (int k : {3, 2}) {
        view->_items[k - 1]->Click();
        EXPECT_NEAR(highlightX(), view->_items[k - 1]->sceneObject().localPosition().x, 1e-3) << k;
    }
    EXPECT_EQ(changed, (std::vector<int>{3, 2}));
    EXPECT_EQ(editor->ActiveIndex(), 2);
    int confirmed = -1;
    Platform::ScopedConnection ok =
        editor->OnSetChangeConfirmed.Subscribe([&](ActionSetData*, int i) { confirmed = i; });
    view->OkClicked();
    // The confirmation may come some frames after OK. The loop stops as soon as the index leaves
    // -1 and gives up after 200 frames, or 20 s.
    for (int i = 0; i < 200 && confirmed < 0; ++i) Step();
    EXPECT_EQ(confirmed, 2);
    EXPECT_EQ(stage.FindSet("Wall")->State().AppliedIndex, 2);
}

TEST_F(HomeEditorTest, PanelTapCancelsExceptDuringATutorialStep) {
    auto& stage = Room({{"S", 1, 10}});
    wallet->SetValue(CurrencyName::Coin, 100);
    Enter(stage);
    stage.CreateState();
    auto* s = DataOf(stage, "S");
    editor->LoadSetPreview(s);
    editor->SetTutorialState(true);
    // During a tutorial step the tap is swallowed and the preview stays open on the same spot.
    editor->CanvasClicked();
    EXPECT_EQ(editor->ActiveData(), s);
    editor->SetTutorialState(false);
    editor->CanvasClicked();
    EXPECT_EQ(editor->ActiveData(), nullptr);
    // The strip is hidden but stays the active view, while the active data is cleared; ActiveData
    // is what tells whether a preview is open.
    EXPECT_FALSE(editor->ActiveSetView()->sceneObject().activeSelf());
}

TEST_F(HomeEditorTest, MarkersPopInAfterTheirDelayAndSpotsWithoutASpriteGetTheDefaultIcon) {
    // One empty entry for each icon name, so that indexing by the enum stays in range and just
    // Table gets a sprite.
    editor->IconSprites.assign(DecorSetIconNames.size(), nullptr);
    auto table = Platform::UI::UiSprite::White();
    editor->IconSprites[static_cast<int>(DecorSetIcon::Table)] = table;
    // Called after the sprite list has changed and before the markers are loaded, so that they
    // pick up the new icons.
    editor->RefreshIcons();
    auto& stage = Room({{"A", 1}, {"B", 1}});
    Authored("A")->Icon = DecorSetIcon::Sofa;  // no sprite
    Authored("B")->Icon = DecorSetIcon::Table;
    Enter(stage);
    editor->LoadActiveSetUiElements({DataOf(stage, "A"), DataOf(stage, "B")});
    ASSERT_EQ(editor->UiElements().size(), 2u);
    // Sofa's entry is null, so its marker falls back to the default icon and is not left without
    // an image.
    EXPECT_EQ(editor->UiElements()[0]->_selector->_circleImage->sprite(), HomeEditorCanvas::DefaultIcon());
    EXPECT_EQ(editor->UiElements()[1]->_selector->_circleImage->sprite(), table);
    for (auto& m : editor->UiElements()) {
        // The delay lies from 0.3 s up to but not including 0.6 s. At 0.2 s no marker can have
        // started, and the latest is done before 0.7 s.
        EXPECT_GE(m->LastPopInDelay(), 0.3f);
        EXPECT_LT(m->LastPopInDelay(), 0.6f);
    }
    RunFrames(2);  // 0.2 s
    for (auto& m : editor->UiElements()) EXPECT_NEAR(m->_selector->sceneObject().localScale().x, 0, 1e-3);
    RunFrames(6);  // 0.8 s: every delay and its 0.1 s pop are over
    for (auto& m : editor->UiElements()) EXPECT_NEAR(m->_selector->sceneObject().localScale().x, 1, 1e-3);
}

}  // namespace
}  // namespace Quillmoor::Testing
