/*
 * Moves a machine from state to state: a finished state hands itself to ApplyTransition, which
 * keeps its out-transition pending until the condition holds, and ChangeState then runs OnExit and
 * OnEnter. A pending transition is tried at once and again on each OnUpdate. States call back into
 * their machine from inside these steps, so fields are set before the calls that may re-enter.
 */
#include "core/fsm/fsm.h"

#include "core/logging/log.h"

#include <atomic>

namespace Quillmoor::StateMachine {
namespace {

constexpr std::string_view Channel = "FSM";

std::string Format(const State<>* state) { return state ? state->ToString() : std::string(); }

}  // namespace

void State<void>::Finished() {
    if (isFinished_) {
        Logger::Log::Error(Channel, "State has already Finished: " + Name);
        return;
    }
    // A state reaches its machine only through its owner; finishing before joining one is a bug.
    if (!fsm_) throw std::logic_error("State finished outside a state machine: " + Name);
    // Set before the transition: if the next state finishes in its OnEnter and leads back here,
    // re-entry clears the flag, and setting it afterwards would undo that.
    isFinished_ = true;
    fsm_->ApplyTransition(*this);
}

Transition& Transition::CreateAndAssign(State<>& from, State<>* to) {
    from.OutTransition = std::make_shared<Transition>(&from, to);
    return *from.OutTransition;
}

Transition& Transition::CreateAndAssign(State<>& from, State<>* to, std::shared_ptr<StateMachine::Condition> condition) {
    from.OutTransition = std::make_shared<Transition>(&from, to, std::move(condition));
    return *from.OutTransition;
}

Transition& Transition::CreateAndAssign(State<>& from, State<>* toSuccess, State<>* toFail,
                                        std::shared_ptr<StateMachine::Condition> condition) {
    from.OutTransition = std::make_shared<SwitchTransition>(&from, toSuccess, toFail, std::move(condition));
    return *from.OutTransition;
}

Fsm<void>::Fsm(State<>* initialState, bool autoStart) : _initialState(initialState), _autoStart(autoStart) {
    AddState(initialState);
}

Fsm<void>::Fsm(State<>* initialState, bool autoStart, DeferInitialState)
    : _initialState(initialState), _autoStart(autoStart) {}

std::string Fsm<void>::Prefix() const { return Name.empty() ? std::string() : "[" + Name + "]"; }

void Fsm<void>::Start() {
    ChangeState(_initialState);
    _isStarted = true;
}

std::uint64_t Fsm<void>::NextSerial() {
    static std::atomic<std::uint64_t> serials{0};
    // Serials start at 1, so a state's initial listedIn_ of 0 matches no machine.
    return serials.fetch_add(1, std::memory_order_relaxed) + 1;
}

void Fsm<void>::AddState(State<>* state) {
    // Null is accepted because a transition may have no target. The scan below covers a state that
    // another machine has listed since, which overwrote its serial.
    if (!state || state->listedIn_ == _serial) return;
    for (State<>* s : _states)
        if (s == state) return;
    // Comes before the listing because a typed state throws here when the agent types differ, and
    // so is never listed.
    state->SetFsm(this);
    _states.push_back(state);
    state->listedIn_ = _serial;
}

void Fsm<void>::ChangeState(State<>* state) {
    // The line is only built for someone listening: the board machine changes state many times a move.
    if (Logger::Log::Observed()) Logger::Log::Debug(Channel, Prefix() + Format(_currentState) + " -> " + Format(state));
    if (state == _currentState) {
        Logger::Log::Warn(Channel, "Transition to Self " + Format(state));
        return;
    }
    if (_currentState) _currentState->OnExit();
    // Set before OnEnter, so that a state finishing inside it is the one the nested change exits.
    _currentState = state;
    if (state) state->OnEnter();
}

void Fsm<void>::ApplyTransition(State<>& state) {
    if (!state.OutTransition) {
        ChangeState(nullptr);
        return;
    }
    _currentTransition = state.OutTransition;
    CheckCurrentTransition();
}

void Fsm<void>::CheckCurrentTransition() {
    // A refused transition stays pending, and its finished state stays current without updates.
    if (!_currentTransition || !_currentTransition->CheckCondition()) return;
    // Read only after CheckCondition, since a SwitchTransition sets ToState there.
    State<>* target = _currentTransition->ToState;
    // Cleared before the change: the next state may finish inside OnEnter and leave its own
    // gated transition waiting, which must survive this call.
    _currentTransition.reset();
    AddState(target);
    ChangeState(target);
}

void Fsm<void>::OnUpdate(float deltaTime) {
    if (!_isStarted) {
        if (!_autoStart) return;
        // The initial state is entered and gets its first update in the same call.
        ChangeState(_initialState);
        _isStarted = true;
    }
    if (_currentState && !_currentState->IsFinished()) _currentState->OnUpdate(deltaTime);
    CheckCurrentTransition();
}

void Fsm<void>::OnEnter() {
    State<>::OnEnter();
    ChangeState(_initialState);
    _isStarted = true;
}

}  // namespace Quillmoor::StateMachine
