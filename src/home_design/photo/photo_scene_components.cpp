/*
 * Turns the JSON fields of a stage scene into the photo and reward components. Each reader adds
 * its component and copies plain values straight away, while references given as paths are left to
 * a callback passed to ctx.Defer and resolved there. The callbacks hold Ref handles and copies of
 * what they need from the JSON, so they do not depend on the reader's arguments, except for the
 * build context, which must outlive them. RegisterPhotoSceneComponents ties the readers to their
 * component names.
 */
#include "home_design/photo/photo_scene_components.h"

#include <string>

#include "core/logging/log.h"
#include "home_design/photo/final_photo_sequence.h"
#include "home_design/photo/stage_reward.h"
#include "home_design/stage_scene/stage_scene_file.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::HomeDesign {

using namespace Quillmoor::Platform;

namespace {

// A missing key and an explicit null both give the fallback. A value of another type is not
// covered by it and goes to the conversion as it is.
template <typename T>
T Get(const StageJson& f, const char* key, T fallback) {
    if (!f.contains(key) || f[key].is_null()) return fallback;
    return f[key].get<T>();
}

// Entries that are not strings become empty strings instead of being dropped, so ["a", null, "b"]
// still gives three entries and the callers store a null reference in the middle.
std::vector<std::string> Paths(const StageJson& f, const char* key) {
    std::vector<std::string> out;
    if (!f.contains(key) || !f[key].is_array()) return out;
    for (const auto& v : f[key]) out.push_back(v.is_string() ? v.get<std::string>() : std::string());
    return out;
}

void ReadFinalPhotoSequence(SceneObject& o, const StageJson& f, StageBuildContext& ctx) {
    auto& s = o.AddComponent<FinalPhotoSequence>();
    // The component's own value is passed as the fallback, so a key left out of the JSON keeps the
    // default set in the component.
    s.delayBeforeCapture = Get(f, "delayBeforeCapture", s.delayBeforeCapture);
    s.flash.flashDuration = Get(f, "flashDuration", s.flash.flashDuration);
    s.flash.flashHoldDuration = Get(f, "flashHoldDuration", s.flash.flashHoldDuration);
    s.delayAfterCapture = Get(f, "delayAfterCapture", s.delayAfterCapture);
    s.polaroidAnimationDuration = Get(f, "polaroidAnimationDuration", s.polaroidAnimationDuration);
    s.capture.useMainCameraAsFallback = Get(f, "useMainCameraAsFallback", s.capture.useMainCameraAsFallback);
    s.revealBatchSize = Get(f, "revealBatchSize", s.revealBatchSize);
    s.replacementOldHoldDuration = Get(f, "replacementOldHoldDuration", s.replacementOldHoldDuration);
    Ref<FinalPhotoSequence> seq(&s);
    Ref<SceneObject> self(&o);
    const std::string from = o.name();
    // A copy, because the deferred callback reads the fields after this function may have
    // returned.
    StageJson fields = f;
    ctx.Defer([seq, self, fields, from, &ctx] {
        // The object or its component may have been destroyed before the callback runs.
        if (!seq || !self) return;
        auto object = [&](const char* key) -> SceneObject* {
            const std::string path = Get<std::string>(fields, key, "");
            return path.empty() ? nullptr : ctx.Resolve(path, from);
        };
        // A camera path that is empty or does not resolve leaves captureCamera untouched, whereas
        // the flash object below is assigned even when the result is null.
        if (auto* cam = object("captureCamera")) seq->capture.captureCamera = cam->GetComponent<Camera>();
        seq->flash.flashSpriteObject = object("flashSpriteObject");
        for (const auto& p : Paths(fields, "legacyObjectsToDisable"))
            seq->legacyObjectsToDisable.push_back(p.empty() ? nullptr : ctx.Resolve(p, from));
        // An object without a Camera still adds a null entry, so the list stays as long as the one
        // in the JSON.
        for (const auto& p : Paths(fields, "camerasToDisable")) {
            SceneObject* c = p.empty() ? nullptr : ctx.Resolve(p, from);
            seq->camerasToDisable.push_back(c ? c->GetComponent<Camera>() : nullptr);
        }
        for (const auto& p : Paths(fields, "objectsToToggle"))
            seq->objectsToToggle.push_back(p.empty() ? nullptr : ctx.Resolve(p, from));
        for (const auto& p : Paths(fields, "revealObjects"))
            seq->revealObjects.push_back(p.empty() ? nullptr : ctx.Resolve(p, from));
        if (fields.contains("replacementObjects") && fields["replacementObjects"].is_array()) {
            for (const auto& pair : fields["replacementObjects"]) {
                ObjectReplacementPair r;
                const std::string oldPath = Get<std::string>(pair, "oldObject", "");
                const std::string newPath = Get<std::string>(pair, "newObject", "");
                // Each side is optional: a pair with one path is still added, with the other
                // reference left at its default.
                if (!oldPath.empty()) r.oldObject = ctx.Resolve(oldPath, from);
                if (!newPath.empty()) r.newObject = ctx.Resolve(newPath, from);
                seq->replacementObjects.push_back(r);
            }
        }
        // The photo container is the home screen's popup, built from its prototype.
        const std::string prototype = Get<std::string>(fields, "photoContainerPrototype", "");
        // An empty prototype name skips the popup silently; a name that is not registered is
        // logged.
        if (!prototype.empty()) {
            if (Prototypes::Has(prototype)) {
                SceneObject& popup = Instantiate(prototype, ctx.root);
                if (auto* container = popup.FindChild("PhotoContainer")) {
                    seq->photoContainer = container;
                    if (auto* preview = container->FindChild("Polaroid/Preview"))
                        seq->photoPreview = preview->GetComponent<UI::RawImage>();
                }
            } else {
                // Without the home screen (tools, a room alone) the photo completes without a popup.
                Logger::Log::Info("Home", "photo container prototype '" + prototype + "' is not registered");
            }
        }
        // A sequence that already woke sets itself up again with its references.
        if (seq->IsInitialised()) seq->Initialise();
    });
}

void ReadRewardController(SceneObject& o, const StageJson& f, StageBuildContext& ctx) {
    auto& r = o.AddComponent<RewardController>();
    // Any value other than "Photo", a missing key included, gives Classic.
    r._sequenceType = Get<std::string>(f, "sequenceType", "Classic") == "Photo" ? RewardSequenceType::Photo
                                                                             : RewardSequenceType::Classic;
    const std::string path = Get<std::string>(f, "finalPhotoSequence", "");
    Ref<RewardController> ref(&r);
    const std::string from = o.name();
    ctx.Defer([ref, path, from, &ctx] {
        if (!ref || path.empty()) return;
        // This can happen after the controller's Awake, which is why the controller checks its
        // subscription again before it plays the photo.
        if (auto* target = ctx.Resolve(path, from)) ref->_finalPhotoSequence = target->GetComponent<FinalPhotoSequence>();
    });
}

void ReadCameraTimeline(SceneObject& o, const StageJson& f, StageBuildContext&) {
    auto& t = o.AddComponent<CameraTimeline>();
    if (f.contains("keys") && f["keys"].is_array()) {
        for (const auto& k : f["keys"]) {
            CameraKey key;
            key.time = Get(k, "time", 0.0f);
            // A position needs at least two numbers; the third defaults to 0, so [3, 2] becomes
            // (3, 2, 0). Without a position the key keeps the default of CameraKey.
            if (k.contains("position")) {
                const auto& p = k["position"];
                key.position = {p.at(0).get<float>(), p.at(1).get<float>(), p.size() > 2 ? p.at(2).get<float>() : 0.0f};
            }
            key.orthographicSize = Get(k, "orthographicSize", 5.0f);
            t.keys.push_back(key);
        }
    }
}

}  // namespace

// The names given here are the ones a stage file must use; RewardCamera has no fields to read, so
// a lambda that adds the component is enough.
void RegisterPhotoSceneComponents() {
    StageSceneComponents::Register("FinalPhotoSequence", ReadFinalPhotoSequence);
    StageSceneComponents::Register("RewardController", ReadRewardController);
    StageSceneComponents::Register("CameraTimeline", ReadCameraTimeline);
    StageSceneComponents::Register("RewardCamera", [](SceneObject& o, const StageJson&, StageBuildContext&) {
        o.AddComponent<RewardCamera>();
    });
}

}  // namespace Quillmoor::HomeDesign
