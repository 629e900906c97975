// A test program that dies of a fatal signal prints the dying thread's stack first: a rare crash
// on a loaded CI machine is otherwise only "SegFault" and a test name. The frames are the
// module's offsets (addr2line -Cfpe <program> <offset> names them against a build of the same
// commit). The sanitizer builds print their own report instead.

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUILL_CRASH_TRACE 0
#else
#define QUILL_CRASH_TRACE 1
#endif

// Linked in by name (-u), so the static library's object is kept though nothing calls it.
extern "C" void quill_test_crash_trace() {}

#if QUILL_CRASH_TRACE
namespace {

void CrashTraceWrite(const char* text) {
    const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

void CrashTraceOnSignal(int signal) {
    CrashTraceWrite("\n*** fatal signal ");
    char number[4] = {static_cast<char>('0' + signal / 10 % 10), static_cast<char>('0' + signal % 10), '\n', 0};
    CrashTraceWrite(number);
    CrashTraceWrite("*** stack of the thread that received it:\n");
    void* frames[64];
    const int n = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, n, STDERR_FILENO);
    // The handler was reset on entry: the same signal now ends the process as it would have.
    ::raise(signal);
}

struct CrashTraceInstaller {
    CrashTraceInstaller() {
        // backtrace loads its unwinder on first use, which must not happen inside the handler.
        void* warm[1];
        (void)::backtrace(warm, 1);
        // Its own stack, so a stack overflow still gets its trace.
        static char altStack[64 * 1024];
        stack_t ss{};
        ss.ss_sp = altStack;
        ss.ss_size = sizeof altStack;
        ::sigaltstack(&ss, nullptr);
        struct sigaction action {};
        action.sa_handler = CrashTraceOnSignal;
        action.sa_flags = SA_RESETHAND | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(signal, &action, nullptr);
    }
};

const CrashTraceInstaller crashTraceInstalled;

}  // namespace
#endif
#undef QUILL_CRASH_TRACE
