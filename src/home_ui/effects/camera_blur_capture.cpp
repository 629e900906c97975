/*
 * Grabs the picture a camera shows and softens it on the CPU. RenderManually captures into a local
 * image, moves it into m_texture and hands it to Blur, which sends the pixels to a scratch image
 * and back through DrawBlurred. The result lands in the picture that was passed in, at its own
 * size.
 */
#include "home_ui/effects/camera_blur_capture.h"

#include <algorithm>
#include <cstdint>

#include "core/logging/log.h"
#include "platform/app/engine.h"
#include "platform/render/view_capture.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using Platform::Image;

namespace {

// Draws src stretched over dst through the blur: each target pixel averages the 3 x 3 source
// pixels around the point it maps to, composited over opaque black.
void DrawBlurred(const Image& src, Image& dst) {
    const int sw = src.width(), sh = src.height(), dw = dst.width(), dh = dst.height();
    const auto& in = src.pixels();
    auto& out = dst.pixels();
    for (int y = 0; y < dh; ++y) {
        // Maps the middle of the target row to a source row: shrinking 1080 rows to 720, y = 1
        // gives 1.5 * 1080 / 720 = 2.25, so row 2.
        const int cy = std::clamp(static_cast<int>((y + 0.5) * sh / dh), 0, sh - 1);
        for (int x = 0; x < dw; ++x) {
            const int cx = std::clamp(static_cast<int>((x + 0.5) * sw / dw), 0, sw - 1);
            std::uint32_t r = 0, g = 0, b = 0;
            for (int oy = -1; oy <= 1; ++oy) {
                // Past an edge the border pixel is counted again, so even a corner has nine
                // samples and the divisor can stay 9.
                const int sy = std::clamp(cy + oy, 0, sh - 1);
                for (int ox = -1; ox <= 1; ++ox) {
                    const int sx = std::clamp(cx + ox, 0, sw - 1);
                    const std::uint8_t* p = &in[(static_cast<std::size_t>(sy) * sw + sx) * 4];
                    r += p[0] * p[3] / 255u;
                    g += p[1] * p[3] / 255u;
                    b += p[2] * p[3] / 255u;
                }
            }
            std::uint8_t* q = &out[(static_cast<std::size_t>(y) * dw + x) * 4];
            // Adding 4 rounds to nearest: a sum of 14 gives 18 / 9 = 2. The largest sum, 9 * 255,
            // gives 255 and still fits a byte.
            q[0] = static_cast<std::uint8_t>((r + 4) / 9);
            q[1] = static_cast<std::uint8_t>((g + 4) / 9);
            q[2] = static_cast<std::uint8_t>((b + 4) / 9);
            q[3] = 255;
        }
    }
}

}  // namespace

void CameraBlurCapture::Start() {
    if (!_camera) _camera = sceneObject().GetComponent<Platform::Camera>();
}

void CameraBlurCapture::RenderManually() {
    auto* engine = Platform::Engine::Current();
    if (!engine || !_camera) return;
    Image picture;
    try {
        picture = Platform::CaptureView(engine->renderer(), _camera.Get());
    } catch (const std::exception& e) {
        Logger::Log::Warn("UI", std::string("No picture to blur: ") + e.what());
        return;
    }
    if (picture.empty()) return;
    m_texture = std::move(picture);
    Blur(m_texture, 1);
}

Image& CameraBlurCapture::Blur(Image& source, int iterations) {
    if (source.empty() || iterations <= 0) return source;
    Image scratch(ScratchWidth, ScratchHeight);
    for (int i = 0; i < iterations; ++i) {
        DrawBlurred(source, scratch);
        DrawBlurred(scratch, source);
    }
    return source;
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
