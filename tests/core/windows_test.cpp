/*
 * Tests the UI module against a headless scene host: building windows from registered prototypes,
 * opening and closing widgets and windows, handing out modals, routing the back key and keeping
 * one event system. The fixture registers prototypes and scenes and creates the module, but the
 * tests that need a canvas run Load and Init themselves. Windows count the calls they receive and
 * Track counts their Opened and Closed signals, so the tests compare numbers. The prototype
 * registry is shared static state and is reset before and after each test.
 */
#include "core/di/context.h"
#include "core/di/implicit_module_factory.h"
#include "core/ui/ui_module.h"
#include "core/ui/ui_prototypes.h"
#include "core/ui/window.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene.h"
#include "platform/ui/event_system.h"
#include "support/headless_fixture.h"

#include <gtest/gtest.h>

#include <deque>

namespace windowstest {

using namespace Quillmoor::Core::Modules::GUI;
using namespace Quillmoor::Platform;
using Quillmoor::Core::DI::Context;
using Quillmoor::Core::DI::ImplicitModuleFactory;

// Runs the base Init before counting, so the window is really set up and the count rises only once
// that returned. The back handler does not call the base, so a back press changes nothing but the
// count.
struct CountingWindow : Window {
    int inits = 0;
    int backs = 0;
    int tag = 0;
    void Init() override {
        Window::Init();
        ++inits;
    }
    void OnBackBtnPressed() override { ++backs; }
};
struct AlphaWindow : CountingWindow {};
struct DerivedAlpha : AlphaWindow {};
struct BetaWindow : CountingWindow {};
struct ModalWindow : CountingWindow {};
struct Panel : UiWidget {};

// Completes only when the test says so.
struct ManualTransition : UiTransition {
    int applies = 0;
    void OnApply() override { ++applies; }
    // Completes the transition at a moment the test picks, so the state before completion can be
    // checked as well.
    void Finish() { OnComplete(); }
};

struct Counts {
    int opened = 0;
    int closed = 0;
};

// The tag tells instances of one class apart: "Alpha" gets 1, "AlphaAgain" 2, and Alpha's two
// modals 10 and 11.
template <typename W>
W& BuildWindow(SceneObject& root, int tag = 0) {
    UI::EnsureRectTransform(root);
    W& w = root.AddComponent<W>();
    w.tag = tag;
    return w;
}

// Alpha: two child panels and an empty entry; two modals of one class (inactive) and one other.
void BuildAlpha(SceneObject& root) {
    auto& w = BuildWindow<AlphaWindow>(root, 1);
    for (const char* name : {"PanelA", "PanelB"}) {
        SceneObject& child = root.CreateChild(name);
        UI::EnsureRectTransform(child);
        w.widgets.push_back(&child.AddComponent<Panel>());
    }
    w.widgets.push_back(nullptr);
    for (int i = 0; i < 2; ++i) {
        SceneObject& m = root.CreateChild("Modal");
        auto& modal = BuildWindow<ModalWindow>(m, 10 + i);
        // Starts inactive so the modal test can see that opening is what activates it.
        m.SetActive(false);
        w.modalWindows.push_back(&modal);
    }
}

class WindowsTest : public Quillmoor::Testing::HeadlessFixture {
protected:
    // The base runs first because the scene calls below need its host. Of the four prototypes, two
    // carry the same window class and "NoWindow" carries none, which is why a test later expects
    // three window models.
    void SetUp() override {
        HeadlessFixture::SetUp();
        UiPrototypes::ResetForTests();
        UiPrototypes::RegisterWindow("Alpha", &BuildAlpha);
        UiPrototypes::RegisterWindow("AlphaAgain", [](SceneObject& r) { BuildWindow<AlphaWindow>(r, 2); });
        UiPrototypes::RegisterWindow("NoWindow", [](SceneObject& r) { UI::EnsureRectTransform(r); });
        UiPrototypes::RegisterWindow("Beta", [](SceneObject& r) { BuildWindow<BetaWindow>(r); });
        scenes().RegisterScene("One", [](Scene&) {});
        scenes().RegisterScene("Two", [](Scene&) {});
        scenes().LoadScene("One");
        context = std::make_unique<Context>(std::make_shared<ImplicitModuleFactory>(nullptr, true));
        ui = context->Register<UiModule>();
    }
    // Releases the context before the registry is cleared and the host shuts down, the reverse of
    // the order in SetUp.
    void TearDown() override {
        context.reset();
        UiPrototypes::ResetForTests();
        HeadlessFixture::TearDown();
    }
    void LoadAndInit() {
        ui->Load([&](Quillmoor::Core::DI::IModule& m) {
            ++loadedCalls;
            EXPECT_EQ(&m, static_cast<Quillmoor::Core::DI::IModule*>(ui.get()));
        });
        ui->Init();
    }

