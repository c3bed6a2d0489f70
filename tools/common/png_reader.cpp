/*
 * Decodes a PNG held in memory, or read from a file, into 0xRRGGBB pixels. The chunk loop checks
 * each chunk's CRC and gathers the palette and the image data; only after the end chunk is that
 * data inflated, freed of its row filters and turned into pixels. The size given in the header
 * fixes how many bytes inflating must yield, so it serves both as the output limit and as the
 * final check. Failures travel up as false with a text in `error`.
 */
#include "tools/common/png_reader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "tools/common/deflate_codes.h"
#include "tools/common/png_writer.h"

namespace corvane::png {

namespace {

// Pictures larger than this are refused rather than allocated.
constexpr uint32_t kMaxSide = 16384;
// A separate limit, because two sides that are each allowed can still be too much together: 16384
// x 16384 is four times this.
constexpr uint64_t kMaxPixels = 64u * 1024 * 1024;

uint32_t be32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Reads a deflate stream's bits, least significant first; past the end it reads zeros and
// remembers that it ran over.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // New bytes go in above the bits still held, so the oldest bits leave first: from the byte
    // 0xB5, bits(3) gives 5 and then bits(5) gives 22. A count of 0 reads nothing and returns 0,
    // which codes without extra bits rely on.
    uint32_t bits(int count) {
        while (held_ < count) {
            if (at_ >= size_) {
                overrun_ = true;
                return 0;
            }
            buffer_ |= uint32_t{data_[at_++]} << held_;
            held_ += 8;
        }
        const uint32_t value = buffer_ & ((1u << count) - 1);
        buffer_ >>= count;
        held_ -= count;
        return value;
    }
    // Drops what is left of the current byte (stored blocks start on a byte).
    void toByte() {
        // bits() loads a byte only when it runs short, so fewer than eight bits are held here and
        // no whole byte is lost.
        buffer_ = 0;
        held_ = 0;
    }
    bool byte(uint8_t& out) {
        if (at_ >= size_) return overrun_ = true, false;
        out = data_[at_++];
        return true;
    }
    bool overrun() const { return overrun_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    uint32_t buffer_ = 0;
    int held_ = 0;
    bool overrun_ = false;
};

// A canonical Huffman code given by its code lengths (RFC 1951, 3.2.2), decoded bit by bit.
class Huffman {
public:
    static constexpr int kMaxBits = 15;

    // False when the lengths over-subscribe the code (an incomplete code is allowed: deflate
    // permits one for a single distance code).
    bool build(const uint8_t* lengths, int symbols) {
        // count_[n] becomes the number of codes of n bits; a length of 0 marks a symbol without a
        // code.
        count_.fill(0);
        for (int s = 0; s < symbols; ++s) ++count_[lengths[s]];
        count_[0] = 0;
        // `left` is the number of unassigned codes at each length, doubling with every added bit.
        // Lengths 1, 2, 2 leave 1 and then 0, a full code; three codes of length 1 give 2 - 3 = -1
        // and are refused.
        int left = 1;
        for (int bits = 1; bits <= kMaxBits; ++bits) {
            left = (left << 1) - count_[bits];
            if (left < 0) return false;
        }
        // offset[n] is where the symbols with n-bit codes begin in symbol_. The extra element is
        // needed because the loop also writes offset[kMaxBits + 1].
        std::array<int, kMaxBits + 2> offset{};
        for (int bits = 1; bits <= kMaxBits; ++bits) offset[bits + 1] = offset[bits] + count_[bits];
        symbol_.assign(static_cast<size_t>(symbols), 0);
        // Walking the symbols in ascending order keeps those of equal length sorted, as a
        // canonical code demands. Lengths {2, 1, 2} give symbol_ = {1, 0, 2}, for the codes 0, 10
        // and 11.
        for (int s = 0; s < symbols; ++s)
            if (lengths[s] != 0) symbol_[static_cast<size_t>(offset[lengths[s]]++)] = s;
        return true;
    }

