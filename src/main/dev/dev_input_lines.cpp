/*
 * Fills a shared line queue from standard input on a detached thread; the thread and the caller
 * each hold a reference, so the queue outlives whichever finishes first.
 */
#include "main/dev/dev_input_lines.h"

#include <iostream>
#include <thread>

namespace Quillmoor::Main {

std::shared_ptr<DevInputLines> StartDevInputReader() {
    auto input = std::make_shared<DevInputLines>();
    std::thread([input] {
        for (std::string line; std::getline(std::cin, line);) {
            std::lock_guard<std::mutex> hold(input->lock);
            input->lines.push_back(std::move(line));
        }
        // Set after the last push, so a caller that sees it true and then takes the lines misses
        // none.
        input->ended = true;
    }).detach();
    return input;
}

}  // namespace Quillmoor::Main
