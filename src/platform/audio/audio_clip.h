#pragma once
// AudioClip: one sound, kept as its encoded bytes (WAV or Ogg Vorbis) plus what we know of it
// without a device (length, channels, rate). Backends decode it on first play and keep their
// decoded form in the clip.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Platform {

class AudioClip {
public:
    enum class Format { Wav, Ogg };

    // Nothing (and a diagnostic) when the bytes are neither a readable WAV nor an Ogg Vorbis file.
    static std::shared_ptr<AudioClip> FromBytes(std::string name, std::vector<std::uint8_t> bytes);
    static std::shared_ptr<AudioClip> FromFile(std::string name, const std::string& path);
    // From the asset folder ("sounds/click.wav"); the clip is named after the file without extension.
    static std::shared_ptr<AudioClip> FromResource(std::string_view relativePath);

    const std::string& name() const { return name_; }
    float length() const { return length_; }  // seconds; 0 when unknown
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    Format format() const { return format_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    // Backend-owned decoded data (for example an SDL_mixer chunk).
    std::shared_ptr<void> backendData;

private:
    std::string name_;
    std::vector<std::uint8_t> bytes_;
    Format format_ = Format::Wav;
    float length_ = 0;
    int channels_ = 0;
    int frequency_ = 0;
};

}  // namespace Quillmoor::Platform
