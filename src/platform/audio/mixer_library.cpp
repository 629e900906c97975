/*
 * Opens the SDL2_mixer shared library at run time and looks up the functions that
 * QUILL_MIXER_FUNCTIONS lists for the table.
 */
#include "platform/audio/mixer_library.h"

namespace Quillmoor::Platform {

bool MixerLibrary::Open(SharedLibrary& library, MixerLibrary& table, std::string& error) {
    constexpr std::string_view what = "SDL_mixer";
    if (!library.Open("libSDL2_mixer-2.0.so.0", what, error)) return false;
    QUILL_MIXER_FUNCTIONS(QUILL_LIBRARY_LOOKUP)
    return true;
}

}  // namespace Quillmoor::Platform
