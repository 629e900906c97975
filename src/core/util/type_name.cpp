/*
 * Turns a type into its printed names: Lookup finds or builds the cache entry, Make splits the
 * name that Demangle returns, and both public methods hand out references into that entry.
 */
#include "core/util/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace Quillmoor::Core::Util {
namespace {

struct Names {
    std::string full;
    std::string shortName;
};

std::string Demangle(const char* mangled) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. On failure
    // the raw name is used.
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(mangled);
}

Names Make(std::type_index type) {
    std::string cpp = Demangle(type.name());
    Names n;
    // "::" outside template arguments becomes "."; the short name is the last segment.
    int depth = 0;
    // Position in the full name, not in cpp, because "::" shrinks to one character. "A::Box<B::C>"
    // gives full "A.Box<B::C>" and short "Box".
    std::size_t lastSegment = 0;
    for (std::size_t i = 0; i < cpp.size(); ++i) {
        const char c = cpp[i];
        if (c == '<') ++depth;
        if (c == '>') --depth;
        if (depth == 0 && c == ':' && i + 1 < cpp.size() && cpp[i + 1] == ':') {
            n.full += '.';
            ++i;
            lastSegment = n.full.size();
            continue;
        }
        n.full += c;
    }
    n.shortName = n.full.substr(lastSegment);
    if (auto lt = n.shortName.find('<'); lt != std::string::npos) n.shortName.resize(lt);
    return n;
}

const Names& Lookup(std::type_index type) {
    static std::mutex sync;
    // Entries are never removed or replaced, so the returned references stay valid after the lock
    // is released.
    static std::map<std::type_index, std::unique_ptr<Names>> cache;
    std::lock_guard lock(sync);
    auto& slot = cache[type];
    if (!slot) slot = std::make_unique<Names>(Make(type));
    return *slot;
}

}  // namespace

const std::string& TypeName::Full(std::type_index type) { return Lookup(type).full; }
const std::string& TypeName::Short(std::type_index type) { return Lookup(type).shortName; }

}  // namespace Quillmoor::Core::Util
