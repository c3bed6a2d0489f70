#pragma once
// A small stand-in for Google Benchmark, for builds where the library is not available (the
// mingw-w64 i686 build). It offers exactly the part of Google Benchmark's interface that the
// sources in bench/ use, with the same meaning, so they compile unchanged against either:
//
//   benchmark::State      range-for over the timed iterations, iterations(), range(i),
//                         counters (plain values), SetItemsProcessed, SkipWithError
//   BENCHMARK, BENCHMARK_CAPTURE with ->Arg, ->Args, ->ArgsProduct, ->ArgName, ->ArgNames
//   DoNotOptimize, ClobberMemory
//
// and a main (in this library) that runs every registered benchmark, or those whose name
// contains the text of --benchmark_filter=<text> (plain text, where Google Benchmark takes a
// regular expression; the names' parts such as "BM_Engine/Avx2" work with both), and prints
// one table. Iterations are calibrated as Google Benchmark does: the body runs with 1, then
// more iterations until one run lasts at least the minimum time
// (--benchmark_min_time=<seconds>, default 0.5). Times are wall-clock
// (std::chrono::steady_clock); there is no separate CPU-time column.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#if defined(__GNUC__)
#define CORVANE_MINI_BENCHMARK_UNUSED __attribute__((unused))
#else
#define CORVANE_MINI_BENCHMARK_UNUSED
#endif

namespace benchmark {

using IterationCount = int64_t;

// A value shown beside a benchmark's time; a rate is divided by the run's seconds.
class Counter {
public:
    enum Flags : uint32_t {
        kDefaults = 0,
        kIsRate = 1u << 0,
    };

    Counter(double v = 0.0, Flags f = kDefaults) : value(v), flags(f) {}
    operator double const&() const { return value; }
    operator double&() { return value; }

    double value;
    Flags flags;
};

using UserCounters = std::map<std::string, Counter>;

namespace internal {
class Runner;
}

class State {
public:
    // What `for (auto _ : state)` iterates: maxIterations_ steps, counted down in the
    // iterator itself so the loop costs one decrement and one compare.
    struct CORVANE_MINI_BENCHMARK_UNUSED Value {};
    class Iterator {
    public:
        Value operator*() const { return {}; }
        Iterator& operator++() {
            --remaining_;
            return *this;
        }
        bool operator!=(const Iterator&) {
            if (remaining_ != 0) return true;
            parent_->finishLoop();
            return false;
        }

    private:
        friend class State;
        Iterator(State* parent, IterationCount remaining)
            : parent_(parent), remaining_(remaining) {}
        State* parent_;
        IterationCount remaining_;
    };

    Iterator begin();
    Iterator end() { return Iterator(this, 0); }

    int64_t range(size_t index = 0) const { return args_.at(index); }
    // The iterations the loop has completed: all of them once it has ended.
    IterationCount iterations() const { return completed_; }
    // Shown as the counter items_per_second.
    void SetItemsProcessed(int64_t items);
    // Marks the run as failed; call it before the loop, which then runs no iteration.
    void SkipWithError(const char* message);

    UserCounters counters;

private:
    friend class internal::Runner;
    State(IterationCount iterations, std::vector<int64_t> args);
    void finishLoop();

    const IterationCount maxIterations_;
    std::vector<int64_t> args_;
    IterationCount completed_ = 0;
    bool started_ = false;
    bool finished_ = false;
    bool skipped_ = false;
    std::string error_;
    int64_t startTicks_ = 0;
    int64_t elapsedTicks_ = 0;
};

namespace internal {

// One registered benchmark: a function and the argument tuples it runs with.
class Benchmark {
public:
    Benchmark(std::string name, std::function<void(State&)> function);

    Benchmark* Arg(int64_t value);
    Benchmark* Args(const std::vector<int64_t>& values);
    Benchmark* ArgsProduct(const std::vector<std::vector<int64_t>>& valueLists);
    Benchmark* ArgName(const std::string& name);
    Benchmark* ArgNames(const std::vector<std::string>& names);

private:
    friend class Runner;
    std::string name_;
    std::function<void(State&)> function_;
    std::vector<std::vector<int64_t>> argTuples_;
    std::vector<std::string> argNames_;
};

// Takes ownership of a benchmark made with `new` and answers it, for ->Arg(...) and the like.
Benchmark* registerBenchmark(Benchmark* benchmark);

}  // namespace internal

// Keeps `value` (and, through the memory clobber, what it points to) from being optimized
// away, without generating any instruction.
template <class T>
inline void DoNotOptimize(T const& value) {
    asm volatile("" : : "r,m"(value) : "memory");
}
template <class T>
inline void DoNotOptimize(T& value) {
    asm volatile("" : "+r,m"(value) : : "memory");
}
inline void ClobberMemory() { asm volatile("" : : : "memory"); }

// Runs the benchmarks selected by the command line and prints the table; a run that failed
// shows its error in the table. Returns 0, or 1 for a bad command line or an empty selection.
int RunSpecifiedBenchmarks(int argc, char** argv);

}  // namespace benchmark

#define CORVANE_MINI_BENCHMARK_CONCAT2(a, b) a##b
#define CORVANE_MINI_BENCHMARK_CONCAT(a, b) CORVANE_MINI_BENCHMARK_CONCAT2(a, b)
#define CORVANE_MINI_BENCHMARK_DECLARE                                                     \
    static ::benchmark::internal::Benchmark* CORVANE_MINI_BENCHMARK_CONCAT(               \
        corvaneMiniBenchmark_, __COUNTER__) CORVANE_MINI_BENCHMARK_UNUSED

#define BENCHMARK(function)                                                                \
    CORVANE_MINI_BENCHMARK_DECLARE = ::benchmark::internal::registerBenchmark(             \
        new ::benchmark::internal::Benchmark(#function, function))

#define BENCHMARK_CAPTURE(function, caseName, ...)                                         \
    CORVANE_MINI_BENCHMARK_DECLARE = ::benchmark::internal::registerBenchmark(             \
        new ::benchmark::internal::Benchmark(                                              \
            #function "/" #caseName,                                                       \
            [](::benchmark::State& corvaneState) { function(corvaneState, __VA_ARGS__); }))
