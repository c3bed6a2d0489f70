// The session of the VESK host stand-in (tools/vesk_host/session_plan.h), played here through
// the effect's C++ interface. Its output hash is the golden value the stand-in must reproduce
// through the DLL under Wine, so the two builds agree bit for bit.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "framework/control_record.h"
#include "framework/effect_base.h"
#include "framework/factory/get_vesk.h"
#include "framework/plugin_factory.h"
#include "tests/support/queue_record_list.h"
#include "tools/vesk_host/session_plan.h"

namespace corvane {
namespace {

namespace session = corvane::session;

class NativeDriver {
public:
    explicit NativeDriver(EffectBase* effect) : e(effect) {}

    int32_t supportsChannels(uint32_t port, int32_t in, int32_t out) {
        return e->supportsChannels(port, in, out);
    }
    int32_t supportsSampleRate(float rate) { return e->supportsSampleRate(rate); }
    int32_t setSampleRate(float rate) { return e->setSampleRate(rate); }
    void setChannelCount(uint32_t port, int32_t count) { e->setChannelCount(port, count); }
    int32_t getChannelCount(uint32_t port) { return e->getChannelCount(port); }
    int32_t reset() { return e->reset(); }
    int32_t setMaxBlockSize(int32_t frames) { return e->setMaxBlockSize(frames); }
    void queueSessionRecord(const unsigned char* bytes) { sessionList.push(bytes); }
    size_t sessionRecordsLeft() { return sessionList.records.size(); }
    int32_t processEvents(int64_t position, float* const* in, int32_t inStride, float* const* out,
                          int32_t outStride, int32_t frames) {
        return e->processEvents(position, in, inStride, out, outStride, &sessionList, frames);
    }
    int32_t saveStateToStash() { return e->saveState(&stash); }
    int32_t loadStateFromStash() { return e->loadState(&stash); }
    size_t stashRecordCount() { return stash.records.size(); }
    size_t stashByteCount() { return stash.byteCount(); }
    void setParameterValue(int32_t index, float value) { e->setParameterValue(index, value); }
    float getParameterValue(int32_t index) { return e->getParameterValue(index); }
    int32_t setBypass(int32_t flag) { return e->setBypass(flag); }
    int32_t getBypass() { return e->getBypass(); }

private:
    EffectBase* e;
    test::QueueRecordList sessionList;
    test::QueueRecordList stash;
};

session::SessionResult playSession() {
    PluginFactory* factory = get_vesk(0);
    EffectBase* effect = factory->createEffect();
    session::SessionResult result;
    {
        NativeDriver driver(effect);
        result = session::runSession(driver);
    }
    effect->destroy(1);
    factory->destroy(1);
    return result;
}

TEST(VeskSession, OutputMatchesTheGoldenHash) {
    const session::SessionResult result = playSession();
    for (const std::string& failure : result.failures) ADD_FAILURE() << failure;
    char actual[17];
    std::snprintf(actual, sizeof actual, "%016" PRIx64, result.hash);
    EXPECT_EQ(result.hash, session::kGoldenOutputHash)
        << "session output hash is 0x" << actual
        << "; if the sound changed on purpose, set kGoldenOutputHash in "
           "tools/vesk_host/session_plan.h to it";
}

// The session is only worth its hash if every stretch of it made sound and the records and the
// restored set changed the sound where planned.
TEST(VeskSession, OutputIsFiniteAndShapedByTheRecords) {
    const session::SessionResult result = playSession();
    ASSERT_EQ(result.output.size(), size_t(session::kFrames) * 2);
    for (size_t i = 0; i < result.output.size(); ++i) {
        ASSERT_TRUE(std::isfinite(result.output[i])) << "sample " << i;
    }
    auto frame = [&](int32_t f, int32_t c) { return result.output[size_t(f) * 2 + size_t(c)]; };
    auto in = [](int32_t f, int32_t c) { return session::inputSample(f, c); };
    // Bypass from frame 4626 to 6023 (room 0.5, gain 0.9): dry input times gain x makeup.
    const float makeup = 0.9f * (1.0f - 0.5f * 0.4f);
    for (int32_t f = 4626; f < 6024; ++f) {
        // Width is on (0.75) in that stretch, so compare the mid signal, which it leaves alone.
        const float mid = frame(f, 0) + frame(f, 1);
        const float expected = in(f, 0) * makeup + in(f, 1) * makeup;
        ASSERT_NEAR(mid, expected, 1e-6f) << "frame " << f;
    }
    // The hand-made change between the save and the restore: room 0, gain 2, bypass on, width
    // off (the set at 20000 switched it off): output = input x 2 exactly. Blocks are at most
    // 4096 frames, so the change holds from frame 44096 at the latest until 46000 at least, and
    // the restored set (room 1 from the record at 30000) is back by 50096.
    for (int32_t f = 44096; f < 46000; ++f) {
        ASSERT_EQ(frame(f, 0), in(f, 0) * 2.0f) << "frame " << f;
        ASSERT_EQ(frame(f, 1), in(f, 1) * 2.0f) << "frame " << f;
    }
    int32_t sameAsAltered = 0;
    for (int32_t f = 50096; f < 52000; ++f) sameAsAltered += frame(f, 0) == in(f, 0) * 2.0f;
    EXPECT_EQ(sameAsAltered, 0) << "the stash was not restored";
}

// The plan encodes its records by hand; they must be byte for byte what the framework builds.
TEST(VeskSession, PlannedRecordsHaveTheFrameworkLayout) {
    struct Case {
        session::PlannedRecord planned;
        ControlRecord built;
    };
    const Case cases[] = {
        {session::floatValue(-1, 0, 0.3f), makeFloatValueRecord(0, 0.3f, 0, 0, -1)},
        {session::floatValue(0x123456789LL, 3, 0.75f),
         makeFloatValueRecord(3, 0.75f, 0, 0, 0x123456789LL)},
        {session::intValue(300, 2, 1), makeIntValueRecord(2, 1, 300)},
        {session::bypass(4626, 1), makeBypassRecord(1, 4626)},
        {session::tempo(9000, 90.0f), makeTempoRecord(90.0f, 9000)},
        {session::setBegin(20000), makeSetBeginRecord(20000)},
        {session::setEnd(20000), makeSetEndRecord(20000)},
    };
    for (const Case& c : cases) {
        unsigned char bytes[session::record::MaxSize];
        const int32_t size = session::encodeRecord(c.planned, bytes);
        ASSERT_EQ(size, c.built.header.size);
        EXPECT_EQ(std::memcmp(bytes, c.built.bytes(), size_t(size)), 0) << "type " << c.planned.type;
    }
}

}  // namespace
}  // namespace corvane
