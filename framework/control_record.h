#pragma once
// ControlRecord: the unit of parameter sets and timed changes. A 20-byte header followed
// by a payload whose layout depends on the type; little-endian integers, 32-bit floats.
// Records are built and read as bytes; no record is larger than 36 bytes.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace corvane {

// Pack to 4 so that the 64-bit time does not pad the header to 24 bytes (mingw and x86-64
// align int64_t to 8 inside structs).
#pragma pack(push, 4)
struct ControlRecordHeader {
    int64_t time;      // frame position at which the record takes effect; -1 = at once
    int32_t type;      // one of RecordType
    int32_t size;      // whole record in bytes, header included
    int32_t reserved;  // 0
};
#pragma pack(pop)

static_assert(sizeof(ControlRecordHeader) == 20);
static_assert(alignof(ControlRecordHeader) == 4);
static_assert(offsetof(ControlRecordHeader, time) == 0);
static_assert(offsetof(ControlRecordHeader, type) == 8);
static_assert(offsetof(ControlRecordHeader, size) == 12);
static_assert(offsetof(ControlRecordHeader, reserved) == 16);

inline constexpr int32_t kRecordHeaderSize = 20;
inline constexpr int32_t kRecordMaxSize = 36;
inline constexpr int64_t kUntimed = -1;

namespace RecordType {
inline constexpr int32_t SetBegin = 2;
inline constexpr int32_t SetEnd = 3;
inline constexpr int32_t IntValue = 5;
inline constexpr int32_t FloatValue = 6;
inline constexpr int32_t Tempo = 9;
inline constexpr int32_t Bypass = 10;
}  // namespace RecordType

// The size each type is written with, which is also the least size whose payload the
// effect may read.
namespace RecordSize {
inline constexpr int32_t SetBegin = 21;
inline constexpr int32_t SetEnd = 21;
inline constexpr int32_t IntValue = 28;
inline constexpr int32_t FloatValue = 36;
inline constexpr int32_t Tempo = 24;
inline constexpr int32_t Bypass = 24;
}  // namespace RecordSize

// Payload offsets, counted from the start of the record.
namespace RecordOffset {
inline constexpr int32_t Payload = 20;
inline constexpr int32_t ParameterIndex = 20;  // IntValue, FloatValue: int32
inline constexpr int32_t Value = 24;           // IntValue: int32; FloatValue: float
inline constexpr int32_t RampWord1 = 28;       // FloatValue: int32
inline constexpr int32_t RampWord2 = 32;       // FloatValue: int32
inline constexpr int32_t TempoBpm = 20;        // Tempo: float
inline constexpr int32_t BypassFlag = 20;      // Bypass: int32
inline constexpr int32_t PairIndex = 20;       // first payload word, written by storeLastPairIndex
}  // namespace RecordOffset

static_assert(RecordOffset::Payload == kRecordHeaderSize);
static_assert(RecordOffset::Value + 4 <= RecordSize::IntValue);
static_assert(RecordOffset::RampWord2 + 4 == RecordSize::FloatValue);
static_assert(RecordOffset::TempoBpm + 4 == RecordSize::Tempo);
static_assert(RecordOffset::BypassFlag + 4 == RecordSize::Bypass);
static_assert(RecordSize::FloatValue == kRecordMaxSize);

// Size a record of this type must at least have; 0 for types outside the table.
constexpr int32_t recordMinimumSize(int32_t type) {
    switch (type) {
        case RecordType::SetBegin: return RecordSize::SetBegin;
        case RecordType::SetEnd: return RecordSize::SetEnd;
        case RecordType::IntValue: return RecordSize::IntValue;
        case RecordType::FloatValue: return RecordSize::FloatValue;
        case RecordType::Tempo: return RecordSize::Tempo;
        case RecordType::Bypass: return RecordSize::Bypass;
        default: return 0;
    }
}

// A record of the largest size, as a byte buffer with typed access. Builders fill the
// unused tail with zeros; only `header.size` bytes of it belong to the record.
struct ControlRecord {
    ControlRecordHeader header;
    unsigned char payload[kRecordMaxSize - kRecordHeaderSize];

    const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(this); }
    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(this); }

    int32_t int32At(int32_t offset) const {
        int32_t v;
        std::memcpy(&v, bytes() + offset, sizeof v);
        return v;
    }
    float floatAt(int32_t offset) const { return std::bit_cast<float>(int32At(offset)); }
    void setInt32At(int32_t offset, int32_t v) { std::memcpy(bytes() + offset, &v, sizeof v); }
    void setFloatAt(int32_t offset, float v) { setInt32At(offset, std::bit_cast<int32_t>(v)); }
};

static_assert(sizeof(ControlRecord) == kRecordMaxSize);
static_assert(offsetof(ControlRecord, payload) == RecordOffset::Payload);

inline ControlRecord makeRecord(int32_t type, int32_t size, int64_t time = kUntimed) {
    ControlRecord r{};
    r.header.time = time;
    r.header.type = type;
    r.header.size = size;
    r.header.reserved = 0;
    return r;
}

inline ControlRecord makeSetBeginRecord(int64_t time = kUntimed) {
    return makeRecord(RecordType::SetBegin, RecordSize::SetBegin, time);
}

inline ControlRecord makeSetEndRecord(int64_t time = kUntimed) {
    return makeRecord(RecordType::SetEnd, RecordSize::SetEnd, time);
}

inline ControlRecord makeIntValueRecord(int32_t index, int32_t value, int64_t time = kUntimed) {
    ControlRecord r = makeRecord(RecordType::IntValue, RecordSize::IntValue, time);
    r.setInt32At(RecordOffset::ParameterIndex, index);
    r.setInt32At(RecordOffset::Value, value);
    return r;
}

inline ControlRecord makeFloatValueRecord(int32_t index, float value, int32_t ramp1 = 0,
                                          int32_t ramp2 = 0, int64_t time = kUntimed) {
    ControlRecord r = makeRecord(RecordType::FloatValue, RecordSize::FloatValue, time);
    r.setInt32At(RecordOffset::ParameterIndex, index);
    r.setFloatAt(RecordOffset::Value, value);
    r.setInt32At(RecordOffset::RampWord1, ramp1);
    r.setInt32At(RecordOffset::RampWord2, ramp2);
    return r;
}

inline ControlRecord makeTempoRecord(float bpm, int64_t time = kUntimed) {
    ControlRecord r = makeRecord(RecordType::Tempo, RecordSize::Tempo, time);
    r.setFloatAt(RecordOffset::TempoBpm, bpm);
    return r;
}

inline ControlRecord makeBypassRecord(int32_t flag, int64_t time = kUntimed) {
    ControlRecord r = makeRecord(RecordType::Bypass, RecordSize::Bypass, time);
    r.setInt32At(RecordOffset::BypassFlag, flag);
    return r;
}

}  // namespace corvane
