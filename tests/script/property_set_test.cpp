/*
 * Parses short scripts into bound variables and checks the answer, the exact log text and the
 * values left behind. A PropertySet first receives the addresses of variables and the named
 * constants; parse() then writes through those addresses item by item, so values stored before an
 * error stay. One table of cases pins the grammar, and the later tests cover precision, reuse of
 * one set, competing bindings, the panel's scripts and scripts at the length limit.
 */
#include "script/property_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "resources/panel_scripts.h"

namespace corvane {
namespace {

// Members of a made-up widget that binds one property of every kind. The defaults stand for
// what a widget's constructor would set.
struct Members {
    // No case script contains -7 or the word default, so a field still holding its initial value
    // was not written, even where other scripts store 0 or 1.
    WidgetText title = "default";
    std::int32_t editable = -7;
    std::int32_t backColor = -7;
    std::int32_t scale = -7;
    std::int32_t a = -7;
    std::int32_t b = -7;
    double snap = -7.0;
    double maxValue = -7.0;
    float gain = -7.0f;
    std::string name = "default";

    // Reals are compared exactly, and a case also fails when a property its script does not name
    // has changed. A new field takes part here by itself, but bindAll() and PrintTo() need it
    // added by hand.
    bool operator==(const Members&) const = default;
};

// The set writes through these addresses during parse(), so m has to stay alive and in place until
// then.
void bindAll(PropertySet& set, Members& m) {
    set.bindText("title", &m.title);
    set.bindInt("editable", &m.editable);
    set.bindInt("backColor", &m.backColor);
    set.bindInt("scale", &m.scale);
    set.bindInt("a", &m.a);
    set.bindInt("b", &m.b);
    set.bindDouble("snap", &m.snap);
    set.bindDouble("maxValue", &m.maxValue);
    set.bindFloat("gain", &m.gain);
    set.bindStdString("name", &m.name);
    // Constants serve as integer values: `scale=LOG` stores 2, while LOG in the place of a
    // property name is an unknown identifier.
    set.defineConstant("LIN", 1);
    set.defineConstant("LOG", 2);
}

void PrintTo(const Members& m, std::ostream* os) {
    *os << "{title='" << m.title << "' editable=" << m.editable << " backColor=" << m.backColor
        << " scale=" << m.scale << " a=" << m.a << " b=" << m.b << " snap=" << m.snap
        << " maxValue=" << m.maxValue << " gain=" << m.gain << " name='" << m.name << "'}";
}

struct ParseCase {
    const char* script;
    bool ok;
    const char* log;
    // Names just the fields the script changes, in the order Members declares them; `{}` means
    // that nothing was stored.
    Members expected;
};

TEST(PropertySetParse, StoresValuesAndStopsAtTheFirstError) {
    // The number in brackets is a column counted from 1, taken before blanks are skipped: `a =
    // 0x1Fg` reports 4, the blank behind `=`, and not 5. For an unknown name it is the column
    // behind the word, so `foo=1;` reports 4. In `editable=1.5` the integer 1 is stored first, and
    // the point in column 11 then fails as the start of a new item. A tab counts as one column.
    const ParseCase cases[] = {
        // Nothing to do.
        {"", true, "", {}},
        {"  /* c */ // x\n # y", true, "", {}},
        // Separators are optional and interchangeable.
        {"title 'B'", true, "", {.title = "B"}},
        {"title='B'", true, "", {.title = "B"}},
        {"title:'B'", true, "", {.title = "B"}},
        {"title:='B',;", true, "", {.title = "B"}},
        {" title = 'B' ; a 1 b 2", true, "", {.title = "B", .a = 1, .b = 2}},
        {"title=:'B'", false, "error: string value expected at line 1 [7]\n", {}},
        {"title 'ab' 'cd'", true, "", {.title = "abcd"}},
        // Integers: decimal, hexadecimal, constants.
        {"backColor=0xFF8888", true, "", {.backColor = 16746632}},
        {"backColor=-1", true, "", {.backColor = -1}},
        {"backColor=NULL", true, "", {.backColor = 0}},
        {"editable=true;scale=LOG", true, "", {.editable = 1, .scale = 2}},
        {"editable=false;scale=LIN;backColor=true", true, "", {.editable = 0, .backColor = 1, .scale = 1}},
        {"backColor=red", false, "error: integer expected at line 1 [11]\n", {}},
        {"a=-", false, "error: integer expected at line 1 [3]\n", {}},
        {"a = 0x1Fg", false, "error: integer expected at line 1 [4]\n", {}},
        {"editable=1.5", false, "error: parse error at line 1 [11]\n", {.editable = 1}},
        // Reals are read in single precision.
        {"snap=0.3", true, "", {.snap = static_cast<double>(0.3f)}},
        {"maxValue=1.0;snap=-.5", true, "", {.snap = -0.5, .maxValue = 1.0}},
        {"maxValue 5", true, "", {.maxValue = 5.0}},
        {"maxValue=x", false, "error: double expected at line 1 [10]\n", {}},
        {"gain=0.1", true, "", {.gain = 0.1f}},
        {"gain=;", false, "error: float expected at line 1 [6]\n", {}},
        // Strings.
        {"name \"n\"", true, "", {.name = "n"}},
        {"name=5", false, "error: string value expected at line 1 [6]\n", {}},
        {"title=Room", false, "error: string value expected at line 1 [7]\n", {}},
        // Names.
        {"Title 'x'", false, "error: unknown identifier `Title' at line 1 [6]\n", {}},
        {"foo=1;", false, "error: unknown identifier `foo' at line 1 [4]\n", {}},
        {"$v title 'x'", false, "error: unknown identifier `$v' at line 1 [3]\n", {}},
        {"a=1; LOG", false, "error: unknown identifier `LOG' at line 1 [9]\n", {.a = 1}},
        // Separators that stand alone start an item.
        {"editable=1;;", false, "error: parse error at line 1 [12]\n", {.editable = 1}},
        {";title 'x'", false, "error: parse error at line 1 [1]\n", {}},
        {"editable=1,;", true, "", {.editable = 1}},
        {"editable=1;,title 'x'", false, "error: parse error at line 1 [12]\n", {.editable = 1}},
        {"5", false, "error: parse error at line 1 [1]\n", {}},
        // Braces.
        {"a=1;} b=2", true, "", {.a = 1}},
        {"{ title 'x' }", true, "", {.title = "x"}},
        {"{{a=1}", true, "", {.a = 1}},
        // Repeated names: the last one read wins; an error keeps what was stored before.
        {"a=1;a=2", true, "", {.a = 2}},
        {"a=1;a=x", false, "error: integer expected at line 1 [7]\n", {.a = 1}},
        // Positions count lines.
        {"a=1;\n b=?", false, "error: integer expected at line 2 [4]\n", {.a = 1}},
        {"/*$v$c*/\ttitle 'x';\r\n\tb=", false, "error: integer expected at line 2 [4]\n", {.title = "x"}},
        // Unterminated string and comment.
        {"title 'x", false, "error: string value expected at line 1 [6]\n", {}},
        // Comments at the very end swallow the appended end token; the end of the text ends
        // the script as well.
        {"a=1 /* open", true, "", {.a = 1}},
        {"a=1 # last", true, "", {.a = 1}},
        {"// only", true, "", {}},
    };
    for (const auto& c : cases) {
        Members m;
        PropertySet set;
        bindAll(set, m);
        EXPECT_EQ(set.parse(c.script), c.ok) << c.script;
        EXPECT_EQ(set.log(), c.log) << c.script;
        EXPECT_EQ(m, c.expected) << c.script;
    }
}

TEST(PropertySetParse, SnapIsTheSinglePrecisionValueWidened) {
    double snap = 0;
    PropertySet set;
    set.bindDouble("snap", &snap);
    ASSERT_TRUE(set.parse("snap=0.3"));
    // 0.3f widens to this double without rounding, whereas the double literal 0.3 is a slightly
    // smaller number. The exact comparison therefore fails if the value is read in double
    // precision.
    EXPECT_EQ(snap, 0.30000001192092896);
}

TEST(PropertySetParse, EachParseStartsWithAClearLogAndMarkStack) {
    std::int32_t a = 0;
    PropertySet set;
    set.bindInt("a", &a);
    EXPECT_FALSE(set.parse("a=x"));
    EXPECT_TRUE(set.parse("a=3"));
    EXPECT_EQ(set.log(), "");
    EXPECT_EQ(a, 3);
    // The name is looked up before a value is wanted, so a lone unbound `b` is reported as unknown
    // rather than as lacking a value.
    EXPECT_FALSE(set.parse("b"));
    EXPECT_EQ(set.log(), "error: unknown identifier `b' at line 1 [2]\n");
}

TEST(PropertySetParse, NullScriptIsEmpty) {
    PropertySet set;
    EXPECT_TRUE(set.parse(nullptr));
    EXPECT_EQ(set.log(), "");
}

// --- Bindings ------------------------------------------------------------------------------------

TEST(PropertySetBind, IntegerTableIsReadFirst) {
    // The text target is bound first and the integer still wins, so the order of binding does not
    // decide. A quoted value does not fall through to the text target: it is an error at column 6,
    // where the quote stands.
    std::int32_t asInt = 0;
    WidgetText asText = "untouched";
    PropertySet set;
    set.bindText("dual", &asText);
    set.bindInt("dual", &asInt);
    EXPECT_FALSE(set.parse("dual='x'"));
    EXPECT_EQ(set.log(), "error: integer expected at line 1 [6]\n");
    EXPECT_TRUE(set.parse("dual=4"));
    EXPECT_EQ(asInt, 4);
    EXPECT_EQ(asText, "untouched");
}

// For targets and constants alike the later call under the same name wins: LOG is 3 by the time of
// parsing, and that value reaches second while first keeps its 0.
TEST(PropertySetBind, RebindingReplacesTheTarget) {
    std::int32_t first = 0;
    std::int32_t second = 0;
    PropertySet set;
    set.bindInt("a", &first);
    set.bindInt("a", &second);
    set.bindInt("b", nullptr);  // binds nothing
    set.defineConstant("LOG", 2);
    set.defineConstant("LOG", 3);
    EXPECT_TRUE(set.parse("a=LOG"));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 3);
    EXPECT_FALSE(set.parse("b=1"));
    EXPECT_EQ(set.log(), "error: unknown identifier `b' at line 1 [2]\n");
}

TEST(PropertySetBind, ReadConstantRestoresThePositionOnAnUnknownWord) {
    PropertySet set;
    set.setText("  red true");
    std::int32_t value = -1;
    // `red` is a well-formed word but no constant, so the reader goes back to 0, in front of the
    // two blanks as well. That lets the caller read the same word again as an identifier.
    EXPECT_FALSE(set.readConstant(value));
    EXPECT_EQ(set.position(), 0u);
    std::string word;
    ASSERT_TRUE(set.readIdentifier(word));
    // `true` is known here although the test defines no constant.
    EXPECT_TRUE(set.readConstant(value));
    EXPECT_EQ(value, 1);
}

// --- The editor panel's scripts -------------------------------------------------------------------

// The properties the two Sliders and the Check of the editor panel bind.
struct PanelWidget {
    WidgetText title;
    double snap = 0.0;
    double maxValue = 0.0;
    // -1 is none of the colours these tests expect, so a property that was not read cannot pass
    // for black, which the bypass script sets as foreColor.
    std::int32_t darkColor = -1;
    std::int32_t borderColor = -1;
    std::int32_t blendColor = -1;
    std::int32_t backColor = -1;
    std::int32_t foreColor = -1;
    std::int32_t litColor = -1;

