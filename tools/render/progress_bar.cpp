#include "tools/render/progress_bar.h"

#include <algorithm>
#include <string>

namespace corvane::render {
namespace {

constexpr int kBarCells = 40;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

ProgressBar::ProgressBar(std::FILE* stream, int64_t totalFrames, double sampleRate,
                         bool enabled)
    : stream_(stream),
      totalFrames_(totalFrames),
      sampleRate_(sampleRate),
      enabled_(enabled && totalFrames > 0 && sampleRate > 0) {}

void ProgressBar::update(int64_t framesDone) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    draw(framesDone);
}

void ProgressBar::draw(int64_t framesDone) {
    const double share =
        std::clamp(static_cast<double>(framesDone) / static_cast<double>(totalFrames_), 0.0, 1.0);
    const int filled = static_cast<int>(share * kBarCells);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kBarCells - filled), '.');
    std::fprintf(stream_, "\r[%s] %3d%%  %.1f / %.1f s", bar.c_str(),
                 static_cast<int>(share * 100.0), static_cast<double>(framesDone) / sampleRate_,
                 static_cast<double>(totalFrames_) / sampleRate_);
    std::fflush(stream_);
    drawn_ = true;
}

void ProgressBar::finish() {
    if (!drawn_) return;
    std::fprintf(stream_, "\r\033[K");
    std::fflush(stream_);
    drawn_ = false;
}

}  // namespace corvane::render
