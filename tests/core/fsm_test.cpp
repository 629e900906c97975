#include "core/fsm/fsm.h"
#include "core/logging/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fsmtest {

using namespace Quillmoor::StateMachine;
using Quillmoor::Logger::Log;
using Quillmoor::Logger::LogCall;

std::vector<std::string> events;

struct Rec : State<> {
    explicit Rec(std::string name, bool finishOnEnter = false) : finishOnEnter(finishOnEnter) { Name = std::move(name); }
    bool finishOnEnter;
    bool finishOnUpdate = false;
    int updates = 0;
    void OnEnter() override {
        State<>::OnEnter();
        events.push_back("enter " + Name);
        if (finishOnEnter) Finished();
        events.push_back("entered " + Name);
    }
    void OnExit() override { events.push_back("exit " + Name); }
    void OnUpdate(float) override {
        ++updates;
        if (finishOnUpdate) Finished();
    }
};

class FsmTest : public ::testing::Test {
protected:
    void SetUp() override {
        events.clear();
        Log::SetObserver([this](const LogCall& call) {
            EXPECT_EQ(call.channel, "FSM");
            lines.push_back(call);
        });
    }
    void TearDown() override { Log::SetObserver(nullptr); }
    std::vector<std::string> Texts(Log::Level level) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.level == level) out.push_back(l.message);
        return out;
    }
    std::vector<LogCall> lines;
};

TEST_F(FsmTest, DebugLinesOfANamedMachine) {
    Rec load("Load GameData Sate"), next("Offline State");
    Transition::CreateAndAssign(load, &next);
    Fsm<> fsm(&load, false);
    fsm.Name = "Loading FSM";
    fsm.Start();
    load.Finished();
    next.Finished();  // no out-transition: the machine ends up without a state
    EXPECT_EQ(Texts(Log::Level::Debug),
              (std::vector<std::string>{"[Loading FSM] -> [Load GameData Sate]",
                                        "[Loading FSM][Load GameData Sate] -> [Offline State]",
                                        "[Loading FSM][Offline State] -> "}));
    EXPECT_EQ(fsm.CurrentState(), nullptr);

    Fsm<> unnamed(&load, false);
    lines.clear();
    unnamed.Start();
    EXPECT_EQ(Texts(Log::Level::Debug), (std::vector<std::string>{" -> [Load GameData Sate]"}));
}

TEST_F(FsmTest, FinishingInsideOnEnterMovesWithinTheCall) {
    Rec a("A", true), b("B", true), c("C");
    Transition::CreateAndAssign(a, &b);
    Transition::CreateAndAssign(b, &c);
    Fsm<> fsm(&a, false);
    fsm.Start();
    EXPECT_EQ(events, (std::vector<std::string>{"enter A", "exit A", "enter B", "exit B", "enter C", "entered C",
                                                "entered B", "entered A"}));
    EXPECT_EQ(fsm.CurrentState(), &c);
    EXPECT_EQ(fsm.States().size(), 3u);
}

TEST_F(FsmTest, AutoStartAndManualStart) {
    Rec a("A");
    Fsm<> automatic(&a, true);
    automatic.Update(0.1f);
    EXPECT_EQ(automatic.CurrentState(), &a);
    EXPECT_EQ(a.updates, 1);  // entered and updated in the same first update

    Rec b("B");
    Fsm<> manual(&b, false);
    manual.Update(0.1f);
    EXPECT_EQ(manual.CurrentState(), nullptr);
    manual.Start();
    manual.Update(0.1f);
    EXPECT_EQ(b.updates, 1);
}

TEST_F(FsmTest, GatedTransitionWaitsWithoutUpdatingTheFinishedState) {
    bool open = false;
    Rec a("A"), b("B");
    a.finishOnUpdate = true;
    Transition::CreateAndAssign(a, &b, std::make_shared<DelegatedCondition>([&] { return open; }));
    Fsm<> fsm(&a, true);
    fsm.Update(0);  // a finishes; the gate is shut
    fsm.Update(0);
    EXPECT_EQ(fsm.CurrentState(), &a);
    EXPECT_TRUE(a.IsFinished());
    EXPECT_EQ(a.updates, 1);
    open = true;
    fsm.Update(0);
    EXPECT_EQ(fsm.CurrentState(), &b);
    EXPECT_EQ(b.updates, 0);  // the change happens after this update's state update
    fsm.Update(0);
    EXPECT_EQ(b.updates, 1);
}

