#pragma once
// A module context whose modules can be written out: the live modules (keyed by run-time
// type) and a name-keyed map of them (keyed by the type's full name) that the stored forms
// carry. The order of the stored entries becomes the live order.

#include "core/di/context.h"
#include "core/serialization/msgpack_reader.h"
#include "core/serialization/msgpack_writer.h"
#include "core/util/ordered_slot_map.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace Quillmoor::Core::DI {

// Marks the modules a SerializableContext may write out.
class ISerializableModule : public IModule {};

class SerializableContext : public Context {
public:
    SerializableContext();
    explicit SerializableContext(std::shared_ptr<IModuleFactory> moduleFactory);

    // The modules keyed by their type's full name; the only member either stored form writes.
    Util::OrderedSlotMap<std::string, ModulePtr> serializedModules;

    // Fills serializedModules from the live modules, in live order. A module that is not
    // serialisable throws std::bad_cast's message as std::logic_error ("invalid cast").
    void Serialize();
    // Rebuilds the live modules from serializedModules, in its order. Two modules of one type
    // fail with the context's duplicate-key error; the ones added before it stay.
    void Deserialize();
};

using ModuleWriter = std::function<void(Serialization::MsgpackWriter&, const IModule&)>;
using ModuleReader = std::function<ModulePtr(const msgpack::object&)>;  // nullptr: leave the entry out
using ModuleToJson = std::function<nlohmann::ordered_json(const IModule&)>;
using ModuleFromJson = std::function<ModulePtr(const nlohmann::ordered_json&)>;

// MessagePack: nil for a missing context, else [ {fullName: module, ...} ].
void WriteSerializableContext(Serialization::MsgpackWriter& w, const SerializableContext* context,
                              const ModuleWriter& writeModule);
// A new context with its name-keyed map filled; live modules stay empty until Deserialize.
std::unique_ptr<SerializableContext> ReadSerializableContext(const msgpack::object& o, const ModuleReader& readModule);

// JSON: {"serializedModules": {fullName: module, ...}}; null for a missing context.
nlohmann::ordered_json SerializableContextToJson(const SerializableContext* context, const ModuleToJson& toJson);
std::unique_ptr<SerializableContext> SerializableContextFromJson(const nlohmann::ordered_json& j,
                                                                 const ModuleFromJson& fromJson);

}  // namespace Quillmoor::Core::DI
