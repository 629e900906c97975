#pragma once
// The stored forms of the small value records of a level (Point, BlockType, Lock,
// Restriction) in MessagePack and JSON.

#include "core/serialization/msgpack_reader.h"
#include "core/serialization/msgpack_writer.h"
#include "match3/cells/block_type.h"
#include "match3/cells/point.h"
#include "match3/cells/restriction.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace Quillmoor::Match3::Level {

using Json = nlohmann::ordered_json;
using Serialization::MsgpackArray;
using Serialization::MsgpackWriter;

// Point: [x, y] in the shortest integer forms.
void WritePoint(MsgpackWriter& w, const Cells::Point& p);
// Nil fails with "typecode is null, struct not supported"; extra elements are skipped.
Cells::Point ReadPoint(const msgpack::object& o);
// The in-house form: both coordinates as fixed five-byte int32 values. Reads as ReadPoint.
void WritePointFixed(MsgpackWriter& w, const Cells::Point& p);

void WriteBlockType(MsgpackWriter& w, const BlockType& t);
BlockType ReadBlockType(const msgpack::object& o);
void WriteRestriction(MsgpackWriter& w, const std::optional<Restriction>& r);
std::optional<Restriction> ReadRestriction(const msgpack::object& o);

Json PointToJson(const Cells::Point& p);
Cells::Point PointFromJson(const Json& j);
Json BlockTypeToJson(const BlockType& t);
BlockType BlockTypeFromJson(const Json& j);
Json RestrictionToJson(const std::optional<Restriction>& r);
std::optional<Restriction> RestrictionFromJson(const Json& j);
Json NullableString(const std::optional<std::string>& s);

// JSON member readers: a member that is missing leaves the target unchanged; a member of the
// wrong type fails with a SerializationError naming it.
void ReadMember(const Json& j, const char* name, std::int32_t& out);
void ReadMember(const Json& j, const char* name, std::uint32_t& out);
void ReadMember(const Json& j, const char* name, bool& out);
void ReadMember(const Json& j, const char* name, std::optional<std::string>& out);
void ReadMember(const Json& j, const char* name, std::string& out);
std::int32_t JsonInt32(const Json& j, const char* what);

template <typename E>
void ReadEnumMember(const Json& j, const char* name, E& out) {
    std::int32_t v = static_cast<std::int32_t>(out);
    ReadMember(j, name, v);
    out = static_cast<E>(v);
}

// The literal message the stores use when a value type is nil.
inline constexpr const char* kNilStructMessage = "typecode is null, struct not supported";

}  // namespace Quillmoor::Match3::Level
