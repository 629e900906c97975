#include "match3_view/module_views/obstacle_module_views.h"

#include "match3/cells/cell.h"
#include "match3/modules/feature_modules.h"
#include "match3_view/board/board_view.h"
#include "match3_view/effects/bucket_burst_effect.h"
#include "match3_view/effects/effect.h"
#include "match3_view/pieces/obstacle_shells.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/shortcuts.h"

#include <cctype>

namespace Quillmoor::Match3::View::Drawn {

namespace {
using Platform::SceneObject;
using Platform::Vector3;

std::string ColourName(BlockColor c) {
    std::string s = ToString(c);
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Calls `done` when the effect clears, or at once without one.
void ReportOnClear(Effect* effect, ViewCompletion done) {
    if (!done) return;
    if (!effect) {
        done();
        return;
    }
    effect->AddOnClear(std::move(done));
}
}  // namespace

// ---- buckets and flowers ----

void CollectorModuleView::SetShell(SceneObject* shell) {
    _shell = shell;
    _view = shell ? shell->GetComponent<CollectorShellView>() : nullptr;
}

CollectorShellView* CollectorModuleView::ShellView() const { return _view.Get(); }

void CollectorModuleView::ShowHealth(BlockColor color, std::int32_t health, bool active) {
    if (CollectorShellView* view = _view.Get()) view->Show(color, health);
    if (!active || !_layer) return;
    SceneObject* shell = _shell.Get();
    if (!shell) return;
    if (auto* burst = dynamic_cast<BucketBurstEffect*>(_layer->PlayEffect(shell->position(), "bucket-active")))
        burst->SetColor(color);
}

void CollectorModuleView::Clear(ViewCompletion onFinished) {
    if (onFinished) onFinished();
}

// ---- candle ----

void CandleModuleView::SetShell(SceneObject* shell) {
    _shell = shell;
    _candleView = shell ? shell->GetComponent<CandleView>() : nullptr;
    if (CandleView* view = _candleView.Get()) view->SetState(isOn);
}

void CandleModuleView::SetState(bool on) {
    if (!isOn && on) BoardView::PlayAudio("candle-on");
    isOn = on;
    if (CandleView* view = _candleView.Get()) view->SetState(on);
}

void CandleModuleView::Clear(ViewCompletion onFinished) {
    SceneObject* shell = _shell.Get();
    const Vector3 at = shell ? shell->position() : Vector3{};
    _candleView.Reset();
    _shell.Reset();
    IBoardLayer* layer = _layer;
    if (!layer) {
        if (onFinished) onFinished();
        return;
    }
    layer->Clear(this);
    ReportOnClear(AsDrawn(layer->PlayEffect(at, "clear-candle")), std::move(onFinished));
}

// ---- cannon ----

CannonModuleView::CannonModuleView(const Cells::Modules::BaseModule* module) : ObjectModuleView(module) {
    if (auto* cannon = dynamic_cast<const Cells::Modules::CannonModule*>(module)) _direction = cannon->direction;
}

void CannonModuleView::SetShell(SceneObject* shell) {
    _shell = shell;
    _cannonView = shell ? shell->GetComponentInChildren<CannonView>(true) : nullptr;
    if (CannonView* view = _cannonView.Get()) view->Face(_direction);
}

Effect* CannonModuleView::Ball() const { return cannonBallEffect.Get(); }

void CannonModuleView::Clear(ViewCompletion onFinished) {
    if (onFinished) onFinished();
}

void CannonModuleView::Fire(const std::vector<Cells::Cell*>& fireCells, std::function<void(Cells::Cell*)> perCell) {
    cells = fireCells;
    _onOneCellPassed = std::move(perCell);
    SceneObject* shell = _shell.Get();
    Effect* smoke = shell && _layer ? AsDrawn(_layer->PlayEffect(shell->position(), "cannon-fire-animation")) : nullptr;
    if (!smoke) {
        LaunchBall();
        return;
    }
    if (CannonView* barrel = _cannonView.Get()) smoke->sceneObject().SetLocalEulerAngles(barrel->sceneObject().localEulerAngles());
    cannonFireAnimation = smoke;
    Platform::Ref<Effect> ref(smoke);
    auto alive = _alive;
    smoke->AddOnClear([this, alive, ref] {
        if (!*alive) return;
        if (ref && _layer) _layer->ReleaseEffect(ref.Get());
        cannonFireAnimation.Reset();
        LaunchBall();
    });
}

void CannonModuleView::LaunchBall() {
    auto perCell = _onOneCellPassed;
    SceneObject* shell = _shell.Get();
    Effect* ball = shell && _layer ? AsDrawn(_layer->PlayEffect(shell->position(), "cannon-ball")) : nullptr;
    cannonBallEffect = ball;
    if (!ball) {
        // No ball to follow: every cell is passed at once.
        if (perCell)
            for (Cells::Cell* c : cells) perCell(c);
        return;
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        Cells::Cell* cell = cells[i];
        const Vector3 target = cell ? _layer->CellToWorld(cell->position) : ball->sceneObject().position();
        auto reported = std::make_shared<bool>(false);
        auto report = [perCell, cell, reported] {
            if (*reported) return;
            *reported = true;
            if (perCell) perCell(cell);
        };
        // Reported even when the ball goes first, so the shot never stalls.
        Platform::Tweens::Move(ball->sceneObject(), target, CellSeconds)
            .SetEase(Platform::Ease::Linear)
            .SetDelay(CellSeconds * static_cast<float>(i))
            .OnComplete(report)
            .OnKill(report);
    }
}

void CannonModuleView::ShowFireEnd(ViewCompletion onFireComplete) {
    Effect* ball = cannonBallEffect.Get();
    if (!ball) {
        Platform::Tweens::DelayedCall(FireEndSeconds, [onFireComplete] {
            if (onFireComplete) onFireComplete();
        });
        return;
    }
    auto reported = std::make_shared<bool>(false);
    auto report = [onFireComplete, reported] {
        if (*reported) return;
        *reported = true;
        if (onFireComplete) onFireComplete();
    };
    SceneObject& o = ball->sceneObject();
    Platform::Tweens::Move(o, o.position(), FireEndSeconds).OnComplete(report).OnKill(report);
}

void CannonModuleView::Dispose() {
    _onOneCellPassed = nullptr;
    cells.clear();
    ObjectModuleView::Dispose();
}

void CannonModuleView::FireComplete() {
    // The per-cell callback holds the cannon, which holds this view: let go once the shot is over.
    _onOneCellPassed = nullptr;
    cells.clear();
    Effect* ball = cannonBallEffect.Get();
    cannonBallEffect.Reset();
    if (ball && _layer) _layer->ReleaseEffect(ball);
}

// ---- lock quest ----

void LockModuleQuestView::SetShell(SceneObject* shell) {
    _shell = shell;
    _lockQuestView = shell ? shell->GetComponent<LockQuestView>() : nullptr;
    if (LockQuestView* view = _lockQuestView.Get()) {
        view->ResetLook();
        view->SetColor(_color);
        if (_count) view->SetCount(*_count);
    }
}

void LockModuleQuestView::SetCount(std::int32_t count) {
    _count = count;
    if (LockQuestView* view = _lockQuestView.Get()) view->SetCount(count);
}

void LockModuleQuestView::SetColor(BlockColor color) {
    _color = color;
    if (LockQuestView* view = _lockQuestView.Get()) view->SetColor(color);
}

void LockModuleQuestView::PlayCollectEffect() {
    SceneObject* shell = _shell.Get();
    if (!shell || !_layer) return;
    _layer->PlayEffect(shell->position(), "impact-lockQuest-" + ColourName(_color));
    LockQuestView* view = _lockQuestView.Get();
    auto* text = view ? view->textMeshComponent.Get() : nullptr;
    if (!text) return;
    SceneObject& count = text->sceneObject();
    const Vector3 start = view->startScale;
    Platform::Tweens::Kill(&count);
    count.SetLocalScale(start);
    Platform::Tweens::ShakeSettings shake;
    shake.strength = {1, 1, 1};
    shake.vibrato = 10;
    shake.randomness = 90;
    shake.fadeOut = true;
    Platform::Ref<SceneObject> ref(&count);
    Platform::Tweens::ShakeScale(count, ShakeSeconds, shake).OnComplete([ref, start] {
        if (SceneObject* c = ref.Get()) Platform::Tweens::Scale(*c, start, EaseBackSeconds).SetEase(Platform::Ease::OutQuad);
    });
}

void LockModuleQuestView::Clear(ViewCompletion onFinished) {
    SceneObject* shell = _shell.Get();
    const Vector3 at = shell ? shell->position() : Vector3{};
    _lockQuestView.Reset();
    _shell.Reset();
    IBoardLayer* layer = _layer;
    if (!layer) {
        if (onFinished) onFinished();
        return;
    }
    layer->Clear(this);
    Effect* effect = AsDrawn(layer->PlayEffect(at, "clear-lockQuest-" + ColourName(_color)));
    BoardView::PlayAudio("chain-lock-break");
    ReportOnClear(effect, std::move(onFinished));
}

// ---- exit ----

void ExitModuleView::Clear(ViewCompletion onFinished) {
    _shell.Reset();
    if (_layer) _layer->Clear(this);
    if (onFinished) onFinished();
}

}  // namespace Quillmoor::Match3::View::Drawn