    // The next symbol, or -1 for a code that is not in the table.
    int decode(BitReader& in) const {
        // `first` is the lowest code of the current length and `index` its place in symbol_. With
        // symbol_ = {1, 0, 2}, reading 1 and 1 passes over the single one-bit code, leaving first
        // = 2 and index = 1; code 3 then picks symbol_[1 + 3 - 2], symbol 2.
        int code = 0, first = 0, index = 0;
        for (int bits = 1; bits <= kMaxBits; ++bits) {
            code |= static_cast<int>(in.bits(1));
            const int count = count_[bits];
            if (code - count < first) return symbol_[static_cast<size_t>(index + code - first)];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
            if (in.overrun()) return -1;
        }
        return -1;
    }

private:
    std::array<int, kMaxBits + 1> count_{};
    std::vector<int> symbol_;
};

// Appends the inflated bytes to `out`, which is also the history that copies reach back into, so
// it must be empty at the start and left alone until run() returns.
class Inflater {
public:
    Inflater(const uint8_t* data, size_t size, size_t limit, std::vector<uint8_t>& out)
        : in_(data, size), limit_(limit), out_(out) {}

    // Empty on success, else what is wrong.
    std::string run() {
        // Each block opens with one bit that marks the last block and two bits of type. Input that
        // ends before this header reads as type 0 and then fails in stored().
        for (bool last = false; !last;) {
            last = in_.bits(1) != 0;
            const uint32_t type = in_.bits(2);
            std::string problem;
            if (type == 0) problem = stored();
            else if (type == 1) problem = fixed();
            else if (type == 2) problem = dynamic();
            else problem = "a deflate block of the reserved type 3";
            if (!problem.empty()) return problem;
            // Zeros supplied past the end can still decode as valid symbols, so a block that
            // seemed to finish is checked here too.
            if (in_.overrun()) return "the deflate data ends early";
        }
        return {};
    }

private:
    std::string stored() {
        in_.toByte();
        uint8_t header[4];
        for (uint8_t& b : header)
            if (!in_.byte(b)) return "the deflate data ends early";
        const unsigned length = header[0] | header[1] << 8;
        const unsigned check = header[2] | header[3] << 8;
        // The length is followed by its complement: a block of 5 bytes starts with 05 00 FA FF,
        // and 5 ^ 0xFFFF is 0xFFFA. A length of 0 is valid and adds nothing.
        if ((length ^ 0xFFFFu) != check) return "a stored deflate block with a bad length";
        for (unsigned i = 0; i < length; ++i) {
            uint8_t b = 0;
            if (!in_.byte(b)) return "the deflate data ends early";
            if (!put(b)) return tooMuch();
        }
        return {};
    }

    std::string fixed() {
        // Built once, on the first call. The 30 distance codes leave two of the 32 five-bit
        // patterns unused; build() accepts that, and decode() returns -1 for those two.
        static const std::array<Huffman, 2> codes = [] {
            std::array<uint8_t, deflate::kFixedLiteralSymbols> lengths{};
            for (int s = 0; s < deflate::kFixedLiteralSymbols; ++s)
                lengths[s] = static_cast<uint8_t>(deflate::fixedLiteralBits(s));
            std::array<uint8_t, deflate::kDistanceCodes> distances{};
            distances.fill(deflate::kFixedDistanceBits);
            std::array<Huffman, 2> built;
            built[0].build(lengths.data(), deflate::kFixedLiteralSymbols);
            built[1].build(distances.data(), deflate::kDistanceCodes);
            return built;
        }();
        return codes_(codes[0], codes[1]);
    }

    std::string dynamic() {
        const int literals = static_cast<int>(in_.bits(5)) + 257;
        const int distances = static_cast<int>(in_.bits(5)) + 1;
        const int lengthCodes = static_cast<int>(in_.bits(4)) + 4;
        // The two counts can read as high as 288 and 32; these limits also keep the sum within the
        // `lengths` array below.
        if (literals > 286 || distances > 30) return "a dynamic deflate block with too many codes";
        static constexpr int kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                           11, 4,  12, 3, 13, 2, 14, 1, 15};
        uint8_t lengthLengths[19] = {};
        // Lengths that are not sent stay 0, so with the minimum of four only the symbols 16, 17,
        // 18 and 0 can have a code.
        for (int i = 0; i < lengthCodes; ++i) lengthLengths[kOrder[i]] = static_cast<uint8_t>(in_.bits(3));
        Huffman lengthCode;
        if (!lengthCode.build(lengthLengths, 19)) return "a dynamic deflate block with a bad code";

