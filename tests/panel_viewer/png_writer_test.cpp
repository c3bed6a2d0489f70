// The PNG files of the panel viewer's screenshots, read back by a small independent reader:
// chunk layout and CRCs, the header's fields, and the zlib stream of stored blocks holding
// exactly the filtered rows, also when the picture needs more than one block.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "png_writer.h"

namespace {

using corvane::png::encodeRgb;

// Reads four bytes most significant first, the order PNG uses for lengths, sizes and CRCs. It
// checks no bounds, so callers need at + 4 <= b.size().
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    // The first byte is made unsigned before the shift because a byte of 0x80 or more shifted by
    // 24 would not fit an int; the other shifts stay below 2^24.
    return uint32_t{b[at]} << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// Bit by bit, without a table: a second way to the same CRC.
uint32_t slowCrc(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFF;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the reflected
        // polynomial is mixed in only for a set bit, without a branch.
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
    // 12 is the size of a chunk with an empty body: length, type and CRC, four bytes each.
    while (at + 12 <= file.size()) {
        const uint32_t length = be32(file, at);
        // A length that runs past the end stops the walk before anything is copied; `at` then
        // stays short of the file size and the check after the loop reports it.
        if (at + 12 + length > file.size()) break;
        Chunk c{std::string(file.begin() + at + 4, file.begin() + at + 8),
                std::vector<uint8_t>(file.begin() + at + 8, file.begin() + at + 8 + length)};
        // The CRC covers the type and the body but not the length field, hence the start at + 4
        // and the 4 + length bytes.
        EXPECT_EQ(be32(file, at + 8 + length), slowCrc(file.data() + at + 4, 4 + length))
            << c.type;
        chunks.push_back(std::move(c));
        at += 12 + length;
    }
    EXPECT_EQ(at, file.size()) << "bytes after the last chunk";
    return chunks;
}

// Inflates a zlib stream made only of stored blocks.
std::vector<uint8_t> inflateStored(const std::vector<uint8_t>& z) {
    std::vector<uint8_t> out;
    EXPECT_GE(z.size(), 6u);
    // The first two bytes, read as a big-endian number, must be a multiple of 31: 0x78 0x01 gives
    // 30721 = 31 * 991.
    EXPECT_EQ((z[0] * 256 + z[1]) % 31, 0) << "zlib header check bits";
    EXPECT_EQ(z[0] & 0x0F, 8) << "deflate";
    size_t at = 2;
    // Each stored block starts with five bytes: one with the flags, then the length and its
    // complement. The loop ends after the block flagged as last, or when no such header fits.
    for (bool last = false; !last && at + 5 <= z.size();) {
        last = z[at] & 1;
        EXPECT_EQ(z[at] >> 1 & 3, 0) << "stored block";
        // Deflate stores the length low byte first, unlike the big-endian fields around it. Two
        // bytes limit a block to 65535 bytes.
        const unsigned n = z[at + 1] | z[at + 2] << 8;
        const unsigned inverse = z[at + 3] | z[at + 4] << 8;
        EXPECT_EQ(n ^ 0xFFFF, inverse);
        at += 5;
        out.insert(out.end(), z.begin() + at, z.begin() + at + n);
        at += n;
    }
    // The checksum is taken over the inflated bytes, not the compressed ones; `a` starts at 1, so
    // even leading zero bytes change the result.
    uint32_t a = 1, b = 0;
    for (uint8_t v : out) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(be32(z, at), b << 16 | a) << "Adler-32";
    EXPECT_EQ(at + 4, z.size());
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

    // Each row is a filter byte 0 and then three bytes per pixel, red first: 2 * (1 + 3 * 3) = 20
    // bytes.
    EXPECT_EQ(inflateStored(chunks[1].body),
              (std::vector<uint8_t>{0, 0x10, 0x20, 0x30, 0xFF, 0xFF, 0xFF, 0, 0, 0,  //
                                    0, 0xA1, 0xB2, 0xC3, 0x03, 0x95, 0xC8, 0x96, 0xD5, 0xF5}));
}

TEST(PngWriter, LargePictureSpreadsOverSeveralStoredBlocks) {
    constexpr int w = 200, h = 120;  // 72120 bytes of rows: two blocks
    std::vector<uint32_t> pixels(w * h);
    // The unsigned product wraps, which scatters the values so that misplaced rows show up; the
    // mask keeps the 24 bits a pixel has.
    for (int i = 0; i < w * h; ++i) pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    const std::vector<Chunk> chunks = readChunks(encodeRgb(w, h, pixels));
    ASSERT_EQ(chunks.size(), 3u);
    const std::vector<uint8_t> rows = inflateStored(chunks[1].body);
    ASSERT_EQ(rows.size(), static_cast<size_t>(h) * (1 + 3 * w));
    // The last row starts at 119 * 601 = 71519, beyond the 65535 bytes one block can hold, so it
    // can only come from a later block.
    for (int y : {0, 87, h - 1}) {
        const size_t row = static_cast<size_t>(y) * (1 + 3 * w);
        EXPECT_EQ(rows[row], 0);
        const uint32_t p = pixels[y * w + w - 1];
        // Skips the filter byte and the w - 1 pixels before: in row 0 the last pixel is at bytes
        // 598 to 600.
        const size_t last = row + 1 + 3 * (w - 1);
        EXPECT_EQ(uint32_t{rows[last]} << 16 | rows[last + 1] << 8 | rows[last + 2], p);
    }
}

TEST(PngWriter, ChecksumsMatchTheirDefinitions) {
    const uint8_t iend[] = {'I', 'E', 'N', 'D'};
    EXPECT_EQ(corvane::png::crc32(iend, 4), 0xAE426082u);  // every PNG's last four bytes
    const uint8_t wikipedia[] = {'W', 'i', 'k', 'i', 'p', 'e', 'd', 'i', 'a'};
    // The low half is one plus the sum of the letters: 1 + 919 = 920 = 0x0398.
    EXPECT_EQ(corvane::png::adler32(wikipedia, sizeof wikipedia), 0x11E60398u);
}

}  // namespace
