#pragma once
// The fixed tables of deflate (RFC 1951, 3.2.5): the base and extra bits of each length code
// (symbols 257-285) and distance code (0-29), and the code lengths of the fixed Huffman codes
// (3.2.6), shared by the PNG writer and reader.

namespace corvane::deflate {

inline constexpr int kEndOfBlock = 256;
inline constexpr int kFirstLengthSymbol = 257;
inline constexpr int kLengthCodes = 29;
inline constexpr int kDistanceCodes = 30;
inline constexpr int kWindowSize = 32768;

inline constexpr int kLengthBase[kLengthCodes] = {3,  4,  5,  6,  7,  8,  9,   10,  11,  13,
                                                  15, 17, 19, 23, 27, 31, 35,  43,  51,  59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
inline constexpr int kLengthExtra[kLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline constexpr int kDistanceBase[kDistanceCodes] = {
    1,   2,   3,   4,   5,    7,    9,    13,   17,   25,   33,   49,    65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
inline constexpr int kDistanceExtra[kDistanceCodes] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,
                                                       4, 4, 5, 5, 6, 6, 7,  7,  8,  8,
                                                       9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The fixed codes: literal/length symbols 0-287 and distance codes of five bits each.
inline constexpr int kFixedLiteralSymbols = 288;
inline constexpr int kFixedDistanceBits = 5;
inline constexpr int fixedLiteralBits(int symbol) {
    return symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
}

}  // namespace corvane::deflate
