#pragma once
// The module views of the shell obstacles: buckets and flowers (their picture by colour and
// health), candles (lit or not), cannons (turned to their side, firing a ball along their line),
// lock quests (their count and colour) and exits. A clear whose effect the pools lack reports at
// once; the layer has logged the missing effect.

#include "match3/cells/enums.h"
#include "match3_view/effects/effect.h"
#include "match3_view/module_views/module_view.h"
#include "match3_view/pieces/obstacle_shells.h"

#include <functional>
#include <optional>
#include <vector>

namespace Quillmoor::Match3::View::Drawn {

// Buckets and flowers alike: the shell stays through the clear, until the view is disposed.
class CollectorModuleView : public ObjectModuleView {
public:
    using ObjectModuleView::ObjectModuleView;
    void SetShell(Platform::SceneObject* shell) override;
    void Clear(ViewCompletion onFinished) override;
    // Shows the picture of the colour and health; an active one plays "bucket-active" in its colour.
    void ShowHealth(BlockColor color, std::int32_t health, bool active);
    CollectorShellView* ShellView() const;

protected:
    Platform::Ref<CollectorShellView> _view;
};

class BucketModuleView : public CollectorModuleView, public View::IBucketModuleView {
public:
    using CollectorModuleView::CollectorModuleView;
    void SetHealth(BlockColor color, std::int32_t health, bool active) override { ShowHealth(color, health, active); }
};

class FlowerModuleView : public CollectorModuleView, public View::IFlowerModuleView {
public:
    using CollectorModuleView::CollectorModuleView;
    void SetHealth(BlockColor color, std::int32_t health, bool active) override { ShowHealth(color, health, active); }
};

class CandleModuleView : public ObjectModuleView, public View::ICandleModuleView {
public:
    using ObjectModuleView::ObjectModuleView;
    bool isOn = false;
    void SetShell(Platform::SceneObject* shell) override;
    void SetState(bool on) override;
    // Frees the shell, plays "clear-candle" where it stood and reports on that effect's clear.
    void Clear(ViewCompletion onFinished) override;
    CandleView* ShellView() const { return _candleView.Get(); }

private:
    Platform::Ref<CandleView> _candleView;
};

class CannonModuleView : public ObjectModuleView, public View::ICannonModuleView {
public:
    static constexpr float CellSeconds = 0.03f;
    static constexpr float FireEndSeconds = 0.2f;

    explicit CannonModuleView(const Cells::Modules::BaseModule* module);
    void SetShell(Platform::SceneObject* shell) override;
    void Clear(ViewCompletion onFinished) override;
    // The barrel's smoke, then the ball passes one cell every 0.03 s and reports each.
    void Fire(const std::vector<Cells::Cell*>& cells, std::function<void(Cells::Cell*)> perCell) override;
    void Dispose() override;
    void ShowFireEnd(ViewCompletion onFireComplete) override;
    void FireComplete() override;
    CannonView* ShellView() const { return _cannonView.Get(); }
    Effect* Ball() const;

private:
    void LaunchBall();
    Platform::Ref<CannonView> _cannonView;
    Direction _direction = Direction::None;
    std::vector<Cells::Cell*> cells;
    std::function<void(Cells::Cell*)> _onOneCellPassed;
    Platform::Ref<Effect> cannonFireAnimation;
    Platform::Ref<Effect> cannonBallEffect;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

public:
    ~CannonModuleView() override { *_alive = false; }
};

class LockModuleQuestView : public ObjectModuleView, public View::ILockModuleQuestView {
public:
    static constexpr float ShakeSeconds = 0.3f;
    static constexpr float EaseBackSeconds = 0.1f;

    using ObjectModuleView::ObjectModuleView;
    void SetShell(Platform::SceneObject* shell) override;
    void SetCount(std::int32_t count) override;
    void SetColor(BlockColor color) override;
    void PlayCollectEffect() override;
    void Clear(ViewCompletion onFinished) override;
    LockQuestView* ShellView() const { return _lockQuestView.Get(); }
    BlockColor Color() const { return _color; }

private:
    Platform::Ref<LockQuestView> _lockQuestView;
    BlockColor _color = BlockColor::None;
    std::optional<std::int32_t> _count;
};

class ExitModuleView : public ObjectModuleView, public View::IExitModuleView {
public:
    using ObjectModuleView::ObjectModuleView;
    void SetShell(Platform::SceneObject* shell) override { _shell = shell; }
    void Clear(ViewCompletion onFinished) override;
};

}  // namespace Quillmoor::Match3::View::Drawn
