#pragma once
// MixerLibrary: SDL_mixer opened with dlopen when the game first opens its audio device, so a
// start that plays nothing (--help, the tools) does without it and the ~20 codec libraries it
// brings.
//   Get(), LoadError(): OnDemandLibrary (platform/util/shared_library.h).

#include <SDL_mixer.h>

#include <string>

#include "platform/util/shared_library.h"

namespace Quillmoor::Platform {

#define QUILL_MIXER_FUNCTIONS(X)                                                                \
    X(Mix_OpenAudio) X(Mix_Init) X(Mix_Quit) X(Mix_CloseAudio) X(Mix_AllocateChannels)          \
    X(Mix_LoadWAV_RW) X(Mix_FreeChunk) X(Mix_PlayChannel) X(Mix_HaltChannel) X(Mix_Volume)      \
    X(Mix_Pause) X(Mix_Resume) X(Mix_Playing) X(Mix_Paused)

struct MixerLibrary : OnDemandLibrary<MixerLibrary> {
    QUILL_MIXER_FUNCTIONS(QUILL_LIBRARY_MEMBER)

    static bool Open(SharedLibrary& library, MixerLibrary& table, std::string& error);
};

}  // namespace Quillmoor::Platform
