/*
 * Switches one canvas between its home settings and those needed behind a match-3 board. The home
 * settings are saved once, before the first presentation; entering applies the match-3 settings
 * and repeats them for a few canvas passes, and ending puts the saved ones back. The flag
 * _match3PresentationActive steers this: it blocks saving while a board is shown and makes ending
 * a second time harmless. Separately, the class captures a camera's view into a texture and
 * sprite, which it holds until the next capture or its destruction.
 */
#include "home_ui/windows/game_ui_background.h"

#include "home_ui/photo/screenshot_manager.h"
#include "match3_view/pieces/booster_view.h"
#include "platform/random/seeded_random.h"
#include "platform/render/screen.h"
#include "platform/render/sorting_layer.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui_renderer.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;

GameUiBackground::~GameUiBackground() = default;

void GameUiBackground::Init() {
    Window::Init();
    EnsureCanvas();
    if (!_homeCanvasStateCaptured && !_match3PresentationActive) SaveCanvasState();
}

void GameUiBackground::EnsureCanvas() {
    if (!_bgCanvas) _bgCanvas = GetComponent<UI::Canvas>();
}

void GameUiBackground::SaveCanvasState() {
    UI::Canvas* canvas = _bgCanvas.Get();
    // Saving during a presentation would store the match-3 values as the home ones, and
    // RestoreCanvasState would then bring back the wrong settings.
    if (!canvas || _match3PresentationActive) return;
    _savedRenderMode = canvas->renderMode();
    _savedWorldCamera = canvas->worldCamera();
    _savedPlaneDistance = canvas->planeDistance();
    _savedSortingOrder = canvas->sortingOrder();
    _savedSortingLayer = canvas->sortingLayerID();
    _savedOverrideSorting = canvas->overrideSorting();
    _savedRaycastTarget = _image ? _image->raycastTarget : false;
    _homeCanvasStateCaptured = true;
}

// _homeCanvasStateCaptured stays set, so later presentations return to this same first snapshot
// instead of reading the canvas again.
void GameUiBackground::RestoreCanvasState() {
    UI::Canvas* canvas = _bgCanvas.Get();
    if (!canvas) return;
    canvas->SetRenderMode(_savedRenderMode);
    canvas->SetWorldCamera(_savedWorldCamera.Get());
    canvas->SetPlaneDistance(_savedPlaneDistance);
    canvas->SetSortingOrder(_savedSortingOrder);
    canvas->SetSortingLayerID(_savedSortingLayer);
    if (UI::Image* image = _image.Get()) image->raycastTarget = _savedRaycastTarget;
    canvas->SetOverrideSorting(_savedOverrideSorting);
}

