#pragma once
// The fixed session the VESK host stand-in plays through the DLL, and that a native test plays
// through the same effect compiled for Linux: format set-up, a deterministic stereo signal in
// blocks of varying sizes, timed records, and a saved and restored parameter set in the middle.
// Both builds must produce the same output bytes, so the expected hash is kept here, once.
//
// runSession() holds the whole sequence; the caller supplies a Driver that reaches the effect
// (through raw table slots in the stand-in, through C++ calls natively) and owns two record
// lists: the session list that every processEvents call gets, and a stash for saveState and
// loadState. Driver operations:
//
//   int32_t supportsChannels(uint32_t port, int32_t in, int32_t out);
//   int32_t supportsSampleRate(float rate);
//   int32_t setSampleRate(float rate);
//   void    setChannelCount(uint32_t port, int32_t count);
//   int32_t getChannelCount(uint32_t port);
//   int32_t reset();
//   int32_t setMaxBlockSize(int32_t frames);
//   void    queueSessionRecord(const unsigned char* bytes);   // a whole encoded record
//   size_t  sessionRecordsLeft();
//   int32_t processEvents(int64_t position, float* const* in, int32_t inStride,
//                         float* const* out, int32_t outStride, int32_t frames);
//   int32_t saveStateToStash();
//   int32_t loadStateFromStash();
//   size_t  stashRecordCount();
//   size_t  stashByteCount();
//   void    setParameterValue(int32_t index, float value);
//   float   getParameterValue(int32_t index);
//   int32_t setBypass(int32_t flag);
//   int32_t getBypass();
//
// Everything here is exact integer work or single IEEE float operations, so the signal is the
// same on every build (no library maths).
//
// When the engine or the effect changes its sound on purpose, kGoldenOutputHash below changes
// with it: the native test vesk_session prints the new value.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "tools/common/fnv1a.h"

namespace corvane::session {

// fnv1a64 (tools/common/fnv1a.h) of the interleaved output.
inline constexpr uint64_t kGoldenOutputHash = 0x068719F2F3C05690ull;

inline constexpr float kSampleRate = 48000.0f;
inline constexpr int32_t kChannels = 2;
inline constexpr int32_t kFrames = 96000;  // two seconds
inline constexpr int32_t kMaxBlockSize = 4096;

// Block sizes, used in turn; the last block is cut to the end of the signal. Cumulative ends
// of the first round: 512, 513, 530, 4626, 4690, 5023, 6023, 6025, 8073, 8850.
inline constexpr int32_t kBlockSizes[] = {512, 1, 17, 4096, 64, 333, 1000, 2, 2048, 777};

// Before the first block that starts at or after kAlterAt the effect's parameter set is saved
// to the stash and the sound is changed by hand (room 0, gain 2, bypass on); before the first
// block at or after kRestoreAt the stash is loaded back.
inline constexpr int64_t kAlterAt = 40000;
inline constexpr int64_t kRestoreAt = 46000;

// Parameter indices of the headphones effect.
inline constexpr int32_t kRoom = 0;
inline constexpr int32_t kGain = 1;
inline constexpr int32_t kWidthEnable = 2;
inline constexpr int32_t kWidth = 3;

// ---------------------------------------------------------------------------------------------
// Records, encoded byte by byte: time (int64, low word first), type, size, reserved 0, payload.

namespace record {
inline constexpr int32_t SetBegin = 2;
inline constexpr int32_t SetEnd = 3;
inline constexpr int32_t IntValue = 5;
inline constexpr int32_t FloatValue = 6;
inline constexpr int32_t Tempo = 9;
inline constexpr int32_t Bypass = 10;
inline constexpr int64_t Untimed = -1;
inline constexpr size_t MaxSize = 36;
}  // namespace record

struct PlannedRecord {
    int64_t time;
    int32_t type;
    int32_t index;     // IntValue, FloatValue
    float floatValue;  // FloatValue, Tempo
    int32_t intValue;  // IntValue, Bypass
};

inline int32_t recordSize(int32_t type) {
    switch (type) {
        case record::SetBegin:
        case record::SetEnd: return 21;
        case record::IntValue: return 28;
        case record::FloatValue: return 36;
        case record::Tempo:
        case record::Bypass: return 24;
        default: return 20;
    }
}

inline void putWord(unsigned char* at, uint32_t word) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(word >> (8 * i));
}

