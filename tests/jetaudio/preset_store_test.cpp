// PresetStore on the real registry (Wine's, in the build's private prefix): the key and value
// it writes byte for byte, the round trip, values that were damaged or written by someone
// else, and saves that fail without harming the preset already stored.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <random>

#include "framework/effect_base.h"
#include "framework/factory/get_vesk.h"
#include "framework/plugin_factory.h"
#include "host/preset_store.h"
#include "tests/support/failing_allocator.h"
#include "tests/jetaudio/preset_registry.h"
#include "tests/support/tray_manager_environment.h"

namespace corvane {
namespace {

using test::Bytes;

// The value savePreset writes for a headphones effect with its defaults: seven records, each
// behind its length word.
const Bytes kDefaultValue = test::hexBytes(
    "15000000 FFFFFFFFFFFFFFFF 02000000 15000000 00000000 00"
    "24000000 FFFFFFFFFFFFFFFF 06000000 24000000 00000000 00000000 9A99993E 00000000 00000000"
    "24000000 FFFFFFFFFFFFFFFF 06000000 24000000 00000000 01000000 0000803F 00000000 00000000"
    "1C000000 FFFFFFFFFFFFFFFF 05000000 1C000000 00000000 02000000 00000000"
    "24000000 FFFFFFFFFFFFFFFF 06000000 24000000 00000000 03000000 00000000 00000000 00000000"
    "18000000 FFFFFFFFFFFFFFFF 0A000000 18000000 00000000 00000000"
    "15000000 FFFFFFFFFFFFFFFF 03000000 15000000 00000000 00");

struct State {
    float room, gain;
    int32_t widthOn;
    float width;
    int32_t bypass;
    bool operator==(const State&) const = default;
};
constexpr State kDefaults{0.3f, 1.0f, 0, 0.0f, 0};
constexpr State kChanged{0.8f, 0.25f, 1, 0.5f, 1};

class PresetStoreTest : public testing::Test {
protected:
    void SetUp() override {
        CORVANE_REQUIRE_PRIVATE_REGISTRY();
        test::deletePresetKey();
        factory = get_vesk(0);
        effect = factory->createEffect();
        ASSERT_NE(effect, nullptr);
    }
    void TearDown() override {
        if (effect) effect->destroy(1);
        if (factory) factory->destroy(1);
    }

    State state() const {
        return {effect->getParameterValue(0), effect->getParameterValue(1),
                effect->getParameterIntValue(2), effect->getParameterValue(3),
                effect->getBypass()};
    }
    void set(const State& s) {
        effect->setParameterValue(0, s.room);
        effect->setParameterValue(1, s.gain);
        effect->setParameterIntValue(2, s.widthOn);
        effect->setParameterValue(3, s.width);
        effect->setBypass(s.bypass);
    }

