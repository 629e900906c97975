/*
 * Builds the local-space meshes of UI graphics and supplies the textures they are drawn with.
 * Graphic::Mesh is the entry: it calls the virtual PopulateMesh when the graphic is dirty or its
 * rectangle changed, and Image overrides that to lay out simple, sliced or filled geometry from
 * its sprite. A UiSprite's pixels may be still to be made, held in `pixels`, or given up to the
 * texture's own copy, and its accessors share the flags that tell these states apart.
 * ComposedTexture rasterises the mesh on the CPU and reuses the result while mesh version, sprite,
 * size and renderer stay the same.
 */
#include "platform/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/canvas.h"

namespace Quillmoor::Platform::UI {

namespace {
std::uint64_t meshBuilds = 0;
}

// ---- UiSprite ----

std::shared_ptr<UiSprite> UiSprite::FromImage(Platform::Image image, RectOffset border) {
    auto s = std::make_shared<UiSprite>();
    s->rect = {0, 0, float(image.width()), float(image.height())};
    s->pixels = std::move(image);
    s->border = border;
    return s;
}

std::shared_ptr<UiSprite> UiSprite::Deferred(int width, int height, RectOffset border,
                                             std::function<Platform::Image()> make) {
    auto s = std::make_shared<UiSprite>();
    s->rect = {0, 0, float(width), float(height)};
    s->border = border;
    s->make_ = std::move(make);
    // PixelSize answers from this until make_ has run, so a mesh can be built without making the
    // picture.
    s->madeSize_ = {width, height};
    return s;
}

const Platform::Image& UiSprite::Pixels() {
    if (make_) {
        // Taken out of the member first, so make runs once and what it captured is freed at the
        // end of this block.
        auto make = std::move(make_);
        make_ = nullptr;
        pixels = make();
    }
    if (givenUp_) {
        givenUp_ = false;
        const auto& kept = texture->CpuPixels();
        pixels = Platform::Image(madeSize_.x, madeSize_.y);
        std::copy(kept.begin(), kept.end(), pixels.pixels().begin());
    }
    return pixels;
}

UiSprite::PixelView UiSprite::Source() {
    if (givenUp_) return {madeSize_.x, madeSize_.y, texture->CpuPixels().data()};
    const Platform::Image& p = Pixels();
    if (p.empty()) return {};
    return {p.width(), p.height(), p.pixels().data()};
}

Vector2Int UiSprite::PixelSize() const {
    // A sprite built from a texture alone gets 0 x 0 here, and Image::PopulateMesh then falls back
    // to the texture's size.
    if (make_ || givenUp_) return madeSize_;
    return {pixels.width(), pixels.height()};
}

Platform::Image UiSprite::WhiteImage() {
    Platform::Image white(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) white.SetPixel(x, y, {1, 1, 1, 1});
    return white;
}

std::shared_ptr<UiSprite> UiSprite::FromTexture(std::shared_ptr<Texture> texture, RectOffset border) {
    auto s = std::make_shared<UiSprite>();
    if (texture) s->rect = {0, 0, float(texture->width()), float(texture->height())};
    s->texture = std::move(texture);
    s->border = border;
    return s;
}

std::shared_ptr<UiSprite> UiSprite::FromSprite(const Sprite& sprite) {
    auto s = std::make_shared<UiSprite>();
    s->texture = sprite.texture();
    s->rect = sprite.rect();
    if ((s->rect.width <= 0 || s->rect.height <= 0) && s->texture)
        s->rect = {0, 0, float(s->texture->width()), float(s->texture->height())};
    const SpriteBorder& b = sprite.border();
    s->border = {b.left, b.right, b.top, b.bottom};
    s->pixelsPerUnit = sprite.pixelsPerUnit();
    return s;
}

Texture* UiSprite::TextureFor(Renderer& renderer) {
    // Comes before Pixels(), which would copy the picture back into memory at each draw.
    if (givenUp_ && madeFor_ == &renderer) return texture.get();
    if (Pixels().empty()) return texture.get();
    // Another renderer needs its own texture. Pixels() above has by then copied given-up bytes
    // back, which matters because this assignment drops the old texture that held them.
    if (!texture || madeFor_ != &renderer) {
        texture = Texture::FromPixels(renderer, pixels.width(), pixels.height(), pixels.pixels().data());
        if (texture) texture->SetSmooth(false);
        madeFor_ = &renderer;
        // Three copies of a full-screen picture were most of the start-up's memory.
        if (texture && texture->CpuPixels().size() == pixels.pixels().size()) {
            // Reached only when the texture holds a copy of the full size; otherwise `pixels`
            // stays as the source for a later renderer.
            madeSize_ = {pixels.width(), pixels.height()};
            pixels = Platform::Image();
            givenUp_ = true;
        }
    }
    return texture.get();
}

// ---- UiMesh ----

void UiMesh::AddQuad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color c) {
    // Corner order is bottom-left, top-left, top-right, bottom-right. Image::ComposedTexture reads
    // corners 0 and 2 of each four, so it must not change. With 4 vertices already present, the
    // indices are 4 5 6 and 4 6 7.
    int base = int(vertices.size());
    vertices.push_back({{min.x, min.y}, c, {uvMin.x, uvMin.y}});
    vertices.push_back({{min.x, max.y}, c, {uvMin.x, uvMax.y}});
    vertices.push_back({{max.x, max.y}, c, {uvMax.x, uvMax.y}});
    vertices.push_back({{max.x, min.y}, c, {uvMax.x, uvMin.y}});
    for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
}

