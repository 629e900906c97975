// The drawn view of every module class, and what every view copies from its module.

#include "match3/modules/block_module.h"
#include "match3/modules/booster_module.h"
#include "match3/modules/feature_modules.h"
#include "match3/modules/restriction_module.h"
#include "match3_view/module_views/module_view_factory.h"
#include "match3_view/module_views/booster_module_view.h"
#include "match3_view/module_views/object_module_views.h"
#include "match3_view/module_views/obstacle_module_views.h"
#include "match3_view/module_views/tile_module_views.h"
#include "support/match3_view/board_look_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace Quillmoor::Match3::View::Testing {
namespace {

namespace M = Cells::Modules;

// One table entry. The module is built by a function, so each one is created inside its own loop
// turn. The check on the view is a predicate, not a type, because two rows must also rule types
// out.
struct Row {
    const char* module;
    std::function<std::shared_ptr<M::BaseModule>()> make;
    std::function<bool(IModuleView*)> isExpected;
    ModuleViewType type;
    bool visible;
};

// Hides the concrete type behind a shared pointer to the base class. Nothing is built until the
// returned function is called, and T needs a default constructor.
template <typename T>
std::function<std::shared_ptr<M::BaseModule>()> Make() {
    return [] { return std::make_shared<T>(); };
}
// The cast also succeeds for classes derived from View, so this shows that a view is at least a
// View. A row that must exclude a subclass or another interface writes its own lambda.
template <typename View>
std::function<bool(IModuleView*)> Is() {
    return [](IModuleView* v) { return dynamic_cast<View*>(v) != nullptr; };
}

// Short names that keep the table narrow. Shell stands for the SceneObject view type.
constexpr auto Tile = ModuleViewType::Tile;
constexpr auto Shell = ModuleViewType::SceneObject;

class ViewFactory : public BoardLookTest {};

// Create receives each module as a base pointer, so the view has to be chosen from the runtime
// type. Several modules share one view class: both boosters map to BoosterModuleView, and glass,
// wood, grass and the iron wall all map to RestrictionView. The two spawners are the only rows
// that expect a hidden view.
TEST_F(ViewFactory, EveryModuleClassGetsTheViewOfTheFirstRowItMatches) {
    const Row rows[] = {
        {"BoosterModule", Make<M::BoosterModule>(), Is<Drawn::BoosterModuleView>(), Shell, true},
        {"JumboBoosteroModule", Make<M::JumboBoosteroModule>(), Is<Drawn::BoosterModuleView>(), Shell, true},
        {"BucketModule", Make<M::BucketModule>(), Is<Drawn::BucketModuleView>(), Shell, true},
        {"FlowerModule", Make<M::FlowerModule>(), Is<Drawn::FlowerModuleView>(), Shell, true},
        {"CandleModule", Make<M::CandleModule>(), Is<Drawn::CandleModuleView>(), Shell, true},
        {"LockQuestModule", Make<M::LockQuestModule>(),
         [](IModuleView* v) {
             // A quest lock must not answer to ILockModuleView, since code that finds locks by
             // casting to that interface would then pick it up too.
             return dynamic_cast<Drawn::LockModuleQuestView*>(v) && !dynamic_cast<View::ILockModuleView*>(v);
         },
         Shell, true},
        {"LockModule", Make<M::LockModule>(), Is<Drawn::LockModuleView>(), Tile, true},
        {"RestrictionModule", Make<M::RestrictionModule>(), Is<Drawn::RestrictionView>(), Tile, true},
        {"GlassModule", Make<M::GlassModule>(), Is<Drawn::RestrictionView>(), Tile, true},
        {"WoodIronModule", Make<M::WoodIronModule>(), Is<Drawn::RestrictionView>(), Tile, true},
        {"GrassModule", Make<M::GrassModule>(), Is<Drawn::RestrictionView>(), Tile, true},
        {"InvisibleBlocker", Make<M::InvisibleBlocker>(),
         [](IModuleView* v) {
             // The positive cast alone would accept a derived view, so the two negative casts pin
             // the result further: neither the invisible variant nor a lock.
             return dynamic_cast<Drawn::RestrictionView*>(v) && !dynamic_cast<Drawn::InvisibleRestrictionView*>(v) &&
                    !dynamic_cast<View::ILockModuleView*>(v);
         },
         Tile, true},
        {"IronWallModule", Make<M::IronWallModule>(), Is<Drawn::RestrictionView>(), Tile, true},
        {"BlockModule", Make<M::BlockModule>(), Is<Drawn::BlockModuleView>(), Shell, true},
        {"VisibleModule", Make<M::VisibleModule>(), Is<Drawn::VisibleModuleView>(), Tile, true},
        {"ParquetModule", Make<M::ParquetModule>(), Is<Drawn::ParquetModuleView>(), Tile, true},
        {"ExitModule", Make<M::ExitModule>(), Is<Drawn::ExitModuleView>(), Shell, true},
        {"SofaModule", Make<BoardModules::SofaModule>(), Is<Drawn::SofaView>(), Tile, true},
        {"CannonModule", Make<M::CannonModule>(), Is<Drawn::CannonModuleView>(), Shell, true},
        {"SpawnerModule", Make<M::SpawnerModule>(), Is<Drawn::EmptyModuleView>(), Tile, false},
        {"MeterSpawnerModule", Make<M::MeterSpawnerModule>(), Is<Drawn::EmptyModuleView>(), Tile, false},
    };
    // Declared outside the loop so that it outlives every view made from it. A block view keeps a
    // pointer into this object instead of a copy.
    BoardViewData look;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.module);
        // Create takes a raw pointer and no ownership, so this local keeps the module alive. It is
        // declared before the view and is therefore destroyed after it.
        auto module = row.make();
        auto view = Drawn::ModuleViewFactory::Create(module.get(), look);
        // A null view ends the whole test here, because the checks below dereference it. The later
        // checks only record a failure and let the remaining rows run.
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(row.isExpected(view.get()));
        EXPECT_EQ(view->Type(), row.type);
        EXPECT_EQ(view->Visible(), row.visible);
        // Create attaches no layer. A view has one only after someone calls SetLayer.
        EXPECT_EQ(view->Layer(), nullptr);
    }
}

