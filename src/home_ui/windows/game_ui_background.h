#pragma once
// GameUiBackground: the full-screen picture behind every match-3 board. While a level is shown
// its canvas is drawn by the match-3 camera far behind the board (sorting -1000 on "Default"),
// with a randomly chosen picture; afterwards the canvas gets back exactly the settings it was
// authored with. It also captures the gameplay view for the hub's screen transition.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ui/window.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "platform/render/render_texture.h"
#include "platform/render/texture.h"
#include "platform/scene/ref.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/util/event.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class GameUiBackground : public Core::Modules::GUI::Window {
public:
    static constexpr std::int32_t Match3BackgroundSortingOrder = -1000;
    static constexpr int SortRefreshPasses = 4;
    static constexpr Platform::Color DefaultImageTint{1, 1, 1, 1.0f / 255.0f};

    GameUiBackground() = default;
    GameUiBackground(const GameUiBackground& o) : Window(o), _image(o._image), bg(o.bg) {}
    ~GameUiBackground() override;

    // Set in the scene.
    Platform::Ref<Platform::UI::Image> _image;
    std::vector<std::shared_ptr<Platform::UI::UiSprite>> bg;

    void Init() override;
    void Open() override;
    void Close() override;

    void EnterMatch3GameplayPresentation(Platform::Camera* match3Camera);
    void RefreshMatch3GameplayCamera(Platform::Camera* match3Camera);
    void EndMatch3Presentation();
    void ForceEndMatch3PresentationAndClose();
    void ExitMatch3GameplayPresentation();
    // The chosen picture, or none (no pictures or no image: nothing changes).
    std::shared_ptr<Platform::UI::UiSprite> ApplyRandomBackgroundSprite();
    // What the gameplay camera shows, as a sprite at 100 pixels per unit with a centred pivot.
    std::shared_ptr<Platform::Sprite> CaptureCurrentGameplayView();
    virtual void BindGameplayCamera(Platform::Camera* camera) { _gameplayCamera = camera; }
    // The same, under the name the hub's set-up knew it by.
    void SetGameplayCamera(Platform::Camera* camera) { BindGameplayCamera(camera); }

    Platform::Camera* gameplayCamera() const { return _gameplayCamera.Get(); }
    bool IsMatch3PresentationActive() const { return _match3PresentationActive; }
    bool IsMatch3CanvasSortingApplied() const;
    std::int32_t sortRefreshPassesRemaining() const { return _sortRefreshPassesRemaining; }
    Platform::UI::Canvas* bgCanvas() const { return _bgCanvas.Get(); }
    const std::shared_ptr<Platform::Sprite>& capturedSprite() const { return _capturedBackgroundSprite; }

    void RemapRefs(const Platform::RefRemapper& r) override {
        Window::RemapRefs(r);
        r.Remap(_image);
    }

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    void EnsureCanvas();
    void SaveCanvasState();
    void RestoreCanvasState();
    void ApplyMatch3CanvasSorting(Platform::Camera* camera);
    void ScheduleSortRefresh(std::int32_t passes);
    void OnCanvasPass();
    void StopListening();
    void ReleaseCapture();
    Platform::Camera* ResolveCamera(Platform::Camera* given) const;
    void CloseIfShown();

    Platform::Ref<Platform::UI::Canvas> _bgCanvas;
    std::shared_ptr<Platform::Texture2D> _capturedBackgroundTexture;
    std::shared_ptr<Platform::Sprite> _capturedBackgroundSprite;
    Platform::Ref<Platform::Camera> _gameplayCamera;

    Platform::UI::RenderMode _savedRenderMode = Platform::UI::RenderMode::ScreenSpaceOverlay;
    Platform::Ref<Platform::Component> _savedWorldCamera;
    float _savedPlaneDistance = 100;
    std::int32_t _savedSortingOrder = 0;
    std::int32_t _savedSortingLayer = 0;
    bool _savedRaycastTarget = false;
    bool _savedOverrideSorting = false;

    bool _match3PresentationActive = false;
    std::int32_t _sortRefreshPassesRemaining = 0;
    bool _homeCanvasStateCaptured = false;
    Platform::ScopedConnection _canvasPass;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
