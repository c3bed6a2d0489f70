// The effect frame: capability queries, format negotiation, host words, the pair table,
// the observer, neutral answers out of range, and destroy.

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "framework/block_effect.h"
#include "tests/framework/fake_observer.h"
#include "tests/framework/test_effect.h"

namespace corvane {
namespace {

using test::FakeObserver;
using test::TestEffect;

// Drives an effect through its host-facing calls and checks each answer along with the state it
// leaves behind. Most tests build a fresh effect, and table-driven ones either rebuild it for each
// case or reuse one where the calls leave no trace that matters. TestEffect supplies parameters,
// counters and a ready capability list; BareEffect takes over where a test needs its own
// capability records or the base notifications. Capability records decide which channel counts and
// sample rates are accepted, and the format setters consult them before they store and notify.
// Observer and destroy tests read their results from the FakeObserver, which outlives the effect.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A BlockEffect with the base notifications and a capability list of its own, to see the
// base answers that TestEffect overrides.
class BareEffect : public BlockEffect {
public:
    // The array behind an initializer_list lives only as long as the constructing expression, so
    // the records are copied into a vector. Nothing is registered here; describeCapabilities hands
    // the records over when a query first needs them.
    explicit BareEffect(std::initializer_list<CapabilityRecord> list) : list_(list) {}
    EffectInterface* CORVANE_SLOT_CALL destroy(int32_t flags) noexcept override {
        return destroyObject(this, flags);
    }
    int32_t CORVANE_SLOT_CALL reset() noexcept override { return 1; }
    void CORVANE_SLOT_CALL describeCapabilities() noexcept override {
        // Records go in exactly in the order given. That order is part of the tests, since among
        // equal matches the last one wins.
        for (const CapabilityRecord& r : list_) addCapability(r.kindAndFlags, r.a, r.b, r.low, r.high);
    }
    int32_t CORVANE_SLOT_CALL onMaxBlockSizeChanged(int32_t frames) noexcept override {
        // Reads the size back while the setter is still running, which reveals whether the new
        // value was stored before or after the notification.
        sizeSeenByNotification = getMaxBlockSize();
        notifiedFrames = frames;
        return maxBlockAnswer;
    }
    int32_t maxBlockAnswer = 0;
    // Starts at -1 because 0 is a real reading, the size before any was set. A notification that
    // never ran therefore can't pass for one that saw 0.
    int32_t sizeSeenByNotification = -1;
    int32_t notifiedFrames = -1;

private:
    std::vector<CapabilityRecord> list_;
};

TEST(Capabilities, PartnerChannelCount) {
    // A partner of 0 means that no configuration has this count on this side. The list is
    // directional: 1 on the input pairs with 2 on the output, yet 1 on the output pairs with
    // nothing.
    const struct {
        uint32_t port;
        int32_t count;
        int32_t partner;
    } cases[] = {
        {0, 1, 2}, {0, 2, 2}, {0, 3, 0},  // input side: a -> b
        {1, 2, 1}, {1, 1, 0},             // output side: the 0x2000 record 1 -> 2 decides
        {2, 2, 0}, {3, 2, 0},             // no auxiliary configurations
        {4, 2, 0}, {5, 2, 0}, {0xFFFFFFFFu, 2, 0},
    };
    for (const auto& c : cases) {
        TestEffect effect;
        EXPECT_EQ(effect.partnerChannelCount(c.port, c.count), c.partner)
            << "port " << c.port << " count " << c.count;
    }
}

TEST(Capabilities, PreferenceBitDecidesOtherwiseTheLastMatchWins) {
    using namespace CapabilityKind;
    // Both records match an input of 2 and neither is preferred, so the later one decides and the
    // answer is 1, not 2.
    BareEffect noPreference({{MainChannels, 2, 2, 0, 0}, {MainChannels, 2, 1, 0, 0}});
    EXPECT_EQ(noPreference.partnerChannelCount(0, 2), 1);
    // All three records match an input of 2. The flagged one in the middle beats the unflagged one
    // after it, giving 2 where plain last-match order would give 1.
    BareEffect inputPreferred(
        {{MainChannels, 2, 4, 0, 0}, {MainChannels | PreferredForInput, 2, 2, 0, 0},
         {MainChannels, 2, 1, 0, 0}});
    EXPECT_EQ(inputPreferred.partnerChannelCount(0, 2), 2);
    // The input preference says nothing for the output side.
    EXPECT_EQ(inputPreferred.partnerChannelCount(1, 2), 2);
    // Main and auxiliary records are searched separately. Both have 1 on the input side, but port
    // 2 finds the auxiliary 1 -> 3 and port 0 the main 1 -> 2; port 3 reads the auxiliary record
    // backwards, from 3 to 1.
    BareEffect aux({{AuxChannels, 1, 3, 0, 0}, {MainChannels, 1, 2, 0, 0}});
    EXPECT_EQ(aux.partnerChannelCount(2, 1), 3);
    EXPECT_EQ(aux.partnerChannelCount(3, 3), 1);
    EXPECT_EQ(aux.partnerChannelCount(0, 1), 2);
}

TEST(Capabilities, SupportsChannels) {
    // Here the input and output counts must match one record together, in that direction: 1 -> 2
    // is accepted while 2 -> 1 and 1 -> 1 are not. Ports 2 and up have no matching records and
    // answer 0, even for pairs that the main ports accept.
    const struct {
        uint32_t port;
        int32_t in;
        int32_t out;
        int32_t supported;
    } cases[] = {{0, 2, 2, 1}, {1, 2, 2, 1}, {0, 1, 2, 1}, {0, 2, 1, 0}, {0, 1, 1, 0},
                 {2, 2, 2, 0}, {3, 1, 2, 0}, {4, 2, 2, 0}};
    TestEffect effect;
    for (const auto& c : cases) {
        EXPECT_EQ(effect.supportsChannels(c.port, c.in, c.out), c.supported)
            << "port " << c.port << " " << c.in << " -> " << c.out;
    }
}

TEST(Capabilities, SupportsSampleRateWithinOneHertzOfTheRange) {
    // The tolerance includes its end points. With a range of 4000 to 192000, 3999 and 192001 pass
    // while 3998.9 and 192001.5 fail. NaN and infinity must come out as unsupported too, so that
    // setSampleRate can't store them.
    const struct {
        float rate;
        int32_t supported;
    } cases[] = {{3999.5f, 1},   {3998.9f, 0},   {3999.0f, 1},  {4000.0f, 1}, {44100.0f, 1},
                 {192000.0f, 1}, {192001.0f, 1}, {192001.5f, 0}, {3000.0f, 0}, {0.0f, 0},
                 {-44100.0f, 0}, {kNaN, 0},      {std::numeric_limits<float>::infinity(), 0}};
    TestEffect effect;
    for (const auto& c : cases) {
        EXPECT_EQ(effect.supportsSampleRate(c.rate), c.supported) << "rate " << c.rate;
    }
    // A single-rate record carries its rate in the low field, and its high field of 0 isn't taken
    // as an upper bound. The same one hertz applies around it: 48001 passes, 47000 doesn't.
    BareEffect single({{CapabilityKind::SampleRate, 0, 0, 48000.0f, 0.0f}});
    EXPECT_EQ(single.supportsSampleRate(48001.0f), 1);
    EXPECT_EQ(single.supportsSampleRate(47000.0f), 0);
    BareEffect none({{CapabilityKind::MainChannels, 2, 2, 4000.0f, 192000.0f}});
    EXPECT_EQ(none.supportsSampleRate(44100.0f), 0);  // only rate kinds are looked at
}

TEST(Capabilities, ListIsFilledOnFirstNeedOnly) {
    // The constructor only keeps the record, so the first rate query has to bring it into the
    // effect's list before it can answer 1. The channel query then finds no channel record and
    // answers 0.
    BareEffect effect({{CapabilityKind::SampleRateRange, 0, 0, 8000.0f, 96000.0f}});
    EXPECT_EQ(effect.supportsSampleRate(44100.0f), 1);
    EXPECT_EQ(effect.supportsSampleRate(22050.0f), 1);
    EXPECT_EQ(effect.supportsChannels(0, 2, 2), 0);

    TestEffect filled;  // its constructor filled the list already
    EXPECT_EQ(filled.describeCount, 1);
    filled.partnerChannelCount(0, 2);
    filled.supportsSampleRate(48000.0f);
    EXPECT_EQ(filled.describeCount, 1);
    // Still three records after two more queries, so a query doesn't append the descriptions a
    // second time.
    EXPECT_EQ(filled.capabilities.size(), 3u);
}

TEST(Capabilities, SampleRatesMatchWithinOne) {
    TestEffect effect;
    // A difference of exactly 1 counts as a match in either direction and 1.5 doesn't. NaN matches
    // no rate.
    EXPECT_EQ(effect.sampleRatesMatch(44101.0f, 44100.0f), 1);
    EXPECT_EQ(effect.sampleRatesMatch(44099.0f, 44100.0f), 1);
    EXPECT_EQ(effect.sampleRatesMatch(44101.5f, 44100.0f), 0);
    EXPECT_EQ(effect.sampleRatesMatch(kNaN, 44100.0f), 0);
}

TEST(Format, SetChannelCountNeedsAPartnerAndNotifiesOnChangeOnly) {
    // The effect starts with two channels on both sides. None of the next four calls may store or
    // notify: three ask for a count without a partner on that port, and the last asks for the
    // count already set.
    TestEffect effect;
    effect.setChannelCount(1, 1);  // mono output has no partner
    effect.setChannelCount(0, 3);
    effect.setChannelCount(4, 1);
    effect.setChannelCount(0, 2);  // already 2
    EXPECT_EQ(effect.channelChangeCount, 0);
    EXPECT_EQ(effect.getChannelCount(0), 2);
    EXPECT_EQ(effect.getChannelCount(1), 2);

    effect.setChannelCount(0, 1);
    EXPECT_EQ(effect.getChannelCount(0), 1);
    EXPECT_EQ(effect.getChannelCount(1), 2);  // the other ports are not adjusted
    EXPECT_EQ(effect.channelChangeCount, 1);
    // The notification receives the port first and then the new count, here port 0 and count 1.
    EXPECT_EQ(effect.lastChannelChange, (std::array<int32_t, 2>{0, 1}));
    effect.setChannelCount(0, 1);
    EXPECT_EQ(effect.channelChangeCount, 1);
}

TEST(Format, ChannelCountsAndLayoutByPort) {
    TestEffect effect;
    const int32_t expectedCounts[] = {2, 2, 0, 0, 0, 0};
    for (uint32_t port = 0; port < 6; ++port) {
        EXPECT_EQ(effect.getChannelCount(port), expectedCounts[port]) << port;
    }
    EXPECT_EQ(effect.getChannelCount(0xFFFFFFFFu), 0);
    // With two channels a main port answers 1 when the second argument is 0, and -1 for an
    // argument of 1. Once port 0 drops to one channel, the same query answers -1 as well.
    EXPECT_EQ(effect.channelLayout(0, 0), 1);
    EXPECT_EQ(effect.channelLayout(1, 0), 1);
    EXPECT_EQ(effect.channelLayout(0, 1), -1);
    EXPECT_EQ(effect.channelLayout(2, 0), -1);
    EXPECT_EQ(effect.channelLayout(4, 0), -1);
    effect.setChannelCount(0, 1);
    EXPECT_EQ(effect.channelLayout(0, 0), -1);
}

TEST(Format, SetSampleRateKeepsTheOldRateWhenUnsupported) {
    TestEffect effect;
    // 3000 lies below the lower limit even with its one hertz of slack. The call is refused before
    // anything is stored and causes no reset.
    EXPECT_EQ(effect.setSampleRate(3000.0f), 0);
    EXPECT_EQ(effect.getSampleRate(), 44100.0f);
    EXPECT_EQ(effect.resetCount, 0);

    EXPECT_EQ(effect.setSampleRate(48000.0f), 1);  // the answer of onSampleRateChanged
    EXPECT_EQ(effect.getSampleRate(), 48000.0f);
    EXPECT_EQ(effect.resetCount, 1);
    // Still the value for the old rate: 44100 / 120 * 60 = 22050. At 48000 it would be 24000, so
    // code that reads samplesPerBeat after a rate change sees the earlier figure until the tempo
    // is set again.
    EXPECT_EQ(effect.samplesPerBeat, 22050.0f);  // only setTempo recomputes it

    BareEffect bare({{CapabilityKind::SampleRateRange, 0, 0, 4000.0f, 192000.0f}});
    // A return of 0 doesn't prove that the rate was refused. Here it was accepted and stored, as
    // the next line checks; only getSampleRate tells the two cases apart.
    EXPECT_EQ(bare.setSampleRate(48000.0f), 0);  // the base notification answers 0
    EXPECT_EQ(bare.getSampleRate(), 48000.0f);
}

TEST(Format, SetTempoHasAFloorOfTen) {
    // NaN has to land on the floor as well, although it compares false with every number. The
    // stored tempo is the divisor for samplesPerBeat, so the floor also rules out division by zero
    // and negative results.
    const struct {
        float bpm;
        float stored;
    } cases[] = {{5.0f, 10.0f}, {10.0f, 10.0f}, {-3.0f, 10.0f}, {kNaN, 10.0f}, {140.0f, 140.0f}};
    for (const auto& c : cases) {
        TestEffect effect;
        EXPECT_EQ(effect.setTempo(c.bpm), 0);
        EXPECT_EQ(effect.getTempo(), c.stored) << c.bpm;
        EXPECT_EQ(effect.samplesPerBeat, 44100.0f / c.stored * 60.0f) << c.bpm;
    }
    TestEffect effect;
    effect.setTempo(5.0f);
    // The floored tempo is the one used: 44100 / 10 * 60 = 264600, not the 529200 that a tempo of
    // 5 would give.
    EXPECT_EQ(effect.samplesPerBeat, 44100.0f * 6.0f);
}

TEST(Format, SetMaxBlockSizeNotifiesBeforeStoring) {
    BareEffect effect({});
    effect.maxBlockAnswer = 7;
    EXPECT_EQ(effect.setMaxBlockSize(512), 7);
    // The notification saw 0, the old size. An override must take the new size from its argument,
    // because getMaxBlockSize still reports the previous one at that moment.
    EXPECT_EQ(effect.sizeSeenByNotification, 0);
    EXPECT_EQ(effect.notifiedFrames, 512);
    EXPECT_EQ(effect.getMaxBlockSize(), 512);
    TestEffect base;
    EXPECT_EQ(base.setMaxBlockSize(64), 0);
}

TEST(Frame, HostWordsBypassAndFixedAnswers) {
    TestEffect effect;
    EXPECT_EQ(effect.getHostValue(), 0);
    EXPECT_EQ(effect.setHostValue(-17), 1);
    EXPECT_EQ(effect.getHostValue(), -17);
    int marker = 0;
    EXPECT_EQ(effect.getHostData(), nullptr);
    effect.setHostData(&marker);
    EXPECT_EQ(effect.getHostData(), &marker);
    EXPECT_EQ(effect.getFactory(), nullptr);

    // Any nonzero argument, negative ones included, is stored as 1, and the call returns what it
    // stored. One effect runs through all rows, so the closing 0 also checks that bypass can be
    // switched off again.
    const struct {
        int32_t argument;
        int32_t stored;
    } bypassCases[] = {{0, 0}, {1, 1}, {5, 1}, {-1, 1}, {INT32_MIN, 1}, {0, 0}};
    for (const auto& c : bypassCases) {
        EXPECT_EQ(effect.setBypass(c.argument), c.stored);
        EXPECT_EQ(effect.getBypass(), c.stored);
    }

    EXPECT_EQ(effect.processModes(), 1);
    EXPECT_EQ(effect.reservedA(), 0);
    EXPECT_EQ(effect.reservedB(), 0);
    EXPECT_EQ(effect.reservedC(1, 2), 0);
    // The 42 is there to be left alone: command answers 0 and must not write through the pointer.
    int32_t value = 42;
    EXPECT_EQ(effect.command("jaud_get_200", &value), 0);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(effect.restart(3, 4), 0);
    EXPECT_EQ(effect.resetCount, 1);
    EXPECT_EQ(effect.getTempo(), 120.0f);
    EXPECT_EQ(effect.getMaxBlockSize(), 0);
}

TEST(Frame, ParameterSlotsReportTheParameters) {
    TestEffect effect;
    EXPECT_EQ(effect.parameterFlags(0), 0x1008);  // continuous, shown as a percentage
    EXPECT_EQ(effect.parameterFlags(1), 0x1004);  // continuous, shown as a volume
    EXPECT_EQ(effect.parameterFlags(2), 0x2001);  // a switch, shown as on/off
    EXPECT_EQ(effect.parameterFlags(3), 0x1000);  // what FloatParameter starts with
    EXPECT_STREQ(effect.parameterName(0), "Mix");
    EXPECT_STREQ(effect.parameterName(2), "Active");
    EXPECT_EQ(effect.parameterTagA(1), -1);
    EXPECT_EQ(effect.parameterTagB(1), 1);
    EXPECT_EQ(effect.parameterStep(0), 0.01f);
    EXPECT_EQ(effect.parameterStep(1), 0.5f);
    EXPECT_EQ(effect.parameterIntAttribute(1), 2);
    EXPECT_EQ(effect.parameterFloatAttribute(2), 1.0f);
    EXPECT_EQ(effect.parameterRange(1, 3), 4.0f);
    EXPECT_EQ(effect.getParameterValue(0), 0.25f);
    effect.setParameterIntValue(2, 9);
    // A switch keeps only on or off, so the 9 written above reads back as 1.
    EXPECT_EQ(effect.getParameterIntValue(2), 1);
    EXPECT_EQ(effect.parameterQuery(0, 5), 0);
    EXPECT_EQ(effect.parameterReserved(0), 0);
}

TEST(Frame, OutOfRangeIndicesGiveNeutralAnswersAndChangeNothing) {
    TestEffect effect;
    // The effect has four parameters, so 4 is the first index past the end. The negative values
    // and the two extremes check both ends of the range test.
    for (int32_t index : {-1, 4, 5, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(effect.parameterFlags(index), 0);
        EXPECT_EQ(effect.parameterTagA(index), 0);
        EXPECT_EQ(effect.parameterTagB(index), 0);
        EXPECT_EQ(effect.parameterName(index), nullptr);
        EXPECT_EQ(effect.parameterQuery(index, 1), 0);
        EXPECT_EQ(effect.parameterRange(index, 3), 0.0f);
        EXPECT_EQ(effect.parameterStep(index), 0.0f);
        EXPECT_EQ(effect.parameterIntAttribute(index), 0);
        EXPECT_EQ(effect.parameterFloatAttribute(index), 0.0f);
        EXPECT_EQ(effect.getParameterValue(index), 0.0f);
        EXPECT_EQ(effect.getParameterIntValue(index), 0);
        EXPECT_EQ(effect.parameterReserved(index), 0);
        // 0.9 differs from every starting value and 1 differs from the switch's 0, so a write that
        // reached the wrong parameter would show up after the loop.
        effect.setParameterValue(index, 0.9f);
        effect.setParameterIntValue(index, 1);
    }
    EXPECT_EQ(effect.mix.value(), 0.25f);
    EXPECT_EQ(effect.level.value(), 1.0f);
    EXPECT_EQ(effect.active.intValue(), 0);
    EXPECT_EQ(effect.spread.value(), 0.0f);
}

TEST(PairTable, LastPairIndexIsTakenOnce) {
    TestEffect effect;
    EXPECT_EQ(effect.takeLastPairIndex(), -1);
    EXPECT_EQ(effect.addPair(7, 70), 0);
    EXPECT_EQ(effect.takeLastPairIndex(), 0);
    EXPECT_EQ(effect.takeLastPairIndex(), -1);
    EXPECT_EQ(effect.addPair(8, 80), 1);
    // Nobody took index 1 before this pair was added. Only the newest index is kept, so the next
    // take gives 2 and the one after it gives -1; index 1 is never reported.
    EXPECT_EQ(effect.addPair(9, 90), 2);
    EXPECT_EQ(effect.takeLastPairIndex(), 2);
    EXPECT_EQ(effect.takeLastPairIndex(), -1);
}

TEST(PairTable, EntriesByUnsignedIndex) {
    TestEffect effect;
    // The neutral answers differ: a missing entry has key 0 but value -1.
    EXPECT_EQ(effect.pairKey(0), 0);
    EXPECT_EQ(effect.pairValue(0), -1);
    effect.setPairValue(0, 5);  // no pairs yet: ignored
    EXPECT_EQ(effect.pairValue(0), -1);

    effect.addPair(7, 70);
    effect.addPair(8, 80);
    // With two pairs, index 1 is the last valid one. The two writes that follow lie outside the
    // table and must neither change an entry nor add one.
    effect.setPairValue(1, 81);
    effect.setPairValue(2, 99);
    effect.setPairValue(0xFFFFFFFFu, 99);
    const struct {
        uint32_t index;
        int32_t key;
        int32_t value;
    } cases[] = {{0, 7, 70}, {1, 8, 81}, {2, 0, -1}, {0xFFFFFFFFu, 0, -1}, {0x80000000u, 0, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(effect.pairKey(c.index), c.key) << c.index;
        EXPECT_EQ(effect.pairValue(c.index), c.value) << c.index;
    }
}

TEST(PairTable, StoreLastPairIndexWritesTheFirstPayloadWordOnly) {
    TestEffect effect;
    // A float record fills all 36 bytes and has nonzero words behind the first payload word, so a
    // write that ran too far would be noticed.
    ControlRecord record = makeFloatValueRecord(3, 0.5f, 11, 22);
    ControlRecord before = record;
    effect.addPair(1, 2);
    effect.addPair(3, 4);
    EXPECT_EQ(effect.storeLastPairIndex(&record), 1);
    EXPECT_EQ(record.int32At(20), 1);
    EXPECT_EQ(std::memcmp(record.bytes(), before.bytes(), 20), 0);
    // The header takes bytes 0 to 19 and the index goes into 20 to 23. The remaining 12 bytes,
    // from 24 up to 36, must keep the value and ramp words.
    EXPECT_EQ(std::memcmp(record.bytes() + 24, before.bytes() + 24, 12), 0);
    EXPECT_EQ(effect.takeLastPairIndex(), 1);  // storing does not take it
    // The index was taken just before, so -1 is written, yet the call still answers 1. The answer
    // says that a record was there to write to, not that a pair index was waiting.
    EXPECT_EQ(effect.storeLastPairIndex(&record), 1);
    EXPECT_EQ(record.int32At(20), -1);
    EXPECT_EQ(effect.storeLastPairIndex(nullptr), 0);
}

TEST(Observer, AttachReplaceAndDetach) {
    TestEffect effect;
    int clock = 0;
    FakeObserver first;
    FakeObserver second;
    // Both observers count on one clock so their notices can be ordered. The expected ticks are 1
    // for the first attach, 2 for its detach and 3 for the second attach; on clocks of their own,
    // the last would be 1 and the comparison would fail.
    first.clock = second.clock = &clock;

    effect.attachObserver(&first);
    effect.attachObserver(&first);
    EXPECT_EQ(first.attachedCount, 1);
    EXPECT_EQ(first.lastEffect, &effect);

    effect.attachObserver(&second);
    EXPECT_EQ(first.detachedCount, 1);
    EXPECT_EQ(second.attachedCount, 1);
    EXPECT_LT(first.detachedAt, second.attachedAt);  // the old one hears first

    // Attaching null is how a host detaches. The second call finds no observer and must not send
    // another notice.
    effect.attachObserver(nullptr);
    effect.attachObserver(nullptr);
    EXPECT_EQ(second.detachedCount, 1);
    EXPECT_EQ(first.detachedCount, 1);
    EXPECT_EQ(second.lastEffect, &effect);
}

TEST(Destroy, RunsTheDestructorTellsTheObserverAndReturnsTheObject) {
    FakeObserver observer;
    // The object is built in a static buffer that didn't come from new, so it has to be destroyed
    // with flag 0. The buffer needs the type's own alignment for placement new.
    alignas(TestEffect) static unsigned char storage[sizeof(TestEffect)];
    auto* inPlace = new (storage) TestEffect;
    inPlace->attachObserver(&observer);
    EffectInterface* asInterface = inPlace;
    EXPECT_EQ(static_cast<void*>(asInterface->destroy(0)), static_cast<void*>(storage));
    EXPECT_EQ(observer.detachedCount, 1);
    // The effect's lifetime is over here. Only the pointer values are compared; nothing may be
    // read through inPlace any more.
    EXPECT_EQ(observer.lastEffect, static_cast<EffectInterface*>(inPlace));

    FakeObserver heapObserver;
    EffectInterface* onHeap = new TestEffect;
    onHeap->attachObserver(&heapObserver);
    // Taken before the call, because the heap object is gone once destroy(1) returns and only its
    // address can still be compared.
    const void* address = onHeap;
    EXPECT_EQ(static_cast<const void*>(onHeap->destroy(1)), address);
    EXPECT_EQ(heapObserver.detachedCount, 1);
    EXPECT_EQ(heapObserver.attachedCount, 1);
}

}  // namespace
}  // namespace corvane
