/*
 * Pins down the behaviour of the module containers: enumeration order, lookup by type, duplicate
 * handling, initialisation and load progress. Small modules named by a letter append to a shared
 * event list as the container calls them, so the order of calls can be compared as text. Loadable
 * modules report at once unless a test installs a hook, which makes it possible to delay or repeat
 * a report. The list and the hooks are static and are cleared before each fixture test.
 */
#include "core/controllers/controller.h"
#include "core/di/context.h"
#include "core/di/loadable_context.h"
#include "core/util/type_name.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ctxtest {

using namespace Quillmoor::Core::DI;

std::vector<std::string> events;

// Unrelated to the module interfaces, so GetAll<Lettered> can find modules by a base the container
// knows nothing about.
struct Lettered {
    virtual ~Lettered() = default;
    virtual char Letter() const = 0;
};

// Each letter makes a distinct type, which matters because the container keys modules by exact
// type.
template <char Name>
struct Plain : Module, Lettered {
    // One counter per letter, and SetUp does not clear it; a test that reads it must zero it
    // first.
    static inline int registered = 0;
    char Letter() const override { return Name; }
    void OnRegister(IContext&) override {
        ++registered;
        events.push_back(std::string("register ") + Name);
    }
    void Init() override { events.push_back(std::string("init ") + Name); }
};
using A = Plain<'A'>;
using B = Plain<'B'>;
using C = Plain<'C'>;
using D = Plain<'D'>;
using E = Plain<'E'>;

struct App : Module {};

// Reports loaded at once, unless a test installs its own behaviour.
template <char Name>
struct Loadable : Module, ILoadable, Lettered {
    // The hook is static per letter, so a test can set it before the container creates the module.
    // Hooks capture test locals by reference and must not outlive the test, hence the clearing in
    // SetUp.
    static inline std::function<void(Loadable&, std::function<void(IModule&)>)> onLoad;
    char Letter() const override { return Name; }
    void Load(std::function<void(IModule&)> onLoaded) override {
        events.push_back(std::string("load ") + Name);
        if (onLoad) onLoad(*this, onLoaded);
        else onLoaded(*this);
    }
};
using La = Loadable<'a'>;
using Lb = Loadable<'b'>;
using Lc = Loadable<'c'>;
using Ld = Loadable<'d'>;

// The reference cast throws std::bad_cast for a module without a letter, such as App, so it suits
// lists of lettered modules.
template <typename T>
std::string Letters(const std::vector<std::shared_ptr<T>>& modules) {
    std::string out;
    for (const auto& m : modules) out += dynamic_cast<const Lettered&>(*m).Letter();
    return out;
}

class ContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        events.clear();
        La::onLoad = nullptr;
        Lb::onLoad = nullptr;
        Lc::onLoad = nullptr;
        Ld::onLoad = nullptr;
    }
    // Clears first so that the registration events do not mix with the init events.
    std::vector<std::string> InitOrder(IContext& context) {
        events.clear();
        context.Init();
        return events;
    }
    std::shared_ptr<ModuleFactory> factory = std::make_shared<ModuleFactory>();
};

TEST_F(ContextTest, EnumerationReusesFreedSlotsNewestFirst) {
    Context context(factory);
    context.Register<A>();
    context.Register<B>();
    context.Register<C>();
    context.Remove<B>();
    context.Register<D>();
    // A, B and C took slots 0, 1 and 2; removing B freed slot 1, and D moved into it, giving A, D,
    // C.
    EXPECT_EQ(InitOrder(context), (std::vector<std::string>{"init A", "init D", "init C"}));
    EXPECT_EQ(Letters(context.GetAll<Lettered>()), "ADC");

    // Two freed slots: the most recently freed is taken first.
    context.Remove<A>();
    context.Remove<C>();
    // Slot 0 was freed first and slot 2 last, so B goes into 2 and E into 0. No slot is left for
    // A, which is appended: E, D, B, A.
    context.Register<B>();
    context.Register<E>();
    context.AddInstance(std::make_shared<A>());
    EXPECT_EQ(Letters(context.GetAll<Lettered>()), "EDBA");
}

TEST_F(ContextTest, GetIsExactTypeGetAllIsAssignable) {
    Context context(factory);
    auto app = context.Register<App>();
    context.Register<La>();
    // Get compares the exact registered type, so a base class finds nothing even though two
    // modules derive from it. Remove follows the same rule, as the unchanged count below shows.
    EXPECT_EQ(context.Get<Module>(), nullptr);
    EXPECT_EQ(context.Get<IModule>(), nullptr);
    EXPECT_EQ(context.Get<App>(), app);
    ASSERT_EQ(context.GetAll<Module>().size(), 2u);
    EXPECT_EQ(context.GetAll<Module>()[0], app);
    EXPECT_EQ(Letters(context.GetAll<ILoadable>()), "a");
    EXPECT_EQ(context.Remove<Module>(), nullptr);
    EXPECT_EQ(context.Count(), 2u);
    EXPECT_EQ(app->ToString(), "App");
    EXPECT_EQ(Quillmoor::Core::Util::TypeName::FullOf<App>(), "ctxtest.App");
}

TEST_F(ContextTest, DuplicateRegisterFailsAfterOnRegisterAndKeepsTheFirst) {
    LoadableContext context(factory);
    A::registered = 0;
    auto first = context.Register<A>();
    context.Register<La>();
    try {
        context.Register<A>();
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(e.what(), "An item with the same key has already been added. Key: " +
                                Quillmoor::Core::Util::TypeName::FullOf<A>());
    }
    // The second attempt ran OnRegister before the key was refused, so the count is 2 although one
    // A is stored. OnRegister must therefore not assume that registration will succeed.
    EXPECT_EQ(A::registered, 2);
    EXPECT_EQ(context.Get<A>(), first);
    EXPECT_THROW(context.Register<La>(), std::invalid_argument);
    EXPECT_THROW(context.AddInstance(std::make_shared<A>()), std::invalid_argument);

    events.clear();
    context.Load(nullptr);  // the refused loadable did not join the load list
    EXPECT_EQ(events, (std::vector<std::string>{"load a"}));
}