inline uint32_t getWord(const unsigned char* at) {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word |= static_cast<uint32_t>(at[i]) << (8 * i);
    return word;
}

// Writes the record into `out` (record::MaxSize bytes, unused tail zero); returns its size.
inline int32_t encodeRecord(const PlannedRecord& r, unsigned char* out) {
    std::memset(out, 0, record::MaxSize);
    const int32_t size = recordSize(r.type);
    const uint64_t time = static_cast<uint64_t>(r.time);
    putWord(out + 0, static_cast<uint32_t>(time));
    putWord(out + 4, static_cast<uint32_t>(time >> 32));
    putWord(out + 8, static_cast<uint32_t>(r.type));
    putWord(out + 12, static_cast<uint32_t>(size));
    switch (r.type) {
        case record::IntValue:
            putWord(out + 20, static_cast<uint32_t>(r.index));
            putWord(out + 24, static_cast<uint32_t>(r.intValue));
            break;
        case record::FloatValue:  // ramp words at 28 and 32 stay 0
            putWord(out + 20, static_cast<uint32_t>(r.index));
            putWord(out + 24, std::bit_cast<uint32_t>(r.floatValue));
            break;
        case record::Tempo: putWord(out + 20, std::bit_cast<uint32_t>(r.floatValue)); break;
        case record::Bypass: putWord(out + 20, static_cast<uint32_t>(r.intValue)); break;
        default: break;  // SetBegin, SetEnd: one payload byte 0
    }
    return size;
}

inline PlannedRecord floatValue(int64_t time, int32_t index, float value) {
    return {time, record::FloatValue, index, value, 0};
}
inline PlannedRecord intValue(int64_t time, int32_t index, int32_t value) {
    return {time, record::IntValue, index, 0.0f, value};
}
inline PlannedRecord bypass(int64_t time, int32_t flag) {
    return {time, record::Bypass, 0, 0.0f, flag};
}
inline PlannedRecord tempo(int64_t time, float bpm) { return {time, record::Tempo, 0, bpm, 0}; }
inline PlannedRecord setBegin(int64_t time) { return {time, record::SetBegin, 0, 0.0f, 0}; }
inline PlannedRecord setEnd(int64_t time) { return {time, record::SetEnd, 0, 0.0f, 0}; }

// The session list at the start, head first (times never decrease).
inline std::vector<PlannedRecord> plannedRecords() {
    return {
        floatValue(record::Untimed, kGain, 0.9f),  // applied before the first frame
        floatValue(0, kRoom, 0.5f),
        intValue(300, kWidthEnable, 1),  // two records inside the first block, same frame
        floatValue(300, kWidth, 0.75f),
        bypass(4626, 1),  // exactly at the end of the fourth block
        bypass(6024, 0),  // inside a two-frame block
        tempo(9000, 90.0f),
        setBegin(20000),  // a whole set at one frame
        floatValue(20000, kRoom, 0.8f),
        floatValue(20000, kGain, 1.5f),
        intValue(20000, kWidthEnable, 0),
        setEnd(20000),
        floatValue(30000, kRoom, 7.0f),  // clamped to 1
        floatValue(52000, kRoom, 0.25f),
        floatValue(95000, kGain, 0.5f),
        floatValue(200000, kRoom, 0.0f),  // after the session: stays in the list
    };
}
inline constexpr size_t kRecordsLeftAtEnd = 1;

// ---------------------------------------------------------------------------------------------
// The input signal: quiet noise with louder bursts, clicks, a left-only square tone and a short
// full-scale square.

inline uint32_t mix32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

inline float inputSample(int32_t frame, int32_t channel) {
    const uint32_t h = mix32(static_cast<uint32_t>(frame) * 2u + static_cast<uint32_t>(channel));
    // 24 random bits as a value in [-1, 1), exactly.
    const float noise = static_cast<float>(static_cast<int32_t>(h >> 8) - 0x800000) * 0x1p-23f;
    float v = (frame % 12000 < 2000) ? noise * 0.5f : noise * 0.015625f;
    if (frame % 9600 == 0) v += 0.75f;
    if (channel == 0 && frame >= 60000 && frame < 72000) v += ((frame / 54) % 2) ? 0.25f : -0.25f;
    if (frame >= 80000 && frame < 81000) v = ((frame / 20) % 2) ? 1.0f : -1.0f;
    return v;
}

