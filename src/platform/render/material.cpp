/*
 * Blends two pictures of equal size into a diagonal wipe on the CPU. Compose reads both textures
 * back and hands the pixels and its float properties to CompositeTransition, which keeps no state
 * of its own.
 */
#include "platform/render/material.h"

#include <algorithm>

#include "platform/render/render_texture.h"

namespace Quillmoor::Platform {

Image Material::Compose() const {
    auto main = GetTexture("_MainTex");
    auto second = GetTexture("_SecondTex");
    if (!main || !second) return {};
    Image a = main->ReadPixels();
    Image b = second->ReadPixels();
    if (a.empty() || b.empty() || a.width() != b.width() || a.height() != b.height()) return {};
    // A float that was never set reads as 0, so a missing threshold puts the wipe halfway.
    return CompositeTransition(a, b, GetFloat("_Threshold"), GetFloat("_ShowBand"));
}

Image CompositeTransition(const Image& before, const Image& after, float threshold, float showBand) {
    const int w = before.width(), h = before.height();
    Image out(w, h);
    // Mismatched sizes give a fully clear picture the size of before, whereas Compose returns an
    // empty one.
    if (w == 0 || h == 0 || after.width() != w || after.height() != h) return out;
    // Measured in units of d, which spans 2 in all: a showBand of 0.4 gives a band of 0.1.
    // Negative values mean no band.
    const float band = std::max(0.0f, showBand) * 0.25f;
    // No band before the sweep starts or after it ends: -1 is the old picture, 1 the new one.
    const float bandStrength = std::clamp((threshold + 1) * 4, 0.0f, 1.0f) * std::clamp((1 - threshold) * 4, 0.0f, 1.0f);
    const auto& pa = before.pixels();
    const auto& pb = after.pixels();
    auto& po = out.pixels();
    for (int y = 0; y < h; ++y) {
        // d runs from -1 at the bottom-left corner to 1 at the top-right one.
        const float v = h > 1 ? 1.0f - static_cast<float>(y) / (h - 1) : 0.0f;
        for (int x = 0; x < w; ++x) {
            const float u = w > 1 ? static_cast<float>(x) / (w - 1) : 0.0f;
            const float d = u + v - 1.0f;
            const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
            if (d < threshold) {
                std::copy_n(&pb[i], 4, &po[i]);
                continue;
            }
            std::copy_n(&pa[i], 4, &po[i]);
            if (band > 0 && bandStrength > 0 && d < threshold + band) {
                // Example: threshold 0, band 0.2, d 0.1 and full strength give k = 0.5, lifting a
                // channel of 55 by 200 * 0.5 * 0.8 to about 135. Alpha is left as it was.
                const float k = (1.0f - (d - threshold) / band) * bandStrength;  // strongest at the edge
                for (int c = 0; c < 3; ++c)
                    po[i + c] = static_cast<std::uint8_t>(po[i + c] + (255 - po[i + c]) * k * 0.8f);
            }
        }
    }
    return out;
}

}  // namespace Quillmoor::Platform
