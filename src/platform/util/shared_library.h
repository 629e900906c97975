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

// A table of one library's functions, opened when it is first asked for (once per process, the
// libraries kept open: callers may run on other threads until exit). `Table` derives from this,
// has a member per function (QUILL_LIBRARY_MEMBER) and defines
//   static bool Open(SharedLibrary& library, Table& table, std::string& error)
// which opens the libraries and fills the table (QUILL_LIBRARY_LOOKUP), true when all is there.
//   Get() -> the table, or nullptr when a library or a function is missing (the reason in
//   LoadError()).
template <class Table>
struct OnDemandLibrary {
    static const Table* Get() { return Loaded().ok ? &Loaded().table : nullptr; }
    static std::string LoadError() { return Loaded().error; }

private:
    struct State {
        SharedLibrary library;
        Table table;
        std::string error;
        bool ok = false;
        State() { ok = Table::Open(library, table, error); }
    };
    static const State& Loaded() {
        static const State state;
        return state;
    }
};

// A table member: a pointer of the function's own type.
#define QUILL_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;
// In an Open: looks `name` up into the table, returning false when it is missing (with `what`
// naming the library in the error).
#define QUILL_LIBRARY_LOOKUP(name) \
    if (!library.Find(table.name, #name, what, error)) return false;

}  // namespace Quillmoor::Platform
