#include "core/serialization/serializable_context.h"

#include "core/serialization/serialization_error.h"
#include "core/util/type_name.h"

namespace Quillmoor::Core::DI {

using Serialization::SerializationError;

SerializableContext::SerializableContext() : SerializableContext(std::make_shared<ModuleFactory>()) {}

SerializableContext::SerializableContext(std::shared_ptr<IModuleFactory> moduleFactory)
    : Context(std::move(moduleFactory)) {}

void SerializableContext::Serialize() {
    serializedModules.Clear();
    Modules.ForEach([this](const std::type_index& type, const ModulePtr& module) {
        const std::string& name = Util::TypeName::Full(type);
        if (name.empty()) throw std::logic_error("The module's type has no full name.");
        if (serializedModules.Contains(name)) return;
        if (!std::dynamic_pointer_cast<ISerializableModule>(module))
            throw std::logic_error("Unable to cast a module of type '" + name + "' to a serialisable module.");
        serializedModules.TryAdd(name, module);
    });
}

void SerializableContext::Deserialize() {
    Modules.Clear();
    std::vector<ModulePtr> ordered;
    serializedModules.ForEach([&ordered](const std::string&, const ModulePtr& m) { ordered.push_back(m); });
    for (auto& module : ordered)
        if (module) AddToMap(module);
}

void WriteSerializableContext(Serialization::MsgpackWriter& w, const SerializableContext* context,
                              const ModuleWriter& writeModule) {
    if (!context) {
        w.Nil();
        return;
    }
    w.Array(1);
    w.Map(static_cast<std::uint32_t>(context->serializedModules.Size()));
    context->serializedModules.ForEach([&](const std::string& name, const ModulePtr& module) {
        w.Str(name);
        if (module) writeModule(w, *module);
        else w.Nil();
    });
}

std::unique_ptr<SerializableContext> ReadSerializableContext(const msgpack::object& o, const ModuleReader& readModule) {
    if (Serialization::IsNil(o)) return nullptr;
    Serialization::MsgpackArray a(o);
    auto context = std::make_unique<SerializableContext>();
    if (!a.Has(0) || Serialization::IsNil(a[0])) return context;  // no map: an empty context
    const msgpack::object& map = a[0];
    if (map.type != msgpack::type::MAP) throw SerializationError("MessagePack: a cell's modules must be a map");
    for (std::uint32_t i = 0; i < map.via.map.size; ++i) {
        const auto& kv = map.via.map.ptr[i];
        auto key = Serialization::ReadNullableString(kv.key);
        if (!key) throw SerializationError("MessagePack: a module key is nil");
        ModulePtr module = readModule(kv.val);
        if (!module) continue;  // unknown kinds and nil modules are left out of the cell
        if (!context->serializedModules.TryAdd(*key, std::move(module)))
            throw SerializationError("An item with the same key has already been added. Key: " + *key);
    }
    return context;
}

nlohmann::ordered_json SerializableContextToJson(const SerializableContext* context, const ModuleToJson& toJson) {
    if (!context) return nullptr;
    nlohmann::ordered_json modules = nlohmann::ordered_json::object();
    context->serializedModules.ForEach([&](const std::string& name, const ModulePtr& module) {
        modules[name] = module ? toJson(*module) : nlohmann::ordered_json(nullptr);
    });
    nlohmann::ordered_json j;
    j["serializedModules"] = std::move(modules);
    return j;
}

std::unique_ptr<SerializableContext> SerializableContextFromJson(const nlohmann::ordered_json& j,
                                                                 const ModuleFromJson& fromJson) {
    if (j.is_null()) return nullptr;
    if (!j.is_object()) throw SerializationError("level JSON: a cell's context must be an object");
    auto context = std::make_unique<SerializableContext>();
    auto it = j.find("serializedModules");
    if (it == j.end() || it->is_null()) return context;
    if (!it->is_object()) throw SerializationError("level JSON: \"serializedModules\" must be an object");
    for (auto& [name, value] : it->items()) {
        ModulePtr module = fromJson(value);
        if (!module) continue;
        context->serializedModules.TryAdd(name, std::move(module));
    }
    return context;
}

}  // namespace Quillmoor::Core::DI
