#pragma once
// Transitions between states, optionally gated by a condition.

#include "core/fsm/state.h"

#include <functional>
#include <memory>

namespace Quillmoor::StateMachine {

class Condition {
public:
    virtual ~Condition() = default;
    virtual bool CheckCondition() = 0;
};

class DelegatedCondition : public Condition {
public:
    explicit DelegatedCondition(std::function<bool()> func) : _func(std::move(func)) {}
    bool CheckCondition() override { return _func ? _func() : false; }

private:
    std::function<bool()> _func;
};

class Transition {
public:
    Transition(State<>* from, State<>* to, std::shared_ptr<Condition> condition = nullptr)
        : FromState(from), ToState(to), Condition(std::move(condition)) {}
    virtual ~Transition() = default;

    State<>* FromState = nullptr;
    State<>* ToState = nullptr;  // may be absent: taking it leaves the machine without a state
    std::shared_ptr<StateMachine::Condition> Condition;

    // True without a condition, else the condition's answer.
    virtual bool CheckCondition() { return !Condition || Condition->CheckCondition(); }

    // Each makes the new transition the out-transition of `from` (replacing any earlier one).
    static Transition& CreateAndAssign(State<>& from, State<>* to);
    static Transition& CreateAndAssign(State<>& from, State<>* to, std::shared_ptr<StateMachine::Condition> condition);
    static Transition& CreateAndAssign(State<>& from, State<>* toSuccess, State<>* toFail,
                                       std::shared_ptr<StateMachine::Condition> condition);
};

// Picks its target when its state finishes: success without a condition or when it holds, else fail.
class SwitchTransition : public Transition {
public:
    SwitchTransition(State<>* from, State<>* toSuccess, State<>* toFail, std::shared_ptr<StateMachine::Condition> condition)
        : Transition(from, nullptr, std::move(condition)), _toSuccess(toSuccess), _toFailed(toFail) {}

    bool CheckCondition() override {
        ToState = !Condition || Condition->CheckCondition() ? _toSuccess : _toFailed;
        return true;
    }

private:
    State<>* _toSuccess;
    State<>* _toFailed;
};

}  // namespace Quillmoor::StateMachine
