// The PNG reader: it takes back exactly what the writer wrote, reads what other tools write
// (zlib's stored, fixed and dynamic blocks, every row filter, alpha and palette pictures, the
// PNG being made here with zlib), and refuses damaged files with a message instead of
// guessing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

#include "tools/common/png_reader.h"
#include "tools/common/png_writer.h"

namespace {

using corvane::RgbPicture;
using corvane::png::decodeRgb;
using Bytes = std::vector<uint8_t>;

void put32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void chunk(Bytes& out, const char* type, const Bytes& body) {
    put32(out, static_cast<uint32_t>(body.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put32(out, corvane::png::crc32(out.data() + typeAt, out.size() - typeAt));
}

Bytes zlibCompress(const Bytes& raw, int level) {
    uLongf size = compressBound(raw.size());
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), raw.size(), level), Z_OK);
    out.resize(size);
    return out;
}

// A PNG as another tool writes it: `rows` already filtered (a filter byte before each row).
Bytes pngOf(int width, int height, uint8_t colourType, const Bytes& rows, int level,
            const Bytes& palette = {}) {
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, colourType, 0, 0, 0});
    chunk(file, "IHDR", header);
    chunk(file, "tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'x'});  // skipped: ancillary
    if (!palette.empty()) chunk(file, "PLTE", palette);
    const Bytes z = zlibCompress(rows, level);
    // Split over two IDAT chunks, as encoders with a chunk size do.
    chunk(file, "IDAT", Bytes(z.begin(), z.begin() + static_cast<long>(z.size() / 2)));
    chunk(file, "IDAT", Bytes(z.begin() + static_cast<long>(z.size() / 2), z.end()));
    chunk(file, "IEND", {});
    return file;
}

uint32_t testPixel(int x, int y) {
    return static_cast<uint32_t>(((x * 37 + y * 11) & 0xFF) << 16 | ((x * y) & 0xFF) << 8 |
                                 ((x + 3 * y) & 0xFF));
}

// Filters row y of an RGB picture with PNG filter type y % 5 (None, Sub, Up, Average, Paeth),
// so that decoding must undo all five.
Bytes filteredRows(int width, int height) {
    const size_t bpp = 3, rowBytes = bpp * static_cast<size_t>(width);
    std::vector<Bytes> raw(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t p = testPixel(x, y);
            raw[y].insert(raw[y].end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                         static_cast<uint8_t>(p)});
        }
    Bytes out;
    for (int y = 0; y < height; ++y) {
        const int filter = y % 5;
        out.push_back(static_cast<uint8_t>(filter));
        for (size_t i = 0; i < rowBytes; ++i) {
            const int a = i >= bpp ? raw[y][i - bpp] : 0;
            const int b = y > 0 ? raw[y - 1][i] : 0;
            const int c = y > 0 && i >= bpp ? raw[y - 1][i - bpp] : 0;
            int predicted = 0;
            if (filter == 1) predicted = a;
            if (filter == 2) predicted = b;
            if (filter == 3) predicted = (a + b) / 2;
            if (filter == 4) {
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                          pc = std::abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            out.push_back(static_cast<uint8_t>(raw[y][i] - predicted));
        }
    }
    return out;
}

