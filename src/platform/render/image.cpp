#include "platform/render/image.h"

#include <SDL.h>

#include "platform/render/image_library.h"

namespace Quillmoor::Platform {

bool Image::SavePng(const std::string& path, std::string* error) const {
    if (empty()) {
        if (error) *error = "the image is empty";
        return false;
    }
    const ImageLibrary* images = ImageLibrary::Get();
    if (!images) {
        if (error) *error = ImageLibrary::LoadError();
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(pixels_.data()), width_, height_, 32, width_ * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        if (error) *error = SDL_GetError();
        return false;
    }
    int rc = images->IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    if (rc != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    return true;
}

}  // namespace Quillmoor::Platform
