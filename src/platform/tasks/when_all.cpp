#include "platform/tasks/when_all.h"

namespace Quillmoor::Platform::detail {

std::shared_ptr<TaskState<void>> WhenAllCore(std::vector<std::shared_ptr<TaskStateBase>> states) {
    auto result = std::make_shared<TaskState<void>>();
    if (states.empty()) {
        result->SetValue();
        return result;
    }
    for (auto& s : states) {
        if (!s) throw std::invalid_argument("empty Task given to WhenAll");
    }
    auto remaining = std::make_shared<std::size_t>(states.size());
    auto all = std::make_shared<std::vector<std::shared_ptr<TaskStateBase>>>(states);
    for (auto& s : states) {
        s->AddContinuation([remaining, all, result] {
            if (--*remaining != 0) return;
            for (auto& t : *all) {
                if (t->status == TaskStatus::Faulted) {
                    for (auto& o : *all) o->observed = true;
                    result->Finish(TaskStatus::Faulted, t->error);
                    return;
                }
            }
            for (auto& t : *all) {
                if (t->status == TaskStatus::Canceled) {
                    result->Finish(TaskStatus::Canceled);
                    return;
                }
            }
            result->SetValue();
        });
    }
    return result;
}

std::shared_ptr<TaskState<std::size_t>> WhenAnyCore(std::vector<std::shared_ptr<TaskStateBase>> states) {
    if (states.empty()) throw std::invalid_argument("WhenAny needs at least one task");
    auto result = std::make_shared<TaskState<std::size_t>>();
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (!states[i]) throw std::invalid_argument("empty Task given to WhenAny");
        // Holds the result weakly: a pending loser must not keep the combined task alive forever.
        std::weak_ptr<TaskState<std::size_t>> weak = result;
        states[i]->AddContinuation([weak, i] {
            if (auto r = weak.lock()) r->SetValue(i);
        });
    }
    return result;
}

}  // namespace Quillmoor::Platform::detail