void UiMesh::AddTriangle(Vertex a, Vertex b, Vertex c) {
    quadsOnly = false;
    int base = int(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    for (int i : {0, 1, 2}) indices.push_back(base + i);
}

// ---- Graphic ----

RectTransform& Graphic::rectTransform() const {
    return EnsureRectTransform(sceneObject());
}
Canvas* Graphic::canvas() const {
    return sceneObject().GetComponentInParent<Canvas>(true);
}
std::uint64_t Graphic::MeshBuilds() {
    return meshBuilds;
}

const UiMesh& Graphic::Mesh() {
    Rect r = rectTransform().rect();
    if (meshDirty_ || r != meshRect_) {
        mesh_.Clear();
        PopulateMesh(mesh_);
        meshRect_ = r;
        meshDirty_ = false;
        ++meshVersion_;
        ++meshBuilds;
    }
    return mesh_;
}

void Graphic::PopulateMesh(UiMesh& mesh) {
    Rect r = rectTransform().rect();
    // v runs from 1 at the bottom to 0 at the top, because texture rows count downwards while
    // local y goes up. The vertices stay white: colour is applied at draw time, so SetColor needs
    // no rebuild.
    mesh.AddQuad({r.x, r.y}, {r.xMax(), r.yMax()}, {0, 1}, {1, 0}, Color::White());
}

bool Graphic::RaycastLocal(Vector2 local) const {
    Rect r = rectTransform().rect();
    return local.x >= r.x && local.x <= r.xMax() && local.y >= r.y && local.y <= r.yMax();
}

// ---- Image ----

Vector2 Image::NativeSize() const {
    if (!sprite_) return {};
    // 100 pixels per unit is one to one: a 64-pixel-wide sprite at 200 is 64 / 2 = 32 units wide.
    // Zero or less counts as 100.
    float ppu = sprite_->pixelsPerUnit > 0 ? sprite_->pixelsPerUnit / 100.0f : 1.0f;
    return sprite_->size() / ppu;
}

void Image::SetNativeSize() {
    if (!sprite_) return;
    RectTransform& rt = rectTransform();
    rt.SetAnchorMax(rt.anchorMin());
    rt.SetSizeDelta(NativeSize());
}

Texture* Image::MainTexture(Renderer& renderer) {
    return sprite_ ? sprite_->TextureFor(renderer) : nullptr;
}

Texture* Image::ComposedTexture(Renderer& renderer, int width, int height) {
    if (!sprite_ || width <= 0 || height <= 0 || width > 4096 || height > 4096) return nullptr;
    const UiSprite::PixelView src = sprite_->Source();
    if (src.empty()) return nullptr;
    // Fetched before the cache test, since Mesh() may rebuild and raise meshVersion().
    const UiMesh& mesh = Mesh();
    if (composed_ && composedFor_ == &renderer && composedW_ == width && composedH_ == height &&
        composedMesh_ == meshVersion() && composedSprite_ == sprite_.get())
        return composed_.get();
    Platform::Image out(width, height);
    Rect r = rectTransform().rect();
    if (r.width <= 0 || r.height <= 0) return nullptr;
    auto& dst = out.pixels();
    const std::uint8_t* sp = src.data;
    for (std::size_t q = 0; q + 3 < mesh.vertices.size(); q += 4) {
        const Vertex& a = mesh.vertices[q];      // bottom-left
        const Vertex& c = mesh.vertices[q + 2];  // top-right
        // Local units to texture pixels, with y flipped so that row 0 is the top. In a rectangle
        // 50 units high drawn at 100 pixels, a quad from 40 to 50 above the bottom spans y0 = 0 to
        // y1 = 20.
        float x0 = (a.position.x - r.x) / r.width * float(width),
              x1 = (c.position.x - r.x) / r.width * float(width);
        float y0 = (r.yMax() - c.position.y) / r.height * float(height);
        float y1 = (r.yMax() - a.position.y) / r.height * float(height);
        // Neighbouring slices share an edge value and round it to the same pixel, which leaves no
        // gap or overlap. The limits keep the writes inside `out`.
        int ix0 = std::max(0, int(std::lround(x0))), ix1 = std::min(width, int(std::lround(x1)));
        int iy0 = std::max(0, int(std::lround(y0))), iy1 = std::min(height, int(std::lround(y1)));
        if (x1 <= x0 || y1 <= y0) continue;
        for (int y = iy0; y < iy1; ++y) {
            float fy = (float(y) + 0.5f - y0) / (y1 - y0);
            float v = c.uv.y + (a.uv.y - c.uv.y) * fy;
            int sy = std::clamp(int(v * float(src.height)), 0, src.height - 1);
            for (int x = ix0; x < ix1; ++x) {
                // Nearest texel at the pixel's centre. With 4 texels over 8 pixels, x = 5 gives
                // 5.5 / 8 = 0.6875, times 4 is 2.75, so column 2.
                float fx = (float(x) + 0.5f - x0) / (x1 - x0);
                float u = a.uv.x + (c.uv.x - a.uv.x) * fx;
                int sx = std::clamp(int(u * float(src.width)), 0, src.width - 1);
                const std::uint8_t* s = &sp[(std::size_t(sy) * src.width + sx) * 4];
                std::uint8_t* d = &dst[(std::size_t(y) * width + x) * 4];
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = s[3];
            }
        }
    }
    composed_ = Texture::FromImage(renderer, out);
    composedFor_ = &renderer;
    composedW_ = width;
    composedH_ = height;
    composedMesh_ = meshVersion();
    composedSprite_ = sprite_.get();
    return composed_.get();
}

void Image::PopulateMesh(UiMesh& mesh) {
    Rect r = rectTransform().rect();
    Vector2 uv0{0, 1}, uv1{1, 0};  // bottom-left, top-right
    if (sprite_) {
        const Vector2Int px = sprite_->PixelSize();
        float tw = px.x <= 0 || px.y <= 0 ? (sprite_->texture ? float(sprite_->texture->width()) : 1) : float(px.x);
        float th = px.x <= 0 || px.y <= 0 ? (sprite_->texture ? float(sprite_->texture->height()) : 1) : float(px.y);
        const Rect& s = sprite_->rect;
        // The sprite's y runs down, so its bottom edge has the larger v. A rectangle {16, 0, 16,
        // 32} in a 64 x 64 texture gives uv0 = (0.25, 0.5) and uv1 = (0.5, 0).
        uv0 = {s.x / tw, (s.y + s.height) / th};
        uv1 = {(s.x + s.width) / tw, s.y / th};
    }
    // Shrinks the rectangle to the sprite's aspect and splits the spare room by the pivot: a
    // square sprite in 200 x 100 with pivot 0.5 becomes 100 wide and moves 50 to the right.
    if (sprite_ && preserveAspect_ && type_ != Type::Sliced && sprite_->rect.height > 0 && r.height > 0) {
        float spriteAspect = sprite_->rect.width / sprite_->rect.height;
        Vector2 pivot = rectTransform().pivot();
        if (r.width / r.height > spriteAspect) {
            float w = r.height * spriteAspect;
            r.x += (r.width - w) * pivot.x;
            r.width = w;
        } else {
            float h = r.width / spriteAspect;
            r.y += (r.height - h) * pivot.y;
            r.height = h;
        }
    }
    switch (type_) {
        case Type::Simple:
            SimpleMesh(mesh, r, uv0, uv1);
            break;
        case Type::Sliced:
            if (sprite_ && (sprite_->border.horizontal() > 0 || sprite_->border.vertical() > 0))
                SlicedMesh(mesh, r, uv0, uv1);
            else
                SimpleMesh(mesh, r, uv0, uv1);
            break;
        case Type::Filled:
            FilledMesh(mesh, r, uv0, uv1);
            break;
    }
}

void Image::SimpleMesh(UiMesh& mesh, Rect r, Vector2 uv0, Vector2 uv1) {
    mesh.AddQuad({r.x, r.y}, {r.xMax(), r.yMax()}, uv0, uv1, Color::White());
}

void Image::SlicedMesh(UiMesh& mesh, Rect r, Vector2 uv0, Vector2 uv1) {
    const RectOffset& b = sprite_->border;
    // Sprite pixels per UI unit: a 20-pixel border at 200 pixels per unit and multiplier 1 is 10
    // units wide. The setter keeps the multiplier at 0.01 or more, so the divisions below never
    // meet zero.
    float ppu = (sprite_->pixelsPerUnit > 0 ? sprite_->pixelsPerUnit / 100.0f : 1.0f) * ppuMultiplier_;
    float l = b.left / ppu, rr = b.right / ppu, t = b.top / ppu, bo = b.bottom / ppu;
    // Borders wider than the rectangle shrink together.
    if (l + rr > r.width && l + rr > 0) {
        float k = r.width / (l + rr);
        l *= k;
        rr *= k;
    }
    if (t + bo > r.height && t + bo > 0) {
        float k = r.height / (t + bo);
        t *= k;
        bo *= k;
    }
    // The uv step of one sprite pixel. The cuts in us and vs use the unscaled borders, so a
    // shrunken border still shows its whole strip of the picture.
    float du = (uv1.x - uv0.x) / std::max(1.0f, sprite_->rect.width);
    float dv = (uv1.y - uv0.y) / std::max(1.0f, sprite_->rect.height);  // negative: v grows downwards
    float xs[4] = {r.x, r.x + l, r.xMax() - rr, r.xMax()};
    float ys[4] = {r.y, r.y + bo, r.yMax() - t, r.yMax()};
    float us[4] = {uv0.x, uv0.x + b.left * du, uv1.x - b.right * du, uv1.x};
    float vs[4] = {uv0.y, uv0.y + b.bottom * dv, uv1.y - b.top * dv, uv1.y};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            if (x == 1 && y == 1 && !fillCenter_) continue;
            if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
            mesh.AddQuad({xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]},
                         Color::White());
        }
    }
}

