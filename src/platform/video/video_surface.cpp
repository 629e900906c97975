#include "platform/video/video_surface.h"

#include "platform/render/texture.h"

namespace Quillmoor::Platform {

Texture* VideoSurface::MainTexture(Renderer& renderer) {
    VideoPlayer* p = player.Get();
    const Image* image = p ? p->texture() : nullptr;
    if (!image || image->empty()) return _texture.get();
    const bool fresh = image != _image || p->frame() != _frame;
    if (_texture && _madeFor == &renderer && _texture->width() == image->width() &&
        _texture->height() == image->height()) {
        if (fresh && _texture->UpdatePixels(image->pixels().data())) ++_uploads;
    } else {
        _texture = Texture::FromImage(renderer, *image);
        _madeFor = &renderer;
        if (_texture) {
            _texture->SetSmooth(true);
            ++_uploads;
        }
    }
    _image = image;
    _frame = p->frame();
    return _texture.get();
}

Color VideoSurface::DrawColor() const {
    Color c = Graphic::DrawColor();
    const VideoPlayer* p = player.Get();
    if (!_texture && !(p && p->texture())) c.a = 0;  // no picture yet: draw nothing, not a white box
    return c;
}

}  // namespace Quillmoor::Platform
