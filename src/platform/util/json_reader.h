#pragma once
// A JSON reader for the hot event path: the same trees, types and verdicts as nlohmann's parser
// (byte order mark skipped, a repeated key keeps its first place and its last value), in a third
// of the time, with a nesting bound checked as it reads.

#include <nlohmann/json.hpp>

#include <string_view>

namespace Quillmoor::Platform {

// Reads `text` as one JSON value into `out`. False, with `out` untouched, for a text that is not
// JSON or nests objects and arrays deeper than `maxDepth`.
bool ParseJsonWithin(std::string_view text, int maxDepth, nlohmann::ordered_json& out);

}  // namespace Quillmoor::Platform
