#pragma once
// Capture of what has been drawn: the whole output or one camera's viewport, as an Image, a
// Texture (for a photo shown on screen) or a PNG file.

#include <memory>
#include <string>

#include "platform/render/image.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"

namespace Quillmoor::Platform {

class Camera;

// camera nullptr: the whole output.
Image CaptureView(const Renderer& renderer, const Camera* camera = nullptr);
std::shared_ptr<Texture> CaptureViewToTexture(Renderer& renderer, const Camera* camera = nullptr,
                                              std::string* error = nullptr);
bool CaptureViewToPng(const Renderer& renderer, const std::string& path, const Camera* camera = nullptr,
                      std::string* error = nullptr);

}  // namespace Quillmoor::Platform
