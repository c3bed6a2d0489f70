// get_vesk and the factory it hands out: requests, version, information texts, host GUIDs
// (bytes in the platform's GUID layout), and the effects and editors it creates.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework/effect_base.h"
#include "framework/factory/corvane_factory.h"
#include "framework/factory/get_vesk.h"
#include "framework/owned.h"
#include "framework/plugin_factory.h"
#if defined(_WIN32)
#include "host/effect_editor.h"
#endif

namespace corvane {
namespace {

using GuidBytes = std::array<unsigned char, 16>;

using FactoryHandle = Owned<PluginFactory>;

// The handle owns what get_vesk returns, so a test that uses it calls no destroy on the factory
// itself. A null result stays visible as a handle equal to nullptr.
FactoryHandle makeFactory() { return FactoryHandle(get_vesk(0)); }

TEST(GetVesk, OnlyRequestZeroCreatesAFactory) {
    EXPECT_EQ(get_vesk(1), nullptr);
    EXPECT_EQ(get_vesk(-1), nullptr);
    FactoryHandle factory = makeFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->version(), 256);
    // Each call makes a new factory.
    FactoryHandle other = makeFactory();
    // Both factories are alive at this point, so equal addresses could only mean one shared
    // object. Had the first been released before, the allocator might have reused its address.
    EXPECT_NE(other.get(), factory.get());
}

TEST(GetVesk, DestroyReturnsTheObject) {
    // A raw pointer, because this test ends the object by hand; an owning handle would destroy it
    // a second time.
    PluginFactory* factory = get_vesk(0);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->destroy(1), factory);
    // destroy(0) ends the object without freeing its storage.
    alignas(CorvaneFactory) unsigned char storage[sizeof(CorvaneFactory)];
    // The object lives in a local array, so it must be ended with flag 0: freeing would hand stack
    // memory to the deallocator.
    auto* inPlace = new (storage) CorvaneFactory();
    EXPECT_EQ(inPlace->destroy(0), static_cast<PluginFactory*>(inPlace));
}

