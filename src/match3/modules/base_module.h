#pragma once
// The base of every cell content module (blocks, boosters, obstacles, floor markers), with
// the stored members every kind shares and the hooks the kinds fill in.

#include "core/serialization/serializable_context.h"
#include "match3/cells/enums.h"
#include "match3/views/i_module_view.h"
#include "platform/util/event.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Quillmoor::Serialization {
class MsgpackWriter;
class MsgpackArray;
}  // namespace Quillmoor::Serialization

namespace Quillmoor::Match3::Cells {
class Cell;
}

namespace Quillmoor::Match3::Cells::Modules {

class BaseModule;
using ModulePtr = std::shared_ptr<BaseModule>;
// Receives the module when the cell is to remove it, or nullptr when it stays.
using ModuleFinished = std::function<void(BaseModule*)>;

class BaseModule : public Core::DI::ISerializableModule, public std::enable_shared_from_this<BaseModule> {
public:
    virtual ~BaseModule() = default;
    BaseModule(const BaseModule&) = delete;
    BaseModule& operator=(const BaseModule&) = delete;

    // The class name without namespace ("BlockModule"); written in JSON only.
    std::string type;
    std::optional<std::string> id;
    std::optional<std::string> layerName;
    std::int32_t order = 0;
    std::shared_ptr<View::IModuleView> view;

    // Raised by InvokeClearEvent; goals and the board view count cleared modules through it.
    static Platform::Event<BaseModule*>& Cleared();

    virtual void SetView(std::shared_ptr<View::IModuleView> moduleView) { view = std::move(moduleView); }
    void Init() override {}
    void OnRegister(Core::DI::IContext&) override {}
    void Setup(const std::string& moduleId) {
        id = moduleId;
        OnSetup();
    }
    virtual void OnSetup() = 0;
    // Clears as far as `damage` reaches (a module may use some or all of it up).
    virtual void Clear(Cell& cell, std::int32_t& damage, HitType hitType, ModuleFinished onFinished) = 0;
    // Disposes the view; `view` keeps its value.
    virtual void Dispose() {
        if (view) view->Dispose();
    }

    static void InvokeClearEvent(BaseModule* module);

    // "Quillmoor.Match3.Cells.Modules.BlockModule": the key a stored cell files the module under.
    const std::string& FullTypeName() const;
    // The MessagePack union key, nothing for kinds a level cannot store.
    virtual std::optional<std::int32_t> UnionKey() const = 0;
    // The union key of the module's exact class (the cell container's index), -1 when the
    // class declares none of its own. Worked out once per module.
    std::int32_t ExactKind() const {
        if (_exactKind == kKindUnknown) _exactKind = ComputeExactKind();
        return _exactKind;
    }
    virtual std::int32_t ComputeExactKind() const { return -1; }

    // Stored members after id, layerName and order (array positions 3 and 4).
    virtual std::uint32_t StoredMemberCount() const { return 0; }
    virtual void WriteStoredMembers(Serialization::MsgpackWriter&) const {}
    virtual void ReadStoredMembers(const Serialization::MsgpackArray&) {}
    // The kind's JSON members (stored ones and public state); the reader takes back what it knows.
    virtual void WriteJsonMembers(nlohmann::ordered_json&) const {}
    virtual void ReadJsonMembers(const nlohmann::ordered_json&) {}

    std::string IdOrEmpty() const { return id ? *id : std::string(); }

protected:
    explicit BaseModule(std::string typeName) : type(std::move(typeName)) {}

private:
    static constexpr std::int32_t kKindUnknown = -2;
    mutable std::int32_t _exactKind = kKindUnknown;
};

// For tests and the reset point: drops every listener of the static module events.
void ResetModuleStatics();

}  // namespace Quillmoor::Match3::Cells::Modules
