/*
 * Converts between RIFF/WAVE files and a WavFile in memory. Reading loads the whole file and walks
 * its chunks, keeping the format fields and the sample bytes; writing builds the complete file in
 * one buffer before it opens the target. Both directions go through small little-endian helpers,
 * and waveFormatEx supplies the format bytes for the writer as well as for other callers.
 */
#include "tools/jetaudio_host/wav_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace corvane::jetaudio_host {

namespace {

uint32_t le32(const unsigned char* p) {
    // The top byte is widened to unsigned first; shifted as an int, a value of 0x80 or more would
    // run into the sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void put32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void put16(std::vector<unsigned char>& out, uint16_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
void putTag(std::vector<unsigned char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

// Serialises field by field, so struct padding plays no part. With 44100 Hz, 2 channels and 16
// bits, the block is 4 bytes and the byte rate 176400.
std::array<unsigned char, 18> WavFile::waveFormatEx() const {
    std::vector<unsigned char> b;
    put16(b, formatTag);
    put16(b, channels);
    put32(b, sampleRate);
    put32(b, sampleRate * blockAlign());
    put16(b, blockAlign());
    put16(b, bitsPerSample);
    put16(b, 0);
    std::array<unsigned char, 18> out{};
    std::memcpy(out.data(), b.data(), out.size());
    return out;
}

bool readWav(const std::string& path, WavFile* wav, std::string* error) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        *error = "cannot open " + path;
        return false;
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        *error = path + " is not a RIFF/WAVE file";
        return false;
    }
    bool haveFormat = false, haveData = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const unsigned char* header = bytes.data() + at;
        const size_t size = le32(header + 4);
        const size_t body = at + 8;
        // A chunk's claimed size may exceed the file, so the bytes really present are counted
        // separately from the claimed ones.
        const size_t available = std::min(size, bytes.size() - body);
        if (std::memcmp(header, "fmt ", 4) == 0) {
            // The fields read below end at byte 15 of the chunk body.
            if (available < 16) {
                *error = path + ": format chunk too short";
                return false;
            }
            const unsigned char* f = bytes.data() + body;
            wav->formatTag = le16(f);
            wav->channels = le16(f + 2);
            wav->sampleRate = le32(f + 4);
            wav->bitsPerSample = le16(f + 14);
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            wav->data.assign(bytes.begin() + static_cast<long>(body),
                             bytes.begin() + static_cast<long>(body + available));
            haveData = true;
        }
        // Leaves after a cut-off chunk, before the step below could move past the end.
        if (size > bytes.size() - body) break;
        // Chunks are padded to even length without counting the pad: a body at 20 with size 5 puts
        // the next header at 26.
        at = body + size + (size & 1);
    }
    if (!haveFormat || !haveData) {
        *error = path + ": no format or no data chunk";
        return false;
    }
    return true;
}

bool writeWav(const std::string& path, const WavFile& wav, std::string* error) {
    std::vector<unsigned char> out;
    const uint32_t dataSize = static_cast<uint32_t>(wav.data.size());
    putTag(out, "RIFF");
    // The 36 is "WAVE" (4), the format chunk (8 + 16) and the data header (8). The pad byte counts
    // here but not in the data chunk's own size.
    put32(out, 36 + dataSize + (dataSize & 1));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    const std::array<unsigned char, 18> format = wav.waveFormatEx();
    // Leaves out the last two bytes, cbSize, which the 16-byte PCM format chunk does not have.
    out.insert(out.end(), format.begin(), format.begin() + 16);
    putTag(out, "data");
    put32(out, dataSize);
    out.insert(out.end(), wav.data.begin(), wav.data.end());
    if (dataSize & 1) out.push_back(0);

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file || std::fwrite(out.data(), 1, out.size(), file.get()) != out.size()) {
        *error = "cannot write " + path;
        return false;
    }
    // release keeps the deleter from closing the file a second time. The result matters because
    // buffered bytes may reach the disk only now.
    if (std::fclose(file.release()) != 0) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace corvane::jetaudio_host
