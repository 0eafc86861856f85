#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Event.h"

namespace teller {
namespace {

TEST(Event, RaiseWithoutHandlersDoesNothingAndRemoveUsesTheHandle) {
    Event<int> e;
    e.Raise(1);
    int sum = 0;
    const HandlerId a = e.Add([&](int v) { sum += v; });
    const HandlerId b = e.Add([&](int v) { sum += 10 * v; });
    e.Raise(2);
    EXPECT_EQ(sum, 22);
    e.Remove(a);
    e.Remove(a);  // a second time does nothing
    e.Raise(1);
    EXPECT_EQ(sum, 32);
    e.Remove(b);
    EXPECT_FALSE(e.HasHandlers());
}

TEST(Event, HandlersChangingTheListDuringARaise) {
    struct Case {
        const char* name;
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
        HandlerId a = 0, b = 0, cId = 0;
        bool changed = false;
        const std::string name = c.name;
        a = e.Add([&] {
            calls.push_back("A");
            if (changed)
                return;
            changed = true;
            if (name == "A adds D" || name == "A removes C and adds D")
                e.Add([&] { calls.push_back("D"); });
            if (name == "A removes B")
                e.Remove(b);
            if (name == "A removes itself")
                e.Remove(a);
            if (name == "A removes C and adds D")
                e.Remove(cId);
        });
        b = e.Add([&] { calls.push_back("B"); });
        cId = e.Add([&] { calls.push_back("C"); });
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
    e.Add([&](int depth) {
        seen.push_back(depth);
        if (depth < 2)
            e.Raise(depth + 1);
    });
    e.Raise(0);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace teller
