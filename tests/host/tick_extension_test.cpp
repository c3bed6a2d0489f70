// The 64-bit tick count made from GetTickCount's 32-bit readings (host/tick_extension.h), the
// stand-in for GetTickCount64 on Windows XP: steps, the wrap after 49.7 days, and readings of
// threads that come in late.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "host/tick_extension.h"

namespace corvane {
namespace {

TEST(TickExtension, FollowsReadingsAcrossTheWrap) {
    struct Step {
        uint32_t reading;
        uint64_t expected;
    };
    // Each table runs on a fresh count.
    const std::vector<std::vector<Step>> tables = {
        // Steps after a first reading.
        {{1000, 1000}, {1000, 1000}, {1500, 1500}, {0x7FFFFFFF, 0x7FFFFFFF}},
        // Across the wrap: 0xFFFFFFF0 -> 0x10 is 32 ms on.
        {{0xFFFFFFF0u, 0xFFFFFFF0u}, {0xFFFFFFFFu, 0xFFFFFFFFu}, {0x10, 0x100000010ull},
         {0x80000000u, 0x180000000ull}, {0xFFFFFFF0u, 0x1FFFFFFF0ull}, {5, 0x200000005ull}},
        // A reading older than the last one (a thread that read before another stored) keeps
        // the count where it was.
        {{5000, 5000}, {4990, 5000}, {5001, 5001}},
        // A first reading of 0 is not taken for "never read".
        {{0, 1}, {0, 1}, {2, 2}},
    };
    for (size_t t = 0; t < tables.size(); ++t) {
        std::atomic<uint64_t> count{0};
        for (const Step& step : tables[t]) {
            EXPECT_EQ(extendTickCount(count, step.reading), step.expected)
                << "table " << t << ", reading " << step.reading;
        }
    }
}

// Many threads reading a clock that crosses the wrap: every thread sees its own results
// never go back, and the count ends where the clock does.
TEST(TickExtension, ThreadsNeverSeeTheCountGoBack) {
    std::atomic<uint64_t> count{0};
    std::atomic<uint32_t> clock{0xFFFF0000u};
    extendTickCount(count, clock.load());
    std::vector<std::thread> threads;
    std::atomic<int> backwards{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            uint64_t last = 0;
            for (int i = 0; i < 50000; ++i) {
                const uint32_t now = clock.fetch_add(1) + 1;
                const uint64_t value = extendTickCount(count, now);
                if (value < last) backwards.fetch_add(1);
                last = value;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(backwards.load(), 0);
    EXPECT_EQ(extendTickCount(count, clock.load()), 0xFFFF0000ull + 4 * 50000);
}

}  // namespace
}  // namespace corvane