    // The set lives only for this call, so the log is copied out. An unbound name fails the parse,
    // so a property added to a panel script needs a binding here too.
    bool configure(const char* script, std::string& log) {
        PropertySet set;
        set.bindText("title", &title);
        set.bindDouble("snap", &snap);
        set.bindDouble("maxValue", &maxValue);
        set.bindInt("darkColor", &darkColor);
        set.bindInt("borderColor", &borderColor);
        set.bindInt("blendColor", &blendColor);
        set.bindInt("backColor", &backColor);
        set.bindInt("foreColor", &foreColor);
        set.bindInt("litColor", &litColor);
        bool ok = set.parse(script);
        log = set.log();
        return ok;
    }
};

TEST(PropertySetPanelScripts, RoomSlider) {
    PanelWidget w;
    std::string log;
    ASSERT_TRUE(w.configure(panel_scripts::kRoom, log));
    EXPECT_EQ(log, "");
    EXPECT_EQ(w.title, "Virtual Room");
    EXPECT_EQ(w.snap, 0.30000001192092896);
    EXPECT_EQ(w.darkColor, 0x0395C8);
    EXPECT_EQ(w.borderColor, 0x0395C8);
    EXPECT_EQ(w.blendColor, 0x96D5F5);
}

TEST(PropertySetPanelScripts, GainSlider) {
    PanelWidget w;
    std::string log;
    ASSERT_TRUE(w.configure(panel_scripts::kGain, log));
    EXPECT_EQ(log, "");
    EXPECT_EQ(w.title, "Output Gain");
    EXPECT_EQ(w.maxValue, 1.0);
    EXPECT_EQ(w.borderColor, 0x226D9B);
}

TEST(PropertySetPanelScripts, BypassCheck) {
    PanelWidget w;
    std::string log;
    ASSERT_TRUE(w.configure(panel_scripts::kBypass, log));
    EXPECT_EQ(log, "");
    EXPECT_EQ(w.title, "Bypass");
    EXPECT_EQ(w.borderColor, 0xFFFFFF);
    EXPECT_EQ(w.backColor, 0xFFFFFF);
    EXPECT_EQ(w.foreColor, 0x000000);
    EXPECT_EQ(w.litColor, 0xFF8888);
}

// --- Hostile scripts ----------------------------------------------------------------------------

TEST(PropertySetHostile, LongScriptsCostAtMostOneMarkPerCharacter) {
    // One character below the limit, because the appended end token needs the last place: n braces
    // and the token fill the text exactly.
    const std::size_t n = ScriptReader::kMaxTextLength - 1;
    WidgetText title = "x";
    std::int32_t a = 0;
    const std::string scripts[] = {
        std::string(n, '{'),
        "title" + std::string(n, '\''),  // half a million adjacent empty literals, no recursion
        [&] {
            // Each round adds five characters, so the script can end up to four past n; what is
            // too long is cut.
            std::string s;
            while (s.size() < n) s += "a=1,;";
            return s;
        }(),
    };
    for (const auto& script : scripts) {
        PropertySet set;
        set.bindText("title", &title);
        set.bindInt("a", &a);
        set.parse(script.c_str());
        EXPECT_LE(set.markCount(), set.text().size() + 1);
        EXPECT_LE(set.text().size(), ScriptReader::kMaxTextLength);
    }
    // Of the three scripts just the last assigns a, so the 1 shows that its items were really
    // stored.
    EXPECT_EQ(a, 1);
}

TEST(PropertySetHostile, OverlongScriptsAreCutBeforeTheEndToken) {
    std::int32_t a = 0;
    std::int32_t b = 0;
    // The blanks alone would fill the text, which puts `b=2;` wholly beyond the limit. What
    // remains is `a=1;`, blanks and the end token, and the parse still succeeds.
    const std::string script = "a=1;" + std::string(ScriptReader::kMaxTextLength, ' ') + "b=2;";
    PropertySet set;
    set.bindInt("a", &a);
    set.bindInt("b", &b);
    EXPECT_TRUE(set.parse(script.c_str()));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(set.text().size(), ScriptReader::kMaxTextLength);
    EXPECT_EQ(set.text().back(), '}');
}

}  // namespace
}  // namespace corvane
