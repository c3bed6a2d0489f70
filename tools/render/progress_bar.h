#pragma once
// A one-line progress bar for long renders, redrawn in place with a carriage return.
// The caller decides whether it shows at all (a terminal on stderr, a long file, no --quiet).

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace corvane::render {

class ProgressBar {
public:
    // totalFrames > 0; nothing is drawn when `enabled` is false.
    ProgressBar(std::FILE* stream, int64_t totalFrames, double sampleRate, bool enabled);

    // Redraws at most ten times a second.
    void update(int64_t framesDone);

    // Erases the bar, leaving the cursor at the start of an empty line.
    void finish();

private:
    void draw(int64_t framesDone);

    std::FILE* stream_;
    int64_t totalFrames_;
    double sampleRate_;
    bool enabled_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace corvane::render
