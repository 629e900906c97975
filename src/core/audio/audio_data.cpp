#include "core/audio/audio_data.h"

#include "platform/resources/resources.h"

namespace Quillmoor::HomeDesign::DataManagement {

std::shared_ptr<Platform::AudioClip> AudioFile::GetClip() {
    if (!Clip && !triedLoad_ && !ClipPath.empty()) {
        triedLoad_ = true;
        Clip = Platform::AudioClip::FromResource(ClipPath);
    }
    return Clip;
}

AudioFile* AudioData::Find(std::string_view clipName) {
    for (AudioFile& f : Clips)
        if (f.ClipName == clipName) return &f;
    return nullptr;
}

std::optional<AudioData> AudioData::FromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object()) return std::nullopt;
    auto clips = json.find("Clips");
    if (clips == json.end() || !clips->is_array()) return std::nullopt;
    AudioData data;
    for (const auto& item : *clips) {
        if (!item.is_object()) continue;
        AudioFile f;
        if (auto n = item.find("ClipName"); n != item.end() && n->is_string()) f.ClipName = n->get<std::string>();
        if (auto c = item.find("Clip"); c != item.end() && c->is_string()) f.ClipPath = c->get<std::string>();
        if (auto t = item.find("type"); t != item.end()) {
            if (t->is_string()) f.type = t->get<std::string>() == "Music" ? AudioClipType::Music : AudioClipType::Sfx;
            else if (t->is_number_integer()) f.type = t->get<int>() == 0 ? AudioClipType::Music : AudioClipType::Sfx;
        }
        data.Clips.push_back(std::move(f));
    }
    return data;
}

std::shared_ptr<AudioData> AudioData::LoadBuiltIn() {
    auto json = Platform::Resources::TryLoadJson(ResourcePath);
    if (!json) return nullptr;
    auto data = FromJson(*json);
    return data ? std::make_shared<AudioData>(std::move(*data)) : nullptr;
}

}  // namespace Quillmoor::HomeDesign::DataManagement
