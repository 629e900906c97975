/*
 * Opens libcurl, fills the function table and runs its global start-up, returning false with a
 * reason in `error` on failure.
 */
#include "platform/net/curl_library.h"

namespace Quillmoor::Platform::Net {

bool CurlLibrary::Open(SharedLibrary& library, CurlLibrary& table, std::string& error) {
    // Every libcurl since 7.16 keeps this soname.
    constexpr std::string_view what = "libcurl";
    if (!library.Open("libcurl.so.4", what, error)) return false;
    QUILL_CURL_FUNCTIONS(QUILL_LIBRARY_LOOKUP)
    if (table.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        error = "libcurl did not start";
        return false;
    }
    return true;
}

}  // namespace Quillmoor::Platform::Net
