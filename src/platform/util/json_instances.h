#pragma once
// The JSON library's classes are compiled once, in json_instances.cpp: without this every file
// that parses or writes JSON optimised and emitted its own copy of the parser, lexer and
// serializer, a quarter of a test file's build under the sanitizers. Inline members still inline.
// The precompiled headers bring this in after <nlohmann/json.hpp>; a file built without them
// makes its own copies as before, which the linker folds with these.
#include <string>

#include <nlohmann/json.hpp>

namespace Quillmoor::Platform::JsonInstances {
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;
using FromString = nlohmann::detail::iterator_input_adapter<std::string::const_iterator>;
using FromChars = nlohmann::detail::iterator_input_adapter<const char*>;
using FromStream = nlohmann::detail::input_stream_adapter;
} // namespace Quillmoor::Platform::JsonInstances

// `prefix` is `extern` for the declarations and empty for the one definition. The iterator
// classes are instantiated as const only: the mutable one cannot be instantiated whole.
#define QUILL_JSON_INSTANCES(prefix)                                                                \
    prefix template class nlohmann::basic_json<>;                                                   \
    prefix template class nlohmann::basic_json<nlohmann::ordered_map>;                              \
    QUILL_JSON_INSTANCES_OF(prefix, Quillmoor::Platform::JsonInstances::Json)                        \
    QUILL_JSON_INSTANCES_OF(prefix, Quillmoor::Platform::JsonInstances::OrderedJson)
#define QUILL_JSON_INSTANCES_OF(prefix, J)                                                          \
    prefix template class nlohmann::detail::serializer<J>;                                          \
    prefix template class nlohmann::detail::lexer<J, Quillmoor::Platform::JsonInstances::FromString>; \
    prefix template class nlohmann::detail::lexer<J, Quillmoor::Platform::JsonInstances::FromChars>; \
    prefix template class nlohmann::detail::lexer<J, Quillmoor::Platform::JsonInstances::FromStream>; \
    prefix template class nlohmann::detail::parser<J, Quillmoor::Platform::JsonInstances::FromString>; \
    prefix template class nlohmann::detail::parser<J, Quillmoor::Platform::JsonInstances::FromChars>; \
    prefix template class nlohmann::detail::parser<J, Quillmoor::Platform::JsonInstances::FromStream>; \
    prefix template class nlohmann::detail::json_sax_dom_parser<J>;                                 \
    prefix template class nlohmann::detail::json_sax_dom_callback_parser<J>;                        \
    prefix template class nlohmann::detail::iter_impl<const J>;

QUILL_JSON_INSTANCES(extern)