        uint8_t lengths[286 + 30] = {};
        // Literal and distance lengths form one sequence, so a repeat may run from the first group
        // into the second.
        for (int at = 0; at < literals + distances;) {
            const int symbol = lengthCode.decode(in_);
            if (symbol < 0) return "a dynamic deflate block with a bad code";
            if (symbol < 16) {
                lengths[at++] = static_cast<uint8_t>(symbol);
                continue;
            }
            uint8_t repeated = 0;
            int times = 0;
            // 16 repeats the previous length 3 to 6 times; 17 and 18 write 3 to 10 and 11 to 138
            // zeros.
            if (symbol == 16) {
                if (at == 0) return "a dynamic deflate block repeats a length before the first";
                repeated = lengths[at - 1];
                times = 3 + static_cast<int>(in_.bits(2));
            } else {
                times = symbol == 17 ? 3 + static_cast<int>(in_.bits(3))
                                     : 11 + static_cast<int>(in_.bits(7));
            }
            // Tested before the repeat is written, because a long one near the end would otherwise
            // run past the array.
            if (at + times > literals + distances) return "a dynamic deflate block with too many lengths";
            while (times-- > 0) lengths[at++] = repeated;
        }
        if (lengths[deflate::kEndOfBlock] == 0) return "a dynamic deflate block without its end code";
        Huffman literalCode, distanceCode;
        // The distance lengths start right after the literals actually sent, not at index 286.
        // They may all be 0 in a block without copies; decode() then refuses any distance.
        if (!literalCode.build(lengths, literals) ||
            !distanceCode.build(lengths + literals, distances)) {
            return "a dynamic deflate block with a bad code";
        }
        return codes_(literalCode, distanceCode);
    }

    // The symbols of one block up to its end code.
    std::string codes_(const Huffman& literals, const Huffman& distances) {
        for (;;) {
            const int symbol = literals.decode(in_);
            if (symbol < 0) return "deflate data with a bad code";
            if (symbol < deflate::kEndOfBlock) {
                if (!put(static_cast<uint8_t>(symbol))) return tooMuch();
                continue;
            }
            if (symbol == deflate::kEndOfBlock) return {};
            const int lengthCode = symbol - deflate::kFirstLengthSymbol;
            // The fixed code can also produce the symbols 286 and 287, which have no entry in the
            // length tables.
            if (lengthCode >= deflate::kLengthCodes) return "deflate data with a bad length code";
            // The stream holds the length code, its extra bits, the distance code and its extra
            // bits, so the reads must keep this order. Symbol 265 has base 11 and one extra bit,
            // giving a length of 11 or 12.
            const int length = deflate::kLengthBase[lengthCode] +
                               static_cast<int>(in_.bits(deflate::kLengthExtra[lengthCode]));
            const int distanceCode = distances.decode(in_);
            if (distanceCode < 0 || distanceCode >= deflate::kDistanceCodes)
                return "deflate data with a bad distance code";
            const size_t distance = static_cast<size_t>(deflate::kDistanceBase[distanceCode]) +
                                    in_.bits(deflate::kDistanceExtra[distanceCode]);
            if (distance > out_.size()) return "deflate data that refers before its start";
            // Copied byte by byte because source and target may overlap: after "ab", distance 2
            // and length 5 append "ababa". The source position moves along by itself as out_
            // grows.
            for (int i = 0; i < length; ++i)
                if (!put(out_[out_.size() - distance])) return tooMuch();
        }
    }