TEST_F(FsmTest, GateLeftWaitingByAStateFinishingOnEnterSurvives) {
    bool open = false;
    Rec a("A", true), b("B", true), c("C");
    Transition::CreateAndAssign(a, &b);
    Transition::CreateAndAssign(b, &c, std::make_shared<DelegatedCondition>([&] { return open; }));
    Fsm<> fsm(&a, false);
    fsm.Start();
    EXPECT_EQ(fsm.CurrentState(), &b);
    open = true;
    fsm.Update(0);
    EXPECT_EQ(fsm.CurrentState(), &c);
}

TEST_F(FsmTest, SelfTransitionsWarnWithoutReentry) {
    Rec a("A");
    Fsm<> fsm(&a, false);
    fsm.Start();
    fsm.Start();
    EXPECT_EQ(Texts(Log::Level::Warn), (std::vector<std::string>{"Transition to Self [A]"}));
    EXPECT_EQ(std::count(events.begin(), events.end(), "enter A"), 1);

    // A state leading to itself stays current and finished, and gets no more updates.
    Transition::CreateAndAssign(a, &a);
    a.finishOnUpdate = true;
    fsm.Update(0);
    fsm.Update(0);
    EXPECT_EQ(fsm.CurrentState(), &a);
    EXPECT_TRUE(a.IsFinished());
    EXPECT_EQ(a.updates, 1);
    EXPECT_EQ(Texts(Log::Level::Warn).size(), 2u);

    // Finishing again only reports.
    a.Finished();
    EXPECT_EQ(Texts(Log::Level::Error), (std::vector<std::string>{"State has already Finished: A"}));
}

TEST_F(FsmTest, SwitchTransitions) {
    struct Case {
        const char* name;
        int condition;  // -1 none, 0 false, 1 true
        bool withFail;
        const char* expected;
    };
    const Case cases[] = {
        {"no condition", -1, true, "Ok"},
        {"true", 1, true, "Ok"},
        {"false", 0, true, "Fail"},
        {"false without fail target", 0, false, ""},
    };
    for (const auto& c : cases) {
        Rec start("Start", true), ok("Ok"), fail("Fail");
        std::shared_ptr<Condition> cond;
        if (c.condition >= 0) cond = std::make_shared<DelegatedCondition>([v = c.condition == 1] { return v; });
        Transition& t = Transition::CreateAndAssign(start, &ok, c.withFail ? &fail : nullptr, cond);
        EXPECT_NE(dynamic_cast<SwitchTransition*>(&t), nullptr);
        Fsm<> fsm(&start, false);
        fsm.Start();
        const State<>* current = fsm.CurrentState();
        EXPECT_EQ(current ? current->Name : "", c.expected) << c.name;
    }
}

TEST_F(FsmTest, AStateThatIsNotCurrentStillMovesTheMachine) {
    Rec a("A"), b("B"), c("C");
    Transition::CreateAndAssign(a, &b);
    Transition::CreateAndAssign(c, &a);
    Fsm<> fsm(&a, false);
    fsm.Start();
    fsm.AddState(&c);
    c.Finished();  // c's own transition leads to a, the current state
    EXPECT_EQ(Texts(Log::Level::Warn), (std::vector<std::string>{"Transition to Self [A]"}));
    Transition::CreateAndAssign(c, &b);
    c.OnEnter();
    c.Finished();
    EXPECT_EQ(fsm.CurrentState(), &b);

    Rec loose("Loose");
    EXPECT_THROW(loose.Finished(), std::logic_error);
}

TEST_F(FsmTest, NestedMachineRestartsAndFinishesInItsParent) {
    Rec inner1("I1"), after("After");
    Fsm<> inner(&inner1, false);
    inner.Name = "Inner";
    Transition::CreateAndAssign(inner, &after);
    Fsm<> outer(&inner, false);
    outer.Start();
    EXPECT_EQ(inner.CurrentState(), &inner1);
    inner.Finished();
    EXPECT_EQ(outer.CurrentState(), &after);
    EXPECT_EQ(inner.CurrentState(), &inner1);  // leaving does not exit the inner state
}

struct Owner {
    int value = 7;
};
struct OwnedState : State<Owner> {
    int Seen() const { return Agent ? Agent->value : -1; }
};

TEST_F(FsmTest, GenericStatesReachTheirAgent) {
    Owner owner;
    OwnedState first, second;
    Transition::CreateAndAssign(first, &second);
    Fsm<Owner> fsm(&owner, &first, false);
    EXPECT_EQ(fsm.Agent(), &owner);
    EXPECT_EQ(first.Seen(), 7);
    EXPECT_EQ(second.Seen(), -1);  // joins when first reached
    fsm.Start();
    first.Finished();
    EXPECT_EQ(second.Seen(), 7);

    OwnedState stray;
    EXPECT_THROW(Fsm<>(&stray, false), std::bad_cast);
}

}  // namespace fsmtest
