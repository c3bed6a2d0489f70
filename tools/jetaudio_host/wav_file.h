#pragma once
// A small reader and writer of RIFF/WAVE files with 16-bit PCM, enough for the jetAudio host
// stand-in: the format chunk is kept as read, so that its first bytes can be handed to the
// plug-in as the WAVEFORMATEX of the stream.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace corvane::jetaudio_host {

struct WavFile {
    uint16_t formatTag = 1;  // WAVE_FORMAT_PCM
    uint16_t channels = 2;
    uint32_t sampleRate = 44100;
    uint16_t bitsPerSample = 16;
    std::vector<unsigned char> data;  // the samples' bytes as stored

    uint16_t blockAlign() const { return static_cast<uint16_t>(channels * bitsPerSample / 8); }
    // The stream's format as the 18 bytes of a WAVEFORMATEX (cbSize 0).
    std::array<unsigned char, 18> waveFormatEx() const;
};

// Reads the "fmt " and "data" chunks; false with a message for anything but a readable
// RIFF/WAVE file. A data chunk longer than the file is cut to what the file holds.
bool readWav(const std::string& path, WavFile* wav, std::string* error);

// Writes a canonical 44-byte-header file.
bool writeWav(const std::string& path, const WavFile& wav, std::string* error);

}  // namespace corvane::jetaudio_host
