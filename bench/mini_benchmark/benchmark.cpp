/*
 * Registers benchmarks, calibrates them and prints one table row for each selected argument tuple.
 * Registration fills a shared list before main; RunSpecifiedBenchmarks then parses the command
 * line and hands over to Runner, which expands the list into named instances and filters them. For
 * each instance it calls the function with a fresh State and a growing iteration count until a run
 * lasts long enough. The State carries the result back: the range-for loop starts and stops the
 * clock through begin() and finishLoop(), and Runner reads its flags, time and counters.
 */
#include "benchmark/benchmark.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace benchmark {

namespace {

// The steady clock never goes backwards, so the difference of two readings is a valid duration
// even if the system time is changed.
int64_t nowTicks() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

State::State(IterationCount iterations, std::vector<int64_t> args)
    : maxIterations_(iterations), args_(std::move(args)) {}

// The clock starts here, so whatever the benchmark sets up before its loop is not timed. After a
// skip the iterator starts with 0 remaining and the body never runs.
State::Iterator State::begin() {
    started_ = true;
    startTicks_ = nowTicks();
    return Iterator(this, skipped_ ? 0 : maxIterations_);
}

// Reached from the iterator's comparison once nothing remains. The guard keeps the first end time
// and leaves a skipped run unfinished.
void State::finishLoop() {
    if (finished_ || skipped_) return;
    elapsedTicks_ = nowTicks() - startTicks_;
    completed_ = maxIterations_;
    finished_ = true;
}

// Only sets the flag: the benchmark function must return by itself. A null message becomes empty
// text, as a std::string cannot be assigned from null.
void State::SkipWithError(const char* message) {
    skipped_ = true;
    error_ = message != nullptr ? message : "";
}

void State::SetItemsProcessed(int64_t items) {
    // As in Google Benchmark: reported as a rate, items per second.
    counters["items_per_second"] = Counter(static_cast<double>(items), Counter::kIsRate);
}

namespace internal {

Benchmark::Benchmark(std::string name, std::function<void(State&)> function)
    : name_(std::move(name)), function_(std::move(function)) {}

// Each call adds one more row, whereas ArgName and ArgNames replace the names set before.
Benchmark* Benchmark::Arg(int64_t value) {
    argTuples_.push_back({value});
    return this;
}

Benchmark* Benchmark::Args(const std::vector<int64_t>& values) {
    argTuples_.push_back(values);
    return this;
}

Benchmark* Benchmark::ArgsProduct(const std::vector<std::vector<int64_t>>& valueLists) {
    // Every combination, the first list varying fastest (Google Benchmark's order).
    if (valueLists.empty()) return this;
    // An empty list has no combinations, and the loop below would read its element 0.
    for (const auto& list : valueLists) {
        if (list.empty()) return this;
    }
    std::vector<size_t> index(valueLists.size(), 0);
    while (true) {
        std::vector<int64_t> tuple;
        for (size_t i = 0; i < valueLists.size(); ++i) tuple.push_back(valueLists[i][index[i]]);
        argTuples_.push_back(std::move(tuple));
        size_t i = 0;
        // Counts like an odometer: a list that reaches its end returns to 0 and advances the next
        // one, and running past the last list ends the product. {1, 2} with {7, 8} gives (1,7),
        // (2,7), (1,8), (2,8).
        while (++index[i] == valueLists[i].size()) {
            index[i] = 0;
            if (++i == valueLists.size()) return this;
        }
    }
}

Benchmark* Benchmark::ArgName(const std::string& name) {
    argNames_ = {name};
    return this;
}

Benchmark* Benchmark::ArgNames(const std::vector<std::string>& names) {
    argNames_ = names;
    return this;
}

namespace {

// Owns what BENCHMARK registered, until the program ends.
std::vector<std::unique_ptr<Benchmark>>& registry() {
    // Local to the function so that it exists on first use: the BENCHMARK macros register during
    // static initialization, whose order between files is not fixed.
    static std::vector<std::unique_ptr<Benchmark>> benchmarks;
    return benchmarks;
}

}  // namespace

// The returned pointer stays valid as the list grows, because only the owning pointers move, not
// the benchmarks.
Benchmark* registerBenchmark(Benchmark* benchmark) {
    registry().emplace_back(benchmark);
    return benchmark;
}

// Runs the registered benchmarks and prints the table.
class Runner {
public:
    Runner(double minTime, std::string filter) : minTime_(minTime), filter_(std::move(filter)) {}

    // Selects everything before printing, since the column width depends on the longest name. A
    // failed row does not change the result, which is still 0.
    int run() {
        struct Instance {
            std::string name;
            const Benchmark* benchmark;
            std::vector<int64_t> args;
        };
        std::vector<Instance> selected;
        for (const auto& b : registry()) {
            std::vector<std::vector<int64_t>> tuples = b->argTuples_;
            // Without arguments a benchmark still gets one row, under its bare name.
            if (tuples.empty()) tuples.push_back({});
            for (const auto& args : tuples) {
                std::string name = b->name_;
                for (size_t i = 0; i < args.size(); ++i) {
                    name += '/';
                    // An argument without a name shows only its value: the tuple (48000, 64) named
                    // just "rate" gives /rate:48000/64.
                    if (i < b->argNames_.size() && !b->argNames_[i].empty()) {
                        name += b->argNames_[i] + ":";
                    }
                    name += std::to_string(args[i]);
                }
                // The match covers the arguments too, so the text rate:48000 selects that rate
                // across all benchmarks.
                if (name.find(filter_) != std::string::npos) {
                    selected.push_back({name, b.get(), args});
                }
            }
        }
        if (selected.empty()) {
            std::fprintf(stderr, "no benchmark matches '%s'\n", filter_.c_str());
            return 1;
        }

        size_t width = std::strlen("Benchmark");
        for (const auto& s : selected) width = std::max(width, s.name.size());
        const std::string rule(width + 40, '-');
        std::printf("%s\n%-*s %15s %12s\n%s\n", rule.c_str(), static_cast<int>(width),
                    "Benchmark", "Time (wall)", "Iterations", rule.c_str());
        std::fflush(stdout);

        for (const auto& s : selected) {
            runOne(s.name, *s.benchmark, s.args, static_cast<int>(width));
            std::fflush(stdout);
        }
        return 0;
    }

private:
    static constexpr IterationCount kMaxIterations = 1000000000;

