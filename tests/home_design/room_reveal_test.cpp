// The room reveal after the photo: what each group of objects does, and the reveal's pacing.

#include <gtest/gtest.h>

#include <map>

#include "photo_fixture.h"

namespace Quillmoor::Testing {
namespace {

using HomeDesign::AnimationCurve;
using HomeDesign::FinalPhotoSequence;
using Platform::SceneObject;

class RoomRevealTest : public PhotoFixture {
protected:
    // First time (seconds from the start) each object is seen active after having been off.
    std::map<const SceneObject*, double> RunAndWatch(const std::vector<SceneObject*>& watched, double& fileAt,
                                                     double& popupAt) {
        const double t0 = Platform::Time::unscaledTime();
        // The objects start out active, so being active proves nothing by itself. An appearance
        // counts once the object has been seen off, and only its first one is kept.
        std::map<const SceneObject*, bool> seenOff;
        std::map<const SceneObject*, double> shown;
        fileAt = -1;
        sequence->Play();
        // Reads `popup` without a check, so the room must have been built with one. The 20 s limit
        // ends a run that gets stuck.
        while (popup->initializeCount == 0 && Platform::Time::unscaledTime() - t0 < 20) {
            Step();
            const double now = Platform::Time::unscaledTime() - t0;
            // The path appears before the reveal starts, which makes it the time mark the callers
            // measure from.
            if (fileAt < 0 && sequence->screenshotPath()) fileAt = now;
            for (auto* o : watched) {
                if (!o->activeSelf()) seenOff[o] = true;
                if (seenOff[o] && o->activeSelf() && !shown.count(o)) shown[o] = now;
            }
        }
        popupAt = popup->initializedAt - t0;
        return shown;
    }
};

TEST_F(RoomRevealTest, EachGroupEndsAsItShould) {
    Platform::AsyncGPUReadback::SetSupported(false);
    auto& legacy = MakeObject("Legacy");
    auto& managed = MakeObject("Managed").AddComponent<Platform::Camera>();
    auto& toggle = MakeObject("Toggle");
    // Scales other than 1 here and below show that an object returns to its own scale and not to a
    // fixed 1.
    toggle.SetLocalScale({2, 2, 2});
    auto& oldModel = MakeObject("OldSofa");
    // Starts off although it belongs in the photo; the sequence has to switch it on for the
    // capture and off again at its swap.
    oldModel.SetActive(false);
    auto& newModel = MakeObject("NewSofa");
    newModel.SetLocalScale({1.5f, 1.5f, 1});
    auto& reveal = MakeObject("Plant");
    reveal.SetLocalScale({0.5f, 0.5f, 1});
    BuildRoom([&](FinalPhotoSequence& s) {
        // The null entry, like the empty pair below, must be skipped without disturbing the
        // entries beside it.
        s.legacyObjectsToDisable = {&legacy, nullptr};
        s.camerasToDisable = {&managed};
        s.objectsToToggle = {&toggle};
        s.replacementObjects = {{&oldModel, &newModel}, {nullptr, nullptr}};
        s.revealObjects = {&reveal};
    });
    sequence->Play();
    // after the capture, before the reveal
    ASSERT_TRUE(host().RunUntil([&] { return sequence->screenshotPath().has_value(); }, 400));
    struct Row {
        SceneObject* object;
        bool afterCapture;
        bool atEnd;
        Platform::Vector3 endScale;
    };
    // The legacy object and the toggle look alike after the capture and at the end. They differ in
    // between: toggles return during the reveal, legacy objects when the run completes.
    const Row rows[] = {
        {&legacy, false, true, {1, 1, 1}},
        {&toggle, false, true, {2, 2, 2}},
        {&oldModel, true, false, {1, 1, 1}},
        {&newModel, false, true, {1.5f, 1.5f, 1}},
        {&reveal, false, true, {0.5f, 0.5f, 1}},
    };
    for (const Row& r : rows) EXPECT_EQ(r.object->activeSelf(), r.afterCapture) << r.object->name() << " after capture";
    EXPECT_FALSE(managed.enabled());
    ASSERT_TRUE(RunToPopup());
    // Legacy objects and managed cameras come back at completion, so the end state can be checked
    // only after the popup is done.
    popup->Finish();
    Step();
    for (const Row& r : rows) {
        EXPECT_EQ(r.object->activeSelf(), r.atEnd) << r.object->name() << " at the end";
        EXPECT_NEAR(r.object->localScale().x, r.endScale.x, 1e-5f) << r.object->name();
        EXPECT_NEAR(r.object->localScale().y, r.endScale.y, 1e-5f) << r.object->name();
    }
    EXPECT_TRUE(managed.enabled());
    EXPECT_EQ(completions, 1);
}

TEST_F(RoomRevealTest, ThreePairsTakeTheHoldThenThreeSwapsWithTwoPauses) {
    Platform::AsyncGPUReadback::SetSupported(false);
    std::vector<SceneObject*> news;
    std::vector<HomeDesign::ObjectReplacementPair> pairs;
    for (int i = 0; i < 3; ++i) {
        auto& o = MakeObject("Old" + std::to_string(i));
        auto& n = MakeObject("New" + std::to_string(i));
        news.push_back(&n);
        // Both models of a pair are active here, so the sequence itself must hide the new one
        // before the reveal.
        pairs.push_back({&o, &n});
    }
    BuildRoom([&](FinalPhotoSequence& s) { s.replacementObjects = pairs; });
    double fileAt = 0, popupAt = 0;
    auto shown = RunAndWatch(news, fileAt, popupAt);
    // The reveal begins 0.5 s after the file is ready.
    const double revealStart = fileAt + 0.5;
    const double tol = 0.051;
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NEAR(shown[news[0]] - revealStart, 1.0, tol);
    // New objects appear at the start of their swap, so the distance is one 0.4 s swap plus one
    // 0.4 s pause. There is no pause after the last swap, which gives two pauses for three pairs.
    EXPECT_NEAR(shown[news[1]] - shown[news[0]], 0.8, tol);
    EXPECT_NEAR(shown[news[2]] - shown[news[1]], 0.8, tol);
    // the whole reveal: 1 s + 3 x 0.4 s + 2 x 0.4 s, then the 0.5 s polaroid
    EXPECT_NEAR(popupAt - 0.5 - revealStart, 3.0, 2 * tol);
}

TEST_F(RoomRevealTest, RevealBatchesOfOneAndAtOnce) {
    Platform::AsyncGPUReadback::SetSupported(false);
    struct Row {
        int batchSize;
        float duration;
        double gap;  // between two objects' appearance
    };
    // Sizes 0 and -3 must act like batches of one: 0.3 s of growing and a 0.2 s pause make the 0.5
    // s gap. With a duration of 0 the batch size no longer matters: a size of 2 would otherwise
    // leave the third object for a later batch, yet all three appear together.
    for (const Row& r : {Row{0, 0.3f, 0.5}, Row{-3, 0.3f, 0.5}, Row{2, 0.0f, 0.0}}) {
        std::vector<SceneObject*> objects;
        for (int i = 0; i < 3; ++i) objects.push_back(&MakeObject("Reveal" + std::to_string(i)));
        BuildRoom([&](FinalPhotoSequence& s) {
            s.revealObjects = {objects.begin(), objects.end()};
            s.revealBatchSize = r.batchSize;
            s.revealDuration = r.duration;
            // Drops the 1 s hold, which plays no part in the gaps measured here.
            s.replacementOldHoldDuration = 0;
        });
        double fileAt = 0, popupAt = 0;
        auto shown = RunAndWatch(objects, fileAt, popupAt);
        ASSERT_EQ(shown.size(), 3u) << r.batchSize;
        EXPECT_NEAR(shown[objects[1]] - shown[objects[0]], r.gap, 0.051) << r.batchSize;
        EXPECT_NEAR(shown[objects[2]] - shown[objects[1]], r.gap, 0.051) << r.batchSize;
        if (r.duration == 0) {
            EXPECT_FLOAT_EQ(objects[2]->localScale().x, 1.0f);
        }
        popup->Finish();
        Step();
        for (auto* o : objects) EXPECT_FLOAT_EQ(o->localScale().x, 1.0f);
        // The next row builds another room in the same scene, so this one is taken down first. The
        // container's root is the canvas, which takes the polaroid and the popup with it; `popup`
        // is cleared because it would dangle.
        Platform::DestroyImmediate(sequence->sceneObject());
        Platform::DestroyImmediate(camera->sceneObject());
        Platform::DestroyImmediate(container->root());
        for (auto* o : objects) Platform::DestroyImmediate(*o);
        popup = nullptr;
    }
}

TEST_F(RoomRevealTest, ACurveWithoutKeysEasesOutBack) {
    float peak = 0, peakAt = 0;
    for (int i = 0; i <= 1000; ++i) {
        const float t = i / 1000.0f;
        const float v = FinalPhotoSequence::EaseOutBack(t);
        if (v > peak) {
            peak = v;
            peakAt = t;
        }
    }
    // Agrees with the usual ease-out-back formula, 1 + 2.70158 (t-1)^3 + 1.70158 (t-1)^2. Its
    // slope is zero at t-1 = -0.42, so the peak lies at t = 0.58 with a value of 1.10.
    EXPECT_NEAR(peak, 1.1f, 0.005f);
    EXPECT_NEAR(peakAt, 0.58f, 0.02f);
    EXPECT_FLOAT_EQ(FinalPhotoSequence::EaseOutBack(1), 1);
    EXPECT_NEAR(FinalPhotoSequence::EaseOutBack(0), 0, 1e-6f);

    // A swap with such a curve overshoots its rest scale.
    auto& o = MakeObject("Old");
    auto& n = MakeObject("New");
    BuildRoom([&](FinalPhotoSequence& s) {
        s.replacementObjects = {{&o, &n}};
        // A curve without keys makes the sequence fall back to EaseOutBack.
        s.replacementCurve = AnimationCurve();
        // One second spreads the swap over 40 frames, so a sample falls close enough to the peak
        // for the 0.01 tolerance.
        s.replacementScaleDuration = 1.0f;
        // Growing from 0 to 1 makes the scale equal to the curve's value, so the peak of 1.1 can
        // be read directly from the object.
        s.replacementStartScale = 0;  // grows from nothing
    });
    sequence->Play();
    float largest = 0;
    while (popup->initializeCount == 0 && Platform::Time::frameCount() < 1000) {
        Step();
        // Skips the frames in which the new object is hidden, so the scale it has while off does
        // not count.
        if (n.activeSelf()) largest = std::max(largest, n.localScale().x);
    }
    EXPECT_NEAR(largest, 1.1f, 0.01f);
    // The overshoot must not linger: the swap ends exactly on the rest scale.
    EXPECT_FLOAT_EQ(n.localScale().x, 1.0f);
}

TEST_F(RoomRevealTest, ALegacyToggleStaysHiddenAndAnOldObjectSwitchesItsParentsOn) {
    Platform::AsyncGPUReadback::SetSupported(false);
    auto& both = MakeObject("LegacyAndToggle");
    auto& parent = MakeObject("Room");
    // The old object is active itself but hidden by its parent, so the sequence has to switch the
    // parent on for it to be in the photo.
    parent.SetActive(false);
    auto& oldModel = parent.CreateChild("OldTable");
    auto& newModel = MakeObject("NewTable");
    BuildRoom([&](FinalPhotoSequence& s) {
        // The object is in two groups. The legacy rule wins during the reveal, and the activity
        // saved first, before either group hid it, is what comes back at the end.
        s.legacyObjectsToDisable = {&both};
        s.objectsToToggle = {&both};
        s.replacementObjects = {{&oldModel, &newModel}};
    });
    double fileAt = 0, popupAt = 0;
    auto shown = RunAndWatch({&both, &parent, &oldModel}, fileAt, popupAt);
    EXPECT_FALSE(shown.count(&both));  // never popped back
    EXPECT_TRUE(parent.activeSelf());
    EXPECT_TRUE(shown.count(&parent));
    popup->Finish();
    Step();
    EXPECT_TRUE(both.activeSelf());  // its first saved activity
    // The parent stays on after the run, unlike the restored objects: the room's earlier "off" is
    // not brought back.
    EXPECT_TRUE(parent.activeSelf());
    EXPECT_FALSE(oldModel.activeSelf());
}

}  // namespace
}  // namespace Quillmoor::Testing
