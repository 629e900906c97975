/*
 * Waits for the hub, starts one load of the player's best cloud document and prints one line about
 * the outcome. Update is polled and moves through three states kept in load_ and printed_: nothing
 * asked yet, load running, line printed.
 */
#include "main/dev/cloud_printer.h"

#include "platform/app/engine.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Main {

std::string CloudPrinter::Describe(const std::optional<Profile::NakamaPlayerStorageMerge::BestChoice>& choice) {
    // A choice whose bundle has no version 3 profile is reported like no choice at all.
    if (!choice || !choice->bundle.PlayerProfileV3) return "no cloud profile";
    const auto& profile = *choice->bundle.PlayerProfileV3;
    // A profile without State prints LastMatch3LevelWon=0.
    return "cloud " + choice->source + " updated=" + choice->updateTime +
           " LastMatch3LevelWon=" + std::to_string(profile.State ? profile.State->LastMatch3LevelWon : 0);
}

void CloudPrinter::Update() {
    if (printed_) return;
    auto* hub = Quillmoor::Nakama::NakamaController::Instance();
    if (!load_) {
        if (!hub) return;
        load_ = hub->Cloud().LoadBestCloudDocumentAsync();
    }
    if (!load_->IsCompleted()) return;
    printed_ = true;
    std::string line;
    if (load_->IsCompletedSuccessfully()) {
        line = Describe(load_->Result());
    } else {
        try {
            // The failure is held as an exception pointer, and rethrowing it is the way to reach
            // its text.
            std::rethrow_exception(load_->Exception());
        } catch (const std::exception& e) {
            line = std::string("no cloud profile (") + e.what() + ")";
        } catch (...) {
            line = "no cloud profile (read failed)";
        }
    }
    if (output) output() << line << std::endl;
    if (quitWhenDone) Platform::Engine::Require().Quit();
}

}  // namespace Quillmoor::Main
