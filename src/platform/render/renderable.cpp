/*
 * Keeps the process-wide list of living Renderables that cameras draw from: each constructor adds
 * the object with a fresh creation number, and the destructor removes it.
 */
#include "platform/render/renderable.h"

#include <algorithm>
#include <cmath>

#include "platform/render/camera.h"
#include "platform/render/screen.h"

namespace Quillmoor::Platform {

namespace {
std::vector<Renderable*>& RenderableRegistry() {
    static std::vector<Renderable*> all;
    return all;
}
std::uint64_t g_nextOrder = 0;
}  // namespace

float RenderContext::PixelsPerUnit() const {
    if (!camera.orthographic || camera.orthographicSize <= 0) return 1;
    // orthographicSize is half the visible height: 1080 pixels at size 5 give 1080 / 10 = 108
    // pixels per unit.
    return camera.pixelRect().height / (2 * camera.orthographicSize);
}

Renderable::Renderable() : order_(++g_nextOrder) {
    RenderableRegistry().push_back(this);
}
// A copy keeps the sorting values but registers itself and takes its own number, so it counts as
// created later than its source.
Renderable::Renderable(const Renderable& other)
    : Component(other),
      sortingLayer(other.sortingLayer),
      sortingOrder(other.sortingOrder),
      order_(++g_nextOrder) {
    RenderableRegistry().push_back(this);
}
Renderable::~Renderable() {
    auto& r = RenderableRegistry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

// Returns a copy, so the registry can change while a caller loops over the result.
std::vector<Renderable*> Renderable::All() {
    return RenderableRegistry();
}

}  // namespace Quillmoor::Platform
