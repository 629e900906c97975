/*
 * Keeps dlopen handles in the order they were opened and searches them in that order, so the first
 * library that has a name wins.
 */
#include "platform/util/shared_library.h"

#include <dlfcn.h>

namespace Quillmoor::Platform {

bool SharedLibrary::Open(const char* soname, std::string_view what, std::string& error) {
    if (count_ == kMaxHandles) {
        error = std::string(what) + ": too many libraries";
        return false;
    }
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Reading dlerror clears it, so the text is fetched once; it can be null, and then the
        // soname stands in.
        const char* why = dlerror();
        error = std::string(what) + " is not installed (" + (why ? why : soname) + ")";
        return false;
    }
    handles_[count_++] = handle;
    return true;
}

void* SharedLibrary::Find(const char* name, std::string_view what, std::string& error) const {
    for (int i = 0; i < count_; ++i)
        if (void* f = dlsym(handles_[i], name)) return f;
    error = std::string(what) + " lacks " + name;
    return nullptr;
}

}  // namespace Quillmoor::Platform