void Image::FilledMesh(UiMesh& mesh, Rect r, Vector2 uv0, Vector2 uv1) {
    float a = fillAmount_;
    if (a <= 0) return;
    // Maps a point by its place in the full rectangle, so a partial fill crops the picture instead
    // of squeezing it.
    auto uvAt = [&](Vector2 p) {
        float fx = r.width > 0 ? (p.x - r.x) / r.width : 0;
        float fy = r.height > 0 ? (p.y - r.y) / r.height : 0;
        return Vector2{uv0.x + (uv1.x - uv0.x) * fx, uv0.y + (uv1.y - uv0.y) * fy};
    };
    if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
        Vector2 min{r.x, r.y}, max{r.xMax(), r.yMax()};
        if (fillMethod_ == FillMethod::Horizontal) {
            if (fillOrigin_ == 1)
                min.x = max.x - r.width * a;
            else
                max.x = min.x + r.width * a;
        } else {
            if (fillOrigin_ == 1)
                min.y = max.y - r.height * a;
            else
                max.y = min.y + r.height * a;
        }
        mesh.AddQuad(min, max, uvAt(min), uvAt(max), Color::White());
        return;
    }
    // Radial: a fan from the centre, cut at the rectangle's corners.
    Vector2 c = r.center();
    float hw = r.width / 2, hh = r.height / 2;
    if (hw <= 0 || hh <= 0) return;
    // Degrees counter-clockwise from the right, indexed by fill origin. The setter stores any int,
    // hence the clamp.
    const float starts[4] = {-90, 0, 90, 180};
    float start = starts[std::clamp(fillOrigin_, 0, 3)];
    float dir = fillClockwise_ ? -1.0f : 1.0f;
    float sweep = 360.0f * a;
    auto edge = [&](float deg) {
        float rad = deg * Mathf::Deg2Rad;
        float dx = std::cos(rad), dy = std::sin(rad);
        // Distances along the ray to the vertical and horizontal sides; the nearer one is where it
        // leaves the rectangle. A ray parallel to a pair of sides gets a huge distance instead of
        // a division by almost zero.
        float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e9f;
        float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e9f;
        float t = std::min(tx, ty);
        return Vector2{c.x + dx * t, c.y + dy * t};
    };
    float cornerAngles[4];
    for (int i = 0; i < 4; ++i) {
        float sx = (i == 0 || i == 3) ? 1.0f : -1.0f, sy = i < 2 ? 1.0f : -1.0f;
        cornerAngles[i] = std::atan2(sy * hh, sx * hw) * Mathf::Rad2Deg;
    }
    // Angles at which the fan is cut. Without the corners, a triangle reaching across two sides
    // would slice the corner off. On a square filled a quarter clockwise from the top, the
    // top-right corner is at (45 - 90) * -1 = 45, inside the sweep of 90: steps 0, 45, 90 give two
    // triangles.
    std::vector<float> steps{0};
    for (float ca : cornerAngles) {
        // Distance from the start along the sweep direction, in 0..360.
        float d = std::fmod((ca - start) * dir + 720.0f, 360.0f);
        if (d > 0 && d < sweep) steps.push_back(d);
    }
    steps.push_back(sweep);
    // The corners were tested in a fixed order, not that of the sweep, and each adjacent pair of
    // steps becomes a triangle.
    std::sort(steps.begin(), steps.end());
    Vertex center{c, Color::White(), uvAt(c)};
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        Vector2 p0 = edge(start + dir * steps[i]), p1 = edge(start + dir * steps[i + 1]);
        mesh.AddTriangle(center, {p0, Color::White(), uvAt(p0)}, {p1, Color::White(), uvAt(p1)});
    }
}

}  // namespace Quillmoor::Platform::UI
