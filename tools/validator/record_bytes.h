#pragma once
// Records as a host puts them on the wire: a 20-byte header (time, type, size, a zero word)
// and a payload, little-endian, built byte by byte so that any field may lie. The host's
// list (tools/vesk_host/host_record_list.h) hands them to the effect as stored.
#include <cstdint>
#include <cstring>
#include <vector>

namespace corvane::validator {

using RecordBytes = std::vector<unsigned char>;

namespace record_type {
inline constexpr int32_t SetBegin = 2;
inline constexpr int32_t SetEnd = 3;
inline constexpr int32_t IntValue = 5;
inline constexpr int32_t FloatValue = 6;
inline constexpr int32_t Tempo = 9;
inline constexpr int32_t Bypass = 10;
}  // namespace record_type

inline constexpr int64_t kUntimed = -1;
inline constexpr size_t kHeaderBytes = 20;

inline void putWord(RecordBytes& r, size_t offset, uint32_t word) {
    if (r.size() < offset + 4) r.resize(offset + 4);
    std::memcpy(r.data() + offset, &word, 4);
}
inline uint32_t wordAt(const RecordBytes& r, size_t offset) {
    uint32_t word = 0;
    if (offset + 4 <= r.size()) std::memcpy(&word, r.data() + offset, 4);
    return word;
}
inline uint32_t floatBits(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits;
}

// A record of `type` whose size field says `size`, `stored` bytes long (at least the header:
// a list always has a whole header to show), payload words from offset 20 on.
inline RecordBytes makeRecord(int64_t time, int32_t type, int32_t size, size_t stored,
                              std::initializer_list<uint32_t> payload = {}) {
    RecordBytes r(stored < kHeaderBytes ? kHeaderBytes : stored, 0);
    std::memcpy(r.data(), &time, 8);
    putWord(r, 8, static_cast<uint32_t>(type));
    putWord(r, 12, static_cast<uint32_t>(size));
    size_t offset = kHeaderBytes;
    for (uint32_t word : payload) {
        if (offset + 4 <= r.size()) putWord(r, offset, word);
        offset += 4;
    }
    return r;
}

inline RecordBytes floatValue(int32_t index, float value, int64_t time = kUntimed) {
    return makeRecord(time, record_type::FloatValue, 36, 36,
                      {static_cast<uint32_t>(index), floatBits(value), 0, 0});
}
inline RecordBytes intValue(int32_t index, int32_t value, int64_t time = kUntimed) {
    return makeRecord(time, record_type::IntValue, 28, 28,
                      {static_cast<uint32_t>(index), static_cast<uint32_t>(value)});
}
inline RecordBytes bypass(int32_t flag, int64_t time = kUntimed) {
    return makeRecord(time, record_type::Bypass, 24, 24, {static_cast<uint32_t>(flag)});
}
inline RecordBytes tempo(float bpm, int64_t time = kUntimed) {
    return makeRecord(time, record_type::Tempo, 24, 24, {floatBits(bpm)});
}
inline RecordBytes setBegin(int64_t time = kUntimed) {
    return makeRecord(time, record_type::SetBegin, 21, 21);
}
inline RecordBytes setEnd(int64_t time = kUntimed) {
    return makeRecord(time, record_type::SetEnd, 21, 21);
}

}  // namespace corvane::validator
