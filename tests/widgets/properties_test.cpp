// What property scripts do to each widget kind, and the kinds' platform-free state rules:
// the face shades, the Check's toggle and activation keys, the Choice's list.
#include <gtest/gtest.h>

#include "widgets/button_properties.h"
#include "widgets/button_rules.h"
#include "widgets/choice_model.h"

namespace corvane {
namespace {

// Starts from the kind's defaults and applies one script. A null or empty script changes nothing,
// and the title then stays the kind's name.
TEST(FaceProperties, DefaultsAndScripts) {
    struct Case {
        const char* kind;
        const char* script;
        const char* title;
        Colour back, fore, border;
    };
    // The rows also cover the accepted forms: "=", ":" and ":=" before a value, and semicolon,
    // comma or blank between properties. NULL is stored as 0, -1 is kept as it is, and a repeated
    // property takes its last value.
    const Case cases[] = {
        {"Push", nullptr, "Push", 0x96979C, 0xFFFFFF, 0xADAEB3},
        {"Group", "", "Group", 0x96979C, 0xFFFFFF, 0xADAEB3},
        {"Choice", "title 'Mode'", "Mode", 0x96979C, 0xFFFFFF, 0xADAEB3},
        {"Push", "backColor=0x102030;foreColor:0x405060,borderColor:=0x708090;", "Push",
         0x102030, 0x405060, 0x708090},
        {"Push", "backColor=NULL foreColor=-1", "Push", 0, -1, 0xADAEB3},
        // The parse stops at the first error; what came before it stays.
        {"Push", "title 'a';bogus=1;backColor=0", "a", 0x96979C, 0xFFFFFF, 0xADAEB3},
        {"Push", "litColor=0x112233", "Push", 0x96979C, 0xFFFFFF, 0xADAEB3},  // Check only
        {"Group", "title 'x' title 'y'", "y", 0x96979C, 0xFFFFFF, 0xADAEB3},
    };
    for (const Case& c : cases) {
        FaceProperties p(c.kind);
        // The result is not checked, since some rows hold a script that fails partway; what counts
        // is the state it leaves behind.
        readScript(p, c.script);
        EXPECT_EQ(p.title, c.title) << c.script;
        EXPECT_EQ(p.backColor, c.back) << c.script;
        EXPECT_EQ(p.foreColor, c.fore) << c.script;
        EXPECT_EQ(p.borderColor, c.border) << c.script;
    }
}

TEST(CheckProperties, DefaultsAndTheBypassScript) {
    CheckProperties defaults;
    EXPECT_EQ(defaults.title, "Check");
    EXPECT_EQ(defaults.backColor, 0x96979C);
    EXPECT_EQ(defaults.foreColor, 0x000000);
    EXPECT_EQ(defaults.litColor, 0x88FF88);
    EXPECT_EQ(defaults.borderColor, 0xADAEB3);
    EXPECT_EQ(defaults.state, 0);

    CheckProperties bypass;
    EXPECT_TRUE(readScript(bypass, "title 'Bypass';borderColor=0xFFFFFF;backColor=0xFFFFFF;"
                                   "foreColor=0x000000;litColor=0xFF8888;"));
    EXPECT_EQ(bypass.title, "Bypass");
    EXPECT_EQ(bypass.backColor, 0xFFFFFF);
    EXPECT_EQ(bypass.borderColor, 0xFFFFFF);
    EXPECT_EQ(bypass.litColor, 0xFF8888);
    // The script does not mention state, so the default remains.
    EXPECT_EQ(bypass.state, 0);

    CheckProperties on;
    readScript(on, "state=true");
    // The word true is stored as the number 1.
    EXPECT_EQ(on.state, 1);
    on.state = 1;  // taken over from the control at attach; a script that says so wins
    readScript(on, "state=0");
    EXPECT_EQ(on.state, 0);
}

// A hovered face is the back colour blended 0.1 towards white, a pressed one 0.1 towards black.
// The edges are the face blended 0.3 each way, and pressing swaps the light and dark edge. For
// white pressed: 255 * 0.9 gives 0xE5, whose edges are 0xA0 and 0xEC.
TEST(FaceShades, RestHoverPressed) {
    struct Case {
        Colour back;
        bool hover, pressed;
        FaceShades expected;
    };
    const Case cases[] = {
        {0x96979C, false, false, {0x96979C, false, 0x96979C, 0x96979C, 0}},
        {0x96979C, false, true, {0x96979C, false, 0x96979C, 0x96979C, 0}},  // left while down
        {0x96979C, true, false, {0xA0A1A5, true, 0xBCBDC0, 0x6F7073, 0}},
        {0x96979C, true, true, {0x86878C, true, 0x5D5E61, 0xAAABAE, 1}},
        {0xFFFFFF, true, false, {0xFFFFFF, true, 0xFFFFFF, 0xB2B2B2, 0}},
        {0xFFFFFF, true, true, {0xE5E5E5, true, 0xA0A0A0, 0xECECEC, 1}},
    };
    for (const Case& c : cases) {
        const FaceShades s = faceShades(c.back, c.hover, c.pressed);
        EXPECT_EQ(s.face, c.expected.face) << std::hex << c.back << c.hover << c.pressed;
        EXPECT_EQ(s.bevel, c.expected.bevel);
        // Without a bevel the edge colours have no meaning, so the values in those rows are not
        // compared.
        if (s.bevel) {
            EXPECT_EQ(s.topLeft, c.expected.topLeft);
            EXPECT_EQ(s.bottomRight, c.expected.bottomRight);
        }
        EXPECT_EQ(s.offset, c.expected.offset);
    }
}

// Only 0 turns into 1; any other state, such as 2 or -1, goes to 0, so a toggle always ends in one
// of the two.
TEST(CheckRules, ToggleAndActivationKeys) {
    EXPECT_EQ(toggledState(0), 1);
    EXPECT_EQ(toggledState(1), 0);
    EXPECT_EQ(toggledState(2), 0);
    EXPECT_EQ(toggledState(-1), 0);
    // The virtual key codes of Enter, Space and E. The code 0x65, which is the character "e", is
    // not an activation key.
    for (const std::uint32_t key : {13u, 32u, 0x45u}) EXPECT_TRUE(isActivationKey(key));
    for (const std::uint32_t key : {0u, 0x65u, 9u, 27u}) EXPECT_FALSE(isActivationKey(key));
}

TEST(ChoiceModel, StepsWrapAroundAndLeaveAnEmptyListAlone) {
    ChoiceModel m;
    m.items = {"a", "b", "c"};
    // The last of three items: a step forward wraps to 0, and a step back from there returns to 2.
    m.selected = 2;
    m.step(+1);
    EXPECT_EQ(m.selected, 0);
    m.step(-1);
    EXPECT_EQ(m.selected, 2);
    m.step(-1);
    EXPECT_EQ(m.selected, 1);

    // A selection outside the list is not moved. Plain wrapping arithmetic would have turned -1
    // into 0.
    m.selected = -1;
    m.step(+1);
    EXPECT_EQ(m.selected, -1);
    ChoiceModel empty;
    empty.step(+1);
    // Selected stays 0 even though no item has that index, so selectedText must be checked for
    // null before use.
    EXPECT_EQ(empty.selected, 0);
    EXPECT_EQ(empty.selectedText(), nullptr);
}

TEST(ChoiceModel, MenuCommandsFrom30000) {
    ChoiceModel m;
    m.items = {"a", "b", "c"};
    // Item i has command 30000 + i, so three items accept 30000 to 30002, and the numbers on
    // either side are refused.
    EXPECT_FALSE(m.choose(29999));
    EXPECT_FALSE(m.choose(30003));
    // The low word alone would pick item 1, but a menu's WM_COMMAND has 0 in its high word, so the
    // whole value is tested.
    EXPECT_FALSE(m.choose((1u << 16) | 30001u));  // not a menu's command
    // The refused commands above left the selection as it was.
    EXPECT_EQ(m.selected, 0);
    EXPECT_TRUE(m.choose(30002));
    EXPECT_EQ(m.selected, 2);
    ASSERT_NE(m.selectedText(), nullptr);
    EXPECT_EQ(*m.selectedText(), "c");
    // Each sign has two virtual key codes, one on the number pad (0x6B, 0x6D) and one on the main
    // keyboard (0xBB, 0xBD).
    EXPECT_TRUE(ChoiceModel::isPlusKey(0x6B) && ChoiceModel::isPlusKey(0xBB));
    EXPECT_TRUE(ChoiceModel::isMinusKey(0x6D) && ChoiceModel::isMinusKey(0xBD));
    EXPECT_FALSE(ChoiceModel::isPlusKey(0x6D) || ChoiceModel::isMinusKey(0x6B));
}

}  // namespace
}  // namespace corvane
