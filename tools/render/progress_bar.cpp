/*
 * Builds the text of one-line progress reports and redraws one of them in place on a stdio stream.
 * The two line builders keep no state: they turn counts and elapsed seconds into a string.
 * ProgressBar adds the clock: update() measures the time since construction and prints what
 * progressLine() returns, and finish() erases it. Both share drawn_ without a lock, so they belong
 * on one thread.
 */
#include "tools/render/progress_bar.h"

#include <algorithm>
#include <cmath>

namespace corvane::render {
namespace {

constexpr int kBarCells = 40;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
// Speeds and estimates from less than this much rendering jump about; they wait.
constexpr double kSteadySeconds = 0.5;

// "0:07", "12:34", "1:02:03".
std::string clockText(double seconds) {
    // Rounding comes before the split into units, so 59.6 gives 60 and prints "1:00", never
    // "0:60".
    const long total = std::lround(std::max(0.0, seconds));
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60,
                      total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

// "[#######.....]": `share` (0 to 1) of the bar filled.
std::string barText(double share) {
    // The cast rounds down, so a share of 0.99 fills 39 of 40 cells and only a complete one fills
    // the bar. The clamp keeps both cell counts from going negative before they become size_t.
    const int filled = static_cast<int>(std::clamp(share, 0.0, 1.0) * kBarCells);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kBarCells - filled), '.');
    return "[" + bar + "]";
}

}  // namespace

std::string batchProgressLine(int64_t filesDone, int64_t filesTotal, double secondsDone,
                              double secondsTotal, double elapsedSeconds) {
    const double share = secondsTotal > 0.0 ? secondsDone / secondsTotal : 0.0;
    // Requiring some audio done keeps the speed above zero, since the time left is divided by it.
    const bool steady = elapsedSeconds >= kSteadySeconds && secondsDone > 0.0;
    const double speed = steady ? secondsDone / elapsedSeconds : 0.0;
    char text[256];
    std::snprintf(text, sizeof text, "%s %3d%%  %lld / %lld files", barText(share).c_str(),
                  static_cast<int>(std::clamp(share, 0.0, 1.0) * 100.0),
                  static_cast<long long>(filesDone), static_cast<long long>(filesTotal));
    std::string line = text;
    if (steady) {
        // With 120 of 600 seconds done after 4, the speed is 30x and the remaining 480 seconds
        // take "0:16".
        std::snprintf(text, sizeof text, "  %.0fx realtime  %s left", speed,
                      clockText(std::max(0.0, secondsTotal - secondsDone) / speed).c_str());
        line += text;
    }
    return line;
}

std::string progressLine(int64_t framesDone, int64_t totalFrames, double sampleRate,
                         double elapsedSeconds) {
    const double done = static_cast<double>(framesDone) / sampleRate;
    const bool steady = elapsedSeconds >= kSteadySeconds && framesDone > 0;
    const double speed = steady ? done / elapsedSeconds : 0.0;
    char speedText[32] = "";
    if (steady) std::snprintf(speedText, sizeof speedText, "  %.0fx realtime", speed);

    char text[256];
    if (totalFrames <= 0) {
        std::snprintf(text, sizeof text, "%.1f s rendered%s  %s elapsed", done, speedText,
                      clockText(elapsedSeconds).c_str());
        return text;
    }
    // More frames than announced still show as 100%; the time left then turns negative and
    // clockText() prints it as "0:00".
    const double share =
        std::clamp(static_cast<double>(framesDone) / static_cast<double>(totalFrames), 0.0, 1.0);
    const double total = static_cast<double>(totalFrames) / sampleRate;
    const std::string left = steady ? "  " + clockText((total - done) / speed) + " left" : "";
    std::snprintf(text, sizeof text, "%s %3d%%  %.1f / %.1f s%s%s", barText(share).c_str(),
                  static_cast<int>(share * 100.0), done, total, speedText, left.c_str());
    return text;
}

// A sample rate of zero or less also disables the bar, because progressLine() divides by it.
ProgressBar::ProgressBar(std::FILE* stream, int64_t totalFrames, double sampleRate,
                         bool enabled)
    : stream_(stream),
      totalFrames_(totalFrames),
      sampleRate_(sampleRate),
      enabled_(enabled && sampleRate > 0),
      started_(std::chrono::steady_clock::now()) {}

void ProgressBar::update(int64_t framesDone) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    // The first call draws at once; later ones inside the interval are dropped, not postponed.
    if (drawn_ && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    const double elapsed = std::chrono::duration<double>(now - started_).count();
    // Clears the rest of the line: the text may have become shorter.
    std::fprintf(stream_, "\r%s\033[K",
                 progressLine(framesDone, totalFrames_, sampleRate_, elapsed).c_str());
    // The line ends without a newline, so a buffered stream could hold it back.
    std::fflush(stream_);
    drawn_ = true;
}

void ProgressBar::finish() {
    // With nothing drawn the stream stays untouched, so a disabled bar or a second call emits no
    // escape codes.
    if (!drawn_) return;
    std::fprintf(stream_, "\r\033[K");
    std::fflush(stream_);
    drawn_ = false;
}

}  // namespace corvane::render
