#pragma once
// The state machine. Lines about its changes go to the logging facade on the channel "FSM".

#include "core/fsm/state.h"
#include "core/fsm/transition.h"

#include <stdexcept>
#include <typeinfo>

namespace Quillmoor::StateMachine {

template <>
class Fsm<void> : public State<> {
public:
    Fsm(State<>* initialState, bool autoStart);

    State<>* CurrentState() const { return _currentState; }
    bool IsStarted() const { return _isStarted; }
    const std::vector<State<>*>& States() const { return _states; }

    // Changes to the initial state and marks the machine started.
    void Start();

    void OnUpdate(float deltaTime) override;
    // Entered as a state of a parent machine: starts again from the initial state.
    void OnEnter() override;

    void AddState(State<>* state);
    void ChangeState(State<>* state);
    void ApplyTransition(State<>& state);
    void CheckCurrentTransition();

protected:
    struct DeferInitialState {};
    // For the generic machine: the initial state joins once the agent is set.
    Fsm(State<>* initialState, bool autoStart, DeferInitialState);

    State<>* _initialState;

private:
    std::string Prefix() const;

    std::vector<State<>*> _states;
    std::shared_ptr<Transition> _currentTransition;
    State<>* _currentState = nullptr;
    bool _isStarted = false;
    bool _autoStart;
    std::uint64_t _serial = NextSerial();
    static std::uint64_t NextSerial();
};

using FsmBase = Fsm<>;

template <typename TAgent>
class Fsm : public Fsm<void> {
public:
    Fsm(TAgent* agent, State<TAgent>* initialState, bool autoStart)
        : Fsm<void>(initialState, autoStart, DeferInitialState{}), _agent(agent) {
        AddState(initialState);  // now that the agent is known, the state can copy it
    }

    TAgent* Agent() const { return _agent; }

private:
    TAgent* _agent;
};

template <typename TAgent>
class State : public State<void> {
public:
    State() = default;
    explicit State(Fsm<>* fsm) { SetFsm(fsm); }  // this class's SetFsm, so the agent is copied

    // Joins only a machine of the same agent type (anything else is a std::bad_cast).
    void SetFsm(Fsm<>* fsm) override {
        State<void>::SetFsm(fsm);
        if (!fsm) return;
        auto* typed = dynamic_cast<Fsm<TAgent>*>(fsm);
        if (!typed) throw std::bad_cast();
        Agent = typed->Agent();
    }

protected:
    TAgent* Agent = nullptr;
};

}  // namespace Quillmoor::StateMachine
