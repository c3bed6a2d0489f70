// The progress line of a run over many files.

#include <gtest/gtest.h>

#include "tests/render/render_test_support.h"
#include "tools/render/progress_bar.h"

namespace corvane::render_test {
namespace {

// Files done of all, the share of the audio rendered (files in the middle of their render
// count with what they have done), the speed and the time left from that speed.
TEST(BatchProgressLine, CountsFilesAndEstimatesFromTheAudioDone) {
    // A quarter of an hour of audio done in 10 s, three quarters left at 90x realtime.
    const std::string line = render::batchProgressLine(16, 64, 900.0, 3600.0, 10.0);
    EXPECT_TRUE(contains(line, "[##########..............................]")) << line;
    EXPECT_TRUE(contains(line, " 25%")) << line;
    EXPECT_TRUE(contains(line, "16 / 64 files")) << line;
    EXPECT_TRUE(contains(line, "90x realtime")) << line;
    EXPECT_TRUE(contains(line, "0:30 left")) << line;
}

TEST(BatchProgressLine, GivesNoEstimateBeforeTheSpeedIsSteady) {
    const std::string line = render::batchProgressLine(0, 3, 0.0, 600.0, 0.2);
    EXPECT_TRUE(contains(line, "0 / 3 files")) << line;
    EXPECT_FALSE(contains(line, "left")) << line;
    EXPECT_FALSE(contains(line, "realtime")) << line;
    // An estimate never runs below zero, and a full bar stays full.
    const std::string done = render::batchProgressLine(3, 3, 650.0, 600.0, 5.0);
    EXPECT_TRUE(contains(done, "100%")) << done;
    EXPECT_TRUE(contains(done, "0:00 left")) << done;
}

}  // namespace
}  // namespace corvane::render_test
