#pragma once
// VideoSurface: a UI graphic that draws a VideoPlayer's current picture, stretched over its
// rectangle. Nothing shows before the first picture; the last one stays after the player stops,
// so the end of a clip does not flash. One texture is made per renderer and refilled per frame.

#include <memory>

#include "platform/scene/ref.h"
#include "platform/ui/graphic.h"
#include "platform/video/video_player.h"

namespace Quillmoor::Platform {

class VideoSurface : public UI::Graphic {
public:
    VideoSurface() { raycastTarget = false; }
    VideoSurface(const VideoSurface& o) : Graphic(o), player(o.player) {}

    Ref<VideoPlayer> player;

    Texture* MainTexture(Renderer& renderer) override;
    Color DrawColor() const override;
    // Pictures put on the texture so far (a new frame index or a new picture counts).
    long uploads() const { return _uploads; }

    void RemapRefs(const RefRemapper& r) override {
        Graphic::RemapRefs(r);
        r.Remap(player);
    }

private:
    std::shared_ptr<Texture> _texture;
    Renderer* _madeFor = nullptr;
    const Image* _image = nullptr;
    long _frame = -1;
    long _uploads = 0;
};

}  // namespace Quillmoor::Platform
