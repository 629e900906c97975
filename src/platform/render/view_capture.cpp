#include "platform/render/view_capture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/camera.h"

namespace Quillmoor::Platform {

Image CaptureView(const Renderer& renderer, const Camera* camera) {
    Image full = renderer.ReadPixels();
    if (!camera || full.empty()) return full;
    // Camera rects are screen pixels with y up; images are y down.
    const Rect pr = camera->pixelRect();
    const int x0 = std::clamp(static_cast<int>(std::lround(pr.x)), 0, full.width());
    const int x1 = std::clamp(static_cast<int>(std::lround(pr.xMax())), 0, full.width());
    const int top = std::clamp(full.height() - static_cast<int>(std::lround(pr.yMax())), 0, full.height());
    const int bottom = std::clamp(full.height() - static_cast<int>(std::lround(pr.y)), 0, full.height());
    if (x0 == 0 && top == 0 && x1 == full.width() && bottom == full.height()) return full;
    Image out(x1 - x0, bottom - top);
    for (int y = top; y < bottom; ++y) {
        std::memcpy(out.pixels().data() + static_cast<std::size_t>(y - top) * out.width() * 4,
                    full.pixels().data() + (static_cast<std::size_t>(y) * full.width() + x0) * 4,
                    static_cast<std::size_t>(out.width()) * 4);
    }
    return out;
}

std::shared_ptr<Texture> CaptureViewToTexture(Renderer& renderer, const Camera* camera, std::string* error) {
    const Image img = CaptureView(renderer, camera);
    if (img.empty()) {
        if (error) *error = "nothing to capture";
        return nullptr;
    }
    return Texture::FromImage(renderer, img, error);
}

bool CaptureViewToPng(const Renderer& renderer, const std::string& path, const Camera* camera, std::string* error) {
    const Image img = CaptureView(renderer, camera);
    if (img.empty()) {
        if (error) *error = "nothing to capture";
        return false;
    }
    return img.SavePng(path, error);
}

}  // namespace Quillmoor::Platform