    bool put(uint8_t b) {
        // Refusing before the byte is added keeps a small, highly compressed stream from growing
        // past the size the caller expects.
        if (out_.size() >= limit_) return false;
        out_.push_back(b);
        return true;
    }
    static std::string tooMuch() { return "more image data than the picture's size"; }

    BitReader in_;
    size_t limit_;
    std::vector<uint8_t>& out_;
};

// Picks the neighbour closest to left + up - upLeft; ties go to left, then up, as the PNG format
// fixes. For 10, 20 and 12 the estimate is 18, so up wins.
int paeth(int left, int up, int upLeft) {
    const int p = left + up - upLeft;
    const int toLeft = std::abs(p - left), toUp = std::abs(p - up), toUpLeft = std::abs(p - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) return left;
    return toUp <= toUpLeft ? up : upLeft;
}

// Undoes the row filters in place; false on an unknown filter type.
bool unfilter(std::vector<uint8_t>& data, size_t rows, size_t rowBytes, size_t pixelBytes) {
    // Rows go top down and bytes left to right, since each prediction needs neighbours that are
    // already restored.
    for (size_t y = 0; y < rows; ++y) {
        uint8_t* row = data.data() + y * (rowBytes + 1);
        const uint8_t filter = row[0];
        uint8_t* p = row + 1;
        const uint8_t* up = y > 0 ? p - (rowBytes + 1) : nullptr;
        for (size_t x = 0; x < rowBytes; ++x) {
            // One pixel back is the same channel of the left neighbour; neighbours outside the
            // picture count as 0.
            const int a = x >= pixelBytes ? p[x - pixelBytes] : 0;
            const int b = up ? up[x] : 0;
            const int c = up && x >= pixelBytes ? up[x - pixelBytes] : 0;
            int predicted = 0;
            switch (filter) {
            case 0: predicted = 0; break;
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) / 2; break;
            case 4: predicted = paeth(a, b, c); break;
            default: return false;
            }
            // The sum wraps modulo 256, as the filters require: 200 + 100 is stored as 44.
            p[x] = static_cast<uint8_t>(p[x] + predicted);
        }
    }
    return true;
}

}  // namespace

bool inflateZlib(const std::vector<uint8_t>& stream, size_t limit, std::vector<uint8_t>& out,
                 std::string& error) {
    out.clear();
    // Two header bytes and four of checksum are the minimum; less would make the size passed to
    // the inflater wrap around.
    if (stream.size() < 6) return error = "the zlib stream is too short", false;
    const unsigned method = stream[0], flags = stream[1];
    // Method 8 is deflate, with a window of at most 32 KB. The two bytes together must be a
    // multiple of 31, as 0x789C = 31 * 996 is, and bit 0x20 would ask for a preset dictionary.
    if ((method & 0x0F) != 8 || (method >> 4) > 7 || ((method << 8) | flags) % 31 != 0 ||
        (flags & 0x20) != 0) {
        return error = "not a zlib stream of deflate data", false;
    }
    Inflater inflater(stream.data() + 2, stream.size() - 6, limit, out);
    if (std::string problem = inflater.run(); !problem.empty()) return error = problem, false;
    // The checksum covers the inflated bytes and is stored high byte first.
    if (adler32(out.data(), out.size()) != be32(stream.data() + stream.size() - 4))
        return error = "the image data's Adler-32 does not match", false;
    return true;
}

