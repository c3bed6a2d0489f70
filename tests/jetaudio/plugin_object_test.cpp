// The jetAudio plug-in object linked in directly: its table order, the shared observer, and
// creation when memory runs out (JPluginCreate answers null and stores nothing).

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "framework/effect_observer.h"
#include "host/jetaudio_plugin.h"
#include "tests/jetaudio/preset_registry.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/slot_of.h"
#include "tests/support/tray_manager_environment.h"

namespace corvane {
namespace {

using test::slotOf;

TEST(JetAudioPluginObject, OperationsSitInJetAudiosSlots) {
    EXPECT_EQ(slotOf(&JetAudioPlugin::destroy), 0);
    EXPECT_EQ(slotOf(&JetAudioPlugin::getInfo), 1);
    EXPECT_EQ(slotOf(&JetAudioPlugin::unusedSlot2), 2);
    EXPECT_EQ(slotOf(&JetAudioPlugin::unusedSlot3), 3);
    EXPECT_EQ(slotOf(&JetAudioPlugin::setParameter), 4);
    EXPECT_EQ(slotOf(&JetAudioPlugin::getParameter), 5);
    EXPECT_EQ(slotOf(&JetAudioPlugin::togglePropertyPage), 6);
    EXPECT_EQ(slotOf(&JetAudioPlugin::unusedSlot7), 7);
    EXPECT_EQ(slotOf(&JetAudioPlugin::unusedSlot8), 8);
    EXPECT_EQ(slotOf(&JetAudioPlugin::setFormat), 9);
    EXPECT_EQ(slotOf(&JetAudioPlugin::reset), 10);
    EXPECT_EQ(slotOf(&JetAudioPlugin::isFormatAccepted), 11);
    EXPECT_EQ(slotOf(&JetAudioPlugin::unusedSlot12), 12);
    EXPECT_EQ(slotOf(&JetAudioPlugin::process), 13);
}

TEST(JetAudioPluginObject, SharedObserverAnswersAndKeepsNothing) {
    EffectObserver* observer = JetAudioPlugin::sharedObserver();
    ASSERT_NE(observer, nullptr);
    EXPECT_EQ(observer, JetAudioPlugin::sharedObserver());
    EXPECT_EQ(observer->attached(nullptr), 1);
    EXPECT_EQ(observer->detached(nullptr), 1);
    EXPECT_EQ(observer->notifyA(1), 0);
    EXPECT_EQ(observer->notifyB(2), 0);
    EXPECT_EQ(observer->notifyC(3), 0);
    EXPECT_EQ(observer->notifyD(4, 5), 0);
    // The instance has static lifetime: destroy(1) must neither end nor free it.
    EXPECT_EQ(observer->destroy(1), observer);
    EXPECT_EQ(observer->attached(nullptr), 1);
}

// All allocations failing stops the object itself; failing from 64 KiB on lets the object
// and its factory through and stops only the (megabyte-sized) effect.
TEST(JetAudioPluginObject, CreationWithoutMemoryAnswersNullAndStoresNothing) {
    CORVANE_REQUIRE_PRIVATE_REGISTRY();
    test::deletePresetKey();
    for (size_t failFrom : {size_t{0}, size_t{64 * 1024}}) {
        JetAudioPlugin* plugin;
        size_t refused;
        {
            // Nothing in here may allocate but the call under test.
            test::FailAllocations failing(failFrom);
            plugin = JPluginCreate(0);
            refused = test::refusedAllocations();
        }
        EXPECT_GT(refused, 0u) << failFrom;
        EXPECT_EQ(plugin, nullptr) << failFrom;
        EXPECT_FALSE(test::readPresetValue().has_value()) << failFrom;
    }
    // With memory, the same call works and the object's end stores the preset.
    JetAudioPlugin* plugin = JPluginCreate(12345);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->destroy(1), plugin);
    EXPECT_TRUE(test::readPresetValue().has_value());
}

}  // namespace
}  // namespace corvane
