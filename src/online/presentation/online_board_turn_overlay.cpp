/*
 * Builds a screen-space canvas holding one dimming panel with a label, and keeps that panel lined
 * up with the playable cells as the match camera sees them. EnsureBuilt has to run first, as
 * SetVisible and RefreshPanel return early without the built objects. ConfigureMask and BindBoard
 * only store what to cover; the panel takes it up at the next RefreshPanel, which SetVisible calls
 * when showing and LateUpdate repeats while the overlay is shown.
 */
#include "online/presentation/online_board_turn_overlay.h"

#include <algorithm>
#include <cmath>

#include "online/presentation/online_board_framing.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::Online {

using namespace Platform;
using namespace Platform::UI;
using Match3::Cells::Point;

void OnlineMatch3BoardTurnOverlay::EnsureBuilt(Camera* matchCamera, const std::string& rightToLeftFont) {
    _camera = matchCamera;
    // Later calls keep the objects and the current visibility, so this may be repeated whenever
    // the camera changes. An empty font name leaves the font already set.
    if (_root) {
        if (Canvas* canvas = _canvas.Get()) canvas->SetWorldCamera(matchCamera);
        if (TextLabel* label = _label.Get(); label && !rightToLeftFont.empty()) label->SetFont(rightToLeftFont);
        return;
    }
    SceneObject& root = sceneObject().CreateChild("BoardTurnOverlay");
    root.SetLayer(sceneObject().layer());
    EnsureRectTransform(root);
    auto& canvas = root.AddComponent<Canvas>();
    canvas.SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas.SetWorldCamera(matchCamera);
    canvas.SetOverrideSorting(true);
    canvas.SetSortingOrder(SortingOrder);
    canvas.SetPlaneDistance(PlaneDistance);
    auto& scaler = root.AddComponent<CanvasScaler>();
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {1280, 720};
    scaler.matchWidthOrHeight = 0.5f;

    SceneObject& mask = root.CreateChild("Mask");
    mask.SetLayer(root.layer());
    RectTransform& panel = EnsureRectTransform(mask);
    auto& image = mask.AddComponent<UI::Image>();
    image.SetColor(MaskColor);
    image.raycastTarget = true;

    SceneObject& text = mask.CreateChild("TurnLabel");
    text.SetLayer(root.layer());
    RectTransform& textRect = EnsureRectTransform(text);
    // The label stretches with the panel and stays 12 units inside each edge, so RefreshPanel can
    // resize the panel without placing the label.
    textRect.SetAnchors({0, 0}, {1, 1});
    textRect.SetOffsetMin({12, 12});
    textRect.SetOffsetMax({-12, -12});
    auto& label = text.AddComponent<TextLabel>();
    label.SetDirection(TextDirection::RightToLeft);
    if (!rightToLeftFont.empty()) label.SetFont(rightToLeftFont);
    label.SetFontSize(42);
    label.SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    label.SetColor(Color::White());
    label.raycastTarget = false;
    text.SetAsLastSibling();

    _root = &root;
    _canvas = &canvas;
    _panel = &panel;
    _panelImage = &image;
    _label = &label;
    root.SetActive(false);
}

void OnlineMatch3BoardTurnOverlay::ConfigureMask(const Json* mask, std::int32_t width, std::int32_t height) {
    // The JSON is copied, so the caller's document may go away afterwards. Null drops the earlier
    // mask, and RefreshPanel then covers the whole stored grid.
    if (mask)
        _mask = *mask;
    else
        _mask.reset();
    _maskWidth = width < 1 ? 8 : width;
    _maskHeight = height < 1 ? 8 : height;
}

bool OnlineMatch3BoardTurnOverlay::Visible() const {
    const SceneObject* root = _root.Get();
    return root && root->activeSelf();
}

void OnlineMatch3BoardTurnOverlay::SetVisible(bool visible, const std::string& labelText,
                                              std::optional<Color> labelColor) {
    SceneObject* root = _root.Get();
    if (!root) return;
    root->SetActive(visible);
    if (!visible) return;
    if (TextLabel* label = _label.Get()) {
        const bool hasText = !labelText.empty();
        // An empty text hides the label object, so the text of an earlier show does not reappear.
        label->sceneObject().SetActive(hasText);
        if (hasText) {
            label->SetText(labelText);
            label->SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
            label->SetWrap(false);
            label->SetFontSize(46);
            label->SetBold(true);
            label->SetColor(labelColor.value_or(Color::White()));
            label->sceneObject().SetAsLastSibling();
        }
    }
    RefreshPanel();
}

void OnlineMatch3BoardTurnOverlay::LateUpdate() {
    if (Visible()) RefreshPanel();
}

void OnlineMatch3BoardTurnOverlay::RefreshPanel() {
    Camera* camera = _camera.Get();
    auto board = _boardView.lock();
    RectTransform* panel = _panel.Get();
    Canvas* canvas = _canvas.Get();
    if (!camera || !board || !panel || !canvas) return;
    const Json* mask = _mask ? &*_mask : nullptr;
    std::int32_t minX, maxX, minY, maxY;
    if (!OnlineMatch3BoardFramer::TryGetPlayableBounds(mask, _maskWidth, _maskHeight, minX, maxX, minY, maxY)) {
        // Without playable bounds the panel spans the grid: for the default 8 by 8 that is cells
        // (0, 0) to (7, 7).
        minX = minY = 0;
        maxX = _maskWidth - 1;
        maxY = _maskHeight - 1;
    }
    const Vector3 low = camera->WorldToScreenPoint(board->CellToWorld(Point(minX, minY)));
    const Vector3 high = camera->WorldToScreenPoint(board->CellToWorld(Point(maxX, maxY)));
    // The canvas fills the camera's screen, centred, in units of the scaler's factor.
    const Vector2 screen = UiScreen::Size();
    float scale = canvas->scaleFactor();
    // An enabled scaler is asked for the factor of the current screen size; the canvas's own
    // factor serves only without one. The factor is a divisor below, hence the fallback to 1.
    if (auto* scaler = canvas->GetComponent<CanvasScaler>(); scaler && scaler->enabled())
        scale = scaler->ComputeScaleFactor(screen);
    if (scale <= 0) scale = 1;
    // Screen pixels become canvas units from the centre: on a screen 2560 wide with a factor of 2,
    // x = 1600 gives (1600 - 1280) / 2 = 160.
    auto local = [&](Vector3 p) { return Vector2{(p.x - screen.x / 2) / scale, (p.y - screen.y / 2) / scale}; };
    const Vector2 a = local(low), b = local(high);
    panel->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    panel->SetPivot({0.5f, 0.5f});
    panel->SetAnchoredPosition({(a.x + b.x) / 2, (a.y + b.y) / 2});
    // The absolute difference makes the size independent of which corner projects further left or
    // lower. A single playable column gives a width near 0, which MinPanelSide raises to 80.
    panel->SetSizeDelta({std::max(MinPanelSide, std::abs(b.x - a.x)), std::max(MinPanelSide, std::abs(b.y - a.y))});
}

}  // namespace Quillmoor::Online