TEST_F(ViewFactory, ViewsCopyTheirModulesDataAndBlocksGetThePieceLooks) {
    BoardViewData look;
    auto block = std::make_shared<M::BlockModule>();
    // Setup has to run before Create, because the view takes its id from the module at creation.
    // The type name and colour join as "simple" plus "red", giving "simple-red".
    block->Setup(BlockType("simple", BlockColor::Red));
    auto view = Drawn::ModuleViewFactory::Create(block.get(), look);
    EXPECT_EQ(view->Id(), "simple-red");
    EXPECT_EQ(view->LayerName(), "Block");
    EXPECT_EQ(view->Order(), 4);
    auto* blockView = dynamic_cast<Drawn::BlockModuleView*>(view.get());
    ASSERT_NE(blockView, nullptr);
    // Compares addresses, not contents: the view refers to the table inside the look, so the look
    // must stay alive as long as the view.
    EXPECT_EQ(blockView->blockViewData, &look.blockViewData);

    auto glass = std::make_shared<M::GlassModule>();
    glass->id = "glass2";
    glass->layerName = "glass";
    glass->order = 8;
    // SetModuleData is called below through the concrete ModuleView, so the interface pointer is
    // cast. The cast pointer shares ownership with the temporary it came from.
    auto glassView = std::dynamic_pointer_cast<Drawn::ModuleView>(Drawn::ModuleViewFactory::Create(glass.get(), look));
    ASSERT_NE(glassView, nullptr);
    EXPECT_EQ(glassView->Id(), "glass2");
    // All three fields change before the second copy, so a field that SetModuleData skipped would
    // still show its old value: glass2, glass or 8.
    glass->id = "glass1";
    glass->layerName = "glass-late";
    glass->order = 9;
    glassView->SetModuleData(*glass);
    EXPECT_EQ(glassView->Id(), "glass1");
    EXPECT_EQ(glassView->LayerName(), "glass-late");
    EXPECT_EQ(glassView->Order(), 9);

    // A null module is accepted input. The result is a hidden EmptyModuleView with blank names and
    // order 0, so a caller can use it without a null check.
    auto none = Drawn::ModuleViewFactory::Create(nullptr, look);
    EXPECT_NE(dynamic_cast<Drawn::EmptyModuleView*>(none.get()), nullptr);
    EXPECT_EQ(none->Id(), "");
    EXPECT_EQ(none->LayerName(), "");
    EXPECT_EQ(none->Order(), 0);
    EXPECT_FALSE(none->Visible());

    auto sofa = std::make_shared<BoardModules::SofaModule>();
    // The size must be set before Create, which picks the aspect from it. A 2 by 1 sofa becomes
    // "sofa_rect".
    sofa->size = Cells::Point(2, 1);
    auto sofaView = Drawn::ModuleViewFactory::Create(sofa.get(), look);
    EXPECT_EQ(dynamic_cast<Drawn::SofaView*>(sofaView.get())->aspectId, "sofa_rect");
}

