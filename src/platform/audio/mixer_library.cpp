#include "platform/audio/mixer_library.h"

#include "platform/util/shared_library.h"

namespace Quillmoor::Platform {

namespace {

struct MixerLoaded {
    SharedLibrary library;
    MixerLibrary table;
    std::string error;
    bool ok = false;

    MixerLoaded() {
        if (!library.Open("libSDL2_mixer-2.0.so.0", "SDL_mixer", error)) return;
#define QUILL_MIXER_LOOKUP(name) \
    if (!library.Find(table.name, #name, "SDL_mixer", error)) return;
        QUILL_MIXER_FUNCTIONS(QUILL_MIXER_LOOKUP)
#undef QUILL_MIXER_LOOKUP
        ok = true;
    }
};

const MixerLoaded& Mixer() {
    static const MixerLoaded loaded;
    return loaded;
}

}  // namespace

const MixerLibrary* MixerLibrary::Get() { return Mixer().ok ? &Mixer().table : nullptr; }

std::string MixerLibrary::LoadError() { return Mixer().error; }

}  // namespace Quillmoor::Platform
