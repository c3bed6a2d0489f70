// The PNG files of the tools' screenshots, read back independently: chunk layout and
// CRCs by a small reader here, the image data inflated by zlib, which must give back exactly the
// filtered rows (pictures with long repeats, with none, and larger than the 32 KB window).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

#include "tools/common/png_writer.h"

namespace {

using corvane::png::encodeRgb;

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// Bit by bit, without a table: a second way to the same CRC.
uint32_t slowCrc(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFF;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

struct Chunk {
    std::string type;
    std::vector<uint8_t> body;
};

std::vector<Chunk> readChunks(const std::vector<uint8_t>& file) {
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(file.size() >= 8 && std::equal(signature, signature + 8, file.begin()));
    std::vector<Chunk> chunks;
    size_t at = 8;
    while (at + 12 <= file.size()) {
        const uint32_t length = be32(file, at);
        if (at + 12 + length > file.size()) break;
        Chunk c{std::string(file.begin() + at + 4, file.begin() + at + 8),
                std::vector<uint8_t>(file.begin() + at + 8, file.begin() + at + 8 + length)};
        EXPECT_EQ(be32(file, at + 8 + length), slowCrc(file.data() + at + 4, 4 + length))
            << c.type;
        chunks.push_back(std::move(c));
        at += 12 + length;
    }
    EXPECT_EQ(at, file.size()) << "bytes after the last chunk";
    return chunks;
}

// The rows the zlib stream holds, inflated by zlib (which also checks the Adler-32).
std::vector<uint8_t> inflate(const std::vector<uint8_t>& z, size_t expectedSize) {
    std::vector<uint8_t> out(expectedSize + 1);
    uLongf size = out.size();
    EXPECT_EQ(uncompress(out.data(), &size, z.data(), z.size()), Z_OK);
    out.resize(size);
    return out;
}

TEST(PngWriter, SmallPictureReadsBackExactly) {
    const std::vector<uint32_t> pixels = {0x102030, 0xFFFFFF, 0x000000,
                                          0xA1B2C3, 0x0395C8, 0x96D5F5};
    const std::vector<Chunk> chunks = readChunks(encodeRgb(3, 2, pixels));
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    EXPECT_TRUE(chunks[2].body.empty());

    const std::vector<uint8_t>& h = chunks[0].body;
    ASSERT_EQ(h.size(), 13u);
    EXPECT_EQ(be32(h, 0), 3u);
    EXPECT_EQ(be32(h, 4), 2u);
    EXPECT_EQ(std::vector<uint8_t>(h.begin() + 8, h.end()),
              (std::vector<uint8_t>{8, 2, 0, 0, 0}));  // 8-bit RGB, no interlace

    EXPECT_EQ(inflate(chunks[1].body, 20),
              (std::vector<uint8_t>{0, 0x10, 0x20, 0x30, 0xFF, 0xFF, 0xFF, 0, 0, 0,  //
                                    0, 0xA1, 0xB2, 0xC3, 0x03, 0x95, 0xC8, 0x96, 0xD5, 0xF5}));
}

// Noise (no repeats), flat areas (the longest matches), and a dithered gradient like the
// panel's (short repeats at small distances), each over more than the 32 KB window.
TEST(PngWriter, LargePicturesReadBackExactly) {
    constexpr int w = 200, h = 120;
    struct Case {
        const char* name;
        uint32_t (*pixel)(int x, int y);
    };
    const Case cases[] = {
        {"noise", [](int x, int y) { return static_cast<uint32_t>((y * w + x) * 2654435761u) & 0xFFFFFFu; }},
        {"flat", [](int x, int) { return x < 150 ? 0x0395C8u : 0xFFFFFFu; }},
        {"dithered", [](int x, int y) {
             return static_cast<uint32_t>(((x & 3) + y / 4) & 0xFF) * 0x010101u;
         }},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> pixels(w * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels[y * w + x] = c.pixel(x, y);
        const std::vector<Chunk> chunks = readChunks(encodeRgb(w, h, pixels));
        ASSERT_EQ(chunks.size(), 3u) << c.name;
        std::vector<uint8_t> expected;
        for (int y = 0; y < h; ++y) {
            expected.push_back(0);
            for (int x = 0; x < w; ++x) {
                const uint32_t p = pixels[y * w + x];
                expected.insert(expected.end(), {static_cast<uint8_t>(p >> 16),
                                                 static_cast<uint8_t>(p >> 8),
                                                 static_cast<uint8_t>(p)});
            }
        }
        EXPECT_EQ(inflate(chunks[1].body, expected.size()), expected) << c.name;
    }
}

TEST(PngWriter, ChecksumsMatchTheirDefinitions) {
    const uint8_t iend[] = {'I', 'E', 'N', 'D'};
    EXPECT_EQ(corvane::png::crc32(iend, 4), 0xAE426082u);  // every PNG's last four bytes
    const uint8_t wikipedia[] = {'W', 'i', 'k', 'i', 'p', 'e', 'd', 'i', 'a'};
    EXPECT_EQ(corvane::png::adler32(wikipedia, sizeof wikipedia), 0x11E60398u);
}

}  // namespace
