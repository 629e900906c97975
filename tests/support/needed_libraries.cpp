/*
 * Walks the ELF headers of the objects already loaded and reads their dynamic sections from
 * memory. NeededStartingWith hands a Search to the loader's iterator, which calls ListNeeds once
 * per object to add matches. IsLoaded asks the loader directly instead.
 */
#include "support/needed_libraries.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

namespace TestSupport {

namespace {

// The two lists do not own their arrays, so a Search must not outlive the call that was given
// them.
struct Search {
    std::initializer_list<const char*> prefixes, own;
    std::vector<std::string> found;
};

int ListNeeds(dl_phdr_info* info, std::size_t, void* data) {
    auto& search = *static_cast<Search*>(data);
    const std::string object = info->dlpi_name ? info->dlpi_name : "";
    // A match anywhere in the path skips the object; returning 0 lets the walk go on to the next
    // one.
    for (const char* own : search.own)
        if (object.find(own) != std::string::npos) return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
        const auto* dyn = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
        // NEEDED entries hold offsets into the string table, so a first pass finds the table and a
        // second reads the names.
        const char* strings = nullptr;
        for (const auto* d = dyn; d->d_tag != DT_NULL; ++d)
            if (d->d_tag == DT_STRTAB)  // the loader has relocated it, except in the vDSO
                strings = reinterpret_cast<const char*>(d->d_un.d_ptr < info->dlpi_addr ? info->dlpi_addr + d->d_un.d_ptr
                                                                                         : d->d_un.d_ptr);
        if (!strings) continue;
        for (const auto* d = dyn; d->d_tag != DT_NULL; ++d) {
            if (d->d_tag != DT_NEEDED) continue;
            const std::string needed = strings + d->d_un.d_val;
            // A name is added once per matching prefix, so overlapping prefixes list it twice.
            for (const char* prefix : search.prefixes)
                if (needed.rfind(prefix, 0) == 0) search.found.push_back(object + " -> " + needed);
        }
    }
    return 0;
}

}  // namespace

std::vector<std::string> NeededStartingWith(std::initializer_list<const char*> prefixes,
                                            std::initializer_list<const char*> own) {
    Search search{prefixes, own, {}};
    dl_iterate_phdr(&ListNeeds, &search);
    return search.found;
}

bool IsLoaded(const char* soname) {
    // RTLD_NOLOAD yields a handle only for a library already present, but still takes a reference,
    // which dlclose gives back.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

}  // namespace TestSupport
