#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Quillmoor::Platform;

namespace {

struct TweenTest : ::testing::Test {
    TweenManager manager;
    float value = 0;
    std::vector<std::string> log;

    Tween Value(float end, float duration) {
        return Tweens::To<float>(
                   manager, [this] { return value; }, [this](float v) { value = v; }, end, duration)
            .SetEase(Ease::Linear);
    }
    // Frames are numbered from 1 under a fixed step.
    void Step(int frames, double dt = 0.1) {
        for (int i = 0; i < frames; ++i) {
            ++frame;
            manager.Update(dt, dt);
        }
    }
    std::function<void()> Mark(std::string name) {
        return [this, name] { log.push_back(name + "@" + std::to_string(frame)); };
    }
    int frame = 0;
};

TEST(TweenEase, CurvesAtStartMiddleEnd) {
    struct Case {
        Ease ease;
        float mid;
    };
    const Case cases[] = {
        {Ease::Linear, 0.5f},       {Ease::InSine, 0.2928932f},    {Ease::OutSine, 0.7071068f},
        {Ease::InOutSine, 0.5f},    {Ease::InQuad, 0.25f},         {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},    {Ease::InCubic, 0.125f},       {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f},   {Ease::InQuart, 0.0625f},      {Ease::OutQuart, 0.9375f},
        {Ease::InOutQuart, 0.5f},   {Ease::InBack, -0.0876975f},   {Ease::OutBack, 1.0876975f},
        {Ease::InOutBack, 0.5f},    {Ease::InElastic, -0.015625f}, {Ease::OutElastic, 1.015625f},
        {Ease::InOutElastic, 0.5f}, {Ease::InExpo, 0.03125f},       {Ease::OutExpo, 0.96875f},
        {Ease::InOutExpo, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EaseName(c.ease));
        EXPECT_NEAR(EvaluateEase(c.ease, 0), 0, 1e-6);
        EXPECT_NEAR(EvaluateEase(c.ease, 0.5f), c.mid, 1e-5);
        EXPECT_NEAR(EvaluateEase(c.ease, 1), 1, 1e-6);
    }
    // The overshoot and the elastic shape are parameters.
    EXPECT_GT(EvaluateEase(Ease::OutBack, 0.7f, {3.0f}), EvaluateEase(Ease::OutBack, 0.7f, {1.02f}));
    EXPECT_NE(EvaluateEase(Ease::OutElastic, 0.3f, {1, 2, 0.2f}), EvaluateEase(Ease::OutElastic, 0.3f));
}

TEST_F(TweenTest, SequenceCallbacksFireInOrderOnTheirFrames) {
    float a = 0, b = 0;
    auto ta = Tweens::To<float>(
                  manager, [&] { return a; }, [&](float v) { a = v; }, 1, 0.3f)
                  .SetEase(Ease::Linear)
                  .OnStart(Mark("a-start"))
                  .OnComplete(Mark("a-done"));
    auto tb = Tweens::To<float>(
                  manager, [&] { return b; }, [&](float v) { b = v; }, 1, 0.4f)
                  .SetEase(Ease::Linear)
                  .OnComplete(Mark("b-done"));
    Sequence seq = manager.CreateSequence();
    seq.AppendCallback(Mark("first"))
        .Append(ta)
        .Join(tb)  // starts with ta at 0
        .AppendCallback(Mark("after-b"))
        .AppendInterval(0.2f)
        .AppendCallback(Mark("last"))
        .InsertCallback(0.15f, Mark("inserted"))
        .OnStart(Mark("seq-start"))
        .OnComplete(Mark("seq-done"));
    EXPECT_FLOAT_EQ(seq.Duration(), 0.6f);
    EXPECT_EQ(manager.ActiveCount(), 1);  // the children belong to the sequence

    Step(1);
    EXPECT_NEAR(a, 1.0f / 3, 1e-5);
    EXPECT_NEAR(b, 0.25f, 1e-5);
    Step(7);
    const std::vector<std::string> expected = {"seq-start@1", "first@1",  "a-start@1",
                                               "inserted@2",  "a-done@3", "b-done@4",
                                               "after-b@4",   "last@6",   "seq-done@6"};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(manager.ActiveCount(), 0);
}

TEST_F(TweenTest, RestartedSequenceLoopReplaysItsCallbacksAndValues) {
    Sequence seq = manager.CreateSequence();
    seq.AppendCallback(Mark("zero")).Append(Value(10, 0.2f)).AppendCallback(Mark("end")).SetLoops(2);
    Step(3);
    EXPECT_NEAR(value, 5, 1e-4);  // loop 2 began again from 0
    Step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"zero@1", "end@2", "zero@2", "end@4"}));
    EXPECT_NEAR(value, 10, 1e-4);
}

