#include "platform/render/animator.h"

#include "platform/time/time.h"

#include <cstdint>

namespace Quillmoor::Platform {

AnimatorState& AnimatorController::AddState(std::string name, float length, bool loop, std::string next) {
    AnimatorState s;
    s.name = std::move(name);
    s.length = length;
    s.loop = loop;
    s.next = std::move(next);
    states.push_back(std::move(s));
    return states.back();
}

void AnimatorController::AddTransition(std::string from, std::string to, std::string parameter, bool value) {
    transitions.push_back({std::move(from), std::move(to), std::move(parameter), value});
}

const AnimatorState* AnimatorController::Find(const std::string& name) const {
    for (const auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

Animator::Animator(const Animator& o)
    : Component(o), controller(o.controller), speed(o.speed), useUnscaledTime(o.useUnscaledTime), bools_(o.bools_) {}

void Animator::SetBool(const std::string& name, bool value) { bools_[name] = value; }

bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

namespace {
std::map<int, std::string>& HashNames() {
    static std::map<int, std::string> names;
    return names;
}
}  // namespace

int Animator::StringToHash(const std::string& name) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    const int hash = static_cast<int>(h);
    HashNames().emplace(hash, name);
    return hash;
}

const std::string* Animator::NameOfHash(int nameHash) {
    auto it = HashNames().find(nameHash);
    return it == HashNames().end() ? nullptr : &it->second;
}

void Animator::SetBool(int nameHash, bool value) {
    if (const std::string* name = NameOfHash(nameHash)) SetBool(*name, value);
}

void Animator::SetTrigger(const std::string& name) { triggers_.insert(name); }

void Animator::SetTrigger(int nameHash) {
    if (const std::string* name = NameOfHash(nameHash)) SetTrigger(*name);
}

void Animator::ResetTrigger(const std::string& name) { triggers_.erase(name); }

void Animator::Rebind() {
    Exit();
    bools_.clear();
    triggers_.clear();
    started_ = false;
}

void Animator::Play(const std::string& stateName) {
    if (!controller) return;
    const AnimatorState* s = controller->Find(stateName);
    if (!s) return;
    started_ = true;
    Exit();
    Enter(*s);
}

void Animator::OnEnable() { started_ = false; }

void Animator::OnDisable() {
    Exit();
    started_ = false;
}

void Animator::Update() { Advance((useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()) * speed); }

void Animator::Enter(const AnimatorState& state) {
    current_ = &state;
    info_ = {state.name, state.length, 0, state.loop};
    // Handlers may change the machine; work on copies.
    const auto behaviours = state.behaviours;
    const AnimatorStateInfo info = info_;
    for (auto& b : behaviours)
        if (b) b->OnStateEnter(*this, info, 0);
    StateEntered.Raise(info.name);
}

void Animator::Exit() {
    if (!current_) return;
    const auto behaviours = current_->behaviours;
    const AnimatorStateInfo info = info_;
    current_ = nullptr;
    for (auto& b : behaviours)
        if (b) b->OnStateExit(*this, info, 0);
    StateExited.Raise(info.name);
}

void Animator::Advance(float dt) {
    if (!controller || controller->states.empty()) return;
    if (!started_) {
        started_ = true;
        const AnimatorState* first =
            controller->defaultState.empty() ? &controller->states.front() : controller->Find(controller->defaultState);
        if (first) Enter(*first);
        return;
    }
    if (!current_) return;
    for (const auto& t : controller->transitions) {
        if ((!t.from.empty() && t.from != current_->name) || t.to == current_->name) continue;
        const bool triggered = t.value && triggers_.count(t.parameter) > 0;
        if (!triggered && GetBool(t.parameter) != t.value) continue;
        if (const AnimatorState* to = controller->Find(t.to)) {
            if (triggered) triggers_.erase(t.parameter);
            Exit();
            Enter(*to);
            return;
        }
    }
    if (dt <= 0) return;
    const float length = current_->length > 0 ? current_->length : 0.0001f;
    info_.normalizedTime += dt / length;
    if (!current_->loop && info_.normalizedTime >= 1 && !current_->next.empty()) {
        if (const AnimatorState* next = controller->Find(current_->next)) {
            Exit();
            Enter(*next);
        }
    }
}

}  // namespace Quillmoor::Platform