bool decodeRgb(const std::vector<uint8_t>& bytes, RgbPicture& picture, std::string& error) {
    if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin()))
        return error = "not a PNG file", false;

    uint32_t width = 0, height = 0;
    uint8_t colourType = 0;
    bool haveHeader = false, ended = false;
    std::vector<uint8_t> palette, image;
    for (size_t at = 8; !ended;) {
        // Length, type and CRC take 12 bytes even in an empty chunk. `at` never passes the end of
        // the data, so the subtraction cannot wrap.
        if (bytes.size() - at < 12) return error = "the file ends inside a chunk", false;
        const uint32_t length = be32(&bytes[at]);
        if (length > bytes.size() - at - 12) return error = "the file ends inside a chunk", false;
        const std::string type(bytes.begin() + static_cast<long>(at) + 4,
                               bytes.begin() + static_cast<long>(at) + 8);
        const uint8_t* body = &bytes[at + 8];
        // The CRC covers the type and the body, but not the length field.
        if (crc32(&bytes[at + 4], length + 4) != be32(body + length))
            return error = "the " + type + " chunk's CRC does not match", false;
        at += 12 + static_cast<size_t>(length);

        if (!haveHeader && type != "IHDR") return error = "the file does not start with IHDR", false;
        if (type == "IHDR") {
            if (haveHeader || length != 13) return error = "a bad IHDR chunk", false;
            width = be32(body);
            height = be32(body + 4);
            colourType = body[9];
            // Checked before any memory depends on the size; it also keeps both sides within int
            // for the casts below.
            if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
                uint64_t{width} * height > kMaxPixels) {
                return error = "a picture of " + std::to_string(width) + " x " +
                               std::to_string(height) + " pixels", false;
            }
            if (body[8] != 8 || (colourType != 2 && colourType != 3 && colourType != 6) ||
                body[10] != 0 || body[11] != 0 || body[12] != 0) {
                return error = "only 8-bit truecolour and palette pictures without interlace "
                               "are read", false;
            }
            haveHeader = true;
        } else if (type == "PLTE") {
            if (length % 3 != 0 || length == 0 || length > 768) return error = "a bad palette", false;
            palette.assign(body, body + length);
        } else if (type == "IDAT") {
            // One zlib stream may be split across IDAT chunks at any byte, so the parts are joined
            // before inflating.
            image.insert(image.end(), body, body + length);
        } else if (type == "IEND") {
            ended = true;
        } else if ((type[0] & 0x20) == 0) {
            // A capital first letter, with bit 0x20 clear, marks a chunk a reader must understand;
            // others, such as tEXt, are skipped.
            return error = "an unknown critical chunk " + type, false;
        }
    }
    if (colourType == 3 && palette.empty()) return error = "a palette picture without a palette", false;

    const size_t pixelBytes = colourType == 2 ? 3 : colourType == 6 ? 4 : 1;
    const size_t rowBytes = pixelBytes * width;
    // Every row carries one filter byte in front: a 2 x 2 truecolour picture needs 2 * (6 + 1) =
    // 14 bytes.
    const size_t expected = static_cast<size_t>(height) * (rowBytes + 1);
    std::vector<uint8_t> rows;
    if (!inflateZlib(image, expected, rows, error)) return false;
    if (rows.size() != expected) return error = "less image data than the picture's size", false;
    if (!unfilter(rows, height, rowBytes, pixelBytes)) return error = "an unknown row filter", false;

    // The failures above leave `picture` untouched; a bad palette index below leaves it partly
    // filled.
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.pixels.resize(static_cast<size_t>(width) * height);
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* p = rows.data() + y * (rowBytes + 1) + 1;
        for (size_t x = 0; x < width; ++x, p += pixelBytes) {
            uint32_t rgb = 0;
            if (colourType == 3) {
                // With two entries, 6 bytes, index 2 gives 6 >= 6 and is refused. The palette's
                // length is a multiple of 3, so a valid index has all three bytes.
                if (size_t{*p} * 3 >= palette.size()) return error = "a palette index past the palette", false;
                const uint8_t* entry = &palette[size_t{*p} * 3];
                rgb = uint32_t{entry[0]} << 16 | uint32_t{entry[1]} << 8 | entry[2];
            } else {
                // The fourth byte of colour type 6, alpha, is dropped.
                rgb = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
            }
            picture.pixels[y * width + x] = rgb;
        }
    }
    return true;
}

bool readRgbFile(const std::string& path, RgbPicture& picture, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return error = "cannot open " + path, false;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    // fread returns 0 both at the end and on an error; only ferror tells them apart, and it must
    // be asked before the file is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return error = "cannot read " + path, false;
    return decodeRgb(bytes, picture, error);
}

}  // namespace corvane::png
