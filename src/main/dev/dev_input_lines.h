#pragma once
// Standard input's lines for developer runs, read on their own thread; a frame takes what arrived.
// The reader is left to end with the process (a blocked read cannot be interrupted portably).
//   StartDevInputReader() - starts the reader once per caller
//   DevInputLines::Take() - the lines that arrived since the last call, oldest first

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace Quillmoor::Main {

struct DevInputLines {
    std::mutex lock;
    std::deque<std::string> lines;
    std::atomic<bool> ended{false};

    std::deque<std::string> Take() {
        std::lock_guard<std::mutex> hold(lock);
        return std::exchange(lines, {});
    }
};

std::shared_ptr<DevInputLines> StartDevInputReader();

}  // namespace Quillmoor::Main
