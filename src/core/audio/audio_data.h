#pragma once
// The clip table: clips by the names callers use. Names match exactly; the first entry wins.
// The built-in table is the record "Audio/AudioData": {"Clips": [{"ClipName", "Clip" (a sound
// file under the asset folder), "type" ("Music"/"Sfx" or 0/1)}]}.

#include "platform/audio/audio_clip.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::HomeDesign::DataManagement {

enum class AudioClipType { Music = 0, Sfx = 1 };

struct AudioFile {
    std::string ClipName;
    std::shared_ptr<Platform::AudioClip> Clip;
    AudioClipType type = AudioClipType::Music;
    // Where Clip is loaded from on first use, when it was not given.
    std::string ClipPath;

    // The clip, loaded from ClipPath on first use; nothing when there is none or it cannot be read.
    std::shared_ptr<Platform::AudioClip> GetClip();

private:
    bool triedLoad_ = false;
};

class AudioData {
public:
    static constexpr std::string_view ResourcePath = "Audio/AudioData";

    std::vector<AudioFile> Clips;

    AudioFile* Find(std::string_view clipName);

    // Entries without a name are kept (they never match); a malformed record gives nothing.
    static std::optional<AudioData> FromJson(const nlohmann::ordered_json& json);
    static std::shared_ptr<AudioData> LoadBuiltIn();
};

}  // namespace Quillmoor::HomeDesign::DataManagement
