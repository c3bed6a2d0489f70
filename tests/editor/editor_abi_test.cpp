// The editor as an outside host calls it: every slot of the table that the factory's
// createEditor hands out, by position (thiscall), with the stack misaligned by 0, 4, 8 and 12
// bytes; each call must leave ESP, MXCSR, the x87 control word and the callee-saved registers
// as it found them. The slot order of the class itself is checked through its member pointers.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <xmmintrin.h>

#include "abi_call.h"
#include "host/effect_editor.h"
#include "plugin_under_test.h"
#include "tests/support/gui/gui_test.h"
#include "tests/support/slot_of.h"

namespace corvane::editor_test {
namespace {

using abi::CallReport;
using abi::words;

using test::slotOf;

TEST(EditorSlotOrder, TenSlotsInTheirPlaces) {
    const long slots[] = {
        slotOf(&EffectEditor::destroy),      slotOf(&EffectEditor::getFactory),
        slotOf(&EffectEditor::attachEffect), slotOf(&EffectEditor::getWidth),
        slotOf(&EffectEditor::getHeight),    slotOf(&EffectEditor::reservedA),
        slotOf(&EffectEditor::getTitle),     slotOf(&EffectEditor::createPanel),
        slotOf(&EffectEditor::refresh),      slotOf(&EffectEditor::reservedB),
    };
    for (long i = 0; i < 10; ++i) EXPECT_EQ(slots[i], i);
    // The table is the object's only hidden member: factory, effect and panel follow it.
    static_assert(sizeof(void*) == 4);
}

// MXCSR's sticky exception flags are the callee's to raise; start with all of them set so the
// harness's comparison sees only the control bits.
constexpr unsigned kMxcsrStatusFlags = 0x3F;

class EditorAbi : public gui_test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(plugin_.loaded());
        _mm_setcsr(_mm_getcsr() | kMxcsrStatusFlags);
    }

    CallReport call(void* editor, unsigned slot, const std::vector<uint32_t>& args,
                    unsigned skew) {
        CallReport r = abi::callSlot(editor, slot, args, skew);
        EXPECT_TRUE(abi::preservesCallerState(r)) << "slot " << slot << ", skew " << skew
                                                  << ": " << abi::describe(r);
        return r;
    }

    PluginUnderTest plugin_;
};

TEST_F(EditorAbi, EverySlotAtEveryStackSkew) {
    for (unsigned skew : abi::kSkews) {
        SCOPED_TRACE("skew " + std::to_string(skew));
        void* editor = plugin_.createEditor();
        ASSERT_NE(editor, nullptr);
        HWND host = createHostWindow(400, 250);
        ASSERT_NE(host, nullptr);

        EXPECT_EQ(call(editor, editor_slot::getFactory, {}, skew).eax,
                  reinterpret_cast<uintptr_t>(plugin_.factory()));
        EXPECT_EQ(call(editor, editor_slot::attachEffect, words(plugin_.effect()), skew).eax, 1u);
        EXPECT_EQ(call(editor, editor_slot::getWidth, {}, skew).eax, 396u);
        EXPECT_EQ(call(editor, editor_slot::getHeight, {}, skew).eax, 244u);
        EXPECT_EQ(call(editor, editor_slot::reservedA, {}, skew).eax, 0u);
        const CallReport title = call(editor, editor_slot::getTitle, {}, skew);
        EXPECT_STREQ(reinterpret_cast<const char*>(uintptr_t{title.eax}), "Corvane Headphones");
        EXPECT_EQ(call(editor, editor_slot::createPanel,
                       words(host, int32_t{0}, int32_t{0}, int32_t{0}, int32_t{0}), skew)
                      .eax,
                  1u);
        EXPECT_NE(GetWindow(host, GW_CHILD), nullptr);
        EXPECT_EQ(call(editor, editor_slot::refresh, {}, skew).eax, 1u);
        EXPECT_EQ(call(editor, editor_slot::reservedB, words(int32_t{7}, int32_t{-9}), skew).eax,
                  0u);

        DestroyWindow(host);
        EXPECT_EQ(call(editor, editor_slot::destroy, words(int32_t{1}), skew).eax,
                  reinterpret_cast<uintptr_t>(editor));
    }
}

// An editor built into a module without the panel's resources (this test program) cannot make
// its panel: the measurements answer 320 x 240 and createPanel still answers 1, with no window.
// Made without a factory, it names that in its title.
TEST_F(EditorAbi, WithoutTemplateOrFactoryTheSlotsAnswerTheirFallbacks) {
    auto* editor = new EffectEditor(nullptr);
    HWND host = createHostWindow(400, 250);
    for (unsigned skew : abi::kSkews) {
        EXPECT_EQ(call(editor, editor_slot::getFactory, {}, skew).eax, 0u);
        EXPECT_EQ(call(editor, editor_slot::getWidth, {}, skew).eax, 320u);
        EXPECT_EQ(call(editor, editor_slot::getHeight, {}, skew).eax, 240u);
        const CallReport title = call(editor, editor_slot::getTitle, {}, skew);
        EXPECT_STREQ(reinterpret_cast<const char*>(uintptr_t{title.eax}),
                     "atlmfcgui: pfactory=0");
        EXPECT_EQ(call(editor, editor_slot::createPanel,
                       words(host, int32_t{0}, int32_t{0}, int32_t{0}, int32_t{0}), skew)
                      .eax,
                  1u);
        EXPECT_EQ(GetWindow(host, GW_CHILD), nullptr);
        EXPECT_EQ(call(editor, editor_slot::refresh, {}, skew).eax, 1u);
    }
    DestroyWindow(host);
    EXPECT_EQ(call(editor, editor_slot::destroy, words(int32_t{1}), 4).eax,
              reinterpret_cast<uintptr_t>(editor));
}

}  // namespace
}  // namespace corvane::editor_test
