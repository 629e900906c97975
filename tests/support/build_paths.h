#pragma once
// Paths of the source and build folders for tests and benchmarks. The compile flags carry them
// relative to the build folder and they are resolved here from the program's own place (every
// test and benchmark program sits at the top of the build folder), so the flags read the same in
// every clone and the compiler cache serves one clone's objects to the next.

#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace TestSupport {

// `relative` resolved against the folder of the running program; the text lives as long as
// the program.
inline const char* BuildRelativePath(const char* relative) {
    static std::mutex mutex;
    static std::map<std::string, std::string> resolved;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = resolved.find(relative);
    if (found != resolved.end()) return found->second.c_str();
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::filesystem::path base = ec ? std::filesystem::current_path() : self.parent_path();
    std::filesystem::path full = (base / relative).lexically_normal();
    std::string text = full.string();
    if (text.size() > 1 && text.back() == '/') text.pop_back();
    return resolved.emplace(relative, std::move(text)).first->second.c_str();
}

}  // namespace TestSupport
