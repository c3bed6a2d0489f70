#pragma once
// The two things the tool does with WAV headers itself, where libsndfile does not help:
// writing the header of a WAV that goes to a pipe (libsndfile writes WAV only where it can
// seek back to fill in the length), and reading what a WAV file's header promises (libsndfile
// quietly shortens the length of a truncated file to what is there).

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::render {

// The data chunk size in a header whose length is not known when it is written: the largest
// whole number of frames up to 0x7FFFF000 bytes, the value sox writes. Readers take the end
// of the stream as the end of the audio.
inline constexpr uint32_t kUnknownWavDataBytes = 0x7FFFF000u;

// A text field of a WAV's LIST INFO chunk: its four-letter id ("INAM") and its text.
struct WavInfoField {
    std::string id;
    std::string text;
};

// A canonical WAV header of unknown length for interleaved little-endian samples: integers
// (8 bits unsigned, wider signed) or IEEE floats of `bits` bits; 44 bytes, or with `info` a
// LIST INFO chunk of those fields between the format and the data.
std::vector<uint8_t> streamingWavHeader(int sampleRate, int channels, int bits, bool floats,
                                        const std::vector<WavInfoField>& info = {});

// The frames the 'data' chunk of the RIFF WAV file at `path` announces; -1 when the file is
// not such a WAV or its header cannot be read.
int64_t wavHeaderFrames(const std::string& path);

}  // namespace corvane::render