void expectTestPicture(const RgbPicture& picture, int width, int height) {
    ASSERT_EQ(picture.width, width);
    ASSERT_EQ(picture.height, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(picture.pixel(x, y), testPixel(x, y)) << "at " << x << ", " << y;
}

TEST(PngReader, ReadsBackWhatTheWriterWrote) {
    constexpr int w = 131, h = 77;  // rows of an odd length, more than the 32 KB window
    std::vector<uint32_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels.push_back(testPixel(x, y));
    RgbPicture picture;
    std::string error;
    ASSERT_TRUE(decodeRgb(corvane::png::encodeRgb(w, h, pixels), picture, error)) << error;
    expectTestPicture(picture, w, h);
}

// zlib level 0 writes stored blocks, level 1 mostly fixed codes, level 9 dynamic codes.
TEST(PngReader, ReadsOtherEncodersEveryFilterAndBlockKind) {
    constexpr int w = 150, h = 90;
    for (const int level : {0, 1, 6, 9}) {
        SCOPED_TRACE("zlib level " + std::to_string(level));
        RgbPicture picture;
        std::string error;
        ASSERT_TRUE(decodeRgb(pngOf(w, h, 2, filteredRows(w, h), level), picture, error)) << error;
        expectTestPicture(picture, w, h);
    }
}

TEST(PngReader, DropsAlphaAndLooksUpPalettes) {
    const Bytes rgba = {0, 0x10, 0x20, 0x30, 0x00, 0xFF, 0xEE, 0xDD, 0x80};
    RgbPicture picture;
    std::string error;
    ASSERT_TRUE(decodeRgb(pngOf(2, 1, 6, rgba, 9), picture, error)) << error;
    EXPECT_EQ(picture.pixels, (std::vector<uint32_t>{0x102030, 0xFFEEDD}));

    const Bytes palette = {0x01, 0x02, 0x03, 0x0A, 0x0B, 0x0C};
    ASSERT_TRUE(decodeRgb(pngOf(3, 1, 3, {0, 1, 0, 1}, 9, palette), picture, error)) << error;
    EXPECT_EQ(picture.pixels, (std::vector<uint32_t>{0x0A0B0C, 0x010203, 0x0A0B0C}));
    EXPECT_FALSE(decodeRgb(pngOf(1, 1, 3, {0, 2}, 9, palette), picture, error));
    EXPECT_NE(error.find("palette"), std::string::npos) << error;
}

TEST(PngReader, RefusesDamagedAndUnsupportedFiles) {
    const Bytes good = corvane::png::encodeRgb(4, 3, std::vector<uint32_t>(12, 0x123456));
    const size_t idatData = 8 + 25 + 8;  // signature, IHDR chunk, IDAT length and type
    struct Case {
        const char* name;
        Bytes file;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "not a PNG"});
    cases.push_back({"cut inside a chunk", Bytes(good.begin(), good.end() - 6), "ends inside"});
    Bytes crc = good;
    crc[idatData + 3] ^= 0x01;
    cases.push_back({"a flipped bit in the image data", crc, "CRC"});
    Bytes noEnd(good.begin(), good.end() - 12);
    cases.push_back({"no IEND", noEnd, "ends inside"});
    const Bytes rows(1 + 3 * 4, 0);
    Bytes shortData = pngOf(4, 3, 2, rows, 9);  // one row of three
    cases.push_back({"too little image data", shortData, "less image data"});
    cases.push_back({"too much image data", pngOf(4, 1, 2, Bytes(2 * rows.size(), 0), 9),
                     "more image data"});
    cases.push_back({"an unknown filter", pngOf(4, 1, 2, Bytes{5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 9),
                     "row filter"});
    Bytes grey = good;
    grey[8 + 8 + 9] = 0;  // colour type 0, CRC fixed below
    const uint32_t headerCrc = corvane::png::crc32(&grey[12], 17);
    for (int i = 0; i < 4; ++i) grey[29 + i] = static_cast<uint8_t>(headerCrc >> (24 - 8 * i));
    cases.push_back({"a grey picture", grey, "only 8-bit"});
    for (const Case& c : cases) {
        RgbPicture picture;
        std::string error;
        EXPECT_FALSE(decodeRgb(c.file, picture, error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

// Deflate streams damaged inside, where only the inflater can tell.
TEST(PngReader, RefusesDamagedDeflateStreams) {
    const Bytes raw(5000, 7);
    const Bytes z = zlibCompress(raw, 9);
    Bytes out;
    std::string error;
    ASSERT_TRUE(corvane::png::inflateZlib(z, raw.size(), out, error)) << error;
    EXPECT_EQ(out, raw);

    EXPECT_FALSE(corvane::png::inflateZlib(z, raw.size() - 1, out, error));  // over the limit
    Bytes adler = z;
    adler.back() ^= 0x01;
    EXPECT_FALSE(corvane::png::inflateZlib(adler, raw.size(), out, error));
    EXPECT_NE(error.find("Adler"), std::string::npos) << error;
    Bytes header = z;
    header[0] = 0x79;
    EXPECT_FALSE(corvane::png::inflateZlib(header, raw.size(), out, error));
    const Bytes reserved = {0x78, 0x01, 0x07, 0, 0, 0, 0, 0};  // final block of type 3
    EXPECT_FALSE(corvane::png::inflateZlib(reserved, 100, out, error));
    EXPECT_NE(error.find("reserved"), std::string::npos) << error;
    const Bytes backwards = {0x78, 0x01, 0x03, 0x02, 0, 0, 0, 0, 0};  // a match before the start
    EXPECT_FALSE(corvane::png::inflateZlib(backwards, 100, out, error));
    for (size_t cut = 2; cut < z.size() - 4; cut += 3) {  // cut anywhere: refused, never read over
        Bytes part(z.begin(), z.begin() + static_cast<long>(cut));
        part.insert(part.end(), z.end() - 4, z.end());
        EXPECT_FALSE(corvane::png::inflateZlib(part, raw.size(), out, error)) << cut;
    }
}

TEST(PngReader, ReadsFilesAndNamesOnesThatAreMissing) {
    RgbPicture picture;
    std::string error;
    EXPECT_FALSE(corvane::png::readRgbFile("no/such/picture.png", picture, error));
    EXPECT_NE(error.find("no/such/picture.png"), std::string::npos) << error;
}

}  // namespace
