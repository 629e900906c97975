#pragma once
// CurlLibrary: libcurl opened with dlopen when the first HTTP client is made, so a run that never
// speaks HTTP (and the start of every run) does without it and the ~20 shared objects it brings.
//   Get(), LoadError(): OnDemandLibrary (platform/util/shared_library.h).

#include <string>

#include "platform/util/shared_library.h"

// The type-checking macros would stand in for the table's members of the same names.
#ifndef CURL_DISABLE_TYPECHECK
#define CURL_DISABLE_TYPECHECK
#endif
#include <curl/curl.h>

namespace Quillmoor::Platform::Net {

#define QUILL_CURL_FUNCTIONS(X)                                                                        \
    X(curl_global_init) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_getinfo) X(curl_easy_cleanup) \
    X(curl_easy_strerror) X(curl_multi_init) X(curl_multi_cleanup) X(curl_multi_add_handle)            \
    X(curl_multi_remove_handle) X(curl_multi_perform) X(curl_multi_info_read) X(curl_multi_poll)       \
    X(curl_multi_wakeup) X(curl_slist_append) X(curl_slist_free_all)

struct CurlLibrary : OnDemandLibrary<CurlLibrary> {
    QUILL_CURL_FUNCTIONS(QUILL_LIBRARY_MEMBER)

    static bool Open(SharedLibrary& library, CurlLibrary& table, std::string& error);
};

}  // namespace Quillmoor::Platform::Net
