#pragma once
// Android intents the game starts itself (a market app's review page): an action, a data address
// and the one package allowed to answer. The desktop has no such apps, so its form starts none and
// says so; the recording fake keeps every request for tests.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quillmoor::Platform {

struct IntentRequest {
    std::string action;   // "android.intent.action.VIEW" ...
    std::string data;     // the address handed to the intent
    std::string package;  // the app that must handle it
};

class IIntentLauncher {
public:
    virtual ~IIntentLauncher() = default;
    // True when the intent was started.
    virtual bool StartIntent(const IntentRequest& request) = 0;
};

class DesktopIntentLauncher : public IIntentLauncher {
public:
    bool StartIntent(const IntentRequest& request) override;
};

class RecordingIntentLauncher : public IIntentLauncher {
public:
    bool StartIntent(const IntentRequest& request) override;
    void SetResult(bool started);
    std::vector<IntentRequest> Started() const;

private:
    mutable std::mutex mutex_;
    bool result_ = true;
    std::vector<IntentRequest> started_;
};

namespace Intents {
IIntentLauncher& Current();  // the desktop form when none was chosen
void Use(std::shared_ptr<IIntentLauncher> launcher);
void ResetForTests();
}  // namespace Intents

}  // namespace Quillmoor::Platform