    // Calibrates and runs one instance; a failure is shown in its row.
    void runOne(const std::string& name, const Benchmark& b, const std::vector<int64_t>& args,
                int width) {
        IterationCount iterations = 1;
        while (true) {
            // Every attempt calls the whole function again with a new State, so its setup is
            // repeated and the counters of shorter attempts are discarded.
            State state(iterations, args);
            b.function_(state);
            // Tested before finished_, because a skipped run is also unfinished and would
            // otherwise show the wrong message.
            if (state.skipped_) {
                std::printf("%-*s ERROR OCCURRED: '%s'\n", width, name.c_str(),
                            state.error_.c_str());
                return;
            }
            if (!state.finished_) {
                std::printf("%-*s ERROR OCCURRED: 'the benchmark did not run its loop'\n",
                            width, name.c_str());
                return;
            }
            const double seconds = static_cast<double>(state.elapsedTicks_) * 1e-9;
            if (seconds >= minTime_ || iterations >= kMaxIterations) {
                report(name, state, seconds, width);
                return;
            }
            // Google Benchmark's growth rule: aim 40% past the minimum time, at most 10x
            // while a run is too short to say much.
            double multiplier = minTime_ * 1.4 / std::max(seconds, 1e-9);
            // With a minimum of 0.5 s, one iteration of 0.01 s asks for 70 times more but is held
            // to 10. If those take 0.1 s, the factor is 7 and the next run has 70 iterations.
            if (seconds / minTime_ <= 0.1) multiplier = std::min(multiplier, 10.0);
            // At least one more iteration each time, so calibration cannot stall: 1 iteration of
            // 0.49 s gives a factor of 1.43, yet the next run does 2.
            const double next = std::max(multiplier * static_cast<double>(iterations),
                                         static_cast<double>(iterations) + 1.0);
            iterations = std::min<IterationCount>(static_cast<IterationCount>(std::lround(next)),
                                                  kMaxIterations);
        }
    }

    static void report(const std::string& name, const State& state, double seconds, int width) {
        const double iterations = static_cast<double>(state.completed_);
        const double nsPerIteration = seconds * 1e9 / iterations;
        std::string line;
        for (const auto& [key, counter] : state.counters) {
            // Rates are divided only here, where the run's seconds are known: 512000 items in 0.5
            // s print as 1.024M/s. The map lists counters in order of their names.
            const bool rate = (counter.flags & Counter::kIsRate) != 0;
            line += " " + key + "=" + readable(rate ? counter.value / seconds : counter.value) +
                    (rate ? "/s" : "");
        }
        std::printf("%-*s %12.0f ns %12lld%s\n", width, name.c_str(), nsPerIteration,
                    static_cast<long long>(state.completed_), line.c_str());
    }

    // Below 1000 as a plain number with four significant digits; above with k, M, G or T.
    static std::string readable(double v) {
        static const char* const kPrefixes[] = {"", "k", "M", "G", "T"};
        int prefix = 0;
        // Stops at T, the last prefix, so larger values keep more digits: 2e15 prints as 2000T.
        // The absolute value lets negative numbers scale as well.
        while (std::fabs(v) >= 1000.0 && prefix < 4) {
            v /= 1000.0;
            ++prefix;
        }
        char text[64];
        std::snprintf(text, sizeof text, "%.4g%s", v, kPrefixes[prefix]);
        return text;
    }

    double minTime_;
    std::string filter_;
};

}  // namespace internal

int RunSpecifiedBenchmarks(int argc, char** argv) {
    double minTime = 0.5;
    std::string filter;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Answers the text after "flag=", pointing into argv, or null when the argument is another
        // flag or lacks the equals sign; the latter ends up as unrecognized.
        const auto valueOf = [&](const char* flag) -> const char* {
            const size_t length = std::strlen(flag);
            if (argument.compare(0, length, flag) == 0 && argument.size() > length &&
                argument[length] == '=') {
                return argv[i] + length + 1;
            }
            return nullptr;
        };
        if (const char* v = valueOf("--benchmark_filter")) {
            filter = v;
        } else if (const char* v = valueOf("--benchmark_min_time")) {
            // "0.3" or "0.3s", as the two generations of Google Benchmark spell it.
            char* end = nullptr;
            minTime = std::strtod(v, &end);
            // Rejects text without a number, any ending other than "s" (so "5ms" fails), and zero
            // or negative times. Writing the test as a negated comparison also catches NaN.
            if (end == v || (*end != '\0' && std::strcmp(end, "s") != 0) || !(minTime > 0.0)) {
                std::fprintf(stderr, "bad --benchmark_min_time '%s'\n", v);
                return 1;
            }
        } else if (argument == "--help" || argument == "-h") {
            std::printf("usage: %s [--benchmark_filter=<text>] [--benchmark_min_time=<seconds>]\n"
                        "  Runs the benchmarks whose names contain the text (all by default).\n",
                        argv[0]);
            return 0;
        } else {
            std::fprintf(stderr, "unrecognized argument '%s' (try --help)\n", argv[i]);
            return 1;
        }
    }
    return internal::Runner(minTime, filter).run();
}

}  // namespace benchmark
