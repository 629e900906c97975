/*
 * Opens the stored link under a focus watch and turns the watch's result into a done or failed
 * event.
 */
#include "home_ui/social/temp_instagram_loader.h"

#include <algorithm>
#include <cctype>

#include "home_ui/social/outside_links.h"
#include "platform/scene/ref.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

void TempInstagramLoader::OpenInstagram() {
    ++_openCount;
    _watch.Stop();
    // all_of is true for an empty string, so an unset link counts as blank as well and fails
    // without a started event.
    const bool blank = std::all_of(_linkAddress.begin(), _linkAddress.end(),
                                   [](unsigned char c) { return std::isspace(c); });
    if (blank) {
        InstaFailedToOpenApp.Raise();
        return;
    }
    InstaActionStarted.Raise();
    Platform::Ref<TempInstagramLoader> self(this);
    _watch.Begin(
        [self] {
            if (auto* l = self.Get()) l->InstaActionDone.Raise();
        },
        [self] {
            if (auto* l = self.Get()) l->InstaFailedToOpenApp.Raise();
        });
    // Comes after Begin, so that the focus loss it causes is already being watched.
    Social::OpenOutsideLink(_linkAddress);
}

void TempInstagramLoader::OnDestroy() {
    _watch.Stop();
    Component::OnDestroy();
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