    // The handlers keep a reference to their counter, so the counters live in a deque: appending
    // to it does not move the existing elements, while a vector could. The bag is declared after
    // the deque and is therefore destroyed before it.
    Counts& Track(UiWidget& w) {
        Counts& c = counts.emplace_back();
        bag += w.Opened.Subscribe([&c](UiWidget&) { ++c.opened; });
        bag += w.Closed.Subscribe([&c](UiWidget&) { ++c.closed; });
        return c;
    }

    std::unique_ptr<Context> context;
    std::shared_ptr<UiModule> ui;
    int loadedCalls = 0;
    std::deque<Counts> counts;
    ConnectionBag bag;
};

TEST_F(WindowsTest, TopLevelWindowsAreBuiltOncePerInitUnderTheCanvasRoot) {
    LoadAndInit();
    ASSERT_NE(ui->CanvasRoot(), nullptr);
    // The canvas belongs to the persistent scene, which is why the window below outlives the load
    // of scene "Two".
    EXPECT_EQ(&ui->CanvasRoot()->sceneObject().scene(), &scenes().PersistentScene());
    // Prototypes without a window are skipped; both Alpha prototypes are listed, the first wins.
    EXPECT_EQ(ui->windowModels().size(), 3u);

    AlphaWindow& a = ui->OpenWindow<AlphaWindow>();
    AlphaWindow& again = ui->OpenWindow<AlphaWindow>();
    EXPECT_EQ(&a, &again);
    EXPECT_EQ(a.inits, 1);
    // Tag 1 shows that "Alpha" was built and not "AlphaAgain", which would give 2.
    EXPECT_EQ(a.tag, 1);
    EXPECT_EQ(a.sceneObject().parent(), &ui->CanvasRoot()->sceneObject());

    EXPECT_THROW(ui->OpenWindow<DerivedAlpha>(), std::invalid_argument);  // exact class only
    EXPECT_THROW(ui->CloseWindow<BetaWindow>(), std::out_of_range);        // never handed out

    // A second Load hands back the module at once and builds nothing new.
    ui->Load([&](Quillmoor::Core::DI::IModule&) { ++loadedCalls; });
    EXPECT_EQ(loadedCalls, 2);
    EXPECT_EQ(ui->CanvasRoot()->sceneObject().childCount(), 2u);  // its event system and Alpha

    // The reference reports whether the object still lives, so it can be asked after the scene
    // load and after the second Init.
    Ref<AlphaWindow> first(&a);
    scenes().LoadScene("Two");
    EXPECT_TRUE(first.IsAlive());

    ui->Init();  // a new collection forgets the earlier instance
    AlphaWindow& fresh = ui->OpenWindow<AlphaWindow>();
    EXPECT_NE(&fresh, first.Get());
    EXPECT_TRUE(first.IsAlive());
    EXPECT_EQ(fresh.inits, 1);
}

TEST_F(WindowsTest, WidgetOpenAndCloseFollowTheirTransitions) {
    SceneObject& o = MakeObject("Widget");
    auto& w = o.AddComponent<Panel>();
    auto& in = o.AddComponent<ManualTransition>();
    Counts& c = Track(w);

    // With a transition set, Opened has to wait for its completion; without one, as further down,
    // it comes within the call to Open.
    w.openUiTransition = &in;
    w.Open();
    EXPECT_EQ(c.opened, 0);
    in.Finish();
    in.Finish();  // a completion action runs once
    EXPECT_EQ(c.opened, 1);

    w.openUiTransition = nullptr;
    w.Open();  // again, even though open
    EXPECT_EQ(c.opened, 2);

    SceneObject& parent = MakeObject("Parent");
    o.SetParent(&parent);
    // Only the parent is switched off, so the widget's own flag stays true while it is inactive in
    // the hierarchy.
    parent.SetActive(false);
    w.Close();  // inactive in the hierarchy: nothing
    EXPECT_EQ(c.closed, 0);
    EXPECT_TRUE(o.activeSelf());
    parent.SetActive(true);
    w.Close();
    EXPECT_EQ(c.closed, 1);
    EXPECT_FALSE(o.activeSelf());
}

TEST_F(WindowsTest, WindowCountsOnlyChildrenThatWillReport) {
    LoadAndInit();
    AlphaWindow& a = ui->OpenWindow<AlphaWindow>();
    Counts& c = Track(a);
    auto* panelA = static_cast<Panel*>(a.widgets[0].Get());
    auto* panelB = static_cast<Panel*>(a.widgets[1].Get());

    // Two cycles behave alike: no handler stays on the children (the empty entry is not waited for).
    for (int cycle = 1; cycle <= 2; ++cycle) {
        a.Open();
        // With children the window raises Opened twice for each Open, so the count is 2 after the
        // first cycle and 4 after the second, while Closed comes once a cycle. A handler left
        // behind on a child would push the second cycle's numbers off.
        EXPECT_EQ(c.opened, 2 * cycle) << "cycle " << cycle;
        a.Close();
        EXPECT_EQ(c.closed, cycle) << "cycle " << cycle;
        EXPECT_FALSE(a.sceneObject().activeSelf());
        EXPECT_FALSE(panelA->sceneObject().activeSelf());
        EXPECT_EQ(a.pendingWidgetCount(), 0);
    }

    // A child closed on its own does not report again, so the window still closes.
    a.Open();
    // The panel is already inactive when the window closes, so waiting for its signal would keep
    // the window open forever.
    panelB->Close();
    a.Close();
    EXPECT_EQ(c.closed, 3);

    // A child with a close transition holds the window open until it ends.
    auto& out = panelA->sceneObject().AddComponent<ManualTransition>();
    panelA->closeUiTransition = &out;
    a.Open();
    a.Close();
    EXPECT_EQ(c.closed, 3);
    EXPECT_TRUE(a.sceneObject().activeSelf());
    out.Finish();
    EXPECT_EQ(c.closed, 4);
    EXPECT_FALSE(a.sceneObject().activeSelf());

    // Without children: one Opened, one synchronous Closed.
    BetaWindow& b = ui->OpenWindow<BetaWindow>();
    Counts& cb = Track(b);
    b.Open();
    b.Close();
    EXPECT_EQ(cb.opened, 1);
    EXPECT_EQ(cb.closed, 1);
}

TEST_F(WindowsTest, ModalWindowsAreHandedOutAsTheyAre) {
    SceneObject& root = MakeObject("Host");
    // Built directly, without the module, so nothing has run the window's Init yet.
    BuildAlpha(root);
    auto& w = *root.GetComponent<AlphaWindow>();
    auto* listed = static_cast<ModalWindow*>(w.modalWindows[0].Get());

    EXPECT_THROW(w.GetModal<ModalWindow>(), std::logic_error);  // no Init yet
    ModalWindow* tried = nullptr;
    EXPECT_TRUE(w.TryGetModal(tried));  // runs the window's Init, not the modal's
    EXPECT_EQ(tried, listed);
    EXPECT_EQ(listed->inits, 0);
    BetaWindow* none = nullptr;
    EXPECT_FALSE(w.TryGetModal(none));
    EXPECT_EQ(none, nullptr);

    EXPECT_EQ(&w.GetModal<ModalWindow>(), listed);  // the first of its class
    EXPECT_EQ(&w.GetModal<ModalWindow>(), listed);
    // Each GetModal call ran the modal's Init once, and TryGetModal added none, so two calls make
    // 2.
    EXPECT_EQ(listed->inits, 2);
    EXPECT_EQ(listed->tag, 10);

    Counts& mc = Track(*listed);
    EXPECT_EQ(&w.OpenModal<ModalWindow>(), listed);
    EXPECT_TRUE(listed->sceneObject().activeSelf());
    EXPECT_EQ(mc.opened, 1);
    w.Close<ModalWindow>();
    EXPECT_EQ(mc.closed, 1);
    EXPECT_FALSE(listed->sceneObject().activeSelf());
}

TEST_F(WindowsTest, BackKeyReachesTheTopMostOpenWindow) {
    LoadAndInit();
    AlphaWindow& a = ui->OpenWindow<AlphaWindow>();
    // Opened after Alpha, so Beta is the top-most window and gets the first back press.
    BetaWindow& b = ui->OpenWindow<BetaWindow>();
    a.Open();
    b.Open();
    SceneObject& routerObject = MakeObject("BackKey");
    routerObject.AddComponent<BackKeyRouter>().module = ui.get();

    host().BackKey();
    // The frames give the router time to pass the key on before the counts are read.
    RunFrames(2);
    EXPECT_EQ(b.backs, 1);
    EXPECT_EQ(a.backs, 0);

    b.Close();
    host().BackKey();
    RunFrames(2);
    EXPECT_EQ(a.backs, 1);
    EXPECT_EQ(b.backs, 1);
}

TEST_F(WindowsTest, CanvasRootKeepsOneEventSystem) {
    {
        SceneObject& own = MakeObject("SceneEvents");
        // The scene has its event system before the canvas is built, which makes the canvas's own
        // the surplus one. It is still alive right after Init and gone after one step.
        own.AddComponent<UI::EventSystem>();
        LoadAndInit();
        Ref<SceneObject> canvasEvents(ui->CanvasRoot()->sceneObject().FindChild("EventSystem"));
        ASSERT_TRUE(canvasEvents.IsAlive());
        Step();
        EXPECT_FALSE(canvasEvents.IsAlive());  // the scene's one stays
    }
    // Without another one, the canvas's own survives scene loads.
    SceneObject& instance = Instantiate(UiPrototypes::CanvasRootName);
    SceneObject* events = instance.FindChild("EventSystem");
    // Switched off first so the loop below, which removes the other event systems, leaves this one
    // standing. The enforcing call must then turn it back on and keep it in the persistent scene.
    events->SetActive(false);
    for (auto* e : SceneObject::FindObjectsOfType<UI::EventSystem>(false)) DestroyImmediate(e->sceneObject());
    UiModule::EnforceSingleEventSystem(instance);
    EXPECT_TRUE(events->activeSelf());
    EXPECT_EQ(&events->scene(), &scenes().PersistentScene());
}

}  // namespace windowstest
