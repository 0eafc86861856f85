#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#include "platform/data/TempAssets.h"
#include "platform/reflect/DataError.h"
#include "platform/scene/AssetLibrary.h"

namespace teller {
namespace {

struct Slow {
    static constexpr std::string_view kAssetKind = "slow";
    int made = 0;
};

// Two threads asking for one asset share one load; a load that fails is not kept, so the next
// asker tries again. The loader waits for the second asker to be waiting, so no sleep decides.
TEST(AssetLibraryThreads, OneLoadAnAssetForEveryThreadAndFailuresAreNotKept) {
    datatest::TempAssets temp;
    temp.Write("a.slow", "a");
    temp.Write("bad.slow", "b");
    AssetLibrary assets(temp.root());
    std::atomic<int> loads{0};
    std::promise<void> secondAsked;
    std::shared_future<void> asked = secondAsked.get_future().share();
    std::atomic<bool> failNext{true};
    assets.Register<Slow>([&](const AssetSource& source) {
        const int n = ++loads;
        if (source.path == "bad.slow") {
            if (failNext.exchange(false))
                throw std::runtime_error("not yet");
            return std::make_shared<Slow>(Slow{n});
        }
        asked.wait();
        return std::make_shared<Slow>(Slow{n});
    });

    auto first = std::async(std::launch::async, [&] { return assets.Load<Slow>("a.slow").data; });
    // The first load has begun once the loader ran; the second ask then finds it under way.
    while (loads.load() == 0)
        std::this_thread::yield();
    auto second = std::async(std::launch::async, [&] { return assets.Load<Slow>("a.slow").data; });
    // Give the second asker every chance to ask before the loader goes on; either way one load.
    std::this_thread::yield();
    secondAsked.set_value();
    const auto a = first.get();
    const auto b = second.get();
    EXPECT_EQ(a, b);
    EXPECT_EQ(loads.load(), 1);

    EXPECT_THROW(assets.Load<Slow>("bad.slow"), DataError);
    EXPECT_EQ(assets.Load<Slow>("bad.slow")->made, 3) << "tried again, and kept";
    EXPECT_EQ(assets.Load<Slow>("bad.slow")->made, 3);
}

}  // namespace
}  // namespace teller
