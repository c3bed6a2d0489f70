/*
 * Builds the header of a WAV stream of unknown length, and reads the frame count that an existing
 * file's header announces. Both directions handle numbers byte by byte as little-endian, so the
 * host's byte order does not matter. For a stream, the optional text chunk is built before the
 * header, because the RIFF size near the front has to include it.
 */
#include "tools/render/wav_header.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace corvane::render {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;

// Appends little-endian fields to a header.
class HeaderWriter {
public:
    void put32(uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    void put16(uint16_t value) {
        bytes_.push_back(static_cast<uint8_t>(value));
        bytes_.push_back(static_cast<uint8_t>(value >> 8));
    }
    void putTag(const char (&tag)[5]) { putBytes(tag, 4); }
    void putBytes(const char* bytes, size_t count) {
        bytes_.insert(bytes_.end(), bytes, bytes + count);
    }
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

uint32_t get32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Lets unique_ptr close the file on each early return of wavHeaderFrames. It is not called for a
// null pointer, so a failed fopen needs no special case.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The LIST INFO chunk of `info`: each text ends in a zero byte and is padded to an even size.
std::vector<uint8_t> infoChunk(const std::vector<WavInfoField>& info) {
    if (info.empty()) return {};
    HeaderWriter fields;
    fields.putTag("INFO");
    for (const WavInfoField& field : info) {
        // Counts the closing zero but not the padding: "abc" gives 4 and no padding, "abcd" gives
        // 5 and one extra zero byte after it.
        const size_t size = field.text.size() + 1;
        fields.putBytes(field.id.c_str(), 4);
        fields.put32(static_cast<uint32_t>(size));
        fields.putBytes(field.text.c_str(), size);
        if (size % 2 != 0) fields.putBytes("", 1);
    }
    const std::vector<uint8_t> body = fields.take();
    HeaderWriter chunk;
    chunk.putTag("LIST");
    chunk.put32(static_cast<uint32_t>(body.size()));
    chunk.putBytes(reinterpret_cast<const char*>(body.data()), body.size());
    return chunk.take();
}

}  // namespace

std::vector<uint8_t> streamingWavHeader(int sampleRate, int channels, int bits, bool floats,
                                        const std::vector<WavInfoField>& info) {
    const uint32_t blockAlign = static_cast<uint32_t>(channels * (bits / 8));
    // Rounds down to whole frames, so blockAlign must not be zero. For 24-bit stereo it is 6, and
    // 2147479552 becomes 2147479548.
    const uint32_t dataBytes = kUnknownWavDataBytes / blockAlign * blockAlign;
    const std::vector<uint8_t> list = infoChunk(info);
    HeaderWriter header;
    header.putTag("RIFF");
    // The RIFF size leaves out its own tag and size field. The 36 is "WAVE" (4), the whole format
    // chunk (24) and the data chunk's tag and size (8); list.size() already includes the LIST
    // chunk's own 8.
    header.put32(dataBytes + 36 + static_cast<uint32_t>(list.size()));
    header.putTag("WAVE");
    header.putTag("fmt ");
    header.put32(16);
    header.put16(floats ? kFormatFloat : kFormatPcm);
    header.put16(static_cast<uint16_t>(channels));
    header.put32(static_cast<uint32_t>(sampleRate));
    header.put32(static_cast<uint32_t>(sampleRate) * blockAlign);
    header.put16(static_cast<uint16_t>(blockAlign));
    header.put16(static_cast<uint16_t>(bits));
    header.putBytes(reinterpret_cast<const char*>(list.data()), list.size());
    header.putTag("data");
    header.put32(dataBytes);
    return header.take();
}

int64_t wavHeaderFrames(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return -1;
    uint8_t riff[12];
    if (std::fread(riff, 1, sizeof riff, file.get()) != sizeof riff ||
        std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return -1;
    // Stays 0 until a format chunk has been read, so a data chunk that comes first yields -1
    // instead of a division by zero.
    uint32_t blockAlign = 0;
    // Chunks in order; 'fmt ' comes before 'data' in every WAV writer.
    for (int chunks = 0; chunks < 64; ++chunks) {
        uint8_t chunk[8];
        if (std::fread(chunk, 1, sizeof chunk, file.get()) != sizeof chunk) return -1;
        const uint32_t size = get32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0)
            return blockAlign > 0 ? static_cast<int64_t>(size / blockAlign) : -1;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            uint8_t format[16];
            if (std::fread(format, 1, sizeof format, file.get()) != sizeof format) return -1;
            blockAlign = static_cast<uint32_t>(format[12]) | static_cast<uint32_t>(format[13]) << 8;
            // Skips what follows the 16 bytes already read, plus the pad byte of an odd-sized
            // chunk: a size of 18 skips 2, a size of 17 also 2.
            if (std::fseek(file.get(), static_cast<long>(size - 16 + (size & 1)), SEEK_CUR) != 0)
                return -1;
            continue;
        }
        if (std::fseek(file.get(), static_cast<long>(size + (size & 1)), SEEK_CUR) != 0)
            return -1;
    }
    return -1;
}

}  // namespace corvane::render
