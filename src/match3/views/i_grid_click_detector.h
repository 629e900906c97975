#pragma once
// Presses on the board grid. The detector sits on the board's grid object with a copy of the
// board's geometry (SetData); the presentation's form of it polls the pointer after the frame's
// updates and reports the board cell under a press (which may lie off the board; receivers test
// it) through OnClick, then the release with the screen offset dragged through
// OnPointerReleased. The events and the board camera are shared by every detector.

#include "match3/cells/point.h"
#include "match3/views/i_module_view.h"
#include "platform/render/camera.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"
#include "platform/util/event.h"

namespace Quillmoor::Match3::View {

class IGridClickDetector : public Platform::Component {
public:
    static Platform::EventSink<Cells::Point> OnClick() { return Click().Sink(); }
    static void RaiseClick(Cells::Point position) { Click().Raise(position); }
    // (dx, dy): screen pixels from the press to the release.
    static Platform::EventSink<float, float> OnPointerReleased() { return Released().Sink(); }
    static void RaisePointerReleased(float dx, float dy) { Released().Raise(dx, dy); }

    // The camera that looks at the board; found on first use when none is set.
    static void SetCamera(Platform::Camera* camera) { CameraRef() = camera; }
    static Platform::Camera* SharedCamera() { return CameraRef().Get(); }

    static void ResetStatics() {
        Click().Clear();
        Released().Clear();
        CameraRef().Reset();
    }

    void SetData(const TilemapSettings& settings) { _settings = settings; }
    const TilemapSettings& Settings() const { return _settings; }

protected:
    TilemapSettings _settings;

private:
    static Platform::Event<Cells::Point>& Click() {
        static Platform::Event<Cells::Point> e;
        return e;
    }
    static Platform::Event<float, float>& Released() {
        static Platform::Event<float, float> e;
        return e;
    }
    static Platform::Ref<Platform::Camera>& CameraRef() {
        static Platform::Ref<Platform::Camera> camera;
        return camera;
    }
};

}  // namespace Quillmoor::Match3::View
