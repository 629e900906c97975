/*
 * Routes clipboard text to one process-wide backend held in a function-local slot. Use replaces
 * the backend under the mutex, and Current fills an empty slot with the desktop form, so callers
 * get a working object without choosing one. The desktop form asks SDL whether video is running on
 * each call, because that can change between calls.
 */
#include "platform/device/clipboard.h"

#include <SDL.h>

#include <mutex>

#include "platform/util/diag.h"

namespace Quillmoor::Platform {

namespace {

class DesktopClipboard : public IClipboard {
public:
    void SetText(const std::string& text) override {
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(text.c_str()) == 0) return;
        own_ = text;
    }
    std::string GetText() override {
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return own_;
        char* raw = SDL_GetClipboardText();
        std::string text = raw ? raw : "";
        // SDL hands over a buffer the caller must release with SDL_free, so the text is copied
        // into a std::string first.
        SDL_free(raw);
        return text;
    }

private:
    std::string own_;
};

std::mutex& ClipboardMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<IClipboard>& ClipboardSlot() {
    static std::shared_ptr<IClipboard> slot;
    return slot;
}

}  // namespace

namespace Clipboard {

void Use(std::shared_ptr<IClipboard> clipboard) {
    std::lock_guard lock(ClipboardMutex());
    ClipboardSlot() = std::move(clipboard);
}

bool UseByName(std::string_view name) {
    if (name == "desktop") {
        // Use takes the mutex itself; holding that non-recursive lock here would deadlock.
        Use(std::make_shared<DesktopClipboard>());
        return true;
    }
    if (name == "recording") {
        Use(std::make_shared<RecordingClipboard>());
        return true;
    }
    Diag::Error("Clipboard", "unknown clipboard backend: " + std::string(name));
    return false;
}

IClipboard& Current() {
    std::lock_guard lock(ClipboardMutex());
    auto& slot = ClipboardSlot();
    if (!slot) slot = std::make_shared<DesktopClipboard>();
    return *slot;
}

}  // namespace Clipboard
}  // namespace Quillmoor::Platform