TEST_F(TweenTest, KillWithAndWithoutCompleting) {
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete);
        value = 0;
        log.clear();
        Tween t = Value(10, 1).OnComplete(Mark("done")).OnKill(Mark("killed")).SetTarget(&value);
        Step(5);  // halfway
        EXPECT_NEAR(value, 5, 1e-4);
        EXPECT_EQ(manager.Kill(&value, complete), 1);
        EXPECT_FALSE(t.IsActive());
        EXPECT_NEAR(value, complete ? 10 : 5, 1e-4);
        Step(10);
        EXPECT_NEAR(value, complete ? 10 : 5, 1e-4);
        const std::string at = "@" + std::to_string(frame - 10);
        std::vector<std::string> expected;
        if (complete) expected.push_back("done" + at);
        expected.push_back("killed" + at);
        EXPECT_EQ(log, expected);
        t.Kill(true);  // a dead handle is harmless
        EXPECT_EQ(manager.CountOf(&value), 0);
    }
    // Complete now jumps to the end and fires the callbacks.
    value = 0;
    log.clear();
    Tween t = Value(4, 1).OnComplete(Mark("done"));
    t.Complete();
    EXPECT_EQ(value, 4);
    EXPECT_EQ(log, std::vector<std::string>{"done@" + std::to_string(frame)});
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, CapacityKeepsStorageButNeverCapsRunningTweens) {
    manager.SetCapacity(2, 1);
    EXPECT_EQ(manager.TweenCapacity(), 2);
    EXPECT_EQ(manager.SequenceCapacity(), 1);
    // Well past the capacity: every tween and sequence still runs to its end.
    std::vector<float> values(6, 0.0f);
    int sequencesDone = 0;
    for (auto& v : values)
        Tweens::To<float>(manager, [&v] { return v; }, [&v](float x) { v = x; }, 1, 0.5f).SetEase(Ease::Linear);
    for (int i = 0; i < 3; ++i) {
        Sequence seq = manager.CreateSequence();
        seq.AppendInterval(0.2f).AppendCallback([&sequencesDone] { ++sequencesDone; });
    }
    EXPECT_EQ(manager.ActiveCount(), 9);
    Step(6);
    for (float v : values) EXPECT_NEAR(v, 1, 1e-4);
    EXPECT_EQ(sequencesDone, 3);
    EXPECT_EQ(manager.ActiveCount(), 0);
}

TEST_F(TweenTest, LoopsRestartAndYoyo) {
    struct Case {
        LoopType type;
        int loops;
        double step;
        std::vector<float> values;
    };
    const Case cases[] = {
        {LoopType::Restart, 2, 0.4, {0.4f, 0.8f, 0.2f, 0.6f, 1.0f, 1.0f}},
        {LoopType::Yoyo, 3, 0.5, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 1.0f}},
        {LoopType::Yoyo, 2, 0.75, {0.75f, 0.5f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        value = 0;
        int steps = 0;
        Tween t = Value(1, 1).SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; });
        std::vector<float> seen;
        for (size_t i = 0; i < c.values.size(); ++i) {
            Step(1, c.step);
            seen.push_back(value);
        }
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], c.values[i], 1e-4) << "frame " << i;
        EXPECT_EQ(steps, c.loops);
        EXPECT_FALSE(t.IsActive());
    }
    // Endless loops never complete; Complete() leaves them running.
    Tween endless = Value(1, 1).SetLoops(-1, LoopType::Yoyo);
    Step(100, 0.25);
    endless.Complete();
    EXPECT_TRUE(endless.IsPlaying());
    endless.Kill();
}

