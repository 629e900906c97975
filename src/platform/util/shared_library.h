#pragma once

#include <string>
#include <string_view>

namespace Quillmoor::Platform {

// A library the game opens only when it first needs it, so a start that never uses it never
// pays the loader for it. Handles stay open for the process.
class SharedLibrary {
public:
    // Opens `soname`; false with `error` saying that `what` is not installed.
    bool Open(const char* soname, std::string_view what, std::string& error);
    // The function `name` from any library opened so far; null with `error` naming it.
    void* Find(const char* name, std::string_view what, std::string& error) const;
    // The same, into a function pointer of the declared type: false when it is missing.
    template <class F>
    bool Find(F*& slot, const char* name, std::string_view what, std::string& error) const {
        slot = reinterpret_cast<F*>(Find(name, what, error));
        return slot != nullptr;
    }

private:
    static constexpr int kMaxHandles = 4;
    void* handles_[kMaxHandles] = {};
    int count_ = 0;
};

}  // namespace Quillmoor::Platform
