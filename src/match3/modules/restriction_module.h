#pragma once
// Obstacles that carry a Restriction: covers (glass, wood and iron, grass, invisible blocker),
// collectors (bucket, flower), candles and locks, and how each takes a hit.

#include "match3/cells/restriction.h"
#include "match3/modules/base_module.h"
#include "match3/modules/module_identity.h"
#include "match3/views/i_module_views.h"

#include <vector>

namespace Quillmoor::Match3::Cells::Modules {

class RestrictionModule : public BaseModule {
public:
    RestrictionModule() : RestrictionModule("RestrictionModule") {}

    std::optional<Match3::Restriction> Restriction;

    void SetView(std::shared_ptr<View::IModuleView> moduleView) override;
    void OnSetup() override {}
    void Clear(Cell& cell, std::int32_t& damage, HitType hitType, ModuleFinished onFinished) override;

    // A hit type reaches the module when all its flags are among the restriction's.
    bool AcceptsHit(HitType hitType) const;
    std::int32_t Health() const { return Restriction ? Restriction->health : 1; }
    void SetHealthValue(std::int32_t health);
    // The damage the hit passes on to what lies below, after lowering the health.
    std::int32_t CalculateRemainingDamage(std::int32_t damage);
    // The id's last character tracks the health.
    void SetIdHealth(std::int32_t health);

    QUILL_CELL_MODULE(RestrictionModule, 0)
    std::uint32_t StoredMemberCount() const override { return 1; }
    void WriteStoredMembers(Serialization::MsgpackWriter& w) const override;
    void ReadStoredMembers(const Serialization::MsgpackArray& a) override;
    void WriteJsonMembers(nlohmann::ordered_json& j) const override;
    void ReadJsonMembers(const nlohmann::ordered_json& j) override;

protected:
    explicit RestrictionModule(std::string typeName) : BaseModule(std::move(typeName)) {}
    View::IRestrictionView* _restrictionView = nullptr;
};

class GlassModule : public RestrictionModule {
public:
    GlassModule() : RestrictionModule("GlassModule") {}
    QUILL_CELL_MODULE(GlassModule, 5)
};

class WoodIronModule : public RestrictionModule {
public:
    WoodIronModule() : RestrictionModule("WoodIronModule") {}
    QUILL_CELL_MODULE(WoodIronModule, 6)
};

class GrassModule : public RestrictionModule {
public:
    GrassModule() : RestrictionModule("GrassModule") {}
    QUILL_CELL_MODULE(GrassModule, 7)
};

class InvisibleBlocker : public RestrictionModule {
public:
    InvisibleBlocker() : RestrictionModule("InvisibleBlocker") {}
    void OnSetup() override {
        layerName = "cell";
        order = 0;
    }
    QUILL_CELL_MODULE(InvisibleBlocker, 4)
};

// A restriction with a colour as its second stored member.
class ColoredRestrictionModule : public RestrictionModule {
public:
    BlockColor color = BlockColor::None;
    std::uint32_t StoredMemberCount() const override { return 2; }
    void WriteStoredMembers(Serialization::MsgpackWriter& w) const override;
    void ReadStoredMembers(const Serialization::MsgpackArray& a) override;
    void WriteJsonMembers(nlohmann::ordered_json& j) const override;
    void ReadJsonMembers(const nlohmann::ordered_json& j) override;

protected:
    using RestrictionModule::RestrictionModule;
};

// Buckets and flowers: each accepted hit fills them by one, and every third fill activates them.
template <typename ViewT>
class CollectorModule : public ColoredRestrictionModule {
public:
    bool IsActive = false;
    void BurstComplete() { IsActive = false; }
    void SetView(std::shared_ptr<View::IModuleView> moduleView) override;
    void Clear(Cell& cell, std::int32_t& damage, HitType hitType, ModuleFinished onFinished) override;
    void WriteJsonMembers(nlohmann::ordered_json& j) const override;

protected:
    using ColoredRestrictionModule::ColoredRestrictionModule;
};

extern template class CollectorModule<View::IBucketModuleView>;
extern template class CollectorModule<View::IFlowerModuleView>;

class BucketModule : public CollectorModule<View::IBucketModuleView> {
public:
    BucketModule() : CollectorModule("BucketModule") {}
    QUILL_CELL_MODULE(BucketModule, 12)
};

class FlowerModule : public CollectorModule<View::IFlowerModuleView> {
public:
    FlowerModule() : CollectorModule("FlowerModule") {}
    QUILL_CELL_MODULE(FlowerModule, 19)
};

class LockModule : public ColoredRestrictionModule {
public:
    LockModule() : ColoredRestrictionModule("LockModule") {}
    // The damage the lock state gives once the lock's goal is done.
    static constexpr std::int32_t OpeningDamage = 10;
    void Clear(Cell& cell, std::int32_t& damage, HitType hitType, ModuleFinished onFinished) override;
    QUILL_CELL_MODULE(LockModule, 15)
};

class LockQuestModule : public ColoredRestrictionModule {
public:
    LockQuestModule() : ColoredRestrictionModule("LockQuestModule") {}
    std::int32_t Count = 0;     // locks still to open
    std::vector<Cell*> Cells;   // the lock cells it guards (set at board creation)

    bool AddCell(Cell* cell);
    void SetInitialCount(std::int32_t count) { Count = count; }
    void SetColor(BlockColor c) { color = c; }
    std::int32_t GetCellCount() const { return static_cast<std::int32_t>(Cells.size()); }
    void ReduceCount(std::int32_t n);
    void PlayCollectEffect();
    void SetView(std::shared_ptr<View::IModuleView> moduleView) override;
    void Clear(Cell& cell, std::int32_t& damage, HitType hitType, ModuleFinished onFinished) override;
    void WriteJsonMembers(nlohmann::ordered_json& j) const override;
    QUILL_CELL_MODULE(LockQuestModule, 16)
};

class CandleModule : public RestrictionModule {
public:
    CandleModule() : RestrictionModule("CandleModule") {}
    bool active = false;  // lit
    bool ReadyToClear = false;
    void SetReadyToClear() { ReadyToClear = true; }
    void SetView(std::shared_ptr<View::IModuleView> moduleView) override;
    void Clear(Cell& cell, std::int32_t& damage, HitType hitType, ModuleFinished onFinished) override;

private:
    ModuleFinished _pendingCompletion;

public:
    std::uint32_t StoredMemberCount() const override { return 2; }
    void WriteStoredMembers(Serialization::MsgpackWriter& w) const override;
    void ReadStoredMembers(const Serialization::MsgpackArray& a) override;
    void WriteJsonMembers(nlohmann::ordered_json& j) const override;
    void ReadJsonMembers(const nlohmann::ordered_json& j) override;
    QUILL_CELL_MODULE(CandleModule, 14)
};

}  // namespace Quillmoor::Match3::Cells::Modules
