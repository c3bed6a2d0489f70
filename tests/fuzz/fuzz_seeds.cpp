// Seeds for the fuzz targets: what the effect really saves, what hosts really send and the
// command lines users really type, plus the edge cases each parser has to turn away.
#include <cstring>
#include <limits>
#include <string>

#include "effects/headphones_effect.h"
#include "framework/control_record.h"
#include "host/record_queue.h"
#include "tests/fuzz/effect_checks.h"
#include "tests/fuzz/fuzz_targets.h"

namespace corvane::fuzz {
namespace {

void appendWord(Bytes& bytes, uint32_t word) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
}

// One record in the packed form: its length word, then as many of its bytes.
void appendPacked(Bytes& bytes, const ControlRecord& record, uint32_t length) {
    appendWord(bytes, length);
    const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
    bytes.insert(bytes.end(), p, p + length);
}
void appendPacked(Bytes& bytes, const ControlRecord& record) {
    appendPacked(bytes, record, static_cast<uint32_t>(record.header.size));
}

// What the preset store writes for an effect's current state.
Bytes savedState(HeadphonesEffect& effect) {
    RecordQueue given, collected;
    RecordQueue::pair(given, collected);
    effect.saveState(&given);
    uint32_t size = 0;
    collected.pack(nullptr, &size);
    Bytes bytes(size);
    collected.pack(bytes.data(), nullptr);
    return bytes;
}

Bytes defaultState() {
    EffectHandle effect = makeCheckedEffect();
    return savedState(*effect);
}

Bytes changedState() {
    EffectHandle effect = makeCheckedEffect();
    effect->setParameterValue(HeadphonesEffect::kRoom, 0.75f);
    effect->setParameterValue(HeadphonesEffect::kGain, 1.5f);
    effect->setParameterIntValue(HeadphonesEffect::kWidthEnable, 1);
    effect->setParameterValue(HeadphonesEffect::kWidth, 0.4f);
    effect->setBypass(1);
    return savedState(*effect);
}

Bytes blockHeader(int64_t position, int16_t frames, std::uint8_t flags) {
    Bytes bytes(kEffectRecordsHeaderSize);
    std::memcpy(bytes.data(), &position, 8);
    std::memcpy(bytes.data() + 8, &frames, 2);
    bytes[10] = flags;
    return bytes;
}

Bytes withRecords(Bytes header, const std::vector<ControlRecord>& records) {
    for (const ControlRecord& r : records) appendPacked(header, r);
    return header;
}

}  // namespace

std::vector<Bytes> packedPresetSeeds() {
    const Bytes saved = defaultState();
    std::vector<Bytes> seeds = {saved, changedState(), {}};
    seeds.emplace_back(saved.begin(), saved.end() - 1);  // cut inside the last record
    seeds.emplace_back(saved.begin(), saved.begin() + 2);  // cut inside a length word
    Bytes terminated = saved;
    appendWord(terminated, 0);  // a zero length word ends the sequence; the rest is ignored
    terminated.insert(terminated.end(), {1, 2, 3});
    seeds.push_back(terminated);
    Bytes huge;
    appendWord(huge, 0xFFFFFF00u);
    seeds.push_back(huge);
    Bytes odd;
    ControlRecord lying = makeFloatValueRecord(0, std::numeric_limits<float>::quiet_NaN());
    lying.header.size = 1000;  // the size field says more than the record holds
    appendPacked(odd, lying, RecordSize::FloatValue);
    appendPacked(odd, makeIntValueRecord(7, 1));  // no such parameter
    appendPacked(odd, makeFloatValueRecord(1, 0.5f), 21);  // cut short of its payload
    appendPacked(odd, makeSetEndRecord());
    seeds.push_back(odd);
    return seeds;
}

std::vector<Bytes> effectRecordsSeeds() {
    using namespace EffectRecordsFlags;
    const Bytes saved = defaultState();
    std::vector<Bytes> seeds;
    Bytes state = blockHeader(0, 512, 0);
    state.insert(state.end(), saved.begin(), saved.end());
    seeds.push_back(state);
    // Timed changes inside, at the end of and after a block.
    seeds.push_back(withRecords(blockHeader(0, 256, 0),
                                {makeFloatValueRecord(1, 0.5f, 0, 0, 0),
                                 makeFloatValueRecord(1, 0.25f, 0, 0, 100),
                                 makeFloatValueRecord(0, 0.9f, 0, 0, 100),
                                 makeBypassRecord(1, 256), makeTempoRecord(90.0f, 300)}));
    // A timed set, applied whole at its frame, then a change after it.
    seeds.push_back(withRecords(blockHeader(1000, 512, TwoCalls | Interleaved),
                                {makeSetBeginRecord(1050), makeFloatValueRecord(1, 0.5f),
                                 makeIntValueRecord(2, 1), makeSetEndRecord(),
                                 makeFloatValueRecord(3, 0.8f, 0, 0, 1200)}));
    // Untimed records at a negative position; mono input.
    seeds.push_back(withRecords(blockHeader(-4096, 64, MonoInput),
                                {makeBypassRecord(1), makeFloatValueRecord(0, 2.0f)}));
    // A block that reaches past the largest position.
    seeds.push_back(withRecords(
        blockHeader(std::numeric_limits<int64_t>::max() - 10, 64, StartBypassed),
        {makeFloatValueRecord(1, 0.5f, 0, 0, std::numeric_limits<int64_t>::max() - 4)}));
    // Records out of order, with a bad index and a NaN value.
    seeds.push_back(withRecords(blockHeader(0, 100, 0),
                                {makeFloatValueRecord(0, 0.2f, 0, 0, 80),
                                 makeFloatValueRecord(0, 0.4f, 0, 0, 20),
                                 makeFloatValueRecord(-1, 0.5f, 0, 0, 30),
                                 makeFloatValueRecord(1, std::numeric_limits<float>::quiet_NaN(),
                                                      0, 0, 40)}));
    return seeds;
}

std::vector<Bytes> renderOptionsSeeds() {
    const std::vector<std::vector<std::string>> lines = {
        {"song.wav"},
        {"song.flac", "song-room.flac"},
        {"--room", "0.5", "--gain=1.2", "in.wav", "out.wav"},
        {"--help"},
        {"-q", "--float", "--block", "64", "in.wav"},
        {"--bypass", "--width-enable", "--width", "0.3", "in.wav"},
        {"--", "-odd-name.wav"},
        {"--room", "1.5"},
        {"--block=0"},
        {"--gain"},
        {"--bypass=1"},
        {"a", "b", "c"},
        {"--room=nan"},
        {"--block", "65537"},
        {"-r", "Music", "--output-dir", "Headphones", "--jobs", "4", "--overwrite"},
        {"a.flac", "b.flac", "--output-dir=out", "--type", "wav", "--float"},
        {"film.wav", "--lfe", "0.5", "--downmix", "off"},
        {"--jobs", "2", "in.wav"},
        {"--output-dir", "out", "-"},
        {""},
    };
    std::vector<Bytes> seeds;
    for (const auto& line : lines) {
        Bytes bytes;
        for (size_t i = 0; i < line.size(); ++i) {
            if (i > 0) bytes.push_back(0);  // arguments are separated by NUL bytes
            bytes.insert(bytes.end(), line[i].begin(), line[i].end());
        }
        seeds.push_back(bytes);
    }
    return seeds;
}

}  // namespace corvane::fuzz
