#pragma once
// The system clipboard. Two forms chosen by name: "desktop" (the window system's clipboard through
// SDL; while no window system runs it keeps the text itself) and "recording" (for tests and
// headless runs: the last text and every copy kept). Until one is chosen the desktop form is used.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Platform {

class IClipboard {
public:
    virtual ~IClipboard() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string GetText() = 0;
};

class RecordingClipboard : public IClipboard {
public:
    void SetText(const std::string& text) override { copies.push_back(text); }
    std::string GetText() override { return copies.empty() ? std::string{} : copies.back(); }
    std::vector<std::string> copies;
};

namespace Clipboard {

void Use(std::shared_ptr<IClipboard> clipboard);
// "desktop" or "recording"; false (and nothing changed) for another name.
bool UseByName(std::string_view name);
IClipboard& Current();
inline void SetText(const std::string& text) { Current().SetText(text); }
inline std::string GetText() { return Current().GetText(); }

}  // namespace Clipboard
}  // namespace Quillmoor::Platform