TEST_F(ViewFactory, DisposeAsksTheLayerToClearTheViewAndTheStandInsReportAtOnce) {
    BoardViewData look;
    RecordingBoardLayer layer;
    auto glass = std::make_shared<M::GlassModule>();
    glass->id = "glass2";
    auto view = Drawn::ModuleViewFactory::Create(glass.get(), look);
    // Disposing without a layer does not finish the view: the health changes and the second
    // Dispose below still reach the layer.
    view->Dispose();  // no layer yet: nothing to ask
    view->SetLayer(&layer);
    auto* restriction = dynamic_cast<View::IRestrictionView*>(view.get());
    restriction->SetHealth(Cells::Point(1, 2), "glass1", 1);
    // The id passed along with health 0 is not drawn. The recorded call has a blank name after the
    // cell, not glass0, and the Clear that follows carries the same blank name.
    restriction->SetHealth(Cells::Point(1, 2), "glass0", 0);
    view->Dispose();
    // At health 0 the view's id empties, so the layer erases the cell's tile.
    EXPECT_EQ(layer.calls, (std::vector<std::string>{"SetTile 1,2 glass1", "SetTile 1,2 ", "Clear "}));
    // Emptied so that the block's single Clear can be compared against the whole list later.
    layer.calls.clear();

    // Without a shell a piece has nothing to animate, and until boosters and obstacles get their
    // motions, each operation reports at once.
    int reports = 0;
    auto count = [&] { ++reports; };
    auto block = std::make_shared<M::BlockModule>();
    auto blockView = std::dynamic_pointer_cast<View::IBlockModuleView>(Drawn::ModuleViewFactory::Create(block.get(), look));
    // No frame is stepped between these five calls and the check, so each callback must run inside
    // its own call. A callback put off to a later frame would leave the count below 5.
    blockView->MoveTo(Cells::Point(1, 1), count, false);
    blockView->Fall(Cells::Point(1, 0), count, -1);
    blockView->Reshuffle(Cells::Point(0, 0), count);
    blockView->PlayMeterEffect(count);
    blockView->Clear(count);
    EXPECT_EQ(reports, 5);
    blockView->SetLayer(&layer);
    // The first Dispose sends one Clear to the layer and ends the view. The second sends nothing,
    // and the Clear after it drops its callback, so the count stays at 5.
    blockView->Dispose();
    blockView->Dispose();  // once
    blockView->Clear(count);  // nothing after
    EXPECT_EQ(reports, 5);
    EXPECT_EQ(layer.calls, (std::vector<std::string>{"Clear "}));

    auto booster = std::make_shared<M::BoosterModule>();
    auto boosterView = std::dynamic_pointer_cast<View::IBoosterModuleView>(Drawn::ModuleViewFactory::Create(booster.get(), look));
    // Hit and MoveTo each report within the call, which takes the shared count from 5 to 7.
    boosterView->Hit("trail", Cells::Point(0, 0), {Cells::Point(1, 0)}, count);
    boosterView->MoveTo(Cells::Point(2, 2), count, true);
    EXPECT_EQ(reports, 7);

    auto sofa = std::make_shared<BoardModules::SofaModule>();
    auto sofaView = std::dynamic_pointer_cast<View::ISofaView>(Drawn::ModuleViewFactory::Create(sofa.get(), look));
    sofaView->SetLayer(&layer);
    sofaView->Clear(count);  // a sofa leaves with its tile and never reports
    EXPECT_EQ(reports, 7);
}

}  // namespace
}  // namespace Quillmoor::Match3::View::Testing