TEST_F(ContextTest, RemoveInstanceRemovesWhicheverModuleHoldsTheType) {
    Context context(factory);
    auto stored = context.Register<A>();
    A other;
    // `other` was not added to the container; its type is what selects the entry, so the stored
    // instance is removed in its place.
    context.RemoveInstance(other);
    EXPECT_EQ(context.Get<A>(), nullptr);
    context.RemoveInstance(other);  // absent: nothing happens
    EXPECT_EQ(context.Remove<A>(), nullptr);
    context.AddInstance(stored);
    EXPECT_EQ(context.Get<A>(), stored);
    EXPECT_TRUE(InitOrder(context) == std::vector<std::string>{"init A"});
}

struct Failing : Module {
    void Init() override { throw std::runtime_error("init failed"); }
};
// Keeps the container from OnRegister so that Init can add a module in the middle of the walk.
struct Registering : Module {
    IContext* context = nullptr;
    void OnRegister(IContext& c) override { context = &c; }
    void Init() override { context->Register<E>(); }
};

// A throwing Init leaves earlier modules initialised and later ones untouched. Registering during
// the walk still runs OnRegister for the new module, hence "register E", but the walk ends with an
// error before B is initialised.
TEST_F(ContextTest, InitStopsAtAFailureAndRefusesChangesWhileWalking) {
    Context failing(factory);
    failing.Register<A>();
    failing.Register<Failing>();
    failing.Register<B>();
    events.clear();
    EXPECT_THROW(failing.Init(), std::runtime_error);
    EXPECT_EQ(events, (std::vector<std::string>{"init A"}));

    Context changing(factory);
    changing.Register<Registering>();
    changing.Register<B>();
    events.clear();
    EXPECT_THROW(changing.Init(), Quillmoor::Core::Util::CollectionModifiedError);
    EXPECT_EQ(events, (std::vector<std::string>{"register E"}));
}

TEST_F(ContextTest, LoadRaisesProgressBeforeEachCallback) {
    LoadableContext context(factory);
    context.Register<La>();
    context.Register<A>();  // not loadable
    context.Register<Lb>();
    context.Register<Lc>();
    std::vector<std::string> seen;
    // The text is cut to four characters, not rounded, so 2/3 appears as "0.66". The total counts
    // the three loadables and leaves A out.
    auto c = context.LoadProgress.Subscribe([&](float p) { seen.push_back("progress " + std::to_string(p).substr(0, 4)); });
    context.Load([&](IModule& m) { seen.push_back(std::string("loaded ") + dynamic_cast<Lettered&>(m).Letter()); });
    EXPECT_EQ(seen, (std::vector<std::string>{"progress 0.33", "loaded a", "progress 0.66", "loaded b", "progress 1.00",
                                              "loaded c"}));
    EXPECT_FLOAT_EQ(context.Progress(), 1.0f);

    LoadableContext empty(factory);
    int raised = 0;
    auto c2 = empty.LoadProgress.Subscribe([&](float) { ++raised; });
    empty.Load([&](IModule&) { ++raised; });
    // With nothing to load, neither progress nor the callback is raised, so a caller cannot wait
    // for a final 1.0 here.
    EXPECT_EQ(raised, 0);
}

// The total is fixed at 2 when the pass starts, while each report adds one. a gives 1/2 and the
// late d gives 2/2; b then reports twice, giving 3/2 and 4/2. Progress is therefore not capped,
// and reaching 1.0 does not prove that b has loaded.
TEST_F(ContextTest, LateJoinersAndRepeatedReportsPushProgressAboveOne) {
    LoadableContext context(factory);
    context.Register<La>();
    context.Register<Lb>();
    // a registers d while the pass runs; d loads in the same pass but is not in the total.
    La::onLoad = [&](La& self, std::function<void(IModule&)> done) {
        context.Register<Ld>();
        done(self);
    };
    // b reports later, twice.
    std::function<void(IModule&)> later;
    Lb* b = nullptr;
    Lb::onLoad = [&](Lb& self, std::function<void(IModule&)> done) {
        b = &self;
        later = done;
    };
    std::vector<float> progress;
    auto c = context.LoadProgress.Subscribe([&](float p) { progress.push_back(p); });
    context.Load(nullptr);
    EXPECT_EQ(context.TotalLoadable(), 2);
    EXPECT_EQ(progress, (std::vector<float>{0.5f, 1.0f}));  // a, then d
    later(*b);
    later(*b);
    EXPECT_EQ(progress, (std::vector<float>{0.5f, 1.0f, 1.5f, 2.0f}));
}

// The context is shared through a static, so a test that sets it has to reset it or the next one
// inherits its modules.
TEST(ControllerTest, SharedStaticsAndTheirReset) {
    using Quillmoor::Core::Controllers::Controller;
    Controller::Context = std::make_shared<Context>(std::make_shared<ModuleFactory>());
    Controller::Context->Register<App>();
    EXPECT_NE(Controller::Context->Get<App>(), nullptr);
    Controller::ResetStatics();
    EXPECT_EQ(Controller::Context, nullptr);
    EXPECT_EQ(Controller::ServerProxy, nullptr);
}

}  // namespace ctxtest
