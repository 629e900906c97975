/*
 * Draws a room's progress bar and animates it when a decoration is added. Init works out the fill,
 * the preview and the markers, and has to run before a fill because the preview becomes the fill's
 * target. FillUpBarAndPrizeSequence stores that target and the callback, and Update moves the bar
 * frame by frame; a stored callback is what marks a fill as running.
 */
#include "home_design/stage_selection/stage_prize_progress_ui.h"

#include <algorithm>

#include "core/startup/startup_art.h"
#include "home_design/home_trace.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using namespace Platform::UI;
using Controllers::StartupArt;

void PrizeIndicator::Init(const std::string& sprite) {
    _sprite = sprite;
    if (auto* img = _image.Get(); img && !sprite.empty()) img->SetSprite(StartupArt::Sprite(sprite, 64, 64));
}

// The value is stored even without an image, since Update animates from _fill and not from what is
// drawn.
void StagePrizeProgressUI::SetFill(float v) {
    _fill = v;
    if (auto* img = _progressBarFill.Get()) img->SetFillAmount(v);
}

void StagePrizeProgressUI::SetCount(const std::string& text) {
    _countText = text;
    if (auto* t = _numberOfCompletedText.Get()) t->SetText(text);
}

void StagePrizeProgressUI::Init(int done, int total,
                                const std::vector<Profile::StageProgressPrizeData>& prizes,
                                bool purchasedBefore) {
    _decorsCompleted = done;
    _totalDecors = total;
    SetCount(std::to_string(done) + "/" + std::to_string(total));
    // A room without spots shows an empty bar rather than dividing by zero.
    const float share = total > 0 ? static_cast<float>(done) / static_cast<float>(total) : 0.f;
    SetFill(share);
    // With 3 of 8 done the fill is 0.375 and the preview 0.5; if the spot was purchased before,
    // the preview stays at 0.375.
    _previewFill = share + (!purchasedBefore && total > 0 ? 1.f / static_cast<float>(total) : 0.f);
    if (auto* img = _progressBarFillPreview.Get()) img->SetFillAmount(_previewFill);

    // Old markers go before the early return below, so a repeated Init neither doubles them nor
    // leaves stale ones.
    for (auto& marker : _prizeIndicators)
        if (auto* m = marker.Get()) DestroyImmediate(m->sceneObject());
    _prizeIndicators.clear();
    RectTransform* strip = _prizeTransform.Get();
    if (!strip || total <= 0) return;
    // Marker positions are fixed from this width, so the strip needs its final size before Init.
    const float width = strip->rect().width;
    for (const auto& prize : prizes) {
        // With 3 done, a prize after 3 is skipped and one after 4 is shown.
        if (prize.AfterDecorCount <= done) continue;
        SceneObject& o = strip->sceneObject().CreateChild("PrizeIndicator");
        RectTransform& rt = EnsureRectTransform(o);
        rt.SetAnchors({0, 0.5f}, {0, 0.5f});
        rt.SetSizeDelta({48, 48});
        // A prize after 4 of 8 lands at 200 on a strip 400 wide; a count above the total is held
        // at the right edge.
        const float share =
            std::clamp(static_cast<float>(prize.AfterDecorCount) / static_cast<float>(total), 0.f, 1.f);
        rt.SetAnchoredPosition({share * width, rt.anchoredPosition().y});
        auto& marker = o.AddComponent<PrizeIndicator>();
        // The image must be attached before Init, which sets the art on it.
        marker._image = &o.AddComponent<UI::Image>();
        marker.Init(prize.PrizeSprite.value_or(""));
        _prizeIndicators.emplace_back(&marker);
    }
}

float StagePrizeProgressUI::MarkerShare(const PrizeIndicator& marker) const {
    const RectTransform* strip = _prizeTransform.Get();
    auto* rt = marker.sceneObject().GetComponent<RectTransform>();
    if (!strip || !rt || strip->rect().width <= 0) return 0;
    return rt->anchoredPosition().x / strip->rect().width;
}

// When the bar is already at its target the callback runs before this returns; otherwise it runs
// from a later Update.
void StagePrizeProgressUI::FillUpBarAndPrizeSequence(std::function<void()> onDone) {
    LevelFlowTrace::Step("StagePrizeProgressUI.FillUpBarAndPrizeSequence start");
    _target = _previewFill;
    if (_target > _fill) {
        _onFilled = std::move(onDone);
        return;
    }
    SetFill(_target);
    LevelFlowTrace::Step("StagePrizeProgressUI.FillUpBarAndPrizeSequence invoking callback");
    if (onDone) onDone();
}

void StagePrizeProgressUI::Update() {
    if (!_onFilled) return;
    if (_target > _fill) {
        // The clamp lands exactly on the target, which ends the fill. At speed 0.2, going from
        // 0.375 to 0.5 takes 0.625 of summed delta time.
        SetFill(std::clamp(_fill + Time::deltaTime() * _fillSpeed, 0.f, _target));
        SetCount(std::to_string(_decorsCompleted + 1) + "/" + std::to_string(_totalDecors));
        if (_target > _fill) return;
    }
    SetFill(_target);
    LevelFlowTrace::Step("StagePrizeProgressUI.FillUpBarAndPrizeSequence invoking callback");
    // Moved out and cleared first, so the callback can start another fill without losing its new
    // callback.
    auto done = std::move(_onFilled);
    _onFilled = nullptr;
    if (done) done();
}

StagePrizeProgressUI& StagePrizeProgressUI::Build(SceneObject& o, Vector2 size) {
    RectTransform& root = EnsureRectTransform(o);
    root.SetSizeDelta(size);
    auto bar = [&](const char* name, Color color) -> UI::Image& {
        RectTransform& rt = EnsureRectTransform(o.CreateChild(name));
        rt.Stretch();
        UI::Image& img = rt.sceneObject().AddComponent<UI::Image>();
        img.SetColor(color);
        img.SetType(UI::Image::Type::Filled);
        img.SetFillMethod(UI::Image::FillMethod::Horizontal);
        img.raycastTarget = false;
        return img;
    };
    UI::Image& back = bar("Back", Color::FromRGBA8(0x3A, 0x24, 0x4F, 0x80));
    // Undoes the helper's Filled type, so the background shows at full width.
    back.SetType(UI::Image::Type::Simple);
    auto& ui = o.AddComponent<StagePrizeProgressUI>();
    ui._progressBarFillPreview = &bar("Preview", Color::FromRGBA8(0xF2, 0xA6, 0x3B, 0x90));
    ui._progressBarFill = &bar("Fill", Color::FromRGBA8(0xF2, 0xA6, 0x3B));
    RectTransform& strip = EnsureRectTransform(o.CreateChild("Prizes"));
    // Stretched like the bars, so a marker's share lines up with the same share of fill.
    strip.Stretch();
    ui._prizeTransform = &strip;
    ui._numberOfCompletedText = &StartupArt::Label(o, "Count", "", size.y * 0.7f, Color::White());
    return ui;
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
