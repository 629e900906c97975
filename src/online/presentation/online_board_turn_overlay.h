#pragma once
// OnlineMatch3BoardTurnOverlay: a translucent panel over the playable cells, drawn through the
// match camera above the board, that dims the board while the local player cannot act. It only
// shows; the input gate holds input back. Built on first use and hidden until SetVisible; while
// shown it follows the camera every frame, after the frame's updates.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "online/online_json.h"
#include "online/presentation/online_board_view.h"
#include "platform/scene/component.h"
#include "platform/scene/math_types.h"
#include "platform/scene/ref.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::Platform {
class Camera;
class SceneObject;
}  // namespace Quillmoor::Platform

namespace Quillmoor::Online {

class OnlineMatch3BoardTurnOverlay : public Platform::Component {
public:
    static constexpr int SortingOrder = 120;
    static constexpr float PlaneDistance = 8;
    static constexpr float MinPanelSide = 80;
    static constexpr Platform::Color MaskColor{0.02f, 0.04f, 0.08f, 0.58f};

    // Builds on first use, else only re-targets the camera (and the font when one is given);
    // leaves a new overlay hidden.
    void EnsureBuilt(Platform::Camera* matchCamera, const std::string& rightToLeftFont);
    // A width or height below 1 becomes 8.
    void ConfigureMask(const Json* mask, std::int32_t width, std::int32_t height);
    void BindBoard(std::weak_ptr<IOnlineBoardView> boardView) { _boardView = std::move(boardView); }
    // Nothing before EnsureBuilt. The label shows only a non-empty text.
    void SetVisible(bool visible, const std::string& labelText = {}, std::optional<Platform::Color> labelColor = {});

    bool Built() const { return static_cast<bool>(_root); }
    bool Visible() const;
    std::int32_t MaskWidth() const { return _maskWidth; }
    std::int32_t MaskHeight() const { return _maskHeight; }
    Platform::UI::Canvas* OverlayCanvas() const { return _canvas.Get(); }
    Platform::UI::RectTransform* Panel() const { return _panel.Get(); }
    Platform::UI::Image* PanelImage() const { return _panelImage.Get(); }
    Platform::UI::TextLabel* Label() const { return _label.Get(); }

    // Places the panel over the playable cells (the whole stored grid without any).
    void RefreshPanel();

protected:
    void LateUpdate() override;

private:
    Platform::Ref<Platform::SceneObject> _root;
    Platform::Ref<Platform::UI::Canvas> _canvas;
    Platform::Ref<Platform::UI::RectTransform> _panel;
    Platform::Ref<Platform::UI::Image> _panelImage;
    Platform::Ref<Platform::UI::TextLabel> _label;
    Platform::Ref<Platform::Camera> _camera;
    std::weak_ptr<IOnlineBoardView> _boardView;
    std::optional<Json> _mask;
    std::int32_t _maskWidth = 8;
    std::int32_t _maskHeight = 8;
};

}  // namespace Quillmoor::Online
