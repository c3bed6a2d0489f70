#pragma once
// A one-line progress report for long renders, redrawn in place with a carriage return: a
// bar, the position, the speed (times realtime) and the time left; for an input of unknown
// length (a stream) the position, the speed and the time taken so far.
// The caller decides whether it shows at all (a terminal on stderr, no --quiet).

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace corvane::render {

// The text of the line after `elapsedSeconds` of rendering. totalFrames 0 or less: unknown.
std::string progressLine(int64_t framesDone, int64_t totalFrames, double sampleRate,
                         double elapsedSeconds);

// What the render loop tells about its progress: the frames written so far, then the end.
class ProgressReport {
public:
    virtual ~ProgressReport() = default;
    virtual void update(int64_t framesDone) = 0;
    virtual void finish() = 0;
};

// The line of a run over many files: a bar of the audio done, the files done, the speed and
// the time left.
std::string batchProgressLine(int64_t filesDone, int64_t filesTotal, double secondsDone,
                              double secondsTotal, double elapsedSeconds);

class ProgressBar final : public ProgressReport {
public:
    // Nothing is drawn when `enabled` is false.
    ProgressBar(std::FILE* stream, int64_t totalFrames, double sampleRate, bool enabled);

    // Redraws at most ten times a second.
    void update(int64_t framesDone) override;

    // Erases the line, leaving the cursor at the start of an empty line.
    void finish() override;

private:
    std::FILE* stream_;
    int64_t totalFrames_;
    double sampleRate_;
    bool enabled_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace corvane::render
