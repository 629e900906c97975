#pragma once
// States and machines. A machine is itself a state, so machines nest; the generic forms bind a
// machine's states to its owner (the agent). Main thread only.
//
// Ownership: the owner that builds a machine keeps its states (and nested machines) alive for as
// long as the machine; machines and transitions refer to states without owning them. A state owns
// its out-transition.
//
// State<> and Fsm<> are the plain forms; State<TAgent> and Fsm<TAgent> the generic ones.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::StateMachine {

template <typename TAgent = void>
class State;
template <typename TAgent = void>
class Fsm;
class Transition;

template <>
class State<void> {
public:
    State() = default;
    explicit State(Fsm<>* fsm) { SetFsm(fsm); }
    virtual ~State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    std::string Name;
    std::shared_ptr<Transition> OutTransition;

    bool IsFinished() const { return isFinished_; }
    Fsm<>* GetFsm() const { return fsm_; }

    // "[" + Name + "]"
    virtual std::string ToString() const { return "[" + Name + "]"; }
    virtual void OnUpdate(float deltaTime) { (void)deltaTime; }
    virtual void SetFsm(Fsm<>* fsm) { fsm_ = fsm; }
    // Marks the state finished and moves its machine along the state's out-transition.
    virtual void Finished();
    // Overrides call the base first, so that re-entering clears the finished flag.
    virtual void OnEnter() { isFinished_ = false; }
    virtual void OnExit() {}

    void Update(float deltaTime) {
        if (!isFinished_) OnUpdate(deltaTime);
    }
    void Enter() { OnEnter(); }
    void Exit() { OnExit(); }

protected:
    Fsm<>* fsm_ = nullptr;

private:
    friend class Fsm<void>;
    bool isFinished_ = false;
    // The serial of the last machine that listed this state: a machine changes state many
    // times a move, and most targets are listed already. Serials are never reused.
    std::uint64_t listedIn_ = 0;
};

using StateBase = State<>;

}  // namespace Quillmoor::StateMachine
