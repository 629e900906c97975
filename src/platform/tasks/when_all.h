#pragma once
// Combinators over tasks.
//   WhenAll(tasks)     - ends when every task has ended: Faulted with the first failure (in the given
//                        order) if any failed, else Canceled if any was canceled, else Succeeded
//                        (Task<std::vector<T>> of the results, in order, for typed tasks)
//   WhenAny(tasks)     - ends as soon as one task ends, with that task's index (whatever its outcome)
// Also variadic forms over tasks of mixed types: WhenAll(a, b, c) -> Task<void>, WhenAny(a, b) -> index.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/tasks/task.h"

namespace Quillmoor::Platform {

namespace detail {
std::shared_ptr<TaskState<void>> WhenAllCore(std::vector<std::shared_ptr<TaskStateBase>> states);
std::shared_ptr<TaskState<std::size_t>> WhenAnyCore(std::vector<std::shared_ptr<TaskStateBase>> states);

template <typename T>
std::vector<std::shared_ptr<TaskStateBase>> StatesOf(const std::vector<Task<T>>& tasks) {
    std::vector<std::shared_ptr<TaskStateBase>> out;
    out.reserve(tasks.size());
    for (auto& t : tasks) {
        if (!t.IsValid()) throw std::invalid_argument("empty Task given to WhenAll/WhenAny");
        out.push_back(t.GetState());
    }
    return out;
}
}  // namespace detail

inline Task<void> WhenAll(const std::vector<Task<void>>& tasks) {
    return Task<void>(detail::WhenAllCore(detail::StatesOf(tasks)));
}

template <typename T>
Task<std::vector<T>> WhenAll(const std::vector<Task<T>>& tasks) {
    auto core = detail::WhenAllCore(detail::StatesOf(tasks));
    auto result = std::make_shared<detail::TaskState<std::vector<T>>>();
    core->AddContinuation([core, tasks, result] {
        if (core->status == TaskStatus::Succeeded) {
            std::vector<T> values;
            values.reserve(tasks.size());
            for (auto& t : tasks) values.push_back(*t.GetState()->value);
            result->SetValue(std::move(values));
        } else {
            core->observed = true;
            result->Finish(core->status, core->error);
        }
    });
    return Task<std::vector<T>>(result);
}

template <typename... Ts>
Task<void> WhenAll(const Task<Ts>&... tasks) {
    std::vector<std::shared_ptr<detail::TaskStateBase>> states;
    (states.push_back(tasks.GetState()), ...);
    return Task<void>(detail::WhenAllCore(std::move(states)));
}

template <typename T>
Task<std::size_t> WhenAny(const std::vector<Task<T>>& tasks) {
    return Task<std::size_t>(detail::WhenAnyCore(detail::StatesOf(tasks)));
}

template <typename... Ts>
Task<std::size_t> WhenAny(const Task<Ts>&... tasks) {
    std::vector<std::shared_ptr<detail::TaskStateBase>> states;
    (states.push_back(tasks.GetState()), ...);
    return Task<std::size_t>(detail::WhenAnyCore(std::move(states)));
}

}  // namespace Quillmoor::Platform
