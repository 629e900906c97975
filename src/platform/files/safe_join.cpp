/*
 * Checks a relative name segment by segment while building the joined path, and stops at the first
 * broken rule. The path is set only at the very end, so a refusal carries an error and no path.
 * The check is on text alone: the disk is not consulted and symbolic links are not resolved.
 */
#include "platform/files/safe_join.h"

namespace Quillmoor::Platform {

SafeJoinResult SafeJoin(const std::filesystem::path& base, std::string_view name) {
    SafeJoinResult result;
    if (name.empty()) {
        result.error = "empty name";
        return result;
    }
    if (name.find('\0') != std::string_view::npos) {
        result.error = "name contains a NUL byte";
        return result;
    }
    if (name.find('\\') != std::string_view::npos) {
        result.error = "name contains a backslash";
        return result;
    }
    if (name.front() == '/') {
        result.error = "absolute name";
        return result;
    }
    std::filesystem::path joined = base;
    bool any = false;
    size_t start = 0;
    // `<=` lets a trailing slash show as an empty segment: for "a/" the second round starts at 2,
    // the size, and is refused.
    while (start <= name.size()) {
        const size_t slash = name.find('/', start);
        const size_t end = slash == std::string_view::npos ? name.size() : slash;
        const std::string_view segment = name.substr(start, end - start);
        if (segment.empty()) {
            result.error = "empty path segment";
            return result;
        }
        if (segment == "..") {
            result.error = "parent segment \"..\"";
            return result;
        }
        if (segment != ".") {
            joined /= std::string(segment);
            any = true;
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    // Names such as "." or "./." add nothing, so the result would be the base itself.
    if (!any) {
        result.error = "name names the folder itself";
        return result;
    }
    result.path = std::move(joined);
    return result;
}

}  // namespace Quillmoor::Platform
