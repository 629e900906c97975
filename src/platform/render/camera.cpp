#include "platform/render/camera.h"
#include "platform/render/render_texture.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/render/screen.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::Platform {

namespace {
std::vector<Camera*>& Registry() {
    static std::vector<Camera*> cameras;
    return cameras;
}
Vector3 RotateZ(Vector3 v, float degrees) {
    if (degrees == 0) return v;
    float r = degrees * Mathf::Deg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

Camera::Camera() {
    Registry().push_back(this);
}
Camera::Camera(const Camera& other)
    : Component(other),
      orthographic(other.orthographic),
      orthographicSize(other.orthographicSize),
      fieldOfView(other.fieldOfView),
      nearClipPlane(other.nearClipPlane),
      farClipPlane(other.farClipPlane),
      backgroundColor(other.backgroundColor),
      clearFlags(other.clearFlags),
      depth(other.depth),
      cullingMask(other.cullingMask),
      rect(other.rect),
      sortByDistance(other.sortByDistance),
      targetTexture(other.targetTexture),
      aspect_(other.aspect_) {
    Registry().push_back(this);
}
Camera::~Camera() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

Vector2Int Camera::SurfaceSize() const {
    if (targetTexture) return {targetTexture->width(), targetTexture->height()};
    return {Screen::width(), Screen::height()};
}

Rect Camera::pixelRect() const {
    const Vector2Int surface = SurfaceSize();
    float w = static_cast<float>(surface.x), h = static_cast<float>(surface.y);
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}
int Camera::pixelWidth() const {
    return static_cast<int>(std::lround(pixelRect().width));
}
int Camera::pixelHeight() const {
    return static_cast<int>(std::lround(pixelRect().height));
}

float Camera::aspect() const {
    if (aspect_) return *aspect_;
    Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Vector2 Camera::HalfExtents(float distance) const {
    float halfH = orthographic ? orthographicSize : distance * std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    return {halfH * aspect(), halfH};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    const SceneObject& o = sceneObject();
    Vector2 half = HalfExtents(v.z);
    Vector3 local{(v.x - 0.5f) * 2 * half.x, (v.y - 0.5f) * 2 * half.y, v.z};
    Vector3 pos = o.position();
    return pos + RotateZ(local, o.eulerAngles().z);
}

Vector3 Camera::WorldToViewportPoint(Vector3 w) const {
    const SceneObject& o = sceneObject();
    Vector3 local = RotateZ(w - o.position(), -o.eulerAngles().z);
    Vector2 half = HalfExtents(local.z);
    float vx = half.x != 0 ? local.x / (2 * half.x) + 0.5f : 0.5f;
    float vy = half.y != 0 ? local.y / (2 * half.y) + 0.5f : 0.5f;
    return {vx, vy, local.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    Rect r = pixelRect();
    return {r.width != 0 ? (s.x - r.x) / r.width : 0, r.height != 0 ? (s.y - r.y) / r.height : 0, s.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(s));
}
Vector3 Camera::WorldToScreenPoint(Vector3 w) const {
    return ViewportToScreenPoint(WorldToViewportPoint(w));
}

namespace {
bool SameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
}  // namespace

bool CameraView::Key::operator==(const Key& o) const {
    return transformVersion == o.transformVersion && orthographic == o.orthographic &&
           SameBits(orthographicSize, o.orthographicSize) && SameBits(fieldOfView, o.fieldOfView) &&
           SameBits(rect.x, o.rect.x) && SameBits(rect.y, o.rect.y) && SameBits(rect.width, o.rect.width) &&
           SameBits(rect.height, o.rect.height) && aspect.has_value() == o.aspect.has_value() &&
           (!aspect || SameBits(*aspect, *o.aspect)) && surface == o.surface;
}

CameraView::Key CameraView::KeyNow() const {
    const Camera& c = *camera_;
    return Key{SceneObject::TransformVersion(), c.orthographic, c.orthographicSize, c.fieldOfView, c.rect, c.aspect_,
               c.SurfaceSize()};
}

// The steps of WorldToViewportPoint and ViewportToScreenPoint that do not depend on the point.
void CameraView::Capture() const {
    const Camera& c = *camera_;
    key_ = KeyNow();
    const SceneObject& o = c.sceneObject();
    position_ = o.position();
    const float degrees = -o.eulerAngles().z;
    turned_ = degrees != 0;
    if (turned_) {
        const float r = degrees * Mathf::Deg2Rad;
        cos_ = std::cos(r);
        sin_ = std::sin(r);
    }
    aspect_ = c.aspect();
    if (c.orthographic) half_ = Vector2{c.orthographicSize * aspect_, c.orthographicSize};
    else tanHalf_ = std::tan(c.fieldOfView * 0.5f * Mathf::Deg2Rad);
    pixel_ = c.pixelRect();
    surfaceHeight_ = static_cast<float>(key_.surface.y);
    static std::uint64_t captures = 0;
    stamp_ = ++captures;
    captured_ = true;
}

Vector3 CameraView::WorldToScreenPoint(Vector3 w) const {
    Vector3 local = w - position_;
    if (turned_) local = {local.x * cos_ - local.y * sin_, local.x * sin_ + local.y * cos_, local.z};
    Vector2 half = half_;
    if (!key_.orthographic) {
        const float halfH = local.z * tanHalf_;
        half = {halfH * aspect_, halfH};
    }
    const float vx = half.x != 0 ? local.x / (2 * half.x) + 0.5f : 0.5f;
    const float vy = half.y != 0 ? local.y / (2 * half.y) + 0.5f : 0.5f;
    return {pixel_.x + vx * pixel_.width, pixel_.y + vy * pixel_.height, local.z};
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : Registry()) {
        if (c->isActiveAndEnabled()) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

Camera* Camera::main() {
    for (Camera* c : Registry()) {
        if (c->isActiveAndEnabled() && c->sceneObject().CompareTag("MainCamera")) return c;
    }
    return nullptr;
}

}  // namespace Quillmoor::Platform