// Without a camera the canvas is left exactly as it was.
void GameUiBackground::ApplyMatch3CanvasSorting(Camera* camera) {
    UI::Canvas* canvas = _bgCanvas.Get();
    if (!canvas || !camera) return;
    canvas->SetRenderMode(UI::RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    // Half a unit inside the far plane, behind what the board draws nearer to the camera: a far
    // plane at 100 gives 99.5.
    float distance = camera->farClipPlane - 0.5f;
    // A camera whose depth range is thinner than a unit keeps the canvas just past its near plane.
    if (camera->nearClipPlane >= distance) distance = camera->nearClipPlane + 0.5f;
    canvas->SetPlaneDistance(distance);
    canvas->SetOverrideSorting(false);
    canvas->SetSortingLayerName(SortingLayer::DefaultName);
    canvas->SetSortingOrder(Match3BackgroundSortingOrder);
    canvas->SetOverrideSorting(true);
    // The full-screen picture must not catch input meant for the board.
    if (UI::Image* image = _image.Get()) image->raycastTarget = false;
}

bool GameUiBackground::IsMatch3CanvasSortingApplied() const {
    const UI::Canvas* canvas = _bgCanvas.Get();
    return canvas && canvas->overrideSorting() && canvas->sortingOrder() == Match3BackgroundSortingOrder &&
           canvas->renderMode() == UI::RenderMode::ScreenSpaceCamera && canvas->worldCamera();
}

// A given camera wins; otherwise the shared online board camera is used, which may be null as
// well.
Camera* GameUiBackground::ResolveCamera(Camera* given) const {
    if (given) return given;
    return Match3::View::Drawn::OnlineBoardCamera::match3Camera.Get();
}

// Entering again while the settings still hold keeps the current picture; only a fresh
// presentation draws a new one. If no camera is found the presentation still counts as active, and
// the canvas gets its settings once RefreshMatch3GameplayCamera supplies one.
void GameUiBackground::EnterMatch3GameplayPresentation(Camera* match3Camera) {
    EnsureCanvas();
    if (!_homeCanvasStateCaptured) SaveCanvasState();
    if (_match3PresentationActive && !IsMatch3CanvasSortingApplied()) {
        // Something else changed the canvas: what was presented is gone.
        _match3PresentationActive = false;
        _sortRefreshPassesRemaining = 0;
        StopListening();
    }
    Camera* camera = ResolveCamera(match3Camera);
    if (!_match3PresentationActive) {
        if (!_homeCanvasStateCaptured) SaveCanvasState();
        ApplyRandomBackgroundSprite();
        // Full opacity is needed here because the tint used outside a presentation has an alpha of
        // just 1/255.
        if (UI::Image* image = _image.Get()) image->SetColor({1, 1, 1, 1});
    }
    _gameplayCamera = camera;
    ApplyMatch3CanvasSorting(camera);
    _match3PresentationActive = true;
    ScheduleSortRefresh(SortRefreshPasses);
    Window::Open();
    // Applied again because opening the window may run code that touches the canvas; the call
    // before it makes sure the window already appears with the right settings.
    ApplyMatch3CanvasSorting(camera);
}

void GameUiBackground::RefreshMatch3GameplayCamera(Camera* match3Camera) {
    Camera* camera = ResolveCamera(match3Camera);
    // A null result keeps the camera in use instead of clearing it.
    if (!camera) return;
    _gameplayCamera = camera;
    ApplyMatch3CanvasSorting(camera);
}

void GameUiBackground::ScheduleSortRefresh(std::int32_t passes) {
    _sortRefreshPassesRemaining = passes;
    // A call while still subscribed only resets the count: with 2 passes left it goes back to 4,
    // without a second subscription that would use them up twice as fast.
    if (_canvasPass.Connected()) return;
    _canvasPass = UI::UiRenderer::WillRenderCanvases().Subscribe([this] { OnCanvasPass(); });
}

// With 4 passes scheduled, four canvas passes apply the settings and count down to 0, and the
// fifth unsubscribes.
void GameUiBackground::OnCanvasPass() {
    if (_match3PresentationActive && _sortRefreshPassesRemaining > 0) {
        --_sortRefreshPassesRemaining;
        ApplyMatch3CanvasSorting(_gameplayCamera.Get());
        return;
    }
    StopListening();
    _sortRefreshPassesRemaining = 0;
}

void GameUiBackground::StopListening() {
    _canvasPass.Disconnect();
}

void GameUiBackground::EndMatch3Presentation() {
    if (!_match3PresentationActive) return;
    _match3PresentationActive = false;
    _sortRefreshPassesRemaining = 0;
    StopListening();
    RestoreCanvasState();
    if (UI::Image* image = _image.Get()) image->SetColor(DefaultImageTint);
}

void GameUiBackground::CloseIfShown() {
    // A background that is already hidden skips the close handling.
    if (sceneObject().activeInHierarchy()) Window::Close();
}

void GameUiBackground::Open() {
    Window::Open();
}

void GameUiBackground::Close() {
    // Ends the presentation first, so the canvas has its home settings back before the close
    // handling starts.
    EndMatch3Presentation();
    CloseIfShown();
}

void GameUiBackground::ForceEndMatch3PresentationAndClose() {
    EndMatch3Presentation();
    CloseIfShown();
}

void GameUiBackground::ExitMatch3GameplayPresentation() {
    EndMatch3Presentation();
    CloseIfShown();
}

std::shared_ptr<UI::UiSprite> GameUiBackground::ApplyRandomBackgroundSprite() {
    UI::Image* image = _image.Get();
    if (bg.empty() || !image) return nullptr;
    // With 3 pictures the index is 0, 1 or 2. The previous choice is not excluded, so a picture
    // can come up twice in a row.
    const auto index = static_cast<std::size_t>(AppRandom::Instance().Next(static_cast<std::int32_t>(bg.size())));
    image->SetSprite(bg[index]);
    return bg[index];
}

std::shared_ptr<Sprite> GameUiBackground::CaptureCurrentGameplayView() {
    Camera* camera = _gameplayCamera.Get();
    if (!camera || !camera->isActiveAndEnabled()) {
        Camera* found = nullptr;
        // Stands in for a missing or disabled gameplay camera with the first enabled one that
        // draws to the screen rather than to a texture. If there is none, a disabled gameplay
        // camera is still used.
        for (Camera* c : Camera::allCameras())
            if (c->isActiveAndEnabled() && !c->targetTexture) {
                found = c;
                break;
            }
        if (found) camera = found;
    }
    if (!camera) return nullptr;
    // Only one capture is held at a time. A sprite returned earlier must no longer be in use here,
    // and it is gone even if the new capture fails.
    ReleaseCapture();
    _capturedBackgroundTexture = CameraCaptureUtility::Capture(camera, Screen::width(), Screen::height());
    if (!_capturedBackgroundTexture) return nullptr;
    _capturedBackgroundSprite = CameraCaptureUtility::CreateSprite(_capturedBackgroundTexture, 100);
    return _capturedBackgroundSprite;
}

void GameUiBackground::ReleaseCapture() {
    if (_capturedBackgroundSprite || _capturedBackgroundTexture)
        CameraCaptureUtility::DestroyCapture(_capturedBackgroundSprite, _capturedBackgroundTexture);
}

void GameUiBackground::OnEnable() {
    Window::OnEnable();
    // Covers a window that is disabled and enabled again in the middle of a level.
    if (_match3PresentationActive) ApplyMatch3CanvasSorting(_gameplayCamera.Get());
}

void GameUiBackground::OnDestroy() {
    // The canvas pass callback captures this, so it must be disconnected before the object goes
    // away.
    StopListening();
    ReleaseCapture();
    Window::OnDestroy();
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