TEST_F(TweenTest, DelayStartRelativeFromAndUnscaledTime) {
    value = 2;
    Tween rel = Value(3, 1).SetRelative().SetDelay(0.5f).OnStart(Mark("start"));
    Step(4);  // still waiting
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(log.empty());
    Step(11);  // the fifth frame reaches 0.5 s
    EXPECT_EQ(log, std::vector<std::string>{"start@5"});
    EXPECT_NEAR(value, 5, 1e-4);

    value = 1;
    Value(9, 1).From();  // starts at 9, comes back to 1
    Step(1);
    EXPECT_NEAR(value, 8.2f, 1e-4);
    Step(9);
    EXPECT_NEAR(value, 1, 1e-4);

    // Paused game time: only the unscaled tween moves.
    float real = 0;
    value = 0;
    Value(1, 1);
    Tweens::To<float>(
        manager, [&] { return real; }, [&](float v) { real = v; }, 1, 1)
        .SetUpdate(true);
    for (int i = 0; i < 5; ++i) manager.Update(0, 0.1);
    EXPECT_EQ(value, 0);
    EXPECT_GT(real, 0);
}

TEST_F(TweenTest, RotationBeyondOneTurnAndLinkedLife) {
    float angle = 0;
    Tweens::To<float>(
        manager, [&] { return angle; }, [&](float v) { angle = v; }, 720, 1)
        .SetEase(Ease::Linear);
    Step(5);
    EXPECT_NEAR(angle, 360, 1e-3);

    bool alive = true;
    Tween linked = Value(1, 1).SetLink([&] { return alive; }).OnKill(Mark("killed")).OnComplete(Mark("done"));
    Step(1);
    alive = false;
    Step(1);
    EXPECT_FALSE(linked.IsActive());
    EXPECT_EQ(log, std::vector<std::string>{"killed@" + std::to_string(frame)});
}

TEST_F(TweenTest, ShakeIsSeededAndReturnsHome) {
    auto run = [&](std::uint32_t seed) {
        Vector3 pos{5, 5, 0};
        std::vector<Vector3> path;
        Tweens::ShakeSettings s;
        s.strength = {2, 2, 0};
        s.seed = seed;
        // Shake uses the default manager.
        Tweens::Shake([&] { return pos; }, [&](Vector3 v) { pos = v; }, 0.5f, s);
        for (int i = 0; i < 6; ++i) {
            TweenManager::Default().Update(0.1, 0.1);
            path.push_back(pos);
        }
        EXPECT_EQ(pos, (Vector3{5, 5, 0}));
        return path;
    };
    auto first = run(7);
    EXPECT_EQ(first, run(7));
    EXPECT_NE(first, run(8));
    bool moved = false;
    for (auto& p : first) moved |= Vector3::Distance(p, {5, 5, 0}) > 0.1f;
    EXPECT_TRUE(moved);
    TweenManager::ResetDefault();
}

}  // namespace

#include "platform/app/headless_host.h"
#include "platform/time/time.h"

namespace {

TEST(TweenEngine, DefaultManagerFollowsTheEngineFrameAndItsTimeScale) {
    HeadlessHost host(HeadlessOptions{64, 64, 0.1});
    float scaled = 0, real = 0;
    Tweens::To<float>([&] { return scaled; }, [&](float v) { scaled = v; }, 1, 1).SetEase(Ease::Linear);
    Tweens::To<float>([&] { return real; }, [&](float v) { real = v; }, 1, 1)
        .SetEase(Ease::Linear)
        .SetUpdate(true);
    host.RunFrames(3);
    EXPECT_NEAR(scaled, 0.3f, 1e-4);
    EXPECT_NEAR(real, 0.3f, 1e-4);
    Time::SetTimeScale(0);
    host.RunFrames(3);
    EXPECT_NEAR(scaled, 0.3f, 1e-4);
    EXPECT_NEAR(real, 0.6f, 1e-4);
    Time::SetTimeScale(1);
    TweenManager::ResetDefault();
}

}  // namespace
