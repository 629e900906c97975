/*
 * Converts cells and sofas between memory and two stored forms, MessagePack and JSON. Each list
 * reader applies the size and nesting limits to the whole input, checks the entry count, and then
 * builds the entries in order; an exception on the way ends the read, so the caller gets no
 * partial list. Cells pass their modules through small adapters to the context functions, while
 * sofas go straight to the module codec.
 */
#include "match3/level/level_codec.h"

#include "core/serialization/msgpack_writer.h"
#include "core/serialization/serialization_error.h"
#include "match3/level/record_forms.h"
#include "match3/modules/feature_modules.h"
#include "match3/modules/module_codec.h"

namespace Quillmoor::Match3::Level {

using Serialization::MsgpackArray;
using Serialization::SerializationError;
namespace DI = Core::DI;
namespace M = Cells::Modules;

// One set of limits serves the whole unpack, so the array limit sized for the cell list, 64 * 64 =
// 4096, is also the one given for the arrays inside a cell.
Serialization::MsgpackLimits LevelLimits::Msgpack() {
    Serialization::MsgpackLimits l;
    l.array = kMaxCells;
    l.map = kMaxModulesPerCell;
    l.str = 4096;
    l.bin = 0;
    l.ext = 0;
    l.depth = 16;
    return l;
}

namespace {

void WriteModule(Serialization::MsgpackWriter& w, const DI::IModule& m) {
    // The pointer cast gives null for a module that is not a BaseModule, and that null goes on to
    // the union writer instead of throwing here.
    M::WriteModuleUnion(w, dynamic_cast<const M::BaseModule*>(&m));
}

DI::ModulePtr ReadModule(const msgpack::object& o) { return M::ReadModuleUnion(o); }

nlohmann::ordered_json ModuleJson(const DI::IModule& m) {
    auto* base = dynamic_cast<const M::BaseModule*>(&m);
    return base ? M::ModuleToJson(*base) : nlohmann::ordered_json(nullptr);
}

DI::ModulePtr ModuleFromJsonValue(const nlohmann::ordered_json& j) { return M::ModuleFromJson(j); }

void CheckCount(std::size_t n) {
    if (n > LevelLimits::kMaxCells) throw SerializationError("level: too many cells");
}

}  // namespace

nlohmann::ordered_json ParseLimitedJson(const std::string& text) {
    if (text.size() > LevelLimits::kMaxTextBytes) throw SerializationError("level JSON: text too large");
    try {
        return nlohmann::ordered_json::parse(text, [](int depth, nlohmann::ordered_json::parse_event_t,
                                                      nlohmann::ordered_json&) {
            // Depth counts the containers around a value: inside 16 it passes, inside 17 it
            // throws. Throwing from the callback stops the parse at once, and the catch below
            // takes the library's own exceptions, so this message is not rewrapped.
            if (depth > LevelLimits::kMaxJsonDepth) throw SerializationError("level JSON: nested too deeply");
            return true;
        });
    } catch (const nlohmann::ordered_json::exception& e) {
        throw SerializationError(std::string("level JSON: malformed text (") + e.what() + ")");
    }
}

void WriteCellData(Serialization::MsgpackWriter& w, const Cells::CellData& cell) {
    // The slot numbers are the format: ReadCellData skips slot 0 and takes the position from slot
    // 1 and the context from slot 2, so reordering these writes breaks stored cells.
    w.Array(3);
    w.Nil();
    WritePoint(w, cell.position);
    DI::WriteSerializableContext(w, cell.context.get(), WriteModule);
}

Cells::CellData ReadCellData(const msgpack::object& o) {
    if (Serialization::IsNil(o)) throw SerializationError("level: a cell is nil");
    MsgpackArray a(o);
    Cells::CellData cell;
    // A slot that Has does not report leaves its field at the default, which for the context is
    // null.
    if (a.Has(1)) cell.position = ReadPoint(a[1]);
    if (a.Has(2)) cell.context = DI::ReadSerializableContext(a[2], ReadModule);
    return cell;
}

nlohmann::ordered_json CellDataToJson(const Cells::CellData& cell) {
    nlohmann::ordered_json j;
    j["position"] = PointToJson(cell.position);
    j["context"] = DI::SerializableContextToJson(cell.context.get(), ModuleJson);
    return j;
}

Cells::CellData CellDataFromJson(const nlohmann::ordered_json& j) {
    if (!j.is_object()) throw SerializationError("level JSON: a cell must be an object");
    Cells::CellData cell;
    if (auto it = j.find("position"); it != j.end()) {
        // A missing position keeps the default, but an explicit null is refused, because Point is
        // a plain value with no null state.
        if (it->is_null()) throw SerializationError(kNilStructMessage);
        cell.position = PointFromJson(*it);
    }
    if (auto it = j.find("context"); it != j.end()) cell.context = DI::SerializableContextFromJson(*it, ModuleFromJsonValue);
    return cell;
}

std::vector<std::uint8_t> CellsToMsgpack(const std::vector<Cells::CellData>& cells) {
    Serialization::MsgpackWriter w;
    // The header promises this many values, so each cell must write exactly one array after it.
    w.Array(static_cast<std::uint32_t>(cells.size()));
    for (auto& c : cells) WriteCellData(w, c);
    return w.Bytes();
}

std::vector<Cells::CellData> CellsFromMsgpack(const std::vector<std::uint8_t>& bytes) {
    // The unpacked objects belong to the handle, so it has to stay in scope until the last cell is
    // built.
    auto handle = Serialization::UnpackLimited(bytes, LevelLimits::Msgpack());
    MsgpackArray a(handle.get());
    // Must come before the reserve, so that an excessive count is refused before memory is set
    // aside for it.
    CheckCount(a.Size());
    std::vector<Cells::CellData> cells;
    cells.reserve(a.Size());
    for (std::uint32_t i = 0; i < a.Size(); ++i) cells.push_back(ReadCellData(a[i]));
    return cells;
}

std::string CellsToJson(const std::vector<Cells::CellData>& cells) {
    nlohmann::ordered_json arr = nlohmann::ordered_json::array();
    for (auto& c : cells) arr.push_back(CellDataToJson(c));
    return arr.dump(2);
}

std::vector<Cells::CellData> CellsFromJson(const std::string& text) {
    auto j = ParseLimitedJson(text);
    if (!j.is_array()) throw SerializationError("level JSON: the cells must be an array");
    CheckCount(j.size());
    std::vector<Cells::CellData> cells;
    cells.reserve(j.size());
    for (auto& c : j) cells.push_back(CellDataFromJson(c));
    return cells;
}

std::vector<std::uint8_t> SofasToMsgpack(const SofaList& sofas) {
    Serialization::MsgpackWriter w;
    w.Array(static_cast<std::uint32_t>(sofas.size()));
    for (auto& s : sofas) {
        // A null sofa still fills its slot, which keeps the count in the header true. The reader
        // drops nil entries, so sofa, null, sofa comes back as two sofas.
        if (s) M::WriteModuleBody(w, *s);
        else w.Nil();
    }
    return w.Bytes();
}

SofaList SofasFromMsgpack(const std::vector<std::uint8_t>& bytes) {
    auto handle = Serialization::UnpackLimited(bytes, LevelLimits::Msgpack());
    MsgpackArray a(handle.get());
    CheckCount(a.Size());
    SofaList sofas;
    for (std::uint32_t i = 0; i < a.Size(); ++i) {
        if (Serialization::IsNil(a[i])) continue;
        // The type is fixed here and not taken from the entry, matching the bare body that
        // SofasToMsgpack writes.
        auto sofa = std::make_shared<BoardModules::SofaModule>();
        M::ReadModuleBody(a[i], *sofa);
        sofas.push_back(std::move(sofa));
    }
    return sofas;
}

std::string SofasToJson(const SofaList& sofas) {
    nlohmann::ordered_json arr = nlohmann::ordered_json::array();
    for (auto& s : sofas) arr.push_back(s ? M::ModuleToJson(*s) : nlohmann::ordered_json(nullptr));
    return arr.dump();
}

SofaList SofasFromJson(const std::string& text) {
    auto j = ParseLimitedJson(text);
    if (!j.is_array()) throw SerializationError("level JSON: the sofas must be an array");
    CheckCount(j.size());
    SofaList sofas;
    for (auto& s : j) {
        auto module = M::ModuleFromJson(s);
        if (!module) continue;
        // The general reader can return other module types, so the cast confirms a sofa. It leaves
        // the source pointer intact, which lets the refusal name the type found.
        auto sofa = std::dynamic_pointer_cast<BoardModules::SofaModule>(module);
        if (!sofa) throw SerializationError("level JSON: a sofa entry is a " + module->type);
        sofas.push_back(std::move(sofa));
    }
    return sofas;
}

}  // namespace Quillmoor::Match3::Level