TEST(Factory, InformationTexts) {
    FactoryHandle factory = makeFactory();
    // The position in this table is the index passed to infoString, so a text inserted in the
    // middle renumbers all those behind it.
    const std::array<const char*, 8> expected = {
        "corvane-zozeriz-1a",
        "Corvane Headphones",
        "1.0a",
        "Headphones",
        "Corvane",
        "https://corvane.example/headphones",
        "High quality room reverberation for headphones",
        "Copyright (C) 2027 The Corvane Headphones developers, MIT licence",
    };
    for (uint32_t i = 0; i < expected.size(); ++i) {
        const char* text = factory->infoString(i);
        ASSERT_NE(text, nullptr) << i;
        EXPECT_STREQ(text, expected[i]) << i;
        // Constants: the same text every time, from every factory.
        EXPECT_EQ(makeFactory()->infoString(i), text) << i;
    }
    // 8 is the first index past the table. The two large values are -1 and the lowest int32_t when
    // read as signed, so an upper bound checked in signed arithmetic would let them through.
    EXPECT_EQ(factory->infoString(8), nullptr);
    EXPECT_EQ(factory->infoString(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(factory->infoString(0x80000000u), nullptr);
}

struct GuidCase {
    const char* key;
    int32_t known;
    GuidBytes bytes;  // with known 0: the out buffer must keep its fill
};

// None of the GUIDs expected below contains the byte 0xA5, so even one byte of them written into a
// refused buffer would show.
constexpr GuidBytes kUntouched = {0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5,
                                  0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5};
// A1CA31E3-2CD9-496F-AD6D-27C06EC164AF, shared by two keys.
constexpr GuidBytes kWmp3 = {0xE3, 0x31, 0xCA, 0xA1, 0xD9, 0x2C, 0x6F, 0x49,
                             0xAD, 0x6D, 0x27, 0xC0, 0x6E, 0xC1, 0x64, 0xAF};

// In memory the first three GUID fields are little-endian and the last eight bytes keep their
// written order: A9AAFE45 is stored as 45 FE AA A9, D91F as 1F D9, while 9D1C stays 9D 1C.
TEST(Factory, HostGuidsInThePlatformLayout) {
    const GuidCase cases[] = {
        // A9AAFE45-D91F-492A-9D1C-312EF1E760CC
        {"w3guid", 1, {0x45, 0xFE, 0xAA, 0xA9, 0x1F, 0xD9, 0x2A, 0x49,
                       0x9D, 0x1C, 0x31, 0x2E, 0xF1, 0xE7, 0x60, 0xCC}},
        // CE467EB8-492B-48A2-9E2B-132DD4C47203
        {"wmpguid1", 1, {0xB8, 0x7E, 0x46, 0xCE, 0x2B, 0x49, 0xA2, 0x48,
                         0x9E, 0x2B, 0x13, 0x2D, 0xD4, 0xC4, 0x72, 0x03}},
        // 56C0288E-D6D8-4CDF-9824-1153C338D959
        {"wmpguid2", 1, {0x8E, 0x28, 0xC0, 0x56, 0xD8, 0xD6, 0xDF, 0x4C,
                         0x98, 0x24, 0x11, 0x53, 0xC3, 0x38, 0xD9, 0x59}},
        {"wmpguid3", 1, kWmp3},
        {"soniqueguid", 1, kWmp3},
        // Whole texts only, case-sensitive.
        {"w3guid ", 0, kUntouched},
        {"w3", 0, kUntouched},
        {"W3GUID", 0, kUntouched},
        {"wmpguid", 0, kUntouched},
        {"wmpguid4", 0, kUntouched},
        {"", 0, kUntouched},
    };
    FactoryHandle factory = makeFactory();
    for (const GuidCase& c : cases) {
        SCOPED_TRACE(c.key);
        // Filled anew for each case; otherwise a GUID left by an earlier key could pass for, or
        // hide, a write by this one.
        GuidBytes out = kUntouched;
        EXPECT_EQ(factory->hostGuid(c.key, reinterpret_cast<Guid*>(out.data())), c.known);
        EXPECT_EQ(out, c.bytes);
    }
}

TEST(Factory, HostGuidWithoutKeyOrBufferWritesNothing) {
    FactoryHandle factory = makeFactory();
    GuidBytes out = kUntouched;
    EXPECT_EQ(factory->hostGuid(nullptr, reinterpret_cast<Guid*>(out.data())), 0);
    EXPECT_EQ(out, kUntouched);
    // The key is a known one, so the missing buffer is the only reason for the 0.
    EXPECT_EQ(factory->hostGuid("w3guid", nullptr), 0);
}

TEST(Factory, HostGuidWritesToAnUnalignedBuffer) {
    FactoryHandle factory = makeFactory();
    // One spare byte in front of the 16 shifts the target off the array's start, and its zero
    // afterwards shows that nothing was written before the target.
    unsigned char buffer[17] = {};
    ASSERT_EQ(factory->hostGuid("wmpguid3", reinterpret_cast<Guid*>(buffer + 1)), 1);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(std::memcmp(buffer + 1, kWmp3.data(), 16), 0);
}

TEST(Factory, CreatedEffectKnowsItsFactory) {
    FactoryHandle factory = makeFactory();
    // Both effects are destroyed by hand at the end of the test, before the factory handle goes
    // out of scope, so the factory they point to outlives them.
    EffectBase* effect = factory->createEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getFactory(), factory.get());
    // Constructed as the headphones effect: four parameters, 2/2 channels, 44100 Hz.
    EXPECT_EQ(effect->parameterCount(), 4);
    EXPECT_EQ(effect->findParameter("wyde"), 3);
    EXPECT_EQ(effect->getChannelCount(0), 2);
    EXPECT_EQ(effect->getChannelCount(1), 2);
    EXPECT_EQ(effect->getSampleRate(), 44100.0f);

    // Effects are independent objects.
    EffectBase* second = factory->createEffect();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, effect);
    // Only the second effect is bypassed; a flag held in static storage would show up in the first
    // one as 1.
    second->setBypass(1);
    EXPECT_EQ(effect->getBypass(), 0);

    EXPECT_EQ(second->destroy(1), second);
    EXPECT_EQ(effect->destroy(1), effect);
}

// The generic factory has no editor; the final one hands out the product's, which exists only
// where there are windows.
TEST(Factory, EditorFromTheFinalFactoryOnly) {
    GenericFactory generic;
    EXPECT_EQ(generic.createEditor(), nullptr);
    FactoryHandle factory = makeFactory();
    EffectEditor* editor = factory->createEditor();
#if defined(_WIN32)
    ASSERT_NE(editor, nullptr);
    // destroy is called through this base and its result compared with the same base pointer. The
    // object is gone by then, so the result is only compared, never used.
    EditorInterface* asInterface = editor;
    EXPECT_EQ(asInterface->getFactory(), factory.get());
    EXPECT_EQ(asInterface->destroy(1), asInterface);
#else
    EXPECT_EQ(editor, nullptr);
#endif
}

}  // namespace
}  // namespace corvane
