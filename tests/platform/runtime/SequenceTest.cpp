/*
 * Checks how a sequence places tweens, pauses and callbacks on one timeline and then plays, loops,
 * eases or kills them as a whole. Each test builds a sequence, runs a number of 1/60 s frames and
 * compares the target's transform with the value worked out for that moment. Callbacks append to a
 * shared list, which shows both their order and whether they ran at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/TweenFixture.h"

namespace teller {
namespace {

using fixture::kFrame;

class SequenceTest : public fixture::TweenFixture {
protected:
    // Linear easing makes positions proportional to time, which the expected values rely on. With
    // OutQuad, a tween would already stand at 0.75 after half its time.
    void SetUp() override { tweens.SetDefaultEase(Ease::Linear); }
    std::vector<std::string> calls;
    std::function<void()> Note(std::string what) {
        return [this, what] { calls.push_back(what); };
    }
};

TEST_F(SequenceTest, AppendedTweensPlayInTurnEachFromWhereTheLastEnded) {
    Transform& t = Object().transform();
    Sequence s = tweens.NewSequence();
    s.Append(tweens.MoveLocalX(t, 1, 0.5f).OnComplete(Note("first")))
        .Append(tweens.MoveLocalX(t, 3, 0.5f).OnComplete(Note("second")))
        .AppendCallback(Note("callback"));
    s.OnComplete(Note("sequence"));
    // Two halves of a second make 1; the callback takes no time. After 45 frames, 0.75 s, the
    // second move is half way from 1 to 3, hence the 2 below.
    EXPECT_FLOAT_EQ(s.duration(), 1);
    EXPECT_EQ(tweens.runningCount(), 1u) << "the parts run inside the sequence only";
    Frames(15);
    EXPECT_NEAR(t.localPosition().x, 0.5f, 1e-4f);
    Frames(30);
    EXPECT_NEAR(t.localPosition().x, 2, 1e-4f) << "the second starts at 1, where the first ended";
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    Frames(15);
    EXPECT_EQ(t.localPosition().x, 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "callback", "sequence"}));
    EXPECT_TRUE(s.IsComplete());
}

TEST_F(SequenceTest, OneLongFrameStillPlaysEveryPartInOrder) {
    Transform& t = Object().transform();
    Sequence s = tweens.NewSequence();
    s.Append(tweens.MoveLocalX(t, 1, 0.01f).OnComplete(Note("a")))
        .AppendCallback(Note("b"))
        .Append(tweens.MoveLocalX(t, 5, 0.01f).OnComplete(Note("c")))
        .Append(tweens.Scale(t, Vec3(2), 0.01f).OnComplete(Note("d")));
    // Long enough to cover all the parts, 0.03 s together, but below the 1/3 s at which the engine
    // clamps a frame.
    engine.Frame(0.3f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(t.localPosition().x, 5);
    EXPECT_EQ(t.localScale(), Vec3(2));
}

TEST_F(SequenceTest, JoinInsertAndIntervalsPlaceTweensOnTheTimeline) {
    Transform& t = Object().transform();
    Sequence s = tweens.NewSequence();
    // Join and Insert do not move the point where the next Append lands. The x move ends at 0.5
    // and the pause at 1.0, so the z move ends at 1.5, and the inserted scale, from 0.25 to 0.75,
    // adds nothing to the duration.
    s.Append(tweens.MoveLocalX(t, 1, 0.5f))
        .Join(tweens.MoveLocalY(t, 1, 0.25f))  // starts with the x move
        .AppendInterval(0.5f)
        .Append(tweens.MoveLocalZ(t, 1, 0.5f))  // from 1.0 to 1.5
        .Insert(0.25f, tweens.Scale(t, Vec3(3), 0.5f))
        .InsertCallback(0.75f, Note("at 0.75"));
    EXPECT_FLOAT_EQ(s.duration(), 1.5f);
    Frames(15);  // 0.25
    EXPECT_NEAR(t.localPosition().y, 1, 1e-4f);
    EXPECT_NEAR(t.localScale().x, 1, 1e-4f);
    Frames(15);  // 0.5
    // Half way through the inserted scale from 1 to 3.
    EXPECT_NEAR(t.localScale().x, 2, 1e-4f);
    EXPECT_TRUE(calls.empty());
    Frames(15);  // 0.75
    EXPECT_EQ(calls, (std::vector<std::string>{"at 0.75"}));
    EXPECT_EQ(t.localPosition().z, 0);
    Frames(30);  // 1.25
    EXPECT_NEAR(t.localPosition().z, 0.5f, 1e-3f);
}

TEST_F(SequenceTest, AnEndlessSequenceRestartsFromItsStartValues) {
    Transform& t = Object().transform();
    Sequence s = tweens.NewSequence();
    s.Append(tweens.MoveLocalX(t, 1, 0.5f)).Append(tweens.MoveLocalY(t, 1, 0.5f));
    // A count of -1 repeats without end. One loop lasts 1 s, so 1.25 s is 0.25 s into the second,
    // where y must have been put back to its start value.
    s.SetLoops(-1);
    Frames(45);  // 0.75: x done, y half way
    EXPECT_NEAR(t.localPosition().x, 1, 1e-4f);
    EXPECT_NEAR(t.localPosition().y, 0.5f, 1e-3f);
    Frames(30);  // 1.25: x half way again, y back at its start
    EXPECT_NEAR(t.localPosition().x, 0.5f, 1e-3f);
    EXPECT_EQ(t.localPosition().y, 0);
    Frames(600);
    EXPECT_TRUE(s.IsPlaying());
}

TEST_F(SequenceTest, AnEasedSequenceShapesItsWholeTimeline) {
    Transform& t = Object().transform();
    Sequence s = tweens.NewSequence();
    s.Append(tweens.MoveLocalX(t, 1, 0.5f)).Append(tweens.MoveLocalX(t, 0, 0.5f));
    // The ease bends the sequence's time, not that of its parts. Half way, 0.5 squared gives 0.25
    // s on the timeline, the middle of the first move; without the ease x would already be 1.
    s.SetEase(Ease::InQuad);
    Frames(30);  // half the time, a quarter of the timeline: still on the way out
    EXPECT_NEAR(t.localPosition().x, 0.5f, 1e-3f);
    Frames(30);
    EXPECT_EQ(t.localPosition().x, 0);
    EXPECT_TRUE(s.IsComplete());
}

TEST_F(SequenceTest, KillingASequenceKillsItsPartsWithoutCallbacks) {
    Transform& t = Object().transform();
    Tween part = tweens.MoveLocalX(t, 1, 0.5f).OnComplete(Note("part"));
    Sequence s = tweens.NewSequence();
    s.Append(part).AppendCallback(Note("callback")).OnComplete(Note("sequence"));
    std::string partOutcome, sequenceOutcome;
    std::int64_t frame = 0;
    // Part and sequence are awaited separately, because killing the sequence must cancel both
    // waits. They share one frame variable, which is not read here.
    fixture::AwaitTween(part, engine, partOutcome, frame).Forget();
    fixture::AwaitTween(s, engine, sequenceOutcome, frame).Forget();
    Frames(10);
    s.Kill();
    Frames(60);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(part.IsKilled());
    EXPECT_EQ(partOutcome, "cancelled");
    EXPECT_EQ(sequenceOutcome, "cancelled");
}

TEST_F(SequenceTest, ASequenceWithADestroyedTargetIsKilled) {
    GameObject& a = Object("a");
    GameObject& b = Object("b");
    Sequence s = tweens.NewSequence();
    s.Append(tweens.MoveLocalX(a.transform(), 1, 0.5f))
        .Append(tweens.MoveLocalX(b.transform(), 1, 0.5f));
    s.OnComplete(Note("sequence"));
    std::string outcome;
    std::int64_t frame = 0;
    fixture::AwaitTween(s, engine, outcome, frame).Forget();
    Frames(5);
    scene.Destroy(b);  // a tween not yet begun
    // Two frames are needed: the object goes at the end of the first, and the tweens can find it
    // missing in the second.
    Frames(2);
    EXPECT_EQ(outcome, "cancelled");
    EXPECT_TRUE(s.IsKilled());
    Frames(60);
    EXPECT_TRUE(calls.empty());
    EXPECT_LT(a.transform().localPosition().x, 1) << "stopped where it stood";
}

TEST_F(SequenceTest, AwaitingASequenceWaitsForItsLastPart) {
    Transform& t = Object().transform();
    Sequence s = tweens.NewSequence();
    s.Append(tweens.MoveLocalX(t, 1, 0.25f)).AppendInterval(0.25f);
    std::string outcome;
    std::int64_t frame = 0;
    fixture::AwaitTween(s, engine, outcome, frame).Forget();
    // The closing pause counts, so the sequence lasts 0.5 s, or 30 frames. Within a frame
    // continuations run before tweens, so the waiter resumes only in frame 31.
    Frames(30);
    EXPECT_EQ(outcome, "");
    engine.Frame(kFrame);
    EXPECT_EQ(outcome, "completed");
    EXPECT_EQ(frame, 31);
}

}  // namespace
}  // namespace teller
