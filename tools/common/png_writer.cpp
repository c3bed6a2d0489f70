#include "tools/common/png_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>

#include "tools/common/deflate_codes.h"

namespace corvane::png {

namespace {

const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& body) {
    put32(out, static_cast<uint32_t>(body.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(out.data() + typeAt, out.size() - typeAt));
}


// Appends bits to a deflate stream, least significant bit first.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    void bits(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            if (used_ == 0) out_.push_back(0);
            out_.back() |= static_cast<uint8_t>(((value >> i) & 1) << used_);
            used_ = (used_ + 1) & 7;
        }
    }
    // A Huffman code, which deflate stores from its most significant bit.
    void code(uint32_t value, int count) {
        uint32_t reversed = 0;
        for (int i = 0; i < count; ++i) reversed |= ((value >> i) & 1) << (count - 1 - i);
        bits(reversed, count);
    }

private:
    std::vector<uint8_t>& out_;
    int used_ = 0;
};

// The fixed literal/length code of deflate (RFC 1951, 3.2.6): the canonical code of
// deflate::fixedLiteralBits, each range's first code plus the symbol's place in the range.
void literalOrLength(BitWriter& w, int symbol) {
    const int bits = deflate::fixedLiteralBits(symbol);
    if (symbol < 144) w.code(0x30 + symbol, bits);
    else if (symbol < 256) w.code(0x190 + symbol - 144, bits);
    else if (symbol < 280) w.code(symbol - 256, bits);
    else w.code(0xC0 + symbol - 280, bits);
}

void match(BitWriter& w, int length, int distance) {
    using namespace deflate;
    int l = kLengthCodes - 1;
    while (kLengthBase[l] > length) --l;
    literalOrLength(w, kFirstLengthSymbol + l);
    w.bits(static_cast<uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
    int d = kDistanceCodes - 1;
    while (kDistanceBase[d] > distance) --d;
    w.code(static_cast<uint32_t>(d), deflate::kFixedDistanceBits);
    w.bits(static_cast<uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

// One final deflate block with the fixed codes; greedy LZ77 matches found through a hash of
// the next three bytes and a bounded chain of earlier places with the same hash.
std::vector<uint8_t> deflateFixed(const std::vector<uint8_t>& data) {
    constexpr int kWindow = deflate::kWindowSize, kMaxLength = 258, kMaxChain = 64;
    constexpr int kHashBits = 15;
    std::vector<int> head(1 << kHashBits, -1), previous(data.size(), -1);
    const auto hashAt = [&](size_t i) {
        return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & ((1 << kHashBits) - 1);
    };
    const auto remember = [&](size_t i) {
        if (i + 2 >= data.size()) return;
        const int h = hashAt(i);
        previous[i] = head[h];
        head[h] = static_cast<int>(i);
    };

    std::vector<uint8_t> out;
    BitWriter w(out);
    w.bits(1, 1);  // final block
    w.bits(1, 2);  // fixed Huffman codes
    size_t i = 0;
    while (i < data.size()) {
        int bestLength = 0, bestDistance = 0;
        if (i + 2 < data.size()) {
            const size_t limit = std::min<size_t>(kMaxLength, data.size() - i);
            int candidate = head[hashAt(i)];
            for (int chain = 0; candidate >= 0 && chain < kMaxChain; ++chain) {
                const int distance = static_cast<int>(i) - candidate;
                if (distance > kWindow) break;
                size_t length = 0;
                while (length < limit && data[candidate + length] == data[i + length]) ++length;
                if (static_cast<int>(length) > bestLength) {
                    bestLength = static_cast<int>(length);
                    bestDistance = distance;
                    if (length == limit) break;
                }
                candidate = previous[candidate];
            }
        }
        if (bestLength >= 3) {
            match(w, bestLength, bestDistance);
            for (int k = 0; k < bestLength; ++k) remember(i + k);
            i += bestLength;
        } else {
            literalOrLength(w, data[i]);
            remember(i);
            ++i;
        }
    }
    literalOrLength(w, 256);  // end of block
    return out;
}

}  // namespace

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = crcTable()[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t adler32(const uint8_t* data, size_t size) {
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

std::vector<uint8_t> encodeRgb(int width, int height, const std::vector<uint32_t>& pixels) {
    // Each row: filter type 0 (none), then R, G, B per pixel.
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            raw.push_back(static_cast<uint8_t>(p >> 16));
            raw.push_back(static_cast<uint8_t>(p >> 8));
            raw.push_back(static_cast<uint8_t>(p));
        }
    }

    std::vector<uint8_t> z = {0x78, 0x01};  // deflate, 32 KB window, no dictionary
    const std::vector<uint8_t> compressed = deflateFixed(raw);
    z.insert(z.end(), compressed.begin(), compressed.end());
    put32(z, adler32(raw.data(), raw.size()));

    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive, no interlace

    std::vector<uint8_t> out(std::begin(kSignature), std::end(kSignature));
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

bool writeRgbFile(const std::string& path, int width, int height,
                  const std::vector<uint32_t>& pixels) {
    const std::vector<uint8_t> bytes = encodeRgb(width, height, pixels);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) std::remove(path.c_str());
    return written && closed;
}

}  // namespace corvane::png
