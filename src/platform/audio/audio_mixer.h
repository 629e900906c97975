#pragma once
// AudioMixer: named groups with volumes in decibels, and exposed float parameters that drive
// them ("MusicVolume" → the "Music" group). A group's gain multiplies its parent's; at or
// below kMinDecibels a group is silent.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Platform {

class AudioMixer;

class AudioMixerGroup {
public:
    const std::string& name() const { return name_; }
    AudioMixer& audioMixer() const { return *mixer_; }
    AudioMixerGroup* parent() const { return parent_; }
    float volumeDecibels() const { return decibels_; }
    // Linear gain of this group times its parents' (0 when any is at the floor).
    float EffectiveGain() const;

private:
    friend class AudioMixer;
    std::string name_;
    AudioMixer* mixer_ = nullptr;
    AudioMixerGroup* parent_ = nullptr;
    float decibels_ = 0;
};

class AudioMixer {
public:
    static constexpr float kMinDecibels = -80.0f;
    static constexpr float kMaxDecibels = 20.0f;

    explicit AudioMixer(std::string name = "Mixer");
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // The game's mixer: "Master" with children "Music" and "SFX", parameters "MusicVolume" and
    // "SfxVolume" exposed on them.
    static std::unique_ptr<AudioMixer> CreateDefault();

    const std::string& name() const { return name_; }
    AudioMixerGroup* master() const { return groups_.front().get(); }
    AudioMixerGroup* AddGroup(const std::string& name, AudioMixerGroup* parent = nullptr);
    AudioMixerGroup* FindGroup(std::string_view name) const;
    std::vector<AudioMixerGroup*> FindMatchingGroups(std::string_view prefix) const;

    // Exposes a parameter as the volume (dB) of a group.
    void ExposeVolume(const std::string& parameter, AudioMixerGroup* group);
    // False when the parameter is not exposed. Values are clamped to [kMinDecibels, kMaxDecibels].
    bool SetFloat(std::string_view parameter, float decibels);
    bool GetFloat(std::string_view parameter, float& decibels) const;
    bool ClearFloat(std::string_view parameter);  // back to 0 dB

    // Raised count: bumps whenever a volume changes, so sources can refresh their voices.
    unsigned long long revision() const { return revision_; }

    // 20·log10(linear), floored at kMinDecibels; and back (0 at the floor).
    static float LinearToDecibels(float linear);
    static float DecibelsToLinear(float decibels);

private:
    std::string name_;
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::map<std::string, AudioMixerGroup*, std::less<>> parameters_;
    unsigned long long revision_ = 0;
};

}  // namespace Quillmoor::Platform
