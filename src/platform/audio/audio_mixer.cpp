#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace Quillmoor::Platform {

float AudioMixerGroup::EffectiveGain() const {
    float gain = 1.0f;
    for (const AudioMixerGroup* g = this; g; g = g->parent_) gain *= AudioMixer::DecibelsToLinear(g->decibels_);
    return gain;
}

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {
    auto master = std::make_unique<AudioMixerGroup>();
    master->name_ = "Master";
    master->mixer_ = this;
    groups_.push_back(std::move(master));
}

std::unique_ptr<AudioMixer> AudioMixer::CreateDefault() {
    auto mixer = std::make_unique<AudioMixer>("GameMixer");
    mixer->ExposeVolume("MusicVolume", mixer->AddGroup("Music"));
    mixer->ExposeVolume("SfxVolume", mixer->AddGroup("SFX"));
    return mixer;
}

AudioMixerGroup* AudioMixer::AddGroup(const std::string& name, AudioMixerGroup* parent) {
    if (AudioMixerGroup* existing = FindGroup(name)) return existing;
    auto g = std::make_unique<AudioMixerGroup>();
    g->name_ = name;
    g->mixer_ = this;
    g->parent_ = parent && &parent->audioMixer() == this ? parent : master();
    groups_.push_back(std::move(g));
    return groups_.back().get();
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
    for (const auto& g : groups_)
        if (g->name_ == name) return g.get();
    return nullptr;
}

std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(std::string_view prefix) const {
    std::vector<AudioMixerGroup*> out;
    for (const auto& g : groups_)
        if (std::string_view(g->name_).substr(0, prefix.size()) == prefix) out.push_back(g.get());
    return out;
}

void AudioMixer::ExposeVolume(const std::string& parameter, AudioMixerGroup* group) {
    if (group && &group->audioMixer() == this) parameters_[parameter] = group;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
    auto it = parameters_.find(parameter);
    if (it == parameters_.end()) return false;
    if (std::isnan(decibels)) decibels = kMinDecibels;
    it->second->decibels_ = std::clamp(decibels, kMinDecibels, kMaxDecibels);
    ++revision_;
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
    auto it = parameters_.find(parameter);
    if (it == parameters_.end()) return false;
    decibels = it->second->decibels_;
    return true;
}

bool AudioMixer::ClearFloat(std::string_view parameter) { return SetFloat(parameter, 0.0f); }

float AudioMixer::LinearToDecibels(float linear) {
    if (!(linear > 0)) return kMinDecibels;
    return std::max(kMinDecibels, 20.0f * std::log10(linear));
}

float AudioMixer::DecibelsToLinear(float decibels) {
    if (decibels <= kMinDecibels) return 0.0f;
    return std::pow(10.0f, decibels / 20.0f);
}

}  // namespace Quillmoor::Platform
