#include "match3/modules/module_codec.h"

#include "core/serialization/serialization_error.h"
#include "match3/level/record_forms.h"
#include "match3/modules/module_registry.h"

namespace Quillmoor::Match3::Cells::Modules {

using Serialization::MsgpackArray;
using Serialization::SerializationError;

void WriteModuleBody(Serialization::MsgpackWriter& w, const BaseModule& module) {
    w.Array(3 + module.StoredMemberCount());
    w.Str(module.id);
    w.Str(module.layerName);
    w.Int(module.order);
    module.WriteStoredMembers(w);
}

void WriteModuleUnion(Serialization::MsgpackWriter& w, const BaseModule* module) {
    auto key = module ? module->UnionKey() : std::nullopt;
    if (!key) {
        w.Nil();
        return;
    }
    w.Array(2);
    w.FixInt32(*key);
    WriteModuleBody(w, *module);
}

void ReadModuleBody(const msgpack::object& body, BaseModule& module) {
    MsgpackArray a(body);
    module.id = Serialization::StringAt(a, 0);
    module.layerName = Serialization::StringAt(a, 1);
    module.order = Serialization::Int32At(a, 2);
    module.ReadStoredMembers(a);
}

ModulePtr ReadModuleUnion(const msgpack::object& o) {
    if (Serialization::IsNil(o)) return nullptr;
    if (o.type != msgpack::type::ARRAY || o.via.array.size != 2) throw SerializationError(kInvalidUnionMessage);
    MsgpackArray a(o);
    auto key = Serialization::ReadInt32(a[0]);
    auto module = CreateModuleByKey(key);
    if (!module) return nullptr;  // an unknown kind: its body is skipped
    if (Serialization::IsNil(a[1])) return nullptr;
    ReadModuleBody(a[1], *module);
    return module;
}

nlohmann::ordered_json ModuleToJson(const BaseModule& module) {
    nlohmann::ordered_json j;
    j["type"] = module.type;
    j["id"] = Level::NullableString(module.id);
    j["layerName"] = Level::NullableString(module.layerName);
    j["order"] = module.order;
    module.WriteJsonMembers(j);
    j["view"] = nullptr;
    return j;
}

ModulePtr ModuleFromJson(const nlohmann::ordered_json& j) {
    if (j.is_null()) return nullptr;
    if (!j.is_object()) throw SerializationError("level JSON: a module must be an object");
    auto it = j.find("type");
    if (it == j.end()) throw SerializationError("level JSON: a module has no \"type\" member");
    std::string typeName = it->is_string() ? it->get<std::string>() : it->dump();
    auto module = CreateModuleByTypeName(typeName);
    if (!module)
        throw SerializationError("[custom json formatter][basemodule] Target module: " + typeName + " not found");
    Level::ReadMember(j, "id", module->id);
    Level::ReadMember(j, "layerName", module->layerName);
    Level::ReadMember(j, "order", module->order);
    module->ReadJsonMembers(j);
    return module;
}

}  // namespace Quillmoor::Match3::Cells::Modules
