/*
 * Pins down how long an event's handlers live and what a raise does when they interfere with it.
 * Handlers record their calls in local variables, and the tests compare those records after
 * raising. A Subscription owns its handler's place in the event, so resetting, overwriting, moving
 * or destroying one is how the tests alter the list. The hardest cases do this from inside a
 * running handler, up to destroying the event itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Event.h"

namespace teller {
namespace {

TEST(Event, RaiseWithoutHandlersDoesNothingAndASubscriptionEndsItsOwnHandler) {
    Event<int> e;
    e.Raise(1);
    int sum = 0;
    Subscription a = e.Add([&](int v) { sum += v; });
    Subscription b = e.Add([&](int v) { sum += 10 * v; });
    // Both handlers run: 2 + 10 * 2 = 22. After the reset below, just the second one adds to the
    // sum.
    e.Raise(2);
    EXPECT_EQ(sum, 22);
    a.Reset();
    a.Reset();  // a second time does nothing
    EXPECT_FALSE(a.Active());
    e.Raise(1);
    EXPECT_EQ(sum, 32);
    {
        const Subscription gone = std::move(b);
        EXPECT_FALSE(b.Active()) << "a moved-from subscription holds nothing";
        e.Raise(1);
        EXPECT_EQ(sum, 42) << "the moved-to subscription keeps the handler";
    }
    EXPECT_FALSE(e.HasHandlers()) << "the handler leaves with its subscription";
}

TEST(Event, AssigningOverASubscriptionEndsTheHandlerItHeld) {
    Event<> e;
    int first = 0, second = 0;
    Subscription s = e.Add([&] { ++first; });
    // The new handler is added before the assignment releases the old one, so the event briefly
    // holds two and ends with one.
    s = e.Add([&] { ++second; });
    e.Raise();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(e.HandlerCount(), 1u);
}

TEST(Event, ASubscriptionMayOutliveItsEvent) {
    Subscription s;
    {
        Event<> e;
        s = e.Add([] {});
        EXPECT_TRUE(s.Active());
    }
    EXPECT_FALSE(s.Active());
    s.Reset();  // the event is gone: nothing to touch
}

TEST(Event, AHandlerMayDestroyTheEventItIsRaisedBy) {
    auto owner = std::make_unique<Event<>>();
    std::vector<std::string> calls;
    Subscription a = owner->Add([&] {
        calls.push_back("A");
        // Destroys the event while its Raise is still on the stack. B must still run, so the raise
        // cannot depend on the event object for the rest of its handlers.
        owner.reset();
    });
    Subscription b = owner->Add([&] { calls.push_back("B"); });
    owner->Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(a.Active());
}

TEST(Event, ACopyOfTheEventsOwnerStartsWithoutHandlers) {
    Event<> e;
    int calls = 0;
    Subscription s = e.Add([&] { ++calls; });
    Event<> copy = e;
    copy.Raise();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(copy.HasHandlers());
    // The subscription stays tied to the original event, not to the copy.
    s.Reset();
    EXPECT_FALSE(e.HasHandlers());
}

TEST(Event, HandlersChangingTheListDuringARaise) {
    struct Case {
        const char* name;
        // A handler added during a raise waits for the next one, while a removed handler that has
        // not run yet is skipped at once.
        std::vector<std::string> firstRaise;
        std::vector<std::string> secondRaise;
    };
    // Handlers A, B, C in that order; A changes the list in the way the case names.
    const Case cases[] = {
        {"A adds D", {"A", "B", "C"}, {"A", "B", "C", "D"}},
        {"A removes B", {"A", "C"}, {"A", "C"}},
        {"A removes itself", {"A", "B", "C"}, {"B", "C"}},
        {"A removes C and adds D", {"A", "B"}, {"A", "B", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Event<> e;
        std::vector<std::string> calls;
        // Declared before the handlers, which capture them by reference and reset them from inside
        // a raise.
        Subscription a, b, cSub;
        // Keeps D's subscription alive after A returns; a discarded one would end D immediately.
        std::vector<Subscription> added;
        bool changed = false;
        // A std::string, so that the comparisons in the handler look at the text and not at
        // pointers.
        const std::string name = c.name;
        a = e.Add([&] {
            calls.push_back("A");
            if (changed)
                return;
            // Limits the change to the first raise, so the second shows the settled list.
            changed = true;
            if (name == "A adds D" || name == "A removes C and adds D")
                added.push_back(e.Add([&] { calls.push_back("D"); }));
            if (name == "A removes B")
                b.Reset();
            // Ends the handler that is now running. The next condition still reads a capture, so
            // the callable must outlive its own removal.
            if (name == "A removes itself")
                a.Reset();
            if (name == "A removes C and adds D")
                cSub.Reset();
        });
        b = e.Add([&] { calls.push_back("B"); });
        cSub = e.Add([&] { calls.push_back("C"); });
        e.Raise();
        EXPECT_EQ(calls, c.firstRaise);
        calls.clear();
        e.Raise();
        EXPECT_EQ(calls, c.secondRaise);
    }
}

TEST(Event, AHandlerMayRaiseTheSameEventAgain) {
    Event<int> e;
    std::vector<int> seen;
    const Subscription s = e.Add([&](int depth) {
        seen.push_back(depth);
        // Stops the nesting at depth 2. Each depth is recorded before the inner raise, which gives
        // 0, 1, 2.
        if (depth < 2)
            e.Raise(depth + 1);
    });
    e.Raise(0);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace teller
