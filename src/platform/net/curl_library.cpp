#include "platform/net/curl_library.h"

#include "platform/util/shared_library.h"

namespace Quillmoor::Platform::Net {

namespace {

// Every libcurl since 7.16 keeps this soname.
constexpr const char* kSoname = "libcurl.so.4";

struct Loaded {
    // Kept open for the process: the client's worker may run until exit.
    SharedLibrary library;
    CurlLibrary table;
    std::string error;
    bool ok = false;

    Loaded() {
        if (!library.Open(kSoname, "libcurl", error)) return;
#define QUILL_CURL_LOOKUP(name)                                                                 \
    table.name = reinterpret_cast<decltype(table.name)>(library.Find(#name, "libcurl", error)); \
    if (!table.name) return;
        QUILL_CURL_FUNCTIONS(QUILL_CURL_LOOKUP)
#undef QUILL_CURL_LOOKUP
        ok = table.curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!ok) error = "libcurl did not start";
    }
};

const Loaded& Library() {
    static const Loaded loaded;
    return loaded;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get() { return Library().ok ? &Library().table : nullptr; }

std::string CurlLibrary::LoadError() { return Library().error; }

}  // namespace Quillmoor::Platform::Net
