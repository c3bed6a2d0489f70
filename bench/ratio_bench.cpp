// The ratios that tell whether the player paths keep up with the engine:
//  - each 16-bit path (jetAudio's process, 16-bit through processEvents) against the engine
//    alone at the same rate and block: a player's 4608-byte block (1152 frames) and 64 frames;
//  - each path's cost per frame at 64-frame blocks against its own at 1024-frame blocks.
// Separate benchmarks run minutes apart, and on a shared machine their figures drift more
// than the gaps measured here; so this measures every path at every block size in rounds,
// the paths taking turns at going first, and divides medians over the rounds. Runs once
// however often the benchmark library calls it; the loop after it times nothing of interest.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/benchmarks.h"
#include "bench/player_paths.h"

namespace corvane::bench {

namespace {

constexpr double kPathOverEngineGoal = 1.15;
constexpr double kSmallOverLargeGoal = 1.10;
constexpr int32_t kSmallBlock = 64;
constexpr int32_t kLargeBlock = 1024;
constexpr int32_t kPlayerBlock = kJetAudioBlockBytes / kPcm16FrameBytes;
constexpr int32_t kBlocks[] = {kSmallBlock, kLargeBlock, kPlayerBlock};
constexpr int kRounds = 21;
constexpr int64_t kFramesPerMeasurement = 1 << 17;
constexpr PlayerPath kPaths[] = {PlayerPath::EngineOnly, PlayerPath::EffectFloat,
                                 PlayerPath::Pcm16ThroughEffect, PlayerPath::JetAudioProcess};

struct Cell {
    PlayerPath path;
    PathRun* run;
    int32_t frames;
    std::vector<double> nsPerFrame;
    double median = 0.0;
};

double measure(PathRun& run, int32_t frames) {
    run.freshInput();
    const auto start = std::chrono::steady_clock::now();
    int64_t done = 0;
    for (; done < kFramesPerMeasurement; done += frames) run.runBlock(frames);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(done);
}

const Cell* find(const std::vector<Cell>& cells, PlayerPath path, int32_t frames) {
    for (const Cell& c : cells)
        if (c.path == path && c.frames == frames) return &c;
    return nullptr;
}

// A goal of 0: shown for comparison, held to nothing.
void printRatio(const char* what, double over, double under, double goal, int& held,
                int& missed) {
    const double ratio = over / under;
    std::printf("  %-58s %7.3f / %7.3f = %5.3fx", what, over, under, ratio);
    if (goal > 0.0) {
        ++held;
        if (ratio > goal) ++missed;
        std::printf("  (goal <= %.2fx: %s)", goal, ratio <= goal ? "met" : "MISSED");
    }
    std::printf("\n");
}

void measureAtRate(int rate, int& held, int& missed) {
    std::vector<PathSetUp> setUps;
    std::vector<Cell> cells;
    for (PlayerPath path : kPaths) {
        setUps.push_back(setUpPath(path, rate, kPlayerBlock));
        if (!setUps.back().run) {
            std::printf("  %s left out: %s\n", nameOf(path), setUps.back().whyNot.c_str());
            continue;
        }
        for (int32_t frames : kBlocks) cells.push_back({path, setUps.back().run.get(), frames, {}});
    }
    for (Cell& c : cells) measure(*c.run, c.frames);  // warm-up
    for (int round = 0; round < kRounds; ++round) {
        for (size_t k = 0; k < cells.size(); ++k) {
            Cell& c = cells[(k + static_cast<size_t>(round)) % cells.size()];
            c.nsPerFrame.push_back(measure(*c.run, c.frames));
        }
    }
    for (Cell& c : cells) {
        std::sort(c.nsPerFrame.begin(), c.nsPerFrame.end());
        c.median = c.nsPerFrame[c.nsPerFrame.size() / 2];
    }

    char what[128];
    for (PlayerPath path : {PlayerPath::JetAudioProcess, PlayerPath::Pcm16ThroughEffect}) {
        for (int32_t frames : {kPlayerBlock, kSmallBlock}) {
            const Cell* own = find(cells, path, frames);
            const Cell* engine = find(cells, PlayerPath::EngineOnly, frames);
            if (own == nullptr || engine == nullptr) continue;
            std::snprintf(what, sizeof what, "%s / EngineOnly, %d-frame blocks", nameOf(path),
                          static_cast<int>(frames));
            printRatio(what, own->median, engine->median, kPathOverEngineGoal, held, missed);
        }
    }
    for (PlayerPath path : kPaths) {
        const Cell* small = find(cells, path, kSmallBlock);
        const Cell* large = find(cells, path, kLargeBlock);
        if (small == nullptr || large == nullptr) continue;
        std::snprintf(what, sizeof what, "%s, 64-frame / 1024-frame blocks", nameOf(path));
        // The engine alone is shown for comparison: its own cost per call is in every path.
        printRatio(what, small->median, large->median,
                   path == PlayerPath::EngineOnly ? 0.0 : kSmallOverLargeGoal, held, missed);
    }
}

void measureAndPrint() {
    std::printf("\nPlayer paths against the engine: ns per stereo frame, medians of %d "
                "interleaved rounds\n",
                kRounds);
    int held = 0, missed = 0;
    for (int rate : {44100, 48000, 96000}) {
        std::printf(" %d Hz\n", rate);
        measureAtRate(rate, held, missed);
    }
    std::printf("%d of %d ratios within their goals\n\n", held - missed, held);
    std::fflush(stdout);
}

}  // namespace

void BM_PlayerPathRatios(benchmark::State& state) {
    static bool measured = false;
    if (!measured) {
        measured = true;
        measureAndPrint();
    }
    for (auto _ : state) benchmark::ClobberMemory();
}

}  // namespace corvane::bench
