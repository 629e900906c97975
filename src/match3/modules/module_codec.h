#pragma once
// A module in its stored forms: the MessagePack union [key, body] and the JSON object with
// its "type" member.

#include "core/serialization/msgpack_reader.h"
#include "core/serialization/msgpack_writer.h"
#include "match3/modules/base_module.h"

#include <nlohmann/json.hpp>

namespace Quillmoor::Match3::Cells::Modules {

inline constexpr const char* kInvalidUnionMessage =
    "Invalid Union data was detected. Type:global::Quillmoor.Match3.Cells.Modules.BaseModule";

// Body: [id, layerName, order, members...]. A kind without a union key is written as nil.
void WriteModuleBody(Serialization::MsgpackWriter& w, const BaseModule& module);
void WriteModuleUnion(Serialization::MsgpackWriter& w, const BaseModule* module);
// Reads a body into a module made by the caller; every known member is assigned.
void ReadModuleBody(const msgpack::object& body, BaseModule& module);
// nullptr for nil or a key without a class; throws for a union that is not a pair.
ModulePtr ReadModuleUnion(const msgpack::object& o);

nlohmann::ordered_json ModuleToJson(const BaseModule& module);
// Fails with "[custom json formatter][basemodule] Target module: X not found" for an unknown type.
ModulePtr ModuleFromJson(const nlohmann::ordered_json& j);

}  // namespace Quillmoor::Match3::Cells::Modules
