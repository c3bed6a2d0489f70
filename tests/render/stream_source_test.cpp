// A stream read through libsndfile ends in one of two ways: its writer closed it (the end of
// the input) or reading it failed, as a terminal or device answers EIO once its other side is
// gone. libsndfile sees both as a short read; the source must still tell them apart, so that
// a failed input is reported as a failure and not rendered as if it were complete.

#include <gtest/gtest.h>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tools/render/frame_streams.h"
#include "tools/render/stream_input.h"

namespace corvane::render_test {
namespace {

using render::SoundFileSource;
using render::StreamInput;

constexpr int kFramesGiven = 200;

void putLittleEndian(std::string& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 16-bit stereo WAV whose header promises more audio than follows (as a writer that cannot
// seek back promises), so the reader goes on reading after the frames that are there.
std::string truncatedWav() {
    constexpr uint32_t kPromisedBytes = 4000;
    std::string b = "RIFF";
    putLittleEndian(b, 36 + kPromisedBytes, 4);
    b += "WAVEfmt ";
    putLittleEndian(b, 16, 4);
    putLittleEndian(b, 1, 2);          // PCM
    putLittleEndian(b, 2, 2);          // channels
    putLittleEndian(b, 44100, 4);      // rate
    putLittleEndian(b, 44100 * 4, 4);  // bytes per second
    putLittleEndian(b, 4, 2);          // block
    putLittleEndian(b, 16, 2);         // bits
    b += "data";
    putLittleEndian(b, kPromisedBytes, 4);
    for (int i = 0; i < kFramesGiven * 2; ++i) putLittleEndian(b, static_cast<uint32_t>(i * 37), 2);
    return b;
}

bool writeAll(int descriptor, const std::string& bytes) {
    return ::write(descriptor, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

struct Ending {
    int64_t frames = 0;     // read before the last call
    int64_t lastRead = 99;  // what the last call answered
};

Ending readToTheEnd(int descriptor) {
    StreamInput stream(descriptor, true);
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(stream.io(), SFM_READ, &info, &stream);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    Ending ending;
    if (!file) return ending;
    SoundFileSource source(file, info.channels, [&stream] { return stream.failed(); });
    std::vector<float> buffer(2 * 64);
    while ((ending.lastRead = source.read(buffer.data(), 64)) > 0) ending.frames += ending.lastRead;
    sf_close(file);
    return ending;
}

TEST(StreamSource, AClosedPipeIsTheEndOfTheInput) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_TRUE(writeAll(ends[1], truncatedWav()));
    ::close(ends[1]);
    const Ending ending = readToTheEnd(ends[0]);
    EXPECT_EQ(ending.frames, kFramesGiven);
    EXPECT_EQ(ending.lastRead, 0);
}

TEST(StreamSource, AReadErrorAfterSomeAudioIsAFailure) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios mode{};
    ASSERT_EQ(::tcgetattr(slave, &mode), 0);
    ::cfmakeraw(&mode);  // bytes pass as they are
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &mode), 0);
    ASSERT_TRUE(writeAll(slave, truncatedWav()));
    ::close(slave);  // reading the terminal now gives what was written, then EIO
    const Ending ending = readToTheEnd(master);
    EXPECT_EQ(ending.frames, kFramesGiven);
    EXPECT_EQ(ending.lastRead, -1);
}

}  // namespace
}  // namespace corvane::render_test
