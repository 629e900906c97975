#pragma once
// Material: named float and target properties that a picture is drawn with.
//   The "Transition" shader composites "_MainTex" (before) and "_SecondTex" (after): a diagonal
//   wipe driven by "_Threshold" (-1 shows the first, 1 the second, from the bottom-left corner up)
//   with a light band of width "_ShowBand" x 0.25 just ahead of the edge while the sweep runs.

#include <map>
#include <memory>
#include <string>

#include "platform/render/image.h"

namespace Quillmoor::Platform {

class RenderTexture;

class Material {
public:
    explicit Material(std::string shader = "Transition") : shader_(std::move(shader)) {}
    const std::string& shader() const { return shader_; }

    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    float GetFloat(const std::string& name) const {
        auto it = floats_.find(name);
        return it == floats_.end() ? 0.0f : it->second;
    }
    bool HasFloat(const std::string& name) const { return floats_.count(name) != 0; }
    void SetTexture(const std::string& name, std::shared_ptr<RenderTexture> texture) {
        textures_[name] = std::move(texture);
    }
    std::shared_ptr<RenderTexture> GetTexture(const std::string& name) const {
        auto it = textures_.find(name);
        return it == textures_.end() ? nullptr : it->second;
    }

    // The picture this material gives now (empty when a texture is missing or was never drawn).
    Image Compose() const;

private:
    std::string shader_;
    std::map<std::string, float> floats_;
    std::map<std::string, std::shared_ptr<RenderTexture>> textures_;
};

// The transition composite of two same-size pictures.
Image CompositeTransition(const Image& before, const Image& after, float threshold, float showBand);

}  // namespace Quillmoor::Platform
