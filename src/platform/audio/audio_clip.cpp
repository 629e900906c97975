#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/files/file_io.h"
#include "platform/resources/resources.h"
#include "platform/util/diag.h"

namespace Quillmoor::Platform {

namespace {

std::uint32_t U32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// RIFF/WAVE: walk the chunks for "fmt " and "data".
bool ReadWav(const std::vector<std::uint8_t>& b, int& channels, int& rate, float& length) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return false;
    std::size_t pos = 12;
    std::uint32_t byteRate = 0, dataSize = 0;
    bool fmt = false, data = false;
    while (pos + 8 <= b.size()) {
        const std::uint32_t size = U32(b.data() + pos + 4);
        const std::uint8_t* body = b.data() + pos + 8;
        if (std::memcmp(b.data() + pos, "fmt ", 4) == 0 && size >= 16 && pos + 8 + 16 <= b.size()) {
            channels = U16(body + 2);
            rate = static_cast<int>(U32(body + 4));
            byteRate = U32(body + 8);
            fmt = true;
        } else if (std::memcmp(b.data() + pos, "data", 4) == 0) {
            dataSize = static_cast<std::uint32_t>(std::min<std::size_t>(size, b.size() - pos - 8));
            data = true;
        }
        if (size > b.size()) break;
        pos += 8 + size + (size & 1);
    }
    if (!fmt || !data || channels <= 0 || rate <= 0 || byteRate == 0) return false;
    length = static_cast<float>(dataSize) / static_cast<float>(byteRate);
    return true;
}

// Ogg Vorbis: rate and channels from the identification header, length from the last page's
// granule position (samples per channel).
bool ReadOgg(const std::vector<std::uint8_t>& b, int& channels, int& rate, float& length) {
    if (b.size() < 58 || std::memcmp(b.data(), "OggS", 4) != 0) return false;
    const std::uint8_t segments = b[26];
    const std::size_t packet = 27 + segments;
    if (packet + 16 > b.size() || b[packet] != 1 || std::memcmp(b.data() + packet + 1, "vorbis", 6) != 0) return false;
    channels = b[packet + 11];
    rate = static_cast<int>(U32(b.data() + packet + 12));
    if (channels <= 0 || rate <= 0) return false;
    for (std::size_t i = b.size() - 27 + 1; i-- > 0;) {
        if (std::memcmp(b.data() + i, "OggS", 4) == 0) {
            std::uint64_t granule = 0;
            for (int k = 7; k >= 0; --k) granule = granule << 8 | b[i + 6 + k];
            length = static_cast<float>(static_cast<double>(granule) / rate);
            break;
        }
    }
    return true;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::string name, std::vector<std::uint8_t> bytes) {
    auto clip = std::make_shared<AudioClip>();
    clip->name_ = std::move(name);
    if (ReadWav(bytes, clip->channels_, clip->frequency_, clip->length_)) {
        clip->format_ = Format::Wav;
    } else if (ReadOgg(bytes, clip->channels_, clip->frequency_, clip->length_)) {
        clip->format_ = Format::Ogg;
    } else {
        Diag::Error("audio", "not a WAV or Ogg Vorbis clip: " + clip->name_);
        return nullptr;
    }
    clip->bytes_ = std::move(bytes);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromFile(std::string name, const std::string& path) {
    auto bytes = Files::ReadBytes(path);
    if (!bytes) {
        Diag::Error("audio", "clip file missing: " + path);
        return nullptr;
    }
    return FromBytes(std::move(name), std::move(*bytes));
}

std::shared_ptr<AudioClip> AudioClip::FromResource(std::string_view relativePath) {
    auto bytes = Resources::LoadBytes(relativePath);
    if (!bytes) {
        Diag::Error("audio", "clip not found: " + std::string(relativePath));
        return nullptr;
    }
    return FromBytes(std::filesystem::path(relativePath).stem().string(), std::move(*bytes));
}

}  // namespace Quillmoor::Platform
