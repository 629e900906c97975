#pragma once
// Animator: a small state machine in the usual engine facade, driven by the frame clock (the
// same in headless runs). A controller lists named states with a length, looping or going on
// to a next state when they end, and transitions taken when a boolean parameter has a value.
//   Animator::SetBool / GetBool        - parameters ("Bounce"); unknown names read false
//   SetTrigger / ResetTrigger          - a parameter that one transition consumes
//   StringToHash                       - the id of a parameter name; SetBool and SetTrigger take it too
//   Rebind                             - back to the default state with every parameter cleared
//   Play(state)                        - jump to a state (exit, then enter)
//   GetCurrentAnimatorStateInfo()      - name, length, normalised time, loop
//   StateEntered / StateExited events  - with the state's name
//   StateMachineBehaviour              - attached to a state; OnStateEnter / OnStateExit run
//                                        when the animator enters or leaves that state
// The default state is entered at the first advance after the animator is enabled; advancing
// runs at most one transition per frame. Copies share the controller and start afresh.

#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/util/event.h"

namespace Quillmoor::Platform {

class Animator;

struct AnimatorStateInfo {
    std::string name;
    float length = 0;
    float normalizedTime = 0;  // passes 1 at the end of the first play
    bool loop = false;
    bool IsName(const std::string& n) const { return name == n; }
};

class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layerIndex) {
        (void)animator, (void)state, (void)layerIndex;
    }
    virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layerIndex) {
        (void)animator, (void)state, (void)layerIndex;
    }
};

struct AnimatorState {
    std::string name;
    float length = 1;
    bool loop = false;
    std::string next;  // entered when a non-looping state ends; empty: stay at its end
    std::vector<std::shared_ptr<StateMachineBehaviour>> behaviours;
};

struct AnimatorTransition {
    std::string from;  // empty: from any state
    std::string to;
    std::string parameter;
    bool value = true;
};

class AnimatorController {
public:
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    AnimatorState& AddState(std::string name, float length, bool loop = false, std::string next = {});
    void AddTransition(std::string from, std::string to, std::string parameter, bool value = true);
    const AnimatorState* Find(const std::string& name) const;
};

class Animator : public Component {
public:
    Animator() = default;
    Animator(const Animator& other);

    std::shared_ptr<AnimatorController> controller;
    float speed = 1;
    bool useUnscaledTime = false;

    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetBool(int nameHash, bool value);
    void SetTrigger(const std::string& name);
    void SetTrigger(int nameHash);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const { return triggers_.count(name) > 0; }
    static int StringToHash(const std::string& name);
    // Exits the running state and clears the parameters; the default state is entered again at
    // the next advance (Advance(0) does it at once).
    void Rebind();
    // Nothing for an unknown state.
    void Play(const std::string& stateName);
    const AnimatorStateInfo& GetCurrentAnimatorStateInfo() const { return info_; }
    bool HasState() const { return current_ != nullptr; }

    // Moves the machine on by dt seconds (Update does it with the frame time).
    void Advance(float dt);

    Event<const std::string&> StateEntered;
    Event<const std::string&> StateExited;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Enter(const AnimatorState& state);
    void Exit();

    static const std::string* NameOfHash(int nameHash);
    std::map<std::string, bool> bools_;
    std::set<std::string> triggers_;
    const AnimatorState* current_ = nullptr;
    AnimatorStateInfo info_;
    bool started_ = false;
};

}  // namespace Quillmoor::Platform
