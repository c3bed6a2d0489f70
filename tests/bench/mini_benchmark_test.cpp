// The benchmark stand-in runs what bench/ registers the way bench/ uses it, and prints one
// table row per selected instance.

#include <gtest/gtest.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Counts entries into BM_Sum, not loop iterations, so zero proves that the function was not run at
// all.
int g_calls = 0;

void BM_Sum(benchmark::State& state) {
    ++g_calls;
    int64_t sum = 0;
    for (auto _ : state) {
        sum += state.range(0) * state.range(1);
        // Keeps the compiler from removing a sum that nothing else reads.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["per_call"] = 2.5;
}
// Registers five instances: the four combinations of the product, then the pair 3 and 30.
BENCHMARK(BM_Sum)->ArgsProduct({{1, 2}, {10, 20}})->ArgNames({"a", "b"})->Args({3, 30});

void BM_Refused(benchmark::State& state, const char* why) {
    // An error set before the loop makes the loop below run no iterations.
    state.SkipWithError(why);
    for (auto _ : state) benchmark::ClobberMemory();
}
BENCHMARK_CAPTURE(BM_Refused, missing, "no such path");

void BM_Single(benchmark::State& state) {
    for (auto _ : state) benchmark::ClobberMemory();
}
BENCHMARK(BM_Single)->Arg(7)->ArgName("frames");

struct Outcome {
    int status;
    std::string output;
};

Outcome run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "mini_benchmark_smoke");
    std::vector<char*> argv;
    // Taken only after the insert above, which may move the strings. The vector is a by-value
    // parameter, so the pointers stay valid during the run.
    for (std::string& a : arguments) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    const int status = benchmark::RunSpecifiedBenchmarks(static_cast<int>(argv.size()), argv.data());
    return {status, testing::internal::GetCapturedStdout()};
}

TEST(MiniBenchmark, RunsEveryInstanceWithItsNameAndCounters) {
    const Outcome r = run({"--benchmark_min_time=0.001"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Time (wall)"), std::string::npos) << r.output;
    // ArgsProduct: the first list varies fastest, each value under its name.
    const size_t first = r.output.find("BM_Sum/a:1/b:10 ");
    const size_t second = r.output.find("BM_Sum/a:2/b:10 ");
    const size_t third = r.output.find("BM_Sum/a:1/b:20 ");
    // A missing row gives npos, the largest size_t, which could satisfy the order checks below;
    // hence these come first.
    ASSERT_NE(first, std::string::npos) << r.output;
    ASSERT_NE(second, std::string::npos) << r.output;
    ASSERT_NE(third, std::string::npos) << r.output;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_NE(r.output.find("BM_Sum/a:2/b:20 "), std::string::npos);
    EXPECT_GT(r.output.find("BM_Sum/a:3/b:30 "), r.output.find("BM_Sum/a:2/b:20 "));  // Args after
    // Needed beside the comparison above, which would also hold if this row were missing and its
    // position npos.
    EXPECT_NE(r.output.find("BM_Sum/a:3/b:30 "), std::string::npos);
    EXPECT_NE(r.output.find(" per_call=2.5\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("items_per_second="), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("BM_Single/frames:7 "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("BM_Refused/missing ERROR OCCURRED: 'no such path'"),
              std::string::npos)
        << r.output;
}

TEST(MiniBenchmark, FilterSelectsByNameAndRefusesWhatMatchesNothing) {
    // Another test in the same process may already have run BM_Sum.
    g_calls = 0;
    Outcome r = run({"--benchmark_filter=Single", "--benchmark_min_time=0.001"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("BM_Single/frames:7"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("BM_Sum"), std::string::npos) << r.output;
    EXPECT_EQ(g_calls, 0);

    // Three refusals share status 1: a filter without a match, a time that is not a number, and an
    // unknown option.
    r = run({"--benchmark_filter=nothing-is-called-so"});
    EXPECT_EQ(r.status, 1);
    r = run({"--benchmark_min_time=soon"});
    EXPECT_EQ(r.status, 1);
    r = run({"--unknown"});
    EXPECT_EQ(r.status, 1);
}

}  // namespace
