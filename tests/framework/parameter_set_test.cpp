// The key registry and parameter sets: saveState's records, loadState's rules, applyRecord,
// and records whose size does not fit their type.

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <vector>

#include "framework/control_record.h"
#include "tests/support/queue_record_list.h"
#include "tests/framework/test_effect.h"

namespace corvane {
namespace {

using test::QueueRecordList;
using test::TestEffect;

// Everything a parameter set can change.
struct State {
    // Float values are held as their bit patterns, so equality is exact: 0.0 and -0.0 count as
    // different, and a NaN equals itself.
    uint32_t mix, level, spread;
    int32_t active, bypass;
    float tempo;
    bool operator==(const State&) const = default;
};

State stateOf(TestEffect& e) {
    // The initializers follow the order of State's fields, not that of the parameter indices:
    // spread is parameter 3 but comes before active, parameter 2. Swapping two fields of the same
    // type would still compile and would only blur what a failed comparison means.
    return {std::bit_cast<uint32_t>(e.mix.value()), std::bit_cast<uint32_t>(e.level.value()),
            std::bit_cast<uint32_t>(e.spread.value()), e.active.intValue(), e.getBypass(),
            e.getTempo()};
}

QueueRecordList listOf(std::initializer_list<ControlRecord> records) {
    QueueRecordList list;
    // Pushed in the order written, so the first record in the braces becomes the head and is read
    // first.
    for (const ControlRecord& r : records) list.push(r);
    return list;
}

TEST(KeyRegistry, FindParameterByWholeCaseSensitiveKey) {
    TestEffect effect;
    // The near misses each rule out one loose comparison: other case, a prefix, a trailing space
    // and a longer word. A null key is looked up without harm and answers -1, like an unknown one.
    const struct {
        const char* key;
        int32_t index;
    } cases[] = {{"mix", 0}, {"level", 1}, {"active", 2}, {"spread", 3},  {"Mix", -1},
                 {"", -1},    {"sprea", -1}, {"spread ", -1},      {"mixes", -1}, {nullptr, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(effect.findParameter(c.key), c.index) << (c.key ? c.key : "(null)");
    }
}

TEST(KeyRegistry, RegisteringAKeyAgainOverwritesIt) {
    TestEffect effect;
    // The key "mix" belonged to parameter 0. Registering it again succeeds and moves it to spread,
    // so the lookup now gives 3.
    EXPECT_EQ(effect.registerParameterKey(&effect.spread, "mix"), 1);
    EXPECT_EQ(effect.findParameter("mix"), 3);
    // An empty string is a legal key once registered; before that, looking it up gives -1.
    EXPECT_EQ(effect.registerParameterKey(&effect.level, ""), 1);
    EXPECT_EQ(effect.findParameter(""), 1);
    // A null parameter or a null key is refused with 0 and leaves no entry, which is why "x" stays
    // unknown below.
    EXPECT_EQ(effect.registerParameterKey(nullptr, "x"), 0);
    EXPECT_EQ(effect.registerParameterKey(&effect.level, nullptr), 0);
    EXPECT_EQ(effect.findParameter("x"), -1);
}

TEST(SaveState, WritesSevenUntimedRecordsOf202Bytes) {
    TestEffect effect;
    QueueRecordList list;
    EXPECT_EQ(effect.saveState(&list), 1);

    // The order is set begin, the four parameters by index, bypass, set end. The switch is written
    // as an integer record, type 5, and the continuous parameters as float records, type 6. There
    // is no tempo record, so the tempo isn't part of a saved state.
    const int32_t expectedTypes[] = {2, 6, 6, 5, 6, 10, 3};
    const int32_t expectedSizes[] = {21, 36, 36, 28, 36, 24, 21};
    // Has to be an ASSERT: the loop and the checks below index the list up to 6 and would read
    // past its end if fewer records had been written.
    ASSERT_EQ(list.records.size(), 7u);
    size_t total = 0;
    for (size_t i = 0; i < 7; ++i) {
        // Zeroed first, because only the stored bytes are copied over it and a 21-byte record
        // leaves the rest of the structure untouched.
        ControlRecord r{};
        std::memcpy(&r, list.records[i].data(), list.records[i].size());
        EXPECT_EQ(r.header.time, -1) << i;
        EXPECT_EQ(r.header.type, expectedTypes[i]) << i;
        EXPECT_EQ(r.header.size, expectedSizes[i]) << i;
        EXPECT_EQ(r.header.reserved, 0) << i;
        EXPECT_EQ(list.records[i].size(), static_cast<size_t>(expectedSizes[i])) << i;
        total += list.records[i].size();
    }
    // 21 + 3 * 36 + 28 + 24 + 21 = 202.
    EXPECT_EQ(total, 202u);

    // The byte layout in little-endian order: eight bytes of time (-1), type 6, size 0x24 = 36,
    // reserved 0, parameter index 0, the float 0x3E800000, then two ramp words of 0. Saved states
    // depend on this layout, so a change here means that older ones no longer load the same way.
    const std::vector<unsigned char> second = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0x00, 0x00, 0x00,
        0x24, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};  // 0.25
    EXPECT_EQ(list.records[1], second);
    EXPECT_EQ(list.records[0][20], 0);  // SetBegin's one payload byte
    EXPECT_EQ(list.records[6][20], 0);

    ControlRecord intRecord{};
    std::memcpy(&intRecord, list.records[3].data(), 28);
    // An integer record holds the parameter index at byte 20 and the value at byte 24. This is the
    // switch, index 2, still off.
    EXPECT_EQ(intRecord.int32At(20), 2);
    EXPECT_EQ(intRecord.int32At(24), 0);
}

TEST(SaveState, RecordsTheCurrentValuesAndBypass) {
    TestEffect effect;
    // The three values differ from the starting ones (1.0, 0 and 0), so a record filled with
    // defaults would fail.
    effect.setParameterValue(1, 1.5f);
    effect.setParameterIntValue(2, 1);
    effect.setBypass(1);
    QueueRecordList list;
    effect.saveState(&list);
    ControlRecord levelRecord{}, switchRecord{}, bypassRecord{};
    // The set begin record sits at position 0, so parameter i is found at position i + 1: level at
    // 2, the switch at 3. Bypass follows the four parameters at 5.
    std::memcpy(&levelRecord, list.records[2].data(), 36);
    std::memcpy(&switchRecord, list.records[3].data(), 28);
    std::memcpy(&bypassRecord, list.records[5].data(), 24);
    EXPECT_EQ(levelRecord.int32At(20), 1);
    EXPECT_EQ(levelRecord.floatAt(24), 1.5f);
    EXPECT_EQ(switchRecord.int32At(24), 1);
    EXPECT_EQ(bypassRecord.int32At(20), 1);
    EXPECT_EQ(effect.saveState(nullptr), 0);
}

TEST(LoadState, RoundTripGivesTheSecondEffectTheSameStateAndEmptiesTheList) {
    TestEffect source;
    // Every parameter and the bypass are moved off their starting values, so a record that was
    // lost or applied to the wrong parameter makes the states differ. The tempo keeps its default,
    // since the saved set doesn't carry it.
    source.setParameterValue(0, 0.7f);
    source.setParameterValue(1, 1.5f);
    source.setParameterIntValue(2, 1);
    source.setParameterValue(3, 0.25f);
    source.setBypass(1);
    QueueRecordList list;
    source.saveState(&list);

    TestEffect target;
    EXPECT_EQ(target.loadState(&list), 1);
    EXPECT_EQ(stateOf(target), stateOf(source));
    EXPECT_TRUE(list.records.empty());
    EXPECT_EQ(list.appendCount, 7);  // loading appends nothing
}

TEST(LoadState, StopsAfterTheFirstSetEnd) {
    TestEffect effect;
    // The last record lies behind the set end and must stay queued. Mix keeping its 0.25 and the
    // one remaining type both confirm it.
    QueueRecordList list = listOf({makeSetBeginRecord(), makeFloatValueRecord(1, 0.5f),
                                  makeSetEndRecord(), makeFloatValueRecord(0, 0.9f)});
    EXPECT_EQ(effect.loadState(&list), 1);
    EXPECT_EQ(effect.level.value(), 0.5f);
    EXPECT_EQ(effect.mix.value(), 0.25f);
    EXPECT_EQ(list.types(), std::vector<int32_t>{RecordType::FloatValue});
}

TEST(LoadState, SkipsNestedBeginsAndUnknownTypesAndRunsToTheEndWithoutSetEnd) {
    TestEffect effect;
    // Loading must pass over everything it doesn't handle without stopping: a second set begin
    // neither restarts nor ends the set, and types 4, 7, 8 and 99 are dropped. The records behind
    // them are still applied, and a missing set end isn't an error.
    QueueRecordList list = listOf({makeSetBeginRecord(), makeFloatValueRecord(1, 0.5f),
                                  makeSetBeginRecord(), makeRecord(4, 24), makeRecord(7, 24),
                                  makeRecord(8, 21), makeRecord(99, 36),
                                  makeIntValueRecord(2, 1), makeTempoRecord(90.0f),
                                  makeBypassRecord(3)});
    EXPECT_EQ(effect.loadState(&list), 1);
    EXPECT_TRUE(list.records.empty());
    EXPECT_EQ(effect.level.value(), 0.5f);
    EXPECT_EQ(effect.active.intValue(), 1);
    EXPECT_EQ(effect.getTempo(), 90.0f);
    EXPECT_EQ(effect.getBypass(), 1);

    QueueRecordList empty;
    // An empty list also counts as loaded and answers 1; only a null list gives 0. The answer
    // therefore doesn't say whether anything was applied.
    EXPECT_EQ(effect.loadState(&empty), 1);
    EXPECT_EQ(effect.loadState(nullptr), 0);
}

TEST(LoadState, IgnoresTimeStamps) {
    TestEffect effect;
    // The value is stamped far later than the set end, 1000000 against 5, yet it is applied
    // because it stands earlier in the list. Position alone decides what belongs to the set, so
    // the bypass record after the end stays queued.
    QueueRecordList list = listOf({makeFloatValueRecord(1, 0.5f, 0, 0, 1000000),
                                  makeSetEndRecord(5), makeBypassRecord(1)});
    effect.loadState(&list);
    EXPECT_EQ(effect.level.value(), 0.5f);
    EXPECT_EQ(effect.getBypass(), 0);
    EXPECT_EQ(list.records.size(), 1u);
}

// A SetBegin head consumes the whole set; see the next test.
TEST(ApplyRecord, AnswersByTypeAndRemovesTheHead) {
    // Parameter values and the set end answer 2, tempo and bypass answer 1, and types that are not
    // applied answer 0.
    const struct {
        ControlRecord record;
        int32_t answer;
    } cases[] = {
        {makeSetEndRecord(), 2},   {makeIntValueRecord(2, 1), 2},
        {makeFloatValueRecord(0, 0.5f), 2}, {makeTempoRecord(90.0f), 1}, {makeBypassRecord(1), 1},
        {makeRecord(4, 24), 0},         {makeRecord(7, 36), 0},    {makeRecord(0, 20), 0},
    };
    for (const auto& c : cases) {
        TestEffect effect;
        // The second record shows that exactly one is consumed: a single record must remain, even
        // where the answer is 0.
        QueueRecordList list = listOf({c.record, makeBypassRecord(1)});
        EXPECT_EQ(effect.applyRecord(&list), c.answer) << "type " << c.record.header.type;
        EXPECT_EQ(list.records.size(), 1u) << "type " << c.record.header.type;
    }
    TestEffect effect;
    QueueRecordList empty;
    // 0 also stands for an empty list, so a caller that drains a list must test the list itself,
    // not this answer.
    EXPECT_EQ(effect.applyRecord(&empty), 0);
}

TEST(ApplyRecord, ASetBeginHeadAppliesTheWholeSet) {
    TestEffect effect;
    // The integer record behind the set end shows where the call stops. One applyRecord takes four
    // records here and leaves that one for the next call.
    QueueRecordList list = listOf({makeSetBeginRecord(), makeFloatValueRecord(1, 0.5f),
                                  makeBypassRecord(1), makeSetEndRecord(), makeIntValueRecord(2, 1)});
    EXPECT_EQ(effect.applyRecord(&list), 2);
    EXPECT_EQ(effect.level.value(), 0.5f);
    EXPECT_EQ(effect.getBypass(), 1);
    EXPECT_EQ(list.types(), std::vector<int32_t>{RecordType::IntValue});
}

TEST(ApplyRecord, ValuesGoThroughTheParametersOwnRules) {
    TestEffect effect;
    QueueRecordList list = listOf({
        makeFloatValueRecord(0, 7.0f),     // clamped to 1.0
        makeIntValueRecord(1, 0),          // an integer value on a continuous parameter
        makeFloatValueRecord(2, 1.0f, 5, 6),  // a float value on a switch
        makeFloatValueRecord(4, 0.5f),     // past the parameters
        makeFloatValueRecord(-1, 0.5f),
        makeIntValueRecord(INT32_MIN, 1),
        makeTempoRecord(5.0f),             // setTempo's floor
        makeBypassRecord(-7),
    });
    while (!list.records.empty()) effect.applyRecord(&list);
    // The loop above ends only because each call removes at least the head, even when the record
    // is refused.
    EXPECT_EQ(effect.mix.value(), 1.0f);
    // Level started at 1.0 and the integer record carried 0, so an unchanged 1.0 means the record
    // was ignored. In the same way, the float 1.0 sent to the switch leaves it at 0.
    EXPECT_EQ(effect.level.value(), 1.0f);
    EXPECT_EQ(effect.active.intValue(), 0);
    EXPECT_EQ(effect.getTempo(), 10.0f);
    EXPECT_EQ(effect.getBypass(), 1);
}

TEST(ApplyRecord, FloatValueStoresRampWordsInContinuousParametersOnly) {
    TestEffect effect;
    // Both records carry ramp words, but the second one addresses the switch, which doesn't take
    // float values. The checks on mix and level make sure the words from index 3 didn't land in
    // another parameter.
    QueueRecordList list = listOf({makeFloatValueRecord(3, 0.5f, 11, -22),
                                  makeFloatValueRecord(2, 0.5f, 33, 44)});
    effect.applyRecord(&list);
    effect.applyRecord(&list);
    EXPECT_EQ(effect.spread.ramp[0], 11);
    EXPECT_EQ(effect.spread.ramp[1], -22);
    EXPECT_EQ(effect.mix.ramp[0], 0);
    EXPECT_EQ(effect.level.ramp[0], 0);
}

// Records whose size does not fit their type, stored with some length in the list. None may
// make the effect copy anything into its buffer; each is removed and changes nothing.
struct MalformedCase {
    ControlRecord record;  // a well-formed record whose size field is then replaced
    int32_t size;
    // Independent of size: one is what the record claims, the other what the list really holds.
    // Either may be wrong by itself.
    size_t storedLength;
};

std::vector<MalformedCase> malformedCases() {
    // Each record would change the state if it were applied, such as the tempo going to 200 or the
    // switch to 1, so a malformed one that got through can't go unnoticed.
    const ControlRecord values[] = {makeIntValueRecord(2, 1), makeFloatValueRecord(1, 0.5f),
                                    makeTempoRecord(200.0f), makeBypassRecord(1)};
    std::vector<MalformedCase> cases;
    for (const ControlRecord& r : values) {
        const int32_t least = recordMinimumSize(r.header.type);
        // 0, 8 and 19 don't even cover the 20-byte header, and 20 leaves no payload. least - 1 and
        // 37 sit just outside the accepted range at either end. The negative sizes would turn into
        // huge ones if converted to unsigned before the check. Ten sizes at two lengths plus the
        // two cases below make 22 per record, 88 in all.
        for (int32_t size : {0, 8, 19, 20, least - 1, 37, 100, -1, INT32_MIN, INT32_MAX}) {
            cases.push_back({r, size, 36});
            cases.push_back({r, size, 20});
        }
        // The size field is right but the list holds another length: longer than the
        // buffer, or too short for the payload.
        cases.push_back({r, r.header.size, 100});
        cases.push_back({r, r.header.size, static_cast<size_t>(least - 1)});
    }
    return cases;
}

TEST(MalformedRecords, AreRemovedUnreadAndChangeNothing) {
    for (const MalformedCase& c : malformedCases()) {
        SCOPED_TRACE(testing::Message() << "type " << c.record.header.type << " size " << c.size
                                        << " stored " << c.storedLength);
        TestEffect effect;
        const State before = stateOf(effect);
        ControlRecord record = c.record;
        record.header.size = c.size;
        QueueRecordList list;
        list.pushStored(record, c.storedLength);
        // A well-formed record behind the malformed one shows that only the head is removed.
        list.push(makeSetEndRecord());

        EXPECT_EQ(effect.applyRecord(&list), 0);
        // The refusal has to come from the header and the stored length alone. Copying first and
        // checking later would let the 100-byte record run past the 36 bytes of a ControlRecord.
        EXPECT_EQ(list.bufferCopies, 0);
        EXPECT_EQ(stateOf(effect), before);
        EXPECT_EQ(list.types(), std::vector<int32_t>{RecordType::SetEnd});
    }
}

TEST(MalformedRecords, ValidSizesUpTo36AreRead) {
    TestEffect effect;
    ControlRecord longer = makeIntValueRecord(2, 1);
    // Changed before the push, so the list stores 36 bytes for a record that normally takes 28.
    // Extra bytes up to the 36-byte maximum are accepted, and the value is still read from its
    // usual place.
    longer.header.size = 36;
    QueueRecordList list;
    list.push(longer);
    EXPECT_EQ(effect.applyRecord(&list), 2);
    EXPECT_EQ(effect.active.intValue(), 1);
    EXPECT_EQ(list.largestCopy, 36u);
}

TEST(MalformedRecords, AMalformedSetEndDoesNotEndTheSet) {
    for (int32_t size : {19, 20, 37}) {
        TestEffect effect;
        ControlRecord badEnd = makeSetEndRecord();
        badEnd.header.size = size;
        QueueRecordList list;
        list.push(makeSetBeginRecord());
        // Stored with 21 bytes, the proper length of a set end, so the size field alone makes it
        // malformed.
        list.pushStored(badEnd, 21);
        list.push(makeFloatValueRecord(1, 0.5f));
        list.push(makeSetEndRecord());
        list.push(makeFloatValueRecord(0, 0.9f));
        EXPECT_EQ(effect.loadState(&list), 1);
        // Level was set by the record after the bad set end, so the set was still open there. The
        // proper set end then closes it and leaves the 0.9 record in the list.
        EXPECT_EQ(effect.level.value(), 0.5f) << size;
        EXPECT_EQ(list.types(), std::vector<int32_t>{RecordType::FloatValue}) << size;
    }
}

TEST(MalformedRecords, AMalformedSetBeginIsSkippedAtTheHead) {
    TestEffect effect;
    ControlRecord badBegin = makeSetBeginRecord();
    badBegin.header.size = 1000;
    QueueRecordList list;
    list.pushStored(badBegin, 36);
    list.push(makeFloatValueRecord(1, 0.5f));
    // The bad begin is removed by itself and opens no set. If it did, the call would go on to
    // consume the float record, which has to be still queued below.
    EXPECT_EQ(effect.applyRecord(&list), 0);
    EXPECT_EQ(list.types(), std::vector<int32_t>{RecordType::FloatValue});
}

}  // namespace
}  // namespace corvane
