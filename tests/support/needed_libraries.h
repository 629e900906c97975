#pragma once
// What the objects loaded in this process name as NEEDED: a library opened with dlopen on
// demand must not come in by a link as well.

#include <initializer_list>
#include <string>
#include <vector>

namespace TestSupport {

// Each NEEDED name that starts with one of `prefixes`, as "object -> name"; objects whose own path
// holds one of `own` (the library's own family) are not asked.
std::vector<std::string> NeededStartingWith(std::initializer_list<const char*> prefixes,
                                            std::initializer_list<const char*> own);

// Whether `soname` is loaded in this process (without loading it).
bool IsLoaded(const char* soname);

}  // namespace TestSupport
