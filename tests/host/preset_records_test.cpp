// What a preset value hands the headphones effect: the packed records go through the record
// queue into loadState, where records whose size does not fit their type or the effect's
// 36-byte buffer are dropped unread, and a faulty length word ends the value after the whole
// records before it. Parsed from exactly sized heap blocks, so a sanitizer build reports any
// read outside the value or the stored records.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/control_record.h"
#include "framework/effect_base.h"
#include "framework/factory/get_vesk.h"
#include "framework/plugin_factory.h"
#include "host/record_queue.h"

namespace corvane {
namespace {

using Bytes = std::vector<unsigned char>;

// One packed entry: a length word, then `stored` bytes of the record (zero beyond 36).
Bytes entry(const ControlRecord& r, uint32_t stored) {
    Bytes out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(stored >> (8 * i)));
    for (uint32_t i = 0; i < stored; ++i) out.push_back(i < sizeof r ? r.bytes()[i] : 0);
    return out;
}
Bytes entry(const ControlRecord& r) { return entry(r, static_cast<uint32_t>(r.header.size)); }

ControlRecord withSize(ControlRecord r, int32_t size) {
    r.header.size = size;
    return r;
}

struct Effect {
    Effect() : factory(get_vesk(0)), effect(factory->createEffect()) {}
    ~Effect() {
        effect->destroy(1);
        factory->destroy(1);
    }
    void load(const Bytes& value) {
        std::unique_ptr<unsigned char[]> exact(new unsigned char[value.size()]);
        std::memcpy(exact.get(), value.data(), value.size());
        RecordQueue given, discarded;
        RecordQueue::pair(given, discarded);
        given.loadPacked(exact.get(), static_cast<uint32_t>(value.size()));
        effect->loadState(&given);
    }
    PluginFactory* factory;
    EffectBase* effect;
};

struct Case {
    const char* name;
    Bytes value;
    float room;
    float gain;
    int32_t bypass;
};

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(PresetRecords, MalformedRecordsAreDroppedAndTheRestApplies) {
    const Bytes begin = entry(makeSetBeginRecord());
    const Bytes end = entry(makeSetEndRecord());
    const Bytes room09 = entry(makeFloatValueRecord(0, 0.9f));
    const ControlRecord gain05 = makeFloatValueRecord(1, 0.5f);
    const Bytes bypassOn = entry(makeBypassRecord(1));
    const Bytes badLength = {0x00, 0x00, 0x00, 0x20};  // 0x20000000
    const std::vector<Case> cases = {
        {"whole set", concat({begin, room09, entry(gain05), bypassOn, end}), 0.9f, 0.5f, 1},
        {"size field above 36", concat({begin, entry(withSize(gain05, 50), 36), room09, end}),
         0.9f, 1.0f, 0},
        {"size field below the payload",
         concat({begin, entry(withSize(gain05, 24), 24), room09, end}), 0.9f, 1.0f, 0},
        {"size field below the header", concat({begin, entry(withSize(gain05, 12), 36), end}),
         0.3f, 1.0f, 0},
        {"stored shorter than its size field", concat({begin, entry(gain05, 24), room09, end}),
         0.9f, 1.0f, 0},
        {"stored longer than 36 bytes", concat({begin, entry(gain05, 40), room09, end}), 0.9f,
         1.0f, 0},
        {"stored shorter than a header", concat({begin, entry(gain05, 10), room09, end}), 0.9f,
         1.0f, 0},
        {"fault after the first value", concat({begin, entry(gain05), badLength, room09, end}),
         0.3f, 0.5f, 0},
        {"only SetBegin before the fault", concat({begin, badLength, room09}), 0.3f, 1.0f, 0},
        {"value cut short", concat({begin, entry(gain05), Bytes(room09.begin(), room09.end() - 1)}),
         0.3f, 0.5f, 0},
        {"four zero bytes", Bytes(4, 0), 0.3f, 1.0f, 0},
    };
    for (const Case& c : cases) {
        Effect e;
        e.load(c.value);
        EXPECT_EQ(e.effect->getParameterValue(0), c.room) << c.name;
        EXPECT_EQ(e.effect->getParameterValue(1), c.gain) << c.name;
        EXPECT_EQ(e.effect->getBypass(), c.bypass) << c.name;
    }
}

}  // namespace
}  // namespace corvane