// ---------------------------------------------------------------------------------------------


struct SessionResult {
    std::vector<float> output;          // interleaved stereo, kFrames frames
    uint64_t hash = 0;                  // fnv1a64(output)
    std::vector<std::string> failures;  // answers of the effect that were not as expected
};

template <class Driver>
SessionResult runSession(Driver& d) {
    SessionResult result;
    auto expect = [&result](bool ok, const std::string& what) {
        if (!ok) result.failures.push_back(what);
    };

    // Format set-up in the order hosts use.
    expect(d.supportsChannels(0, 2, 2) == 1, "supportsChannels(0, 2, 2) != 1");
    expect(d.supportsSampleRate(kSampleRate) == 1, "supportsSampleRate(48000) != 1");
    expect(d.setSampleRate(kSampleRate) == 1, "setSampleRate(48000) != 1");
    d.setChannelCount(0, kChannels);
    d.setChannelCount(1, kChannels);
    expect(d.getChannelCount(0) == 2 && d.getChannelCount(1) == 2, "channel counts not 2/2");
    expect(d.reset() == 1, "reset() != 1");
    d.setMaxBlockSize(kMaxBlockSize);

    unsigned char bytes[record::MaxSize];
    for (const PlannedRecord& r : plannedRecords()) {
        encodeRecord(r, bytes);
        d.queueSessionRecord(bytes);
    }

    // Input interleaved (stride 2), output in one buffer per channel (stride 1).
    std::vector<float> input(static_cast<size_t>(kFrames) * kChannels);
    for (int32_t f = 0; f < kFrames; ++f) {
        for (int32_t c = 0; c < kChannels; ++c) input[size_t(f) * kChannels + c] = inputSample(f, c);
    }
    std::vector<float> left(kFrames), right(kFrames);

    bool altered = false, restored = false;
    float roomBefore = 0.0f, gainBefore = 0.0f;
    int32_t bypassBefore = 0;
    size_t block = 0;
    for (int64_t position = 0; position < kFrames; ++block) {
        if (!altered && position >= kAlterAt) {
            altered = true;
            roomBefore = d.getParameterValue(kRoom);
            gainBefore = d.getParameterValue(kGain);
            bypassBefore = d.getBypass();
            expect(d.saveStateToStash() == 1, "saveState != 1");
            expect(d.stashRecordCount() == 7 && d.stashByteCount() == 202,
                   "saveState did not write 7 records of 202 bytes");
            d.setParameterValue(kRoom, 0.0f);
            d.setParameterValue(kGain, 2.0f);
            expect(d.setBypass(1) == 1, "setBypass(1) != 1");
        }
        if (!restored && position >= kRestoreAt) {
            restored = true;
            expect(d.loadStateFromStash() == 1, "loadState != 1");
            expect(d.stashRecordCount() == 0, "loadState left records in the stash");
            expect(d.getParameterValue(kRoom) == roomBefore &&
                       d.getParameterValue(kGain) == gainBefore && d.getBypass() == bypassBefore,
                   "loadState did not restore room, gain and bypass");
        }
        const int32_t planned = kBlockSizes[block % std::size(kBlockSizes)];
        const int32_t frames =
            static_cast<int32_t>(std::min<int64_t>(planned, kFrames - position));
        float* in[2] = {&input[size_t(position) * 2], &input[size_t(position) * 2 + 1]};
        float* out[2] = {&left[size_t(position)], &right[size_t(position)]};
        expect(d.processEvents(position, in, kChannels, out, 1, frames) == 1,
               "processEvents != 1 at frame " + std::to_string(position));
        position += frames;
    }
    expect(d.sessionRecordsLeft() == kRecordsLeftAtEnd,
           "session list should keep only the record timed after the end");

    result.output.resize(static_cast<size_t>(kFrames) * kChannels);
    for (int32_t f = 0; f < kFrames; ++f) {
        result.output[size_t(f) * 2] = left[size_t(f)];
        result.output[size_t(f) * 2 + 1] = right[size_t(f)];
    }
    result.hash = fnv1a64(result.output.data(), result.output.size());
    return result;
}

}  // namespace corvane::session
