/*
 * Turns points, block types and restrictions into MessagePack arrays and JSON objects and back.
 * MessagePack members are known by position, so each writer and its reader must agree on order and
 * count; JSON members are known by name and may be absent. The JSON readers go through the
 * ReadMember overloads, which assign a target only after the value has passed its checks. Readers
 * build a local record and return it at the end, so a SerializationError never leaves a caller
 * holding a half-read one.
 */
#include "match3/level/record_forms.h"

#include "core/serialization/serialization_error.h"

#include <limits>

namespace Quillmoor::Match3::Level {

using Serialization::SerializationError;

void WritePoint(MsgpackWriter& w, const Cells::Point& p) {
    w.Array(2);
    w.Int(p.x);
    w.Int(p.y);
}

// Both coordinates together take ten bytes here whatever their values, while WritePoint spends one
// byte each on numbers such as 3 and 7. The array layout is the same, which is why ReadPoint
// serves both forms.
void WritePointFixed(MsgpackWriter& w, const Cells::Point& p) {
    w.Array(2);
    w.FixInt32(p.x);
    w.FixInt32(p.y);
}

Cells::Point ReadPoint(const msgpack::object& o) {
    // A point has no empty state to stand for nil, so nil is an error here, unlike in
    // ReadRestriction, where it means no restriction.
    if (Serialization::IsNil(o)) throw SerializationError(kNilStructMessage);
    MsgpackArray a(o);
    return Cells::Point(Serialization::Int32At(a, 0), Serialization::Int32At(a, 1));
}

void WriteBlockType(MsgpackWriter& w, const BlockType& t) {
    w.Array(2);
    w.Str(t.id);
    w.Int(static_cast<std::int32_t>(t.color));
}

BlockType ReadBlockType(const msgpack::object& o) {
    if (Serialization::IsNil(o)) throw SerializationError(kNilStructMessage);
    MsgpackArray a(o);
    BlockType t;
    t.id = Serialization::StringAt(a, 0);
    auto color = Serialization::Int32At(a, 1);
    // Checked on the full int32 before the cast, so 256 or -1 is refused instead of becoming some
    // enum value.
    if (color < 0 || color > 255) throw SerializationError("MessagePack: block colour out of range");
    t.color = static_cast<BlockColor>(color);
    return t;
}

// No restriction is one nil in place of the whole array. Otherwise the header announces four
// elements, and exactly four must follow: locks, hit type, health, order.
void WriteRestriction(MsgpackWriter& w, const std::optional<Restriction>& r) {
    if (!r) {
        w.Nil();
        return;
    }
    w.Array(4);
    if (r->locks) {
        w.Array(static_cast<std::uint32_t>(r->locks->size()));
        for (auto& l : *r->locks) {
            w.Array(2);
            w.Int(static_cast<std::int32_t>(l.actionType));
            w.Int(static_cast<std::int32_t>(l.direction));
        }
    } else {
        // Nil fills the locks slot, so the hit type stays at position 1. It also keeps "no list"
        // apart from an empty list, which is written as an array of length 0.
        w.Nil();
    }
    w.Int(static_cast<std::int32_t>(r->hitType));
    w.Int(r->health);
    w.Int(r->order);
}

std::optional<Restriction> ReadRestriction(const msgpack::object& o) {
    if (Serialization::IsNil(o)) return std::nullopt;
    MsgpackArray a(o);
    Restriction r;
    // Makes a missing or nil slot 0 read as no list, whatever a new Restriction starts with.
    r.locks.reset();
    if (a.Has(0) && !Serialization::IsNil(a[0])) {
        MsgpackArray locks(a[0]);
        // The list is created before its elements are read, so an empty array comes back as an
        // empty list and not as nullopt.
        r.locks.emplace();
        r.locks->reserve(locks.Size());
        for (std::uint32_t i = 0; i < locks.Size(); ++i) {
            if (Serialization::IsNil(locks[i])) throw SerializationError(kNilStructMessage);
            MsgpackArray l(locks[i]);
            r.locks->push_back(Lock{static_cast<ActionType>(Serialization::Int32At(l, 0)),
                                    static_cast<Direction>(Serialization::Int32At(l, 1))});
        }
    }
    r.hitType = static_cast<HitType>(Serialization::Int32At(a, 1));
    r.health = Serialization::Int32At(a, 2);
    r.order = Serialization::Int32At(a, 3);
    return r;
}

// The ordered JSON type keeps insertion order, so x is written before y.
Json PointToJson(const Cells::Point& p) { return Json{{"x", p.x}, {"y", p.y}}; }

Cells::Point PointFromJson(const Json& j) {
    if (!j.is_object()) throw SerializationError("level JSON: a point must be an object");
    Cells::Point p;
    ReadMember(j, "x", p.x);
    ReadMember(j, "y", p.y);
    return Cells::Point(p.x, p.y);
}

// Absent text becomes JSON null and empty text stays "", so the optional ReadMember can tell the
// two apart again.
Json NullableString(const std::optional<std::string>& s) { return s ? Json(*s) : Json(nullptr); }

Json BlockTypeToJson(const BlockType& t) {
    return Json{{"id", NullableString(t.id)}, {"color", static_cast<std::int32_t>(t.color)}};
}

BlockType BlockTypeFromJson(const Json& j) {
    if (!j.is_object()) throw SerializationError("level JSON: a block type must be an object");
    BlockType t;
    ReadMember(j, "id", t.id);
    // A missing "color" therefore reads as 0, not as the colour a new BlockType starts with. The
    // wide integer also lets the range check run before the cast.
    std::int32_t color = 0;
    ReadMember(j, "color", color);
    if (color < 0 || color > 255) throw SerializationError("level JSON: block colour out of range");
    t.color = static_cast<BlockColor>(color);
    return t;
}

Json RestrictionToJson(const std::optional<Restriction>& r) {
    if (!r) return Json(nullptr);
    // Stays null when there is no lock list; an empty list becomes [], so RestrictionFromJson
    // restores the same state.
    Json locks = nullptr;
    if (r->locks) {
        locks = Json::array();
        for (auto& l : *r->locks)
            locks.push_back(Json{{"actionType", static_cast<std::int32_t>(l.actionType)},
                                 {"direction", static_cast<std::int32_t>(l.direction)}});
    }
    return Json{{"locks", locks},
                {"hitType", static_cast<std::int32_t>(r->hitType)},
                {"health", r->health},
                {"order", r->order}};
}

std::optional<Restriction> RestrictionFromJson(const Json& j) {
    if (j.is_null()) return std::nullopt;
    if (!j.is_object()) throw SerializationError("level JSON: a restriction must be an object");
    Restriction r;
    // Three cases differ: a missing "locks" keeps what a new Restriction holds, null clears the
    // list, and an array replaces it, even when empty.
    if (auto it = j.find("locks"); it != j.end()) {
        if (it->is_null()) {
            r.locks.reset();
        } else if (it->is_array()) {
            r.locks.emplace();
            for (auto& l : *it) {
                if (!l.is_object()) throw SerializationError("level JSON: a lock must be an object");
                // A fresh Lock for each element, so a member left out of one object gets the
                // type's default and not the value of the lock before it.
                Lock lock;
                ReadEnumMember(l, "actionType", lock.actionType);
                ReadEnumMember(l, "direction", lock.direction);
                r.locks->push_back(lock);
            }
        } else {
            throw SerializationError("level JSON: \"locks\" must be an array");
        }
    }
    ReadEnumMember(j, "hitType", r.hitType);
    ReadMember(j, "health", r.health);
    ReadMember(j, "order", r.order);
    return r;
}

std::int32_t JsonInt32(const Json& j, const char* what) {
    if (j.is_number_integer()) {
        auto v = j.get<std::int64_t>();
        if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
            return static_cast<std::int32_t>(v);
    } else if (j.is_number_unsigned()) {
        auto v = j.get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return static_cast<std::int32_t>(v);
    }
    // Texts such as "5" and floating-point numbers, even 1.0, end here, since nothing is converted
    // or rounded. The caller passes the member name so that the message points at the bad value.
    throw SerializationError(std::string("level JSON: \"") + what + "\" must be a 32-bit integer");
}

void ReadMember(const Json& j, const char* name, std::int32_t& out) {
    auto it = j.find(name);
    if (it == j.end()) return;
    out = JsonInt32(*it, name);
}

void ReadMember(const Json& j, const char* name, std::uint32_t& out) {
    auto it = j.find(name);
    if (it == j.end()) return;
    // The sign is tested before the value is read as unsigned, so -1 fails instead of wrapping to
    // a huge number. The 64-bit value is then compared with the 32-bit limit: 4294967295 passes,
    // 4294967296 does not.
    if (it->is_number_unsigned() || (it->is_number_integer() && it->get<std::int64_t>() >= 0)) {
        auto v = it->get<std::uint64_t>();
        if (v <= std::numeric_limits<std::uint32_t>::max()) {
            out = static_cast<std::uint32_t>(v);
            return;
        }
    }
    throw SerializationError(std::string("level JSON: \"") + name + "\" must be an unsigned 32-bit integer");
}

void ReadMember(const Json& j, const char* name, bool& out) {
    auto it = j.find(name);
    if (it == j.end()) return;
    if (!it->is_boolean()) throw SerializationError(std::string("level JSON: \"") + name + "\" must be a flag");
    out = it->get<bool>();
}

void ReadMember(const Json& j, const char* name, std::optional<std::string>& out) {
    auto it = j.find(name);
    if (it == j.end()) return;
    if (it->is_null()) {
        out.reset();
        return;
    }
    if (!it->is_string()) throw SerializationError(std::string("level JSON: \"") + name + "\" must be a text");
    out = it->get<std::string>();
}

void ReadMember(const Json& j, const char* name, std::string& out) {
    // Seeded with the current text so that a missing member changes nothing. An explicit null
    // empties the optional, and the target then becomes an empty string.
    std::optional<std::string> v = out;
    ReadMember(j, name, v);
    out = v.value_or(std::string());
}

}  // namespace Quillmoor::Match3::Level
