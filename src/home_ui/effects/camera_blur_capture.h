#pragma once
// A blurred still of what a camera shows, for a backdrop behind a window. There are no shaders
// here, so the blur runs on the CPU: each pass draws the picture into a 1280 x 720 scratch
// picture and back, every pixel the average of its 3 x 3 neighbourhood over opaque black.

#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class CameraBlurCapture : public Platform::Component {
public:
    static constexpr int ScratchWidth = 1280;
    static constexpr int ScratchHeight = 720;

    Platform::Ref<Platform::Camera> _camera;
    Platform::Image m_texture;

    // The camera's part of the last drawn frame, blurred once, into m_texture. Without an engine,
    // a camera or a drawn frame m_texture stays as it was.
    void RenderManually();
    // Blurs source in place, `iterations` times, and returns it.
    static Platform::Image& Blur(Platform::Image& source, int iterations);

    void RemapRefs(const Platform::RefRemapper& r) override { r.Remap(_camera); }

protected:
    void Start() override;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