    PluginFactory* factory = nullptr;
    EffectBase* effect = nullptr;
};

TEST_F(PresetStoreTest, FirstRunFindsNoKey) {
    EXPECT_EQ(PresetStore::loadPreset(effect, test::kAutosaveName), 0);
    EXPECT_EQ(state(), kDefaults);
}

TEST_F(PresetStoreTest, MissingValueUnderExistingKeyLoadsNothing) {
    test::writePresetValue(test::hexBytes("00000000"), REG_BINARY, "other preset");
    set(kChanged);
    EXPECT_EQ(PresetStore::loadPreset(effect, test::kAutosaveName), 0);
    EXPECT_EQ(state(), kChanged);
}

TEST_F(PresetStoreTest, SaveWritesTheDefaultStateByteForByte) {
    ASSERT_EQ(PresetStore::savePreset(effect, test::kAutosaveName), 1);
    const auto stored = test::readPresetValue();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->type, static_cast<DWORD>(REG_BINARY));
    ASSERT_EQ(kDefaultValue.size(), 230u);
    EXPECT_EQ(stored->bytes, kDefaultValue);
}

TEST_F(PresetStoreTest, SaveChangeLoadRestoresTheSavedState) {
    set(kChanged);
    ASSERT_EQ(PresetStore::savePreset(effect, test::kAutosaveName), 1);
    set(kDefaults);
    ASSERT_EQ(PresetStore::loadPreset(effect, test::kAutosaveName), 1);
    EXPECT_EQ(state(), kChanged);
    // A second save of the same state writes the same bytes.
    const auto first = test::readPresetValue();
    ASSERT_EQ(PresetStore::savePreset(effect, test::kAutosaveName), 1);
    EXPECT_EQ(test::readPresetValue()->bytes, first->bytes);
}

struct StoredCase {
    const char* name;
    Bytes value;
    DWORD type;
    State expected;  // starting from kChanged
};

TEST_F(PresetStoreTest, StoredValuesOfAnyShapeLoadOnlyTheirWholeRecords) {
    const Bytes begin = test::packedRecords({makeSetBeginRecord()});
    const Bytes room = test::packedRecords({makeFloatValueRecord(0, 0.125f)});
    const Bytes tooLong = test::hexBytes("00000020");  // length word 0x20000000
    State roomOnly = kChanged;
    roomOnly.room = 0.125f;
    const std::vector<StoredCase> cases = {
        {"four zero bytes", Bytes(4, 0), REG_BINARY, kChanged},
        {"empty value", {}, REG_BINARY, kChanged},
        {"SetBegin then a length word 0x20000000",
         [&] { Bytes v = begin; v.insert(v.end(), tooLong.begin(), tooLong.end());
               v.insert(v.end(), room.begin(), room.end()); return v; }(),
         REG_BINARY, kChanged},
        {"a value then a length word 0x20000000",
         [&] { Bytes v = room; v.insert(v.end(), tooLong.begin(), tooLong.end());
               v.insert(v.end(), begin.begin(), begin.end()); return v; }(),
         REG_BINARY, roomOnly},
        {"a record cut short", Bytes(room.begin(), room.end() - 1), REG_BINARY, kChanged},
        {"written as REG_DWORD", test::hexBytes("05000000"), REG_DWORD, kChanged},
        {"the default state as REG_NONE", kDefaultValue, REG_NONE, kDefaults},
    };
    for (const StoredCase& c : cases) {
        set(kChanged);
        test::writePresetValue(c.value, c.type);
        EXPECT_EQ(PresetStore::loadPreset(effect, test::kAutosaveName), 1) << c.name;
        EXPECT_EQ(state(), c.expected) << c.name;
    }
}

TEST_F(PresetStoreTest, RandomAndHugeValuesNeverCrashTheLoad) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        Bytes value(random() % 300);
        for (auto& b : value) b = static_cast<unsigned char>(random() % 4 == 0 ? 0x24 : random());
        test::writePresetValue(value);
        EXPECT_EQ(PresetStore::loadPreset(effect, test::kAutosaveName), 1);
    }
    // Eight MiB: a record of almost all of it, which no effect record can be.
    Bytes huge(8u << 20, 0x3C);
    const uint32_t length = static_cast<uint32_t>(huge.size() - 4);
    std::memcpy(huge.data(), &length, 4);
    set(kChanged);
    test::writePresetValue(huge);
    EXPECT_EQ(PresetStore::loadPreset(effect, test::kAutosaveName), 1);
    EXPECT_EQ(state(), kChanged);
}

// Out of memory while the set is collected (every allocation fails, or only the copies of the
// 36-byte FloatValue records, so that an incomplete set would still pack) or while it is
// packed (only the value's buffer fails): nothing is written, the earlier preset stays.
TEST_F(PresetStoreTest, SaveThatRunsOutOfMemoryLeavesTheEarlierValue) {
    ASSERT_EQ(PresetStore::savePreset(effect, test::kAutosaveName), 1);
    const std::pair<size_t, size_t> failing[] = {{0, SIZE_MAX}, {36, 36}, {200, SIZE_MAX}};
    for (const auto& [from, upTo] : failing) {
        set(kChanged);
        int32_t saved;
        size_t refused;
        {
            // Nothing in here may allocate but the call under test.
            test::FailAllocations refuse(from, upTo);
            saved = PresetStore::savePreset(effect, test::kAutosaveName);
            refused = test::refusedAllocations();
        }
        EXPECT_EQ(saved, 0) << from;
        EXPECT_GT(refused, 0u) << from;
        EXPECT_EQ(test::readPresetValue()->bytes, kDefaultValue) << from;
        ASSERT_EQ(PresetStore::loadPreset(effect, test::kAutosaveName), 1);
        EXPECT_EQ(state(), kDefaults) << from;
    }
}

// A key the user may read but not write: the save fails and the value stays as it was.
TEST_F(PresetStoreTest, SaveToAnUnwritableKeyLeavesTheEarlierValue) {
    ASSERT_EQ(PresetStore::savePreset(effect, test::kAutosaveName), 1);
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, test::kPresetKey, 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    // A DACL that grants reading and deleting only.
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    alignas(ACL) unsigned char aclBuffer[256];
    auto* acl = reinterpret_cast<ACL*>(aclBuffer);
    ASSERT_TRUE(InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION));
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0,
                                         &everyone));
    ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ | DELETE | WRITE_DAC, everyone));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE));
    ASSERT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor), ERROR_SUCCESS);
    RegCloseKey(key);

    HKEY probe;
    const LSTATUS writable = RegOpenKeyExA(HKEY_CURRENT_USER, test::kPresetKey, 0, KEY_WRITE, &probe);
    if (writable == ERROR_SUCCESS) RegCloseKey(probe);

    set(kChanged);
    const int32_t saved = PresetStore::savePreset(effect, test::kAutosaveName);
    const auto stored = test::readPresetValue();
    FreeSid(everyone);
    test::deletePresetKey();
    if (writable == ERROR_SUCCESS) {
        GTEST_SKIP() << "this registry does not enforce key access lists";
    }
    EXPECT_EQ(saved, 0);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->bytes, kDefaultValue);
}

}  // namespace
}  // namespace corvane
